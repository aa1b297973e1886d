// The console program's command line: words, the leading option words, the mode word and the
// default listing and error files.
#include <gtest/gtest.h>

#include "shell/console/conargs.h"

namespace {

using Words = std::vector<std::string>;

struct Case {
    const char *line;
    bool runs;
    char mode;
    const char *option;
    Words argv;
};

const Case cases[] = {
    {"deck.cir", true, 'z', "", {"raved3.exe", "deck.cir", "-o", "deck.OUT", "-e", "deck.ERR"}},
    {"/n  deck.cir", true, 'n', "", {"raved3.exe", "deck.cir", "-o", "deck.OUT", "-e", "deck.ERR"}},
    {"/xa dir/my.deck.cir", true, 'x', "a",
     {"raved3.exe", "dir/my.deck.cir", "-o", "dir/my.deck.OUT", "-e", "dir/my.deck.ERR"}},
    {".cir", true, 'z', "", {"raved3.exe", ".cir", "-o", ".cir.OUT", "-e", ".cir.ERR"}},
    {"-D -t -q deck", true, 'z', "", {"raved3.exe", "deck", "-o", "deck.OUT", "-e", "deck.ERR"}},
    // "-r" is a leading option word and goes: the rawfile name becomes a second deck
    {"-r out.raw deck.cir", true, 'z', "", {"raved3.exe", "out.raw", "deck.cir"}},
    {"/z -r out.raw deck.cir", true, 'z', "", {"raved3.exe", "-r", "out.raw", "deck.cir"}},
    {"deck.cir -t", true, 'z', "", {"raved3.exe", "deck.cir", "-t"}},
    {"a/nb.cir\tx", true, 'n', "", {"raved3.exe", "a/nb.cir", "x"}},  // "/n" anywhere is batch
    {"", false, 'z', "", {}},
    {"/n", false, 'n', "", {}},
};

TEST(ConsoleArgs, CommandLines)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ConsoleArgs args;
        ASSERT_EQ(ParseCommandLine(c.line, &args), c.runs);
        EXPECT_EQ(args.runMode, c.mode);
        if (!c.runs)
            continue;
        EXPECT_EQ(args.runOptionText, c.option);
        EXPECT_EQ(args.argv, c.argv);
        EXPECT_EQ(args.deckPath, c.argv[1]);
    }
}

TEST(ConsoleArgs, OptionWordsAndSplitting)
{
    ConsoleArgs args;
    ASSERT_TRUE(ParseCommandLine("-d -T deck", &args));
    EXPECT_EQ(args.exceptionHandling, 0);
    EXPECT_EQ(args.suppressMemoryFigures, 1);
    EXPECT_EQ(SplitCommandLine(" \ta  \"b c\"\t"), (Words{"a", "\"b", "c\""}));  // no quoting
    std::string longName(300, 'x');
    Words out = DefaultOutputArgs({"p", longName + ".cir"});
    EXPECT_EQ(out[1].size(), 255u);
    EXPECT_EQ(out[3], std::string(255, 'x') + ".OUT");
}

}  // namespace
