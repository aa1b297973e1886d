// The program's command line: words, the leading option words, the mode word and the default
// listing and error files.
#include <gtest/gtest.h>

#include "shell/console/conargs.h"

#include <cstring>
#include <filesystem>
#include <fstream>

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
    {"-q /na rc.ckt", true, 'n', "a", {"raved3.exe", "rc.ckt", "-o", "rc.OUT", "-e", "rc.ERR"}},
    {"/na rc.ckt -r rc.raw", true, 'n', "a", {"raved3.exe", "rc.ckt", "-r", "rc.raw"}},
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
    // a long deck name is kept whole, so the listing is not another file's name
    std::string longName(300, 'x');
    Words out = DefaultOutputArgs({"p", longName + ".cir"});
    EXPECT_EQ(out[1], longName + ".cir");
    EXPECT_EQ(out[3], longName + ".OUT");
    EXPECT_EQ(out[5], longName + ".ERR");
}

// Only the last path component's extension goes.
TEST(ConsoleArgs, DefaultNamesCutInLastComponent)
{
    struct Name { const char *deck, *listing; };
    const Name names[] = {
        {"rc.ckt", "rc.OUT"},          {"my.deck.ckt", "my.deck.OUT"},
        {"noext", "noext.OUT"},        {"v1.2\\rc", "v1.2\\rc.OUT"},
        {"..\\rc", "..\\rc.OUT"},      {"../rc", "../rc.OUT"},
        {"C:rc.ckt", "C:rc.OUT"},      {"dir\\.ckt", "dir\\.ckt.OUT"},
        {"a.b/c.d/e.ckt", "a.b/c.d/e.OUT"},
    };
    for (const Name &n : names) {
        SCOPED_TRACE(n.deck);
        Words out = DefaultOutputArgs({"raved3.exe", n.deck});
        EXPECT_EQ(out, (Words{"raved3.exe", n.deck, "-o", n.listing, "-e",
                              std::string(n.listing, std::strlen(n.listing) - 4) + ".ERR"}));
    }
}

// The Windows program's path: the words come split (a chosen file is one word whatever it
// holds), and a sibling's batch-and-exit request overrides the mode word.
TEST(ConsoleArgs, WordsAndBillboardRequest)
{
    ConsoleArgs args;
    ASSERT_TRUE(ParseCommandWords({"raved3.exe", "C:\\My Decks\\rc.ckt"}, &args, 0));
    EXPECT_EQ(args.argv[3], "C:\\My Decks\\rc.OUT");
    EXPECT_EQ(args.runMode, 'z');

    ConsoleArgs batch;
    ASSERT_TRUE(ParseCommandWords({"raved3.exe", "/n", "rc.ckt"}, &batch, BATCH_EXIT_COMMAND));
    EXPECT_EQ(batch.runMode, 'x');
    EXPECT_EQ(batch.runOptionText, "a");
    EXPECT_EQ(batch.argv.size(), 6u);

    ConsoleArgs quitByte;  // 'q' is no batch request
    ASSERT_TRUE(ParseCommandWords({"raved3.exe", "/z", "rc.ckt"}, &quitByte, 'q'));
    EXPECT_EQ(quitByte.runMode, 'z');

    // an existing file named by an absolute path is the deck, whatever its first character
    const std::string deck = std::filesystem::absolute("conargs-deck.cir").generic_string();
    std::ofstream("conargs-deck.cir") << "t\n.end\n";
    ConsoleArgs absolute;
    if (deck[0] == '/') {
        ASSERT_TRUE(ParseCommandWords({"raved3.exe", deck}, &absolute, 0));
        EXPECT_EQ(absolute.runMode, 'z');
        EXPECT_EQ(absolute.deckPath, deck);
    }
    std::filesystem::remove("conargs-deck.cir");

    ConsoleArgs onlyOptions;
    EXPECT_FALSE(ParseCommandWords({"raved3.exe", "-d", "/x"}, &onlyOptions, 0));
    EXPECT_EQ(onlyOptions.exceptionHandling, 0);
}

}  // namespace
