// The output writer's line breaking, redirection of a statement's streams and its errors, and
// the small shell commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/cpvariable.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "tests/base/fetest.h"

using Words = std::vector<std::string>;

// A line may fill 132 columns; the 133rd character forces a break. The break goes after the last
// blank or before the last tab, if that lies far enough to the right, and otherwise after column
// 80. The next piece begins with "+ ".
TEST_F(StreamCapture, LineModeBreaksLongLines)
{
    std::string digits(200, '7');
    std::string words;  // blanks every ten columns
    while (words.size() < 150)
        words += "abcdefghi ";
    struct Case {
        std::string text;
        std::string expected;
    };
    // In the first case 200 digits split into 80 and 120, and the second piece with its "+ " takes
    // 122 columns, so one break is enough. In the blanks case the last usable blank is column 130,
    // which leaves 20 characters for the next piece.
    const Case cases[] = {
        {digits + "\n", digits.substr(0, 80) + "\n+ " + digits.substr(80) + "\n"},
        {std::string(132, 'x'), std::string(132, 'x')},
        {std::string(133, 'x'), std::string(80, 'x') + "\n+ " + std::string(53, 'x')},
        // the last blank before the passing column stays on the first piece
        {words, words.substr(0, 130) + "\n+ " + words.substr(130)},
        // a tab begins the next piece
        {std::string(100, 'y') + "\t" + std::string(40, 'z'),
         std::string(100, 'y') + "\n+ \t" + std::string(40, 'z')},
        // a blank before column 80 is no place to break
        {"a " + std::string(140, 'b'), "a " + std::string(78, 'b') + "\n+ " + std::string(62, 'b')},
        {"short\nlines\n", "short\nlines\n"},
    };
    for (const Case &c : cases) {
        // Some cases end without a newline, so the column count must start again here; otherwise
        // the 132 columns of one case would count towards the next.
        cp_outinit();
        cp_outtext(c.text.c_str());
        EXPECT_EQ(take_output(), c.expected) << c.text;
    }
    // pass mode writes the text as it is
    cp_restoreio();
    cp_outtext(digits.c_str());
    EXPECT_EQ(take_output(), digits);
    cp_outinit();
    cp_outprintf("%s%s", digits.c_str(), digits.c_str());  // no fixed buffer limits it
    // The 400 digits are kept, and each break adds the three characters "\n+ ", which makes 412.
    EXPECT_EQ(take_output().size(), 400u + 4 * 3);  // four breaks of 80 columns
}

namespace {

// Runs a statement's words through cp_redirectio, prints one known line on each stream and puts
// the streams back. The files and the captured streams then show where each line went.
class Redirect : public StreamCapture {
protected:
    void SetUp() override
    {
        StreamCapture::SetUp();
        // Files left by a broken run would spoil the appending tests, which count the lines.
        for (const char *name : names)
            std::remove(name);
    }
    void TearDown() override
    {
        // The streams leave the redirection files before these are removed.
        cp_restoreio();
        for (const char *name : names)
            std::remove(name);
        StreamCapture::TearDown();
    }
    static std::string contents(const char *name)
    {
        FILE *f = std::fopen(name, "r");
        // A file that was not created must look different from an empty one.
        if (!f)
            return "<missing>";
        std::string text = read_file(f);
        std::fclose(f);
        return text;
    }
    // The statement's words after redirection, and what it printed on each stream.
    Words run(const Words &line)
    {
        // The list is handed over: a null result means the redirection was refused, and just the
        // list that comes back is freed below.
        WordList *list = cp_redirectio(make_list(line));
        Words out = list ? words_of(list) : Words{"<failed>"};
        if (list) {
            StreamPrintf(OutputStream, "out\n");
            StreamPrintf(ErrorStream, "err\n");
        }
        cp_wlfree(list);
        // This comes before any look at the files, since the printed lines may still be buffered
        // until the streams are put back.
        cp_restoreio();
        return out;
    }
    const char *names[3] = {"redir_a.txt", "redir_b.txt", "redir_in.txt"};
};

}  // namespace

TEST_F(Redirect, OutputAppendAndErrors)
{
    // The redirection may stand in the middle: the sign and the file's name go, and the word after
    // them stays an argument.
    EXPECT_EQ(run({"echo", "a", ">", "redir_a.txt", "b"}), (Words{"echo", "a", "b"}));
    EXPECT_EQ(contents("redir_a.txt"), "out\n");
    EXPECT_EQ(take_errors(), "err\n");
    EXPECT_EQ(take_output(), "");

    // Two separate ">" words mean the same as ">>". Each run adds a line to the one already in the
    // file, which gives three.
    for (const Words &line : {Words{"echo", ">", ">", "redir_a.txt"}, Words{"echo", ">>", "redir_a.txt"}})
        EXPECT_EQ(run(line), Words{"echo"});
    EXPECT_EQ(contents("redir_a.txt"), "out\nout\nout\n");

    EXPECT_EQ(run({"echo", ">&", "redir_b.txt"}), Words{"echo"});
    // The "&" may also be a word of its own; both streams then append to the one file in the order
    // they were printed.
    EXPECT_EQ(run({"echo", ">", ">", "&", "redir_b.txt"}), Words{"echo"});
    EXPECT_EQ(contents("redir_b.txt"), "out\nerr\nout\nerr\n");
    EXPECT_EQ(take_errors(), "err\nerr\n");  // the two appending statements' own

    EXPECT_EQ(take_output(), "");
    StreamPrintf(OutputStream, "back\n");
    EXPECT_EQ(take_output(), "back\n");  // the streams are put back
}

TEST_F(Redirect, Failures)
{
    struct Case {
        Words line;
        const char *message;
    };
    const Case cases[] = {
        {{"echo", "x", ">", "redir_a.txt", ">", "redir_b.txt"}, "Error: ambiguous output redirect.\n"},
        {{"echo", "hi", ">"}, "Error: missing name for output.\n"},
        {{"echo", ">", ">"}, "Error: missing name for output.\n"},
        {{"echo", ">&", "&", "redir_a.txt"}, "Error: ambiguous error redirect.\n"},
        {{"echo", "<"}, "Error: missing name for input.\n"},
        {{"echo", "<", "redir_in.txt", "<", "redir_in.txt"}, "Error: ambiguous input redirect.\n"},
    };
    // The input file must exist, so that the last case gets as far as its second "<" and is not
    // refused for a missing file.
    FILE *in = std::fopen("redir_in.txt", "w");
    ASSERT_TRUE(in);
    std::fclose(in);
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.line), Words{"<failed>"}) << c.message;
        EXPECT_EQ(take_errors(), c.message);
    }
    // The first case named this file second and was refused before creating it.
    EXPECT_EQ(contents("redir_b.txt"), "<missing>");
    std::remove("redir_in.txt");
    EXPECT_EQ(run({"echo", "<", "redir_in.txt"}), Words{"<failed>"});
    EXPECT_NE(take_errors().find("redir_in.txt: "), std::string::npos);
    EXPECT_EQ(take_output(), "");
}

#if !defined(_WIN32)
// Output that cannot be written is not lost silently: the file's name and the system's reason.
TEST_F(Redirect, WriteErrorsAreReported)
{
    // Opening /dev/full works and writing to it fails, so the statement keeps its words and the
    // fault shows up later. In the first run "err" comes before the report; in the second it went
    // to the device too, yet the report still reaches the restored error stream.
    EXPECT_EQ(run({"echo", ">", "/dev/full"}), Words{"echo"});
    EXPECT_EQ(take_errors(), "err\n/dev/full: No space left on device\n");
    EXPECT_EQ(run({"echo", ">&", "/dev/full"}), Words{"echo"});
    EXPECT_EQ(take_errors(), "/dev/full: No space left on device\n");
}
#endif

TEST_F(StreamCapture, SmallShellCommands)
{
    struct Case {
        Words args;
        const char *expected;
    };
    const Case cases[] = {
        {{"-n", "a", "b"}, "a b"},
        {{"\"quoted words\"", "end"}, "quoted words end\n"},
        {{}, "\n"},
        {{"-n"}, ""},
    };
    for (const Case &c : cases) {
        WordList *args = make_list(c.args);
        com_echo(args);
        cp_wlfree(args);
        EXPECT_EQ(take_output(), c.expected);
    }

    struct Compare {
        const char *a;
        const char *b;
        double expected;
    };
    // The quotes are dropped before comparing. The last pair shows that bytes count as unsigned:
    // 0xe9 is 233 and beats 97 for "a", while as a signed char it would be -23 and lose.
    const Compare compares[] = {{"abc", "abd", -1}, {"abd", "abc", 1}, {"\"abc\"", "abc", 0},
                                {"\xe9", "a", 1}};
    for (const Compare &c : compares) {
        WordList *args = make_list({"strcmp_result", c.a, c.b});
        com_strcmp(args);
        cp_wlfree(args);
        // 99 is no possible result, so a value that was not filled in can't pass for one.
        double value = 99;
        ASSERT_TRUE(cp_getvar("strcmp_result", VAR_REAL, &value, sizeof value));
        EXPECT_EQ(value, c.expected) << c.a << " " << c.b;
    }
    cp_remvar("strcmp_result");

    com_cd(nullptr);
    int32_t savedUnixcom = cp_unixcom;
    cp_unixcom = 0;
    com_rehash(nullptr);
    EXPECT_EQ(take_errors(), "Error: 'chdir' no available.\nError: unixcom not set.\n");
    cp_unixcom = savedUnixcom;
}
