// Dispatch of one statement: ";" segments, the argument checks and usage text, missing
// commands, the script fallback with argc and argv, and the command table's shape.
#include "cptest.h"

#include <cstring>
#include <fstream>

namespace {

class Dispatch : public FrontEnd {};

// The output and errors strings hold the whole text expected on each stream after the line has
// run; an empty string means that stream has to stay silent.
struct Case {
    const char *line;
    const char *output;
    const char *errors;
};

// A ";" splits a line into segments that run on their own: an empty segment, leading or trailing,
// is skipped, and an unknown command reports its error while the next segment still runs. The -n
// of echo drops the newline, and double quotes are removed while the words inside stay together.
const Case cases[] = {
    {"echo a ; echo b", "a\nb\n", ""},
    {"; echo b", "b\n", ""},
    {"echo a ;", "a\n", ""},
    {"tran ?", "Syntax is: tran tstep tstop tstart tmax\n", ""},
    {"resume ?", "", "resume: too many args.\n"},
    {"setcirc a b", "", "setcirc: too many args.\n"},
    {"label", "", "Error: missing label.\n"},
    {"nosuchword x", "", "nosuchword: no such command available in Voltrax4\n"},
    {"nosuch ; echo next", "next\n", "nosuch: no such command available in Voltrax4\n"},
    {"echo x ; end", "x\n", "end: no such command available in Voltrax4\n"},
    {"echo -n a b", "a b", ""},
    {"echo \"q w\" e", "q w e\n", ""},
    {"op", "", "Error: there aren't any circuits loaded.\n"},
    {"stop when v(1) > 2", "", ""},  // "<" and ">" are comparisons here, never redirections
};

TEST_F(Dispatch, Lines)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        cp_evloop(c.line);
        // Taking a stream also empties it, so both are read for each row; text left behind would
        // show up in the comparison of the next one.
        EXPECT_EQ(take_output(), c.output);
        EXPECT_EQ(take_errors(), c.errors);
    }
}

TEST_F(Dispatch, TooFewArgumentsUseTheArgumentRoutine)
{
    // The askargs routines take a non-const row, while cp_findcommand returns a const one. The
    // same row is handed to both routines below, yet the prompts differ, so the prompt text comes
    // from the routine and not from the row.
    CommandEntry *row = const_cast<CommandEntry *>(cp_findcommand("label"));
    ASSERT_TRUE(row);
    // a row of one minimum argument and no routine: the plain message
    docommand(make_list({"setcirc"}));
    take_errors();
    WordList *none = nullptr;
    askargs_print(none, row);
    EXPECT_EQ(take_output(), "which variable: ");
    askargs_let(none, row);
    EXPECT_EQ(take_output(), "which vector: ");
}

TEST_F(Dispatch, ScriptFallbackSetsAndRemovesArgv)
{
    const char *name = "cpscript.tmp";
    {
        // The inner block closes the stream, which puts the text on disk before cp_evloop opens
        // the script by its name.
        std::ofstream script(name);
        script << "* a script\nset got = \"$argc $argv[1] $argv[2]\"\n";
    }
    // With two words after the script's name, argc is 2 and argv counts from 1, so the quoted
    // string in the script expands to "2 one two".
    cp_evloop("cpscript.tmp one two");
    EXPECT_EQ(take_errors(), "");
    char got[64] = "";
    ASSERT_TRUE(cp_getvar("got", VAR_STRING, got, sizeof got));
    EXPECT_STREQ(got, "2 one two");
    // A variable set by the script outlives it, so the test has to remove this one. argc and argv
    // must be gone without any help, as the next checks show.
    cp_remvar("got");
    int present = 0;
    EXPECT_FALSE(cp_getvar("argc", VAR_REAL, &present, sizeof present));
    char text[64];
    EXPECT_FALSE(cp_getvar("argv", VAR_STRING, text, sizeof text));
    std::remove(name);
}

// Redirection drops words of a segment: what follows its ";" still runs, and the file gets only
// that segment's output. A refused redirection ends the line.
TEST_F(Dispatch, RedirectionAndSemicolonsCombine)
{
    const char *name = "cpdispatch.txt";
    struct Case {
        const char *line;
        const char *file;
        const char *output;
        const char *errors;
    };
    // Only the operator and the file name are taken out of a segment. In the second row the b
    // after the name remains an argument of echo, so the file holds "hi b".
    const Case cases[] = {
        {"echo hi > cpdispatch.txt ; echo there", "hi\n", "there\n", ""},
        {"echo a ; echo hi > cpdispatch.txt b ; echo c", "hi b\n", "a\nc\n", ""},
        {"echo hi >> cpdispatch.txt ; ; echo there", "hi\n", "there\n", ""},
        {"echo a ; echo x > cpdispatch.txt > other.txt ; echo no", "", "a\n",
         "Error: ambiguous output redirect.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The rows share one file name. Without this, the ">>" row would append to "hi b" from the
        // row before it instead of starting a file with "hi".
        std::remove(name);
        cp_evloop(c.line);
        EXPECT_EQ(take_output(), c.output);
        EXPECT_EQ(take_errors(), c.errors);
        // A file that can't be opened reads as empty text, so the refused row passes with "" even
        // if no file was created.
        std::ifstream file(name);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.file);
    }
    std::remove(name);
}

TEST_F(Dispatch, AssignmentWithoutLetGoesToLet)
{
    // No "let" is typed, and the value is still evaluated as an expression: echo prints 6, not the
    // text "2 * 3".
    cp_evloop("cpy = 2 * 3");
    cp_evloop("echo $&cpy");
    EXPECT_EQ(take_output(), "6\n");
    EXPECT_EQ(take_errors(), "");
}

TEST_F(Dispatch, TableRowsAreOrderedAndWellFormed)
{
    // rows follow the vocabulary's order; missing commands are not stubbed
    const char *order[] = {"set", "setcirc", "op", "tran", "dc", "resume", "stop", "save", "status",
                           "delete", "step", "reset", "run", "echo", "while", "goto", "cdump"};
    // Starting below zero lets the first name sit at index 0 of the table.
    int last = -1;
    for (const char *name : order) {
        const CommandEntry *row = cp_findcommand(name);
        ASSERT_TRUE(row) << name;
        // The subtraction is valid only because cp_findcommand returns a pointer into cp_commands
        // itself, not a copy of the row. The indexes must rise strictly but may leave gaps, so new
        // commands can be added between the listed names.
        int index = static_cast<int>(row - cp_commands);
        EXPECT_GT(index, last) << name;
        last = index;
    }
    // A row with a null name ends the table.
    for (const CommandEntry *row = cp_commands; row->name; row++) {
        EXPECT_LE(row->minArgs, row->maxArgs) << row->name;
        EXPECT_TRUE(row->usage && row->description) << row->name;
        // A while or end row carries a null handler. This agrees with the "echo x ; end" case
        // above, where end is reported as no such command.
        bool control = std::strcmp(row->name, "while") == 0 || std::strcmp(row->name, "end") == 0;
        if (control) {
            EXPECT_EQ(row->handler, nullptr);
        }
    }
    EXPECT_EQ(cp_findcommand("nosuchcommand"), nullptr);
    EXPECT_EQ(cp_findcommand("Echo"), nullptr);  // names are case-sensitive
}

}  // namespace
