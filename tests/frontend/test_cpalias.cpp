// Command aliases expanded as lines are read (arguments, history references in bodies, the
// loop limit, several commands on a line) and vector aliases in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cpseams.h"
#include "frontend/cpcsh.h"
#include "frontend/ftmain.h"
#include "tests/base/fetest.h"

using Words = std::vector<std::string>;

namespace {

class Aliases : public StreamCapture {
protected:
    void SetUp() override
    {
        StreamCapture::SetUp();
        savedSeams = cp_seams;
        savedCommands = ft_cmd_seams;
        cp_install_csh();
    }
    void TearDown() override
    {
        WordList *all = make_list({"*"});
        com_unalias(all);
        cp_wlfree(all);
        for (const char *name : valiases)
            ft_valiasremove(name);
        cp_seams = savedSeams;
        ft_cmd_seams = savedCommands;
        StreamCapture::TearDown();
    }
    static void define(const Words &words)
    {
        WordList *args = make_list(words);
        com_alias(args);
        cp_wlfree(args);
    }
    static Words read(const char *line)
    {
        WordList *list = cp_parseline(line);
        Words out = words_of(list);
        cp_wlfree(list);
        return out;
    }
    FrontEndSeams savedSeams{};
    FtCommandSeams savedCommands{};
    const char *valiases[3] = {"out", "OUT2", "gain"};
};

}  // namespace

TEST_F(Aliases, CommandAliasesExpandAsLinesAreRead)
{
    // the bodies' '!' were quoted when they were typed; stored words lose their quote bits
    define({"-v", "say", "echo", "hello"});
    define({"-v", "first", "echo", quoted("!") + ":1"});
    define({"-v", "mid", "echo", quoted("!") + ":2-3"});
    define({"-v", "rest", "echo", quoted("!*")});
    define({"-v", "ll", "listing", "logical"});
    define({"-v", "ls", "ls", "-x"});
    define({"-v", "twice", "say", "again"});
    struct Case {
        const char *line;
        Words expected;
    };
    const Case cases[] = {
        {"say world", {"echo", "hello", "world"}},
        {"first one two three", {"echo", "one"}},  // the arguments are not appended again
        {"mid a b c d", {"echo", "b", "c"}},
        {"rest p q", {"echo", "p", "q"}},
        {"ll", {"listing", "logical"}},
        {"ll x", {"listing", "logical", "x"}},
        {"ls y", {"ls", "-x", "y"}},  // its own name first: expanded once
        {"twice now", {"echo", "hello", "again", "now"}},
        {"say a ; ll", {"echo", "hello", "a", ";", "listing", "logical"}},
        {"; ; say b", {"echo", "hello", "b"}},
        {"Say c", {"Say", "c"}},  // names are case-sensitive
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read(c.line), c.expected) << c.line;
        EXPECT_EQ(take_errors(), "") << c.line;
    }
    EXPECT_EQ(read(";"), Words{});
    EXPECT_EQ(cp_histlength(), 0);  // a line given as a text leaves no event behind

    // without arguments !* selects nothing and the line is given up
    EXPECT_EQ(read("rest"), Words{"<none>"});
}

TEST_F(Aliases, LoopAndListing)
{
    define({"-v", "a", "b"});
    define({"-v", "b", "a"});
    EXPECT_EQ(read("a x"), Words{"<none>"});
    EXPECT_EQ(take_errors(), "Error: alias loop.\n");

    define({"-v", "c", "x", "y"});
    define({"-v", "c", "z"});  // a second definition replaces the first
    define({"-v"});
    EXPECT_EQ(take_output(), "a\tb\nb\ta\nc\tz\n");
    define({"-v", "c"});
    EXPECT_EQ(take_output(), "z\n");

    WordList *args = make_list({"-a", "-c", "-nosuch"});
    com_unalias(args);
    cp_wlfree(args);
    define({"-v"});
    EXPECT_EQ(take_output(), "b\ta\n");
    args = make_list({"-b"});
    com_unalias(args);
    cp_wlfree(args);
    define({"-v"});
    EXPECT_EQ(take_output(), "");
}

TEST_F(Aliases, VectorAliases)
{
    define({"out", "v(8)"});
    define({"OUT2", "=", "v(", "8", ")", "*", "2"});
    define({"gain", "db(v(2))"});
    define({"gain", "v(3)"});  // replaces, and goes to the end
    define({});
    EXPECT_EQ(take_output(), "out = v(8)\nOUT2 = v(8)*2\ngain = v(3)\n");
    define({"Out"});
    EXPECT_EQ(take_output(), "Out = v(8) \n");

    EXPECT_STREQ(ft_valiasvalue("OUT"), "v(8)");  // names ignore case
    EXPECT_STREQ(ft_valiasvalue("v(9)"), "v(9)");
    EXPECT_STREQ(ft_valiasname("V(8)"), "out");
    EXPECT_STREQ(ft_valiasname("nothing"), "nothing");

    WordList *words = make_list({"out2", "+", "gain"});
    words = ft_valiassubst(words);
    EXPECT_EQ(words_of(words), (Words{"v(8)*2", "+", "v(3)"}));
    cp_wlfree(words);

    WordList *args = make_list({"out"});
    com_unalias(args);
    cp_wlfree(args);
    EXPECT_STREQ(ft_valiasvalue("out"), "out");

    char text[] = " a \tb c\t";
    ft_stripblanks(text);
    EXPECT_STREQ(text, "abc");
}
