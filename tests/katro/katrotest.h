// Shared by KATRO's tests: a folder of the test's own and a scripted stand-in for the windows.
#pragma once
#include "katro/katroui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace katrotest {

namespace fs = std::filesystem;

// Records the messages; the dialogs answer as scripted.
class ScriptedUi : public KatroUi {
public:
    void message(const std::string &text, KatroIcon icon) override { messages.push_back({text, icon}); }
    void updateViews() override { updates++; }
    bool runDirectories(std::string &libraryDir, std::string &sourceDir, std::string &symbol) override
    {
        // What the caller offered is recorded before the answer, so it can be checked after a
        // cancelled dialog too.
        shownLibraryDir = libraryDir;
        shownSourceDir = sourceDir;
        // On cancel the caller's strings stay as they were.
        if (!directoriesOk)
            return false;
        libraryDir = answerLibraryDir;
        sourceDir = answerSourceDir;
        symbol = answerSymbol;
        return true;
    }
    bool runSelectLibraries(const std::string &, std::vector<std::string> &libraries) override
    {
        if (!selectOk)
            return false;
        libraries = answerLibraries;
        return true;
    }
    std::vector<std::string> texts() const
    {
        // Texts without icons, for comparing a whole run of messages with one list.
        std::vector<std::string> result;
        for (const auto &m : messages)
            result.push_back(m.text);
        return result;
    }

    struct Message {
        std::string text;
        KatroIcon icon;
    };
    std::vector<Message> messages;
    int updates = 0;
    // Both dialogs are accepted unless a test says otherwise, and unscripted answers are empty.
    bool directoriesOk = true, selectOk = true;
    std::string shownLibraryDir, shownSourceDir;
    std::string answerLibraryDir, answerSourceDir, answerSymbol;
    std::vector<std::string> answerLibraries;
};

// Works in a folder of its own, made the current directory (KATRO writes its lists there).
class KatroFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be read before the directory is changed below, or TearDown could not return to it.
        saved = fs::current_path();
        folder = fs::temp_directory_path() /
                 ("vx_katro_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before its TearDown may have left.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override
    {
        // The folder has to stop being the current directory first, since Windows does not remove
        // a directory in use.
        fs::current_path(saved);
        std::error_code ignored;
        // Gives back rights a test may have taken away, so that the removal can work. Errors go
        // into ignored, so these two calls do not throw for them.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    std::string path(const std::string &name) const { return (folder / name).string(); }
    void write(const std::string &name, const std::string &bytes) const
    {
        // Lets a name contain a subfolder that does not exist yet.
        fs::create_directories((folder / name).parent_path());
        // Binary mode keeps CR LF as given on Windows; read() does the same.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string &name) const
    {
        // A file that cannot be opened reads as an empty string, just like an empty file.
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Lines joined with CR LF, each ended by one.
    static std::string crlf(const std::vector<std::string> &lines)
    {
        // The lines a and b give a CR LF b CR LF, and no lines give an empty text.
        std::string text;
        for (const std::string &line : lines)
            text += line + "\r\n";
        return text;
    }

    fs::path saved, folder;
    ScriptedUi ui;
};

}  // namespace katrotest
