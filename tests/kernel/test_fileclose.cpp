// The end of a written file: a complete file passes quietly, a write that did not reach the file
// is reported with the file's name and the system's text; a file written over an older one holds
// the new bytes and nothing of the old.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/platform/osport.h"
#include "base/shellsvc.h"
#include "kernel/fileclose.h"

namespace {

// The rest of an open stream's bytes; the stream is closed.
std::string rest_of(FILE *file)
{
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text.push_back(char(c));
    std::fclose(file);
    return text;
}

std::string run_with_messages(FILE *file, const char *name, int *result,
                              int (*close)(FILE *, const char *) = close_written_file)
{
    FILE *saved = ErrorStream, *capture = std::tmpfile();
    ErrorStream = capture;
    *result = close(file, name);
    ErrorStream = saved;
    std::rewind(capture);
    return rest_of(capture);
}

}  // namespace

TEST(FileClose, CompleteFileIsQuiet)
{
    const char *name = "fileclose_ok.txt";
    FILE *file = std::fopen(name, "w");
    ASSERT_NE(file, nullptr);
    std::fputs("all of it\n", file);
    int result = 1;
    EXPECT_EQ(run_with_messages(file, name, &result), "");
    EXPECT_EQ(result, 0);
    std::remove(name);
}

TEST(FileClose, WriteThatFailedIsReported)
{
    // a stream opened for reading refuses every write, on every system
    const char *name = "fileclose_ro.txt";
    std::fclose(std::fopen(name, "w"));
    FILE *file = std::fopen(name, "r");
    ASSERT_NE(file, nullptr);
    std::fputs("lost\n", file);
    int result = 0;
    std::string text = run_with_messages(file, name, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(text.rfind(std::string(name) + ": ", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_GT(text.size(), std::string(name).size() + 3);
    std::remove(name);
#if !defined(_WIN32)
    // a full device takes the data into the buffer and refuses it at the flush
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::fputs("lost\n", full);
    EXPECT_EQ(run_with_messages(full, "/dev/full", &result), "/dev/full: No space left on device\n");
    EXPECT_EQ(result, -1);
#endif
}

static std::string file_bytes(const char *name)
{
    FILE *file = std::fopen(name, "rb");
    return file ? rest_of(file) : std::string();
}

TEST(FileClose, RewrittenFileHoldsExactlyTheNewBytes)
{
    // the new text over an older file, longer, shorter, as long, or none at all
    struct Case {
        const char *what, *old, *written;
    } cases[] = {
        {"longer old file", "an older file, longer than the new one\nwith a second line\n", "new\n"},
        {"shorter old file", "old\n", "a new text longer than the old one\n"},
        {"as long", "0123456789\n", "abcdefghij\n"},
        {"nothing written", "an older file\n", ""},
        {"no old file", nullptr, "new\n"},
    };
    const char *name = "fileclose_rewrite.txt";
    for (const Case &c : cases) {
        std::remove(name);
        if (c.old) {
            FILE *old = std::fopen(name, "wb");
            ASSERT_NE(old, nullptr);
            std::fputs(c.old, old);
            std::fclose(old);
        }
        FILE *file = os_open_rewrite(name, true);
        ASSERT_NE(file, nullptr) << c.what;
        std::fputs(c.written, file);
        int result = 1;
        EXPECT_EQ(run_with_messages(file, name, &result, close_rewritten_file), "") << c.what;
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(file_bytes(name), c.written) << c.what;
    }
    // a count put back into the head of the file, as a rawfile's number of points is, leaves the
    // end where the writing stopped
    FILE *file = os_open_rewrite(name, true);
    ASSERT_NE(file, nullptr);
    std::fputs("points: 0 \nvalues\n", file);
    std::fflush(file);
    long end = std::ftell(file);
    std::fseek(file, 8, SEEK_SET);
    std::fputc('2', file);
    std::fseek(file, end, SEEK_SET);
    int result = 1;
    EXPECT_EQ(run_with_messages(file, name, &result, close_rewritten_file), "");
    EXPECT_EQ(file_bytes(name), "points: 2 \nvalues\n");
    std::remove(name);
#if !defined(_WIN32)
    // no regular file: nothing to cut, and a device that refuses the data is still reported
    file = os_open_rewrite("/dev/null", false);
    ASSERT_NE(file, nullptr);
    std::fputs("gone\n", file);
    EXPECT_EQ(run_with_messages(file, "/dev/null", &result, close_rewritten_file), "");
    EXPECT_EQ(result, 0);
    file = os_open_rewrite("/dev/full", false);
    ASSERT_NE(file, nullptr);
    std::fputs("lost\n", file);
    EXPECT_EQ(run_with_messages(file, "/dev/full", &result, close_rewritten_file),
              "/dev/full: No space left on device\n");
    EXPECT_EQ(result, -1);
#endif
}
