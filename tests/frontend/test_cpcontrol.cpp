// The command loop and its control blocks: scripts run line by line, with the output and the
// messages they must give.
#include "cptest.h"
#include "frontend/cpcsh.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Feeds scripts to the command loop and compares the caught output and messages exactly, covering
// blocks, jumps, history, nested control levels and conditions over vectors. The loop keeps open
// blocks, labels and its level between lines, while variables and history live outside that state,
// so the tests clean up each kind separately. Taking the output or the errors also empties them,
// and many checks depend on text being taken before the next step. The sourcing tests write a deck
// to the working directory and count the levels reached in a vector.
class Control : public FrontEnd {
protected:
    void script(const std::string &text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            cp_evloop(line.c_str());
    }
};

struct Case {
    const char *name;
    const char *script;
    const char *output;
    const char *errors;
};

// In the goto case $?done is 0 on the first pass and 1 after the set, so t prints twice before the
// jump to a label that does not exist ends the script. In the cdump case the listing shows repeat
// 1 for a loop entered as repeat 2, because the stored count is the passes left.
const Case cases[] = {
    {"repeat", "repeat 3\necho x\nend\n", "x\nx\nx\n", ""},
    {"repeat negative", "repeat -2\necho x\nend\n", "", "Error: can't repeat a negative number of times\n"},
    {"repeat bad count", "repeat abc\necho x\nend\n", "", "Error: bad repeat argument abc\n"},
    {"repeat forever until break", "repeat\necho once\nbreak\nend\n", "once\n", ""},
    {"foreach", "foreach i 1 2 3\necho $i\nend\n", "1\n2\n3\n", ""},
    {"while false never runs", "while 0\necho no\nend\n", "", ""},
    {"while without condition", "while\nend\necho after\n", "after\n", "Error: missing while condition.\n"},
    {"dowhile runs once", "dowhile 0\necho once\nend\n", "once\n", ""},
    {"if and else", "if 1 > 2\necho then\nelse\necho else\nend\n", "else\n", ""},
    {"nested if true", "if 2 > 1\nif 1\necho inner\nend\nend\n", "inner\n", ""},
    {"break 2 leaves both loops", "foreach i 1 2\nforeach j 1 2\necho $i $j\nbreak 2\nend\nend\n", "1 1\n", ""},
    {"break 3 at the outside", "foreach i 1 2\nforeach j 1 2\nbreak 3\nend\nend\n", "",
     "Error: break not in loop or too many break levels given\n"},
    {"continue in if skips the pass", "foreach i 1 2 3\nif $i = 2\ncontinue\nend\necho $i\nend\n", "1\n3\n", ""},
    {"continue 2 goes to the outer loop", "foreach i 1 2\nforeach j 1 2\ncontinue 2\necho no\nend\necho no\nend\n", "", ""},
    {"break 0 is a no-op", "repeat 1\nbreak 0\necho still\nend\n", "still\n", "Warning: break 0 a no-op\n"},
    {"continue 0 is a no-op", "repeat 1\ncontinue 0\necho still\nend\n", "still\n", "Warning: continue 0 a no-op\n"},
    {"goto back to a top label", "label top\necho t\nif $?done\ngoto out\nend\nset done\ngoto top\n",
     "t\nt\n", "Warning: label out not found, possible forward reference\n"},
    {"goto a label inside a loop", "repeat 1\ngoto skip\necho no\nlabel skip\necho yes\nend\n", "yes\n", ""},
    {"goto missing label", "goto nowhere\n", "", "Warning: label nowhere not found, possible forward reference\n"},
    {"misplaced else", "else\necho next\n", "next\n", "Error: misplaced else.\nWarning: ignoring previous error\n"},
    {"end with nothing open", "end\n", "", "Error: no block to end.\nWarning: ignoring previous error\n"},
    {"extra words", "label a b\nrepeat 1\nbreak 1 x\nend\n", "",
     "Warning: ignored extra junk after label.\nWarning: ignored extra junk after break 1.\n"},
    {"missing label and variable", "label\nforeach\nend\n", "",
     "Error: missing label.\nError: missing foreach variable.\n"},
    {"cdump", "repeat 2\nforeach i a b\nif 0\necho $i\nend\nend\nbreak 2\nend\nlabel x\ncdump\n",
     "repeat 1\n        foreach i a b\n                if 0\n                        echo $i\n"
     "                end\n        end\n        break 2\nend\nlabel x\ncdump\n",
     "Error: break not in loop or too many break levels given\n"},
};

TEST_F(Control, Scripts)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script(c.script);
        EXPECT_EQ(take_output(), c.output);
        EXPECT_EQ(take_errors(), c.errors);
        // Drops the labels and blocks of this script so that they cannot catch a jump in the next
        // one. It comes after the checks because a reset with a block still open writes a warning
        // of its own.
        cp_resetcontrol();
        cp_remvar("done");
    }
}

TEST_F(Control, StatementsStayForGotoAndRunOnce)
{
    // a repeat block run again after a goto has only its remaining passes
    script("label top\nrepeat 2\necho r\nend\nif $?again\ngoto end\nend\nset again\ngoto top\nlabel end\n");
    // Both passes are used up before the jump back, so the second visit to the repeat prints
    // nothing.
    EXPECT_EQ(take_output(), "r\nr\n");
    cp_remvar("again");
}

TEST_F(Control, UnterminatedBlockWarnsOnReset)
{
    script("while 1\necho x\n");
    // A loop body runs only once its end is read, so the echo has printed nothing yet.
    EXPECT_EQ(take_output(), "");
    cp_resetcontrol();
    EXPECT_EQ(take_errors(), "Warning: EOF before block terminated\n");
    script("echo fresh\n");
    EXPECT_EQ(take_output(), "fresh\n");
}

// Typed lines stay in the history, so references reach back over lines; script lines, texts,
// do not become events.
TEST_F(Control, TypedLinesAreHistoryEvents)
{
    // The event counter is shared by the whole program, so the expected numbers are relative to
    // its value here.
    const int32_t event = cp_event;
    struct Case {
        std::string typed;
        const char *output;
        const char *errors;
    };
    // The rows build on each other: the numbered reference finds the first row, ^three^3 turns the
    // line before it into echo two 3, and !$ then takes the 3 from that.
    const Case cases[] = {
        {"echo one", "one\n", ""},
        {"!!", "one\n", ""},
        {"!" + std::to_string(event), "one\n", ""},
        {"echo two three", "two three\n", ""},
        {"!ec", "two three\n", ""},
        {"^three^3", "two 3\n", ""},
        {"echo !$", "3\n", ""},
        {"!nosuch", "", "nosuch: event not found.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        cp_evloop_typed(c.typed.c_str());
        EXPECT_EQ(take_output(), c.output);
        EXPECT_EQ(take_errors(), c.errors);
    }
    script("echo a script line\n");
    take_output();
    // The failed reference uses up a number too, so all eight rows count, but the script line does
    // not.
    EXPECT_EQ(cp_event, event + int32_t(std::size(cases)));
    cp_evloop_typed("history 2");
    // The sixth offset is the row typed as echo !$, listed in its expanded form. The number after
    // it belongs to the failed reference, which left no entry, so the listing jumps from event + 6
    // to event + 8.
    const std::string n = std::to_string(event + 6);
    EXPECT_EQ(take_output(), n + "\techo 3\n" + std::to_string(event + 8) + "\thistory 2\n");
    // Empties the history and puts the counter back so that later tests do not see these events.
    while (cp_histlength() > 0)
        cp_histdroplast();
    cp_event = event;
}

// A deck that sources itself nests until the deepest control level, where the nesting ends with
// its message; each level's own lines after it run, and the command loop goes on.
TEST_F(Control, ASelfSourcingDeckStopsAtTheDeepestLevel)
{
    const char *name = "cpcontrol_self.cir";
    {
        // The inner scope closes the stream, so the whole deck is on disk before it is sourced.
        std::ofstream deck(name);
        deck << "self\nr1 1 0 1\n.control\nsource cpcontrol_self.cir\nlet n = n + 1\n.endc\n";
    }
    run({"let n = 0", "source cpcontrol_self.cir"});
    EXPECT_EQ(take_errors(), "Error: stack overflow -- max depth = 256\n");
    EXPECT_EQ(cp_controllevel(), 0);
    take_output();
    run({"echo $&n"});
    // Level 0 belongs to the command loop, which leaves 255 of the 256 levels for the deck. Each
    // adds one to n after its own source line returns.
    EXPECT_EQ(take_output(), "255\n");
    std::remove(name);
}

// One that sources itself twice stops at the levels one command may open in all, each refusal
// told once; the levels opened run their own lines, and the run fails.
TEST_F(Control, ADeckSourcingItselfTwiceStopsAtTheLevelsOfOneCommand)
{
    const char *name = "cpcontrol_twice.cir";
    {
        std::ofstream deck(name);
        // Two source lines double the runs at each depth, so the depth limit alone would allow
        // around 2 to the power 255 of them; the total per command is what ends this.
        deck << "twice\nr1 1 0 1\n.control\nsource cpcontrol_twice.cir\nsource cpcontrol_twice.cir\n"
                "let n = n + 1\n.endc\n";
    }
    // Cleared first so that the 1 checked below comes from this run.
    ft_runfailed = 0;
    run({"let n = 0", "source cpcontrol_twice.cir"});
    EXPECT_EQ(take_errors(), "Error: stack overflow -- max depth = 256\n"
                             "Error: too many nested levels in one command -- max total = 10000\n");
    EXPECT_EQ(ft_runfailed, 1);
    EXPECT_EQ(cp_controllevel(), 0);
    take_output();
    run({"echo $&n"});
    // Each level that was opened runs its let line once, so n equals the number of levels granted.
    EXPECT_EQ(take_output(), std::to_string(CP_LEVELS_PER_COMMAND) + "\n");
    // the next command has levels of its own
    EXPECT_EQ(cp_pushcontrol(), 0);
    cp_popcontrol();
    EXPECT_EQ(take_errors(), "");
    ft_runfailed = 0;
    std::remove(name);
}

TEST_F(Control, PushAndPopLevels)
{
    EXPECT_EQ(cp_controllevel(), 0);
    cp_pushcontrol();
    // The open block goes away with its level. If it leaked into level 0, the echo below would be
    // stored in it instead of printing.
    script("repeat 1\n");  // left open at level 1
    cp_popcontrol();
    EXPECT_EQ(cp_controllevel(), 0);
    script("echo top\n");
    EXPECT_EQ(take_output(), "top\n");
    // Popping at level 0 only reports; the level stays 0, as the 255 pushes that end at level 255
    // show.
    cp_popcontrol();
    EXPECT_EQ(take_errors(), "cp_popcontrol: Internal Error: stack empty\n");

    for (int i = 0; i < 255; i++)
        EXPECT_EQ(cp_pushcontrol(), 0);
    EXPECT_EQ(cp_controllevel(), 255);
    EXPECT_EQ(take_errors(), "");
    // the 256th: refused, and the level stays, so that the nesting ends rather than starting over
    EXPECT_EQ(cp_pushcontrol(), 1);
    EXPECT_EQ(take_errors(), "Error: stack overflow -- max depth = 256\n");
    EXPECT_EQ(cp_controllevel(), 255);
    // Only the accepted pushes are undone. A pop for the refused one would report an empty stack.
    for (int i = 0; i < 255; i++)
        cp_popcontrol();
    EXPECT_EQ(cp_controllevel(), 0);
    EXPECT_EQ(take_errors(), "");
}

TEST_F(Control, ConditionsOverVectors)
{
    load(divider_deck);
    // Discards what loading the deck printed.
    take_output();
    take_errors();
    // The sweep has to run first, since it creates the v(2) values the conditions read. The
    // divider halves the source, giving 0, 0.5, 1, 1.5 and 2, so only the last point is above 1.5
    // and none is above 5.
    run({"dc v1 0 4 1"});
    WordList *any = make_list({"v(2)", ">", "1.5"});
    WordList *none = make_list({"v(2)", ">", "5"});
    WordList *bad = make_list({"nosuch", ">", "0"});
    EXPECT_EQ(cp_istrue(any), 1);   // true at some point of the sweep
    EXPECT_EQ(cp_istrue(none), 0);
    EXPECT_EQ(cp_istrue(bad), 0);   // does not evaluate: false
    cp_wlfree(any);
    cp_wlfree(none);
    cp_wlfree(bad);
}

}  // namespace
