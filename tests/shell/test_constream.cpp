// Console output channel: writes go to the stream named, and an interrupted run reports -1.
#include "shell/shellsvc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

static std::string read_back(FILE *f)
{
    std::rewind(f);
    std::string text;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(ConsoleStream, WritesAndInterrupt)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(StreamPrintf(f, "%d %s %.3e\n", 42, "volts", 1.5e-12), 19);
    EXPECT_EQ(StreamPuts("ab", f), 0);
    EXPECT_EQ(StreamPutc('c', f), 'c');
    stopRequest = 1;
    EXPECT_EQ(StreamPrintf(f, "!"), -1);  // still written, but reported as interrupted
    stopRequest = 0;
    EXPECT_EQ(read_back(f), "42 volts 1.500e-12\nabc!");
    std::fclose(f);
}

TEST(ConsoleStream, AnalysisTypeByPrefix)
{
    struct Case { const char *name; int code; };
    const Case cases[] = {{"ac1", 1}, {"dc2", 2}, {"tran1", 4}, {"op1", 0}, {"noise3", 8},
                          {"disto1", 7}, {"sens1", 9}, {"pz1", 0}, {nullptr, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(AnalysisTypeOfName(c.name), c.code) << (c.name ? c.name : "null");
}
