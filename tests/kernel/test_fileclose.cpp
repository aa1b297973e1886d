// The end of a written file: a complete file passes quietly, a write that did not reach the file
// is reported with the file's name and the system's text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/shellsvc.h"
#include "kernel/fileclose.h"

namespace {

std::string run_with_messages(FILE *file, const char *name, int *result)
{
    FILE *saved = ErrorStream, *capture = std::tmpfile();
    ErrorStream = capture;
    *result = close_written_file(file, name);
    ErrorStream = saved;
    std::rewind(capture);
    std::string text;
    for (int c; (c = std::fgetc(capture)) != EOF;)
        text.push_back(char(c));
    std::fclose(capture);
    return text;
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
