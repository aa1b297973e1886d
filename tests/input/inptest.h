// Helpers shared by the netlist-input tests: decks from texts, captured program streams, files.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "input/inpdefs.h"

namespace inptest {

inline FILE *stream_of(const std::string &text)
{
    FILE *file = tmpfile();
    fwrite(text.data(), 1, text.size(), file);
    rewind(file);
    return file;
}

inline DeckCard *read_deck(const std::string &text)
{
    FILE *file = stream_of(text);
    DeckCard *deck = nullptr;
    inp_read_deck(file, &deck);
    fclose(file);
    return deck;
}

inline std::vector<DeckCard *> cards_of(DeckCard *deck)
{
    std::vector<DeckCard *> cards;
    for (; deck; deck = deck->next)
        cards.push_back(deck);
    return cards;
}

inline std::string read_all(FILE *file)
{
    fflush(file);
    rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

// Sends one of the program streams to a temporary file for the life of the object.
class Capture {
public:
    explicit Capture(FILE **stream) : place_(stream), saved_(*stream), file_(tmpfile()) { *place_ = file_; }
    ~Capture()
    {
        *place_ = saved_;
        fclose(file_);
    }
    std::string text() { return read_all(file_); }

private:
    FILE **place_;
    FILE *saved_;
    FILE *file_;
};

// A directory of its own under the system's temporary directory, removed at the end.
class TempDir {
public:
    explicit TempDir(const char *name)
        : path_(std::filesystem::temp_directory_path() / (std::string("vx_inp_") + name))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string &name, const std::string &text) const
    {
        std::string full = (path_ / name).string();
        std::ofstream(full, std::ios::binary) << text;
        return full;
    }
    std::string path(const std::string &name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace inptest
