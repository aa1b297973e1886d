// The text file converter: its copy rule on byte strings and its refusals.
#include "retab/retab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of the test's own, removed at the end.
class Retab : public ::testing::Test {
protected:
    // The folder carries the test's name, so tests do not share files. It is removed first in case
    // an earlier run stopped before TearDown.
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("vx_retab_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Forward slashes on every system, so a path given to the converter can be compared with its
    // messages as plain text.
    std::string path(const std::string &name) const { return (folder / name).generic_string(); }
    void write(const std::string &name, const std::string &bytes) const
    {
        // Binary mode keeps the system from translating line ends, which are the very bytes under
        // test.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so tests that care whether a file exists ask
    // fs::exists.
    std::string read(const std::string &name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs the converter on the words; gives the exit status, the console text in `console`.
    int run(const std::vector<std::string> &words)
    {
        // The first entry stands for the program name. The pointers borrow from words, and there
        // is no closing null, so the count alone bounds the array.
        std::vector<const char *> argv{"retab"};
        for (const std::string &word : words)
            argv.push_back(word.c_str());
        std::ostringstream out;
        int status = retab_main(static_cast<int>(argv.size()), argv.data(), out);
        console = out.str();
        return status;
    }

    fs::path folder;
    // Holds the text of the latest run only; each run replaces it.
    std::string console;
};

// Expected for a wrong word count and also when source and destination are the same file.
const char *const USAGE =
    "\nIncorrect syntax\nCorrect syntax is\n  RETAB srcfile dstfile\n"
    "\n.....srcfile can not be the same as dstfile\n"
    "This program converts all tabs to spaces\n"
    "and removes linfeeds\n";

struct CopyCase {
    const char *what;
    std::string source;
    std::string expected;
};

// The rule is one added line feed after each CR, whatever follows it, so CR LF becomes CR LF LF.
// The last case gives its lengths because a NUL would otherwise end the string: 4 bytes with two
// CRs become 6.
const CopyCase copyCases[] = {
    {"bare CR gets a line feed", std::string("a\rb"), std::string("a\r\nb")},
    {"CR LF gets a second line feed", std::string("x\r\n"), std::string("x\r\n\n")},
    {"tab and control-Z pass, final CR completed", std::string("\t\x1a\r"), std::string("\t\x1a\r\n")},
    {"empty stays empty", std::string(), std::string()},
    {"NUL and high bytes pass", std::string("\0\xff\r\r", 4), std::string("\0\xff\r\n\r\n", 6)},
};

TEST_F(Retab, CopiesWithALineFeedAfterEveryCarriageReturn)
{
    for (const CopyCase &c : copyCases) {
        SCOPED_TRACE(c.what);
        write("src.txt", c.source);
        EXPECT_EQ(run({path("src.txt"), path("dst.txt")}), 0);
        EXPECT_EQ(read("dst.txt"), c.expected);
        EXPECT_EQ(console, "");
    }
}

TEST_F(Retab, ReplacesAnExistingDestination)
{
    write("src.txt", "a\rb");
    // Longer than the 4 bytes of the result, so any old text left behind would show.
    write("dst.txt", "an older and longer text");
    EXPECT_EQ(run({path("src.txt"), path("dst.txt")}), 0);
    EXPECT_EQ(read("dst.txt"), "a\r\nb");
}

TEST_F(Retab, WrongWordCountGivesUsageAndCreatesNothing)
{
    // The source exists, so the refusal can come from the word count alone.
    write("a", "a\rb");
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{path("a"), path("b"), path("c")}, std::vector<std::string>{path("a")},
          std::vector<std::string>{}}) {
        EXPECT_EQ(run(words), 1);
        EXPECT_EQ(console, USAGE);
    }
    EXPECT_FALSE(fs::exists(path("b")));
    EXPECT_FALSE(fs::exists(path("c")));
    EXPECT_EQ(read("a"), "a\rb");
}

TEST_F(Retab, MissingSourceNamesItAsTypedAndCreatesNothing)
{
    // Bare names are needed to see the source echoed as typed, and the working folder makes
    // out.txt land where path() looks.
    fs::current_path(folder);
    EXPECT_EQ(run({"nosuch.txt", "out.txt"}), 1);
    EXPECT_EQ(console, "\n Can't open nosuch.txt For input\n");
    EXPECT_FALSE(fs::exists(path("out.txt")));
    // Leaves the folder before TearDown, as some systems refuse to remove the current directory.
    fs::current_path(folder.parent_path());
}

TEST_F(Retab, SameFileAsDestinationIsRefusedAndLeftUntouched)
{
    write("same.txt", "one\rtwo\r");
    // The folder must exist for sub/../same.txt to resolve.
    fs::create_directories(folder / "sub");
    // the same file under another spelling as well
    for (const std::string &dst : {path("same.txt"), path("sub/../same.txt"), path("./same.txt")}) {
        SCOPED_TRACE(dst);
        EXPECT_EQ(run({path("same.txt"), dst}), 1);
        EXPECT_EQ(console, USAGE);
        // Opening the destination for output would empty the source, so the refusal has to come
        // before that.
        EXPECT_EQ(read("same.txt"), "one\rtwo\r");
    }
}

TEST_F(Retab, FolderAsSourceLeavesTheDestinationUntouched)
{
    fs::create_directories(folder / "adir");
    write("dst.txt", "kept");
    EXPECT_EQ(run({path("adir"), path("dst.txt")}), 1);
    // the system may refuse to open a folder, or open it and fail the first read
    EXPECT_TRUE(console == "\n Error reading " + path("adir") + "\n" ||
                console == "\n Can't open " + path("adir") + " For input\n")
        << console;
    // The old text survives only if the source is opened and first read before the destination is
    // touched.
    EXPECT_EQ(read("dst.txt"), "kept");
    // The same order with no destination yet: a failed source must not leave an empty file.
    EXPECT_EQ(run({path("adir"), path("new.txt")}), 1);
    EXPECT_FALSE(fs::exists(path("new.txt")));
}

TEST_F(Retab, DestinationThatCannotBeCreatedIsReported)
{
    write("src.txt", "a\rb");
    fs::create_directories(folder / "adir");
    // A folder cannot be opened for output, so the source opens well and the failure falls on the
    // destination.
    EXPECT_EQ(run({path("src.txt"), path("adir")}), 1);
    EXPECT_EQ(console, "\n Can't open " + path("adir") + " For output\n");
    EXPECT_EQ(read("src.txt"), "a\rb");
}

}  // namespace
