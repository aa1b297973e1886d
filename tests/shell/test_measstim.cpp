// Measurements, Control Vector and Stimulus windows without windows: selection lines both
// ways, the Copy layout, the dial's steps, the step size and the range drag, and values applied
// to a divider.
#include "shell/measstim.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>
#include <vector>

#include "../frontend/cptest.h"
#include "shell/circuitquery.h"
#include "shell/idlestep.h"
#include "output/veccmds.h"

// A '^' line gives kind 0, a name and an expression; a "part[keyword] #expr,type" line gives kind
// 1, whose part name is the text before '['. The value buffer is sized on parsing, differently for
// each kind, so queries can fill it later.
TEST(MeasSelection, LinesParseAndFormatBothWays)
{
    std::vector<MeasInquiry> list;
    // Name column is 55 wide: "v(2)" takes 4, so 51 blanks bring '^' to its place.
    std::string node = "v(2)" + std::string(51, ' ') + "^3";
    ASSERT_TRUE(MeasParseSelection(list, node.c_str()));
    // Here the column is 32 wide: 14 characters and 18 blanks before '#'.
    std::string param = "r2[resistance]" + std::string(18, ' ') + "#1,143364";
    ASSERT_TRUE(MeasParseSelection(list, param.c_str()));
    // the first '^' parts name and expression; a power after it stays in the expression
    ASSERT_TRUE(MeasParseSelection(list, "x ^v(1)^2"));
    // a name filling its whole column has no blank before the '^'
    std::string full(55, 'n');
    ASSERT_TRUE(MeasParseSelection(list, (full + "^7").c_str()));
    // In turn: empty, no separator, ']' without '[', no '#', and no comma after '#'. A refused
    // line must not leave a partial entry, hence the size of 4 below.
    for (const char *bad : {"", "no separator", "r1]#1,4", "r1[x] 1,4", "r1[x] #14"})
        EXPECT_FALSE(MeasParseSelection(list, bad)) << bad;
    ASSERT_EQ(list.size(), 4u);

    EXPECT_EQ(list[0].kind, 0);
    EXPECT_EQ(list[0].name, "v(2)");
    EXPECT_EQ(list[0].exprText, "3");
    EXPECT_EQ(list[0].value.size(), MEAS_VECTOR_VALUE_BYTES);
    EXPECT_EQ(list[1].kind, 1);
    EXPECT_EQ(list[1].name, "r2[resistance]");
    EXPECT_EQ(list[1].partName, "r2");
    EXPECT_EQ(list[1].exprText, "1");
    EXPECT_EQ(list[1].typeText, "143364");
    EXPECT_EQ(list[1].value.size(), MEAS_PARAM_VALUE_BYTES);
    EXPECT_EQ(list[2].name, "x");
    EXPECT_EQ(list[2].exprText, "v(1)^2");
    EXPECT_EQ(list[3].name, full);

    // Edit writes them back as the dialog's lines
    EXPECT_EQ(MeasSelectionLine(list[0]), node);
    EXPECT_EQ(MeasSelectionLine(list[1]), param);
    std::vector<MeasInquiry> again;
    for (const MeasInquiry &q : list)
        ASSERT_TRUE(MeasParseSelection(again, MeasSelectionLine(q).c_str()));
    // Formatted text is compared, not the input: "x ^v(1)^2" comes back padded to the column, and
    // only from then on is the round trip stable.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(MeasSelectionLine(again[i]), MeasSelectionLine(list[i]));

    // the dialog's Select: keyword of the row, padded, then the row from its '#'
    EXPECT_EQ(MeasParamSelection("r2", "resistance   -Resistance  = no val   #1,143364"), param);
    // An empty result means no selection: here no '#', then a keyword over 15 characters, nothing
    // after '#', and a 43-character tail.
    EXPECT_EQ(MeasParamSelection("r2", "resistance no id"), "");
    EXPECT_EQ(MeasParamSelection("r2", "keywordlongerthan15 #1,4"), "");
    EXPECT_EQ(MeasParamSelection("r2", "k #"), "");
    EXPECT_EQ(MeasParamSelection("r2", ("k #1," + std::string(40, '4')).c_str()), "");

    std::vector<std::string> lines = {node, param, "x ^v(1)^2"};
    std::string packed = MeasPackLines(lines);
    // Packed lines lie end to end with one extra byte each: 57 + 41 + 9 characters plus 3.
    // Unpacking is given no size, only the line count, so that must match.
    EXPECT_EQ(packed.size(), node.size() + param.size() + 9 + 3);
    EXPECT_EQ(MeasUnpackLines(packed.data(), 3), lines);
}

TEST(MeasSelection, CopyLinesUpTheirEqualsSigns)
{
    std::vector<MeasInquiry> list;
    ASSERT_TRUE(MeasParseSelection(list, "v(2) ^2"));
    ASSERT_TRUE(MeasParseSelection(list, "v(out) ^3"));
    std::strcpy(list[0].value.data(), "5.00");
    std::strcpy(list[1].value.data(), "-1.25m");
    EXPECT_EQ(MeasLongestName(list), 6u);
    // The longest name sets the column: "v(out)" has 6 characters, so "v(2)" gets two blanks
    // before " = ".
    EXPECT_EQ(MeasCopyText(list), "v(2)   = 5.00\r\nv(out) = -1.25m\r\n");
    EXPECT_EQ(MeasCopyText({}), "");
}

TEST(MeasSelection, PickerKeysCycleAndWrap)
{
    const int lists[] = {100, 101, 102};
    // 0 means no list is active, and it is a stop of its own in the cycle: forward it comes after
    // 102, backward after 100.
    int active = 0;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(active = PickerNextList(lists, 3, active, false));
    EXPECT_EQ(seen, (std::vector<int>{100, 101, 102, 0}));
    seen.clear();
    for (int i = 0; i < 4; ++i)
        seen.push_back(active = PickerNextList(lists, 3, active, true));
    EXPECT_EQ(seen, (std::vector<int>{102, 101, 100, 0}));
    // With a count of 2, 101 is already the last entry, so the next stop is 0 and 102 is not
    // reached.
    EXPECT_EQ(PickerNextList(lists, 2, 101, false), 0);  // the picker's two lists
    EXPECT_EQ(PickerWrapIndex(2, 3, false), 0);
    EXPECT_EQ(PickerWrapIndex(0, 3, true), 2);
    EXPECT_EQ(PickerWrapIndex(1, 3, false), 2);
    // From -1, no selection, backward enters at the last item and forward at the first; an empty
    // list stays at -1.
    EXPECT_EQ(PickerWrapIndex(-1, 3, true), 2);
    EXPECT_EQ(PickerWrapIndex(-1, 3, false), 0);
    EXPECT_EQ(PickerWrapIndex(0, 0, false), -1);
}

TEST(StimDial, ButtonsLeftToRight)
{
    const int multiples[STIM_DIAL_BUTTONS] = {-10000, -1000, -100, -10, -1, 0, 1, 10, 100, 1000, 10000};
    for (int i = 0; i < STIM_DIAL_BUTTONS; ++i) {
        EXPECT_EQ(StimDialIndex(stimDialIds[i]), i);
        EXPECT_EQ(StimDialMultiple(stimDialIds[i]), multiples[i]) << stimDialIds[i];
    }
    // The range button sits in the middle of the dial with multiple 0, so it adds nothing to the
    // value.
    EXPECT_EQ(stimDialIds[5], STIM_RANGE_BUTTON);
    EXPECT_EQ(StimDialIndex(100), -1);
    EXPECT_EQ(StimDialMultiple(117), 0);
}

TEST(StimDial, StepSizeIsATenThousandthOfTheLeadingDecade)
{
    struct Case {
        double value, step;
    };
    // 4700 has leading decade 1000, and 1000 / 10000 = 0.1. The sign is ignored, 9.99 and 10 fall
    // on either side of a decade, and 0, which has no decade, gets the same step as 0.5.
    const Case cases[] = {
        {4700, 0.1}, {0, 0.00001}, {1, 0.0001}, {9.99, 0.0001}, {10, 0.001}, {-4700, 0.1},
        {0.5, 0.00001}, {0.001, 1e-7}, {1e6, 100}, {99999, 1},
    };
    // The ratio is checked because the steps run from 1e-7 to 100; one absolute tolerance would
    // not suit them all.
    for (const Case &c : cases)
        EXPECT_NEAR(StimStepSize(c.value) / c.step, 1.0, 1e-9) << c.value;
}

TEST(StimDial, StepDigitTable)
{
    struct Case {
        const char *text;
        int button;
        double value;  // of the result, read back
        const char *shown;
    };
    // 4700 steps by 0.1: +10 adds exactly 1
    double step = StimStepSize(4700);
    // The result takes a scale letter even when the input had none, with five decimals: one step
    // of 0.1 on 4700 shows in the fourth, as 4.70010K.
    const Case cases[] = {
        {"4700", 107, 4701, "4.70100K"},   {"4.7k", 106, 4700.1, "4.70010K"}, {"4700", 105, 4699.9, "4.69990K"},
        {"4700", 110, 5700, "5.70000K"},   {"4700", 101, 3700, "3.70000K"},   {"4700", 109, 4800, "4.80000K"},
    };
    for (const Case &c : cases) {
        std::string out;
        ASSERT_TRUE(StimStepText(c.text, StimDialMultiple(c.button) * step, &out)) << c.text;
        double back = 0;
        ASSERT_TRUE(ft_scaled_atof(out.c_str(), &back)) << out;
        EXPECT_NEAR(back, c.value, 1e-9) << c.text << " " << c.button;
        EXPECT_EQ(out, c.shown) << c.text << " " << c.button;
    }
    std::string out = "kept";
    EXPECT_FALSE(StimStepText("abc", 1, &out));
    EXPECT_EQ(out, "kept");
}

TEST(StimDial, RangeDragTimesTenPerFourPixels)
{
    int origin = 100;
    // 12 / 4 = 3 decades, so 0.1 becomes 100, and the origin moves to the pointer.
    double step = StimRangeDrag(0.1, &origin, 112);  // 12 pixels right
    EXPECT_NEAR(step, 100, 1e-9);
    EXPECT_EQ(origin, 112);
    // The origin stays at 112 after a short move, so slow movements add up instead of being lost.
    step = StimRangeDrag(step, &origin, 115);        // under 4 pixels: nothing
    EXPECT_NEAR(step, 100, 1e-9);
    EXPECT_EQ(origin, 112);
    step = StimRangeDrag(step, &origin, 104);        // 8 left
    EXPECT_NEAR(step, 1, 1e-12);
    EXPECT_EQ(origin, 104);
    origin = 0;
    // Ten decades up would give 1e24; the step is held at the limit, and likewise at the lower one
    // below.
    EXPECT_EQ(StimRangeDrag(1e14, &origin, 40), STIM_STEP_MAX);
    origin = 0;
    EXPECT_EQ(StimRangeDrag(1e-18, &origin, -40), STIM_STEP_MIN);

    // the ruler is centred; the marker sits on the tick of the step's decade
    EXPECT_EQ(StimRulerFirstTick(201), 20);
    // Exact powers of ten must land on their own decade, even where log10 comes out slightly low
    // and a plain floor would drop one.
    for (double s : {1e-3, 1e-4, 0.1, 1.0, 100.0, 1e-20, 1e16})
        EXPECT_EQ(StimStepDecade(s), static_cast<int>(std::lround(std::log10(s)))) << s;
    // Between powers the decade is rounded down: log10(0.05) is about -1.3, which gives -2, not
    // -1.
    EXPECT_EQ(StimStepDecade(0.05), -2);
    EXPECT_EQ(StimStepDecade(3e4), 4);
    // Tick 20 belongs to decade 0, and the marker's left edge is 2 pixels before its tick. Three
    // decades move it 12 pixels, the same 4 per decade as the drag.
    EXPECT_EQ(StimMarkerX(201, 1.0) + 2, StimRulerFirstTick(201) + 20 * STIM_TICK_GAP);
    EXPECT_EQ(StimMarkerX(201, 1e3) - StimMarkerX(201, 1.0), 12);
}

namespace {

// Records command lines and boxes for the tests to check. Lines are also really run, so their
// effect on the circuit can be read back; running and changed are answers the test sets
// beforehand.
struct Host : StimHost {
    std::vector<std::string> lines, boxes;
    bool running = false, changed = false;
    bool RunInProgress() override { return running; }
    void RunLine(const char *line) override
    {
        lines.push_back(line);
        cp_evloop(line);
    }
    bool StartIfChanged() override { return changed; }
    void Box(const char *text) override { boxes.push_back(text); }
};

// Loads and solves a divider of two 1k resistors on 10 V, so node 2 starts at 5 V. The idle flags
// are shared state and are cleared on both sides of a test, so that a pending re-run can't leak
// into the next one.
class Stimulus : public FrontEnd {
protected:
    Host host;
    void SetUp() override
    {
        FrontEnd::SetUp();
        idle = IdleState{};
        load("divider\nv1 1 0 dc 10\nr1 1 2 1k\nr2 2 0 1k\n.op\n.end\n");
        run({"run"});
    }
    void TearDown() override
    {
        idle = IdleState{};
        FrontEnd::TearDown();
    }
    // Reads the parameter as it stands in the circuit, which changes as soon as a value is
    // applied.
    std::string r2()
    {
        char text[32];
        EXPECT_EQ(FormatParamValue("r2", "1", "143364", text, sizeof text), 0);
        return text;
    }
    // Reads the solved voltage, which follows a changed resistor only after another analysis.
    std::string node2()
    {
        std::vector<MeasInquiry> list;
        MeasParseSelection(list, "v(2) ^2");
        MeasQueryVectors(list);
        return list[0].valueText();
    }
};

}  // namespace

TEST_F(Stimulus, ParameterSetAndRerunAsked)
{
    EXPECT_EQ(node2(), "5.00");
    // Result 1 means the value went in and a re-run was only asked for through the idle flags; no
    // analysis has run yet.
    EXPECT_EQ(StimApplyParam(host, "r2", "1", "143364", "3k", false), 1);
    EXPECT_EQ(r2(), "3.00K");
    EXPECT_EQ(idle.stimPending, 1);
    EXPECT_EQ(idle.persistRun, 1);
    EXPECT_EQ(idle.measRefresh, 1);
    // nothing more while the re-run is pending
    EXPECT_EQ(StimApplyParam(host, "r2", "1", "143364", "2k", false), -1);
    EXPECT_EQ(r2(), "3.00K");
    // Clearing the flags and running "op" by hand takes the place of the idle re-run: 10 V * 3k /
    // (1k + 3k) = 7.50.
    idle = IdleState{};
    run({"op"});
    EXPECT_EQ(node2(), "7.50");

    // an unreadable value: its box, nothing changed, no re-run
    EXPECT_EQ(StimApplyParam(host, "r2", "1", "143364", "abc", false), -1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], "Invalid stimulus value.");
    EXPECT_EQ(r2(), "3.00K");
    EXPECT_EQ(idle.stimPending, 0);
    // An unknown part still gives 1, unlike unreadable text, so a result of 1 is no proof that a
    // parameter was set.
    EXPECT_EQ(StimApplyParam(host, "nosuch", "1", "143364", "1k", false), 1);

    // with Always: no refresh flag, result 0; a run in progress re-solves instead
    host.running = true;
    EXPECT_EQ(StimApplyParam(host, "r2", "1", "143364", "1k", true), 0);
    EXPECT_EQ(idle.stimPending, 0);
    EXPECT_EQ(idle.opResolvePending, 1);
    EXPECT_EQ(idle.measRefresh, 0);
    // a changed analysis is Simulation Control's Start instead
    idle = IdleState{};
    host.running = false;
    host.changed = true;
    EXPECT_EQ(StimApplyParam(host, "r2", "1", "143364", "2k", false), 1);
    EXPECT_EQ(idle.stimPending, 0);
    EXPECT_EQ(idle.persistRun, 0);
}

TEST_F(Stimulus, ControlVectorScalesItsAlterLines)
{
    std::string selection = "r2[resistance]" + std::string(18, ' ') + "#1,143364";
    std::string alter = StimAlterLine(selection.c_str(), "CtrlVec1");
    // The present value is written into the line as a fixed factor, so applying 3 and later 2
    // gives 3k and 2k, not 6k.
    EXPECT_EQ(alter, "alter @r2[resistance] = 1.00K * CtrlVec1\r\n");
    // No line is made for an unknown part, a missing '#' or a 64-character part name.
    EXPECT_EQ(StimAlterLine("nosuch[resistance]     #1,143364", "CtrlVec1"), "");
    EXPECT_EQ(StimAlterLine("r2[resistance] 1,143364", "CtrlVec1"), "");
    EXPECT_EQ(StimAlterLine((std::string(64, 'p') + "[r] #1,4").c_str(), "CtrlVec1"), "");

    EXPECT_EQ(StimApplyVector(host, "CtrlVec1", "3", alter.c_str(), false), 1);
    ASSERT_EQ(host.lines.size(), 2u);
    // The vector must be set before the alter line that reads it. The line reaches the host
    // without its CR LF.
    EXPECT_EQ(host.lines[0], "let CtrlVec1 = 3");
    EXPECT_EQ(host.lines[1], "alter @r2[resistance] = 1.00K * CtrlVec1");
    EXPECT_EQ(r2(), "3.00K");
    EXPECT_EQ(idle.quietBanners, 0);
    // Without this the pending re-run could cause the -1, and the bad value would go untested.
    idle = IdleState{};
    EXPECT_EQ(StimApplyVector(host, "CtrlVec1", "x1", alter.c_str(), false), -1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], "Invalid vector value.");
    // The value is checked before anything runs: not even the "let" was sent.
    EXPECT_EQ(host.lines.size(), 2u);
}

TEST_F(Stimulus, ParameterValueCutToItsBuffer)
{
    // a complex parameter ("real + j imag") and a long value: the 16-byte buffer holds a cut text
    std::vector<MeasInquiry> list;
    ASSERT_TRUE(MeasParseSelection(list, "r2[sens_cplx] #205,35655688"));  // 0x2201008: complex
    ASSERT_TRUE(MeasParseSelection(list, "r2[resistance] #1,143364"));
    // Sets the parameter directly, with no host or idle flags involved.
    SetPartParamFromText("r2", "1", "143364", "-123.456789e12");
    EXPECT_EQ(MeasQueryParams(list), 2);
    for (const MeasInquiry &q : list) {
        ASSERT_EQ(q.value.size(), MEAS_PARAM_VALUE_BYTES);
        // Strictly less, since the terminating zero needs a byte too: at most 15 characters of
        // text.
        EXPECT_LT(std::strlen(q.valueText()), MEAS_PARAM_VALUE_BYTES);
    }
    EXPECT_STREQ(list[0].valueText(), "0 + j 0");
    EXPECT_STREQ(list[1].valueText(), "-1.23E+14");
}
