// Simulation Control's logic: the 'end' balance of a script, its lines, the analysis codes of
// plot type names and radios, the kept cards, the run-control buttons and the Script Atoms menu.
#include "shell/simctrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "frontend/cpcommands.h"
#include "output/vecdefs.h"
#include "shell/idlestep.h"

namespace {

// The balance is the count of closing lines minus the count of opening lines, so a negative value
// means an 'end' is missing. For "if a if b\nend\nend\n" the first line gives -1 although it holds
// two openings, and the two ends bring it to 0 and then 1.
TEST(SimCtrl, EndBalanceCountsEachKeywordOnceALineAsAWord)
{
    struct Case { const char *script; int balance; };
    const Case cases[] = {
        {"let a = 1\nprint a\n", 0},
        {"while a < 3\nlet a = a + 1\nend\n", 0},
        {"while a < 3\nlet a = a + 1\n", -1},
        {"print a\nend\n", 1},
        {"end if\n", 0},                                   // one end and one opening
        {"if a\nif b\nend\nend\n", 0},
        {"if a if b\nend\nend\n", 1},                      // an opening counts once a line
        {"repeat 3\ndowhile a\nforeach x 1 2\nend\nend\nend\n", 0},
        {"let ifx = 1\nlet endpoint = 2\nlet weekend = 3\n", 0},  // not whole words
        {"WHILE A\r\nEND\r\n", 0},                         // lower-cased, cut at the return
        {"end\nwhile a\n", 1},                             // the scan stops once ends lead
        {"while a\n\nend\n", -1},                          // an empty line ends the script
        {"if(a)\nend\n", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SimCtrlScriptBalance(c.script), c.balance) << c.script;
    EXPECT_STREQ(SimCtrlBalanceMessage(-1), "There is a missing 'end' statement in the script.");
    EXPECT_STREQ(SimCtrlBalanceMessage(2), "There is an extra 'end' statement in the script.");
    // A balanced script yields a null pointer and not an empty text, so a caller has to test the
    // result before showing it.
    EXPECT_EQ(SimCtrlBalanceMessage(0), nullptr);
}

TEST(SimCtrl, ScriptStopsAtAnEmptyOrOverlongLineAndAtAbort)
{
    // Each line comes back lower-cased and without its carriage return. The blank third line ends
    // the script, so "quit" is not in the result.
    EXPECT_EQ(SimCtrlScriptLines("Tran 1n 10n\r\nPrint V(2)\r\n\r\nquit\r\n"),
              (std::vector<std::string>{"tran 1n 10n", "print v(2)"}));
    std::string longLine(255, 'x');
    // 254 characters still make a line, 255 end the script just as an empty line does. The two
    // lines counted are "op" and the 254 y's; the last "op" is not reached.
    EXPECT_EQ(SimCtrlScriptLines(("op\n" + std::string(254, 'y') + "\n" + longLine + "\nop\n").c_str()).size(), 2u);
    // Static storage lets the lambda below reach the vector without a capture. It also outlives
    // the test, hence the clear before use in case the test is repeated.
    static std::vector<std::string> ran;
    ran.clear();
    // The abort word is looked at between lines: the second line, during which it is set, still
    // completes and is counted, and "c" is not run.
    EXPECT_EQ(SimCtrlRunScriptLines("a\nb\nc\n", [](const char *line) {
                  ran.push_back(line);
                  if (ran.size() == 2)
                      simCtrl.abortScript = 1;  // Abort pressed during the second line
              }),
              2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    // The run leaves the abort word cleared, otherwise the next script would start out aborted.
    EXPECT_EQ(simCtrl.abortScript, 0);
}

TEST(SimCtrl, AnalysisCodesOfPlotNamesAndRadios)
{
    // Type 0 is ambiguous, since "op1" shares it with unknown and null names. Only the radio code
    // tells them apart: 'h' for "op1", 0 for the others.
    struct Case { const char *name; int type, radio; };
    const Case cases[] = {
        {"ac1", 1, 'f'},    {"dc2", 2, 'g'},    {"tran1", 4, 'i'}, {"op1", 0, 'h'},
        {"noise3", 8, 'j'}, {"disto1", 7, 'k'}, {"sens1", 9, 'l'}, {"constants", 0, 0},
        {"unknown1", 0, 0}, {nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AnalysisTypeOfName(c.name), c.type) << (c.name ? c.name : "none");
        EXPECT_EQ(SimCtrlRadioOfName(c.name), c.radio) << (c.name ? c.name : "none");
    }
    struct Type { int type, radio; };
    // The numbers are the character codes of the radios, 102 being 'f' and 108 'l'. Types 7 and 8
    // cross over to 107 and 106, and types without a radio of their own, such as 3 and 5, fall
    // back to 104, the 'h' of "op".
    for (Type t : {Type{1, 102}, Type{2, 103}, Type{4, 105}, Type{7, 107}, Type{8, 106}, Type{9, 108},
                   Type{0, 104}, Type{3, 104}, Type{5, 104}})
        EXPECT_EQ(SimCtrlRadioOfType(t.type), t.radio) << t.type;
    EXPECT_STREQ(SimCtrlAnalysisName('i'), "tran");
    EXPECT_STREQ(SimCtrlAnalysisName('h'), "op");
    EXPECT_EQ(SimCtrlAnalysisName(101), nullptr);
}

TEST(SimCtrl, KeptCardsAndRecordedJobs)
{
    SimCtrlForgetCards();
    EXPECT_EQ(SimCtrlStartLine('i'), "");  // no card: Start runs nothing
    SimCtrlKeepAnalysisCard(".tran 0.1u 10u");
    SimCtrlKeepAnalysisCard(".print tran v(2)");  // not an analysis
    SimCtrlKeepAnalysisCard(".tran 1u 20u");      // replaces the first
    SimCtrlKeepAnalysisCard(".ac dec 10 1 1meg");
    EXPECT_EQ(SimCtrlStartLine('i'), "tran 1u 20u");
    EXPECT_EQ(SimCtrlStartLine('f'), "ac dec 10 1 1meg");
    // "op" takes no parameters, so it can start without a kept card, while 'g' on the next line
    // has none and gives an empty line.
    EXPECT_EQ(SimCtrlStartLine('h'), "op");
    EXPECT_EQ(SimCtrlStartLine('g'), "");
    int job = 0;
    // Only the address matters: the int is no real job, so this works only while recording and
    // lookup compare the pointer and never read through it.
    auto *fake = reinterpret_cast<AnalysisJob *>(&job);
    int circuit = 0, laterDeck = 0;
    SimCtrlRecordJob('i', fake, &circuit);
    SimCtrlRecordJob(130, fake, &circuit);  // beyond the 30 slots
    EXPECT_EQ(SimCtrlRecordedJob('i', &circuit), fake);
    EXPECT_EQ(SimCtrlRecordedJob('i', &laterDeck), nullptr);  // another circuit's job
    EXPECT_EQ(SimCtrlRecordedJob(130, &circuit), nullptr);
    EXPECT_EQ(SimCtrlIsAnalysisTask(reinterpret_cast<Task *>(&job)), 1);
    int other = 0;
    EXPECT_EQ(SimCtrlIsAnalysisTask(reinterpret_cast<Task *>(&other)), 0);
    SimCtrlForgetCards();
    // Forgetting the cards drops the recorded jobs as well, so the address that matched above is
    // no longer recognised.
    EXPECT_EQ(SimCtrlIsAnalysisTask(reinterpret_cast<Task *>(&job)), 0);
}

TEST(SimCtrl, PauseAbortAndResumeSetTheRunWords)
{
    // These words are globals that other code can leave set, so the test starts them from known
    // values.
    stopRequest = 0;
    pauseState = 0;
    SimCtrlPressPause(false);  // no run: only the pause word, until the next idle step
    EXPECT_EQ(stopRequest, 0);
    EXPECT_EQ(pauseState, 1);
    SimCtrlPressPause(true);
    EXPECT_EQ(stopRequest, 1);
    stopRequest = 0;
    simCtrl.scriptRunning = 1;
    // With a script running, abort acts on both levels: it stops the current analysis and also
    // sets the abort word that ends the script.
    SimCtrlPressAbort(true);
    EXPECT_EQ(stopRequest, 1);
    EXPECT_EQ(pauseState, -1);
    EXPECT_EQ(simCtrl.abortScript, 1);
    simCtrl = SimCtrlWords{};
    stopRequest = 0;
    // a held listing goes on; otherwise the resume command runs with the resuming word set
    listingActive = 1;
    pauseState = 1;
    static int resumed;
    resumed = 0;
    // The callback's value encodes two facts: 0 means it was not called, 1 called with the
    // resuming word clear, 2 called with that word set to 1.
    SimCtrlPressResume([] { resumed = 1 + idle.resuming; });
    EXPECT_EQ(pauseState, 0);
    EXPECT_EQ(resumed, 0);
    listingActive = 0;
    SimCtrlPressResume([] { resumed = 1 + idle.resuming; });
    EXPECT_EQ(resumed, 2);
    EXPECT_EQ(idle.resuming, 0);
}

TEST(SimCtrl, ScriptAtomsAreGroupedSortedAndNumberedByRow)
{
    int rows = 0;
    auto groups = ScriptAtomGroups(cp_commands, &rows);
    ASSERT_EQ(groups.size(), 7u);
    EXPECT_STREQ(scriptAtomGroupNames[0], "Output");
    EXPECT_STREQ(scriptAtomGroupNames[6], "IPC");
    int listed = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (size_t i = 0; i < groups[g].size(); ++i) {
            const ScriptAtom &a = groups[g][i];
            // An id is 10000 plus the row in the command table, so it leads back to the entry
            // whatever the sorting did. Groups are numbered from 1 in the table but indexed from 0
            // here.
            int row = ScriptAtomRow(a.id, rows);
            ASSERT_GE(row, 0);
            EXPECT_EQ(a.name, cp_commands[row].name);
            EXPECT_EQ(cp_commands[row].group, int(g) + 1);
            EXPECT_NE(cp_commands[row].usage ? cp_commands[row].usage[0] : 0, '!');
            if (i > 0) {
                EXPECT_LE(groups[g][i - 1].name, a.name);
            }
            listed++;
        }
    }
    // Guards against empty groups, with which the loops above would pass without checking a single
    // entry.
    EXPECT_GT(listed, 20);
    // tran is an analysis, its id its row
    int tranRow = -1;
    for (int r = 0; r < rows; ++r)
        if (std::strcmp(cp_commands[r].name, "tran") == 0)
            tranRow = r;
    ASSERT_GE(tranRow, 0);
    bool found = false;
    for (const ScriptAtom &a : groups[1])
        found = found || (a.name == "tran" && a.id == 10000 + tranRow);
    EXPECT_TRUE(found);
    // The ids just outside both ends of the valid range, 10000 to 10000 + rows - 1, give -1.
    EXPECT_EQ(ScriptAtomRow(9999, rows), -1);
    EXPECT_EQ(ScriptAtomRow(10000 + rows, rows), -1);
    // a hand-made table: rows kept out still count, equal prefixes sort by the whole name
    CommandEntry table[5] = {};
    const char *names[] = {"zeta", "hidden", "alpha", "alphabet"};
    // Only four of the five entries are filled; the zeroed fifth ends the table, which is why the
    // row count comes out as 4.
    for (int i = 0; i < 4; ++i) {
        table[i].name = names[i];
        table[i].group = 3;
        table[i].usage = i == 1 ? "!hidden" : names[i];
    }
    auto hand = ScriptAtomGroups(table, &rows);
    EXPECT_EQ(rows, 4);
    // "hidden" in row 1 is counted but not listed, so "alpha" keeps id 10002 from row 2 and
    // "zeta", sorted last, keeps 10000 from row 0.
    ASSERT_EQ(hand[2].size(), 3u);
    EXPECT_EQ(hand[2][0].name, "alpha");
    EXPECT_EQ(hand[2][0].id, 10002);
    EXPECT_EQ(hand[2][1].name, "alphabet");
    EXPECT_EQ(hand[2][2].id, 10000);
}

TEST(SimCtrl, ScriptHelpShowsARowOfTheCommandTable)
{
    int rows = 0;
    // Called just for the row count; the groups it returns are not used.
    ScriptAtomGroups(cp_commands, &rows);
    for (int r = 0; r < rows; ++r) {
        if (std::strcmp(cp_commands[r].name, "tran") != 0)
            continue;
        ScriptHelpText t = ScriptHelpOf(cp_commands[r]);
        EXPECT_EQ(t.purpose, "Performs a time domain analysis");
        EXPECT_EQ(t.syntax, "tran tstep tstop tstart tmax");
        EXPECT_EQ(t.example, "tran 1n 500n");
        EXPECT_EQ(t.edit, "tran ");  // with its trailing blank
        return;
    }
    FAIL() << "no tran row";
}

}  // namespace
