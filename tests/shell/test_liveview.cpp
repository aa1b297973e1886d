// The live view through a recording port: tile placement, the value-to-pixel mapping, a TRAN
// trace point by point, the AC x range and dB forms, the trace's join and skip rules, empty
// ranges, the deck's .view cards and the run banners.
#include "shell/liveview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "base/vtpool.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"
#include "shell/idlestep.h"
#include "shell/wfmscale.h"

namespace {

std::string box_text(const ViewBox &b)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", b.top, b.left, b.bottom, b.right);
    return text;
}

// Every primitive as one line of text; texts are 6 pixels a character wide.
struct RecordingPort : LivePort {
    std::vector<std::string> calls;
    void add(const std::string &line) { calls.push_back(line); }
    void Erase(const ViewBox &b) override { add("erase " + box_text(b)); }
    void Frame(const ViewBox &b) override { add("frame " + box_text(b)); }
    void FillFrame(const ViewBox &b) override { add("fill " + box_text(b)); }
    void Ellipse(const ViewBox &b) override { add("ellipse " + box_text(b)); }
    void MoveTo(int x, int y) override { add("move " + std::to_string(x) + "," + std::to_string(y)); }
    void LineTo(int x, int y) override { add("line " + std::to_string(x) + "," + std::to_string(y)); }
    void Text(int x, int y, const char *text, int count) override
    {
        add("text " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text, count));
    }
    int TextWidth(const char *, int count) override { return 6 * count; }
    void SelectBrush(int slot) override { add("brush " + std::to_string(slot)); }
    void PrintMode(bool on, int width) override { add("print " + std::to_string(on) + "," + std::to_string(width)); }
    void Clip(const ViewBox &b) override { add("clip " + box_text(b)); }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const std::string &c : calls)
            if (c.rfind("line ", 0) == 0)
                out.push_back(c.substr(5));
        return out;
    }
};

// A plot of one scale and one vector that grows point by point as an output run fills it.
struct GrowingPlot {
    std::vector<double> x, y;
    std::vector<VecComplex> yc;
    DataVector scale{}, vector{};
    Plot plot{};
    GrowingPlot(const char *scaleName, const char *name, bool complex, const char *plotName = "tran1")
    {
        scale.name = const_cast<char *>(scaleName);
        scale.flags = VF_REAL;
        vector.name = const_cast<char *>(name);
        vector.flags = complex ? VF_COMPLEX : VF_REAL;
        vector.type = SV_VOLTAGE;
        vector.next = &scale;
        plot.name = const_cast<char *>(plotName);
        plot.typeName = const_cast<char *>(plotName);
        plot.vectors = &vector;
        plot.scale = &scale;
    }
    void add(double xv, double yv, double imag = 0)
    {
        x.push_back(xv);
        y.push_back(yv);
        yc.push_back({yv, imag});
        scale.realData = x.data();
        vector.realData = y.data();
        vector.complexData = yc.data();
        scale.length = vector.length = static_cast<int>(x.size());
    }
};

class LiveView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewFreeTiles();
        savedMode = idle.runMode;
        idle.runMode = 'z';
        GdiSetPort(&port);
        GdiResetScale();
        circuit.ckt = &ckt;
        circuit.inProgress = 1;
        ft_curckt = &circuit;
        savedErr = ErrorStream;
        ErrorStream = std::tmpfile();
    }
    void TearDown() override
    {
        ViewFreeTiles();
        GdiSetPort(nullptr);
        idle.runMode = savedMode;
        ft_curckt = nullptr;
        plot_cur = nullptr;
        std::fclose(ErrorStream);
        ErrorStream = savedErr;
    }
    std::string errors()
    {
        std::string text;
        std::rewind(ErrorStream);
        for (int c; (c = std::fgetc(ErrorStream)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }
    RecordingPort port;
    SimCircuit ckt{};
    LoadedCircuit circuit{};
    char savedMode = 'z';
    FILE *savedErr = nullptr;
};

TEST_F(LiveView, FiveTilesFillTwoColumnsRowByRow)
{
    const char *names[] = {"a", "b", "c", "d", "e"};
    for (const char *n : names)
        ASSERT_NE(ViewAddTile("tran", n, 0, 1), nullptr);
    std::vector<ViewTile *> inOrder;
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        inOrder.insert(inOrder.begin(), t);  // new tiles go to the front
    for (ViewTile *t : inOrder)
        ViewPlaceTile(t);
    const int expected[5][2] = {{144, 64}, {464, 64}, {144, 176}, {464, 176}, {144, 288}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(inOrder[i]->box.left, expected[i][0]) << i;
        EXPECT_EQ(inOrder[i]->box.top, expected[i][1]) << i;
        EXPECT_EQ(inOrder[i]->box.right - inOrder[i]->box.left, 160);
        EXPECT_EQ(inOrder[i]->box.bottom - inOrder[i]->box.top, 80);
    }
    ViewLayoutTiles();
    EXPECT_EQ(liveView.scrollHeight, 3 * 112 + 60);
}

TEST_F(LiveView, TilesAreRefusedWhenRepeatedOrNotAllowed)
{
    EXPECT_NE(ViewAddTile("tran", "out", 0, 5), nullptr);
    EXPECT_EQ(ViewAddTile("tran", "out", 0, 5), nullptr);  // same type and name
    EXPECT_NE(ViewAddTile("ac", "out", 0, 5), nullptr);    // another analysis
    EXPECT_EQ(ViewAddTile("ac", "db(out)", 0, 0), nullptr);
    EXPECT_EQ(ViewAddTile("tran", "a-b", 0, 0), nullptr);
    EXPECT_EQ(ViewAddTile("op", "x", 0, 0), nullptr);
    for (int i = liveView.tilesAdded; i < 29; ++i)
        EXPECT_NE(ViewAddTile("dc", ("n" + std::to_string(i)).c_str(), 0, 0), nullptr);
    ViewDeleteTile(liveView.tileList);
    EXPECT_EQ(ViewAddTile("dc", "thirtieth", 0, 0), nullptr);  // deleting does not make room
}

TEST_F(LiveView, ViewWordsAreTheCardsOfAnalysesWithTiles)
{
    struct Case { const char *word; int type; };
    const Case cases[] = {{"tran", VIEW_TRAN}, {"TRAN", VIEW_TRAN}, {"ac", VIEW_AC}, {"dc", VIEW_DC},
                          {"noise", VIEW_NOISE}, {"Disto", VIEW_DISTO}, {"op", 0}, {"pz", 0},
                          {"sens", 0}, {"tf", 0}, {"tra", 0}, {nullptr, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ViewTypeOfWord(c.word), c.type) << (c.word ? c.word : "none");
}

TEST_F(LiveView, ValueToPixelRoundsAndClamps)
{
    // [0, 5] onto [79, 1]: m = -15.6, offset 79
    struct Case { double value; int pixel; };
    const Case cases[] = {{0, 79}, {5, 1}, {2.5, 40}, {1, 63}, {-3, 79}, {9, 1}, {4.99, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(ViewValueToPixel(79, 1, 0, 5, c.value), c.pixel) << c.value;
    // x of a 160-wide box at 144: [0, 10u] onto [145, 303]
    EXPECT_EQ(ViewValueToPixel(145, 303, 0, 10e-6, 5e-6), 224);
}

TEST_F(LiveView, EmptyRangeIsWidenedAroundItsValue)
{
    EXPECT_EQ(ViewValueToPixel(79, 1, 3, 3, 3), 40);    // middle of the box
    EXPECT_EQ(ViewValueToPixel(79, 1, 0, 0, 0), 40);
    EXPECT_EQ(ViewValueToPixel(79, 1, 3, 3, 100), 1);  // still clamped
    EXPECT_EQ(ViewValueToPixel(79, 1, 0, 5, std::nan("")), 79);
    // a constant trace in a tile given equal limits stays inside its box
    ViewTile *tile = ViewAddTile("tran", "flat", 2, 2);
    liveView.currentType = VIEW_TRAN;
    ViewPlaceTile(tile);
    tile->restart = 1;
    GrowingPlot p("time", "flat", false);
    for (int i = 0; i <= 4; ++i) {
        p.add(i * 1e-6, 2.0);
        ckt.finalTime = 4e-6;
        LiveUpdatePoint(&p.plot, 'i');
    }
    ASSERT_EQ(tile->traceCount, 5);
    for (int i = 0; i < tile->traceCount; ++i)
        EXPECT_EQ(tile->traceY[i], 104) << i;  // (65 + 143) / 2
}

TEST_F(LiveView, TranTraceOfAnRcStepRisesToItsLastPixel)
{
    ViewTile *tile = ViewAddTile("tran", "v(2)", 0, 1);
    ckt.initTime = 0;
    ckt.finalTime = 10e-6;
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    ASSERT_EQ(tile->box.left, 144);
    GrowingPlot p("time", "v(2)", false);
    const double rc = 1e-6;
    for (int i = 0; i <= 100; ++i) {
        double t = i * 0.1e-6;
        p.add(t, 1 - std::exp(-t / rc));
        LiveUpdatePoint(&p.plot, 'i');
    }
    // box {64, 144, 144, 304}: x onto [145, 303], y onto [143, 65]
    EXPECT_EQ(tile->traceX[0], 145);
    EXPECT_EQ(tile->traceY[0], 143);
    double last = 1 - std::exp(-10.0);
    int lastY = static_cast<int>(last * -78 + 143 + 0.5);
    EXPECT_EQ(tile->lastX, 303);
    EXPECT_EQ(tile->lastY, lastY);
    EXPECT_EQ(tile->traceY[tile->traceCount - 1], lastY);
    for (int i = 1; i < tile->traceCount; ++i)
        EXPECT_LE(tile->traceY[i], tile->traceY[i - 1]);  // rising: smaller y pixels
    // the box was filled with brush 1 and framed with 11, labels drawn, the last segment drawn
    const std::vector<std::string> &c = port.calls;
    auto has = [&](const std::string &s) { return std::find(c.begin(), c.end(), s) != c.end(); };
    EXPECT_TRUE(has("brush 1"));
    EXPECT_TRUE(has("fill 64,144,144,304"));
    EXPECT_TRUE(has("frame 64,144,144,304"));
    EXPECT_TRUE(has("text 72,96 v(2)"));  // 144 + (120 - 24) / 2 - 120
    EXPECT_TRUE(has("text 72,80 Tran"));
    EXPECT_EQ(port.lines().back(), "303," + std::to_string(lastY));
    // points at the same pixel as the last one were dropped, so no segment has zero length
    std::vector<std::string> segments = port.lines();
    for (size_t i = 1; i < segments.size(); ++i)
        EXPECT_NE(segments[i], segments[i - 1]);
    EXPECT_NE(errors().find("\n------- Transient analysis ---------\n"), std::string::npos);
}

TEST_F(LiveView, AcSweepOfTenPointsPerDecadeSpansSixtyPoints)
{
    double low, high;
    ViewSweepRange(STEP_DECADE, 10, 1, 1e6, &low, &high);
    EXPECT_DOUBLE_EQ(low, 0);
    EXPECT_DOUBLE_EQ(high, 60);
    ViewSweepRange(STEP_OCTAVE, 10, 1, 1024, &low, &high);  // octave sweeps keep log10
    EXPECT_NEAR(high, 10 * std::log10(1024.0), 1e-12);
    ViewSweepRange(STEP_LINEAR, 25, 1, 1e6, &low, &high);
    EXPECT_DOUBLE_EQ(high, 25);

    // the tile's x is the point index: the 61 points reach the right edge exactly
    ACJob job{};
    job.head.type = VIEW_AC;
    job.stepType = STEP_DECADE;
    job.numSteps = 10;
    job.startFreq = 1;
    job.stopFreq = 1e6;
    ckt.curJob = &job.head;
    ViewTile *tile = ViewAddTile("ac", "out", -120, 0);
    LiveBeginAnalysis(VIEW_AC, "AC analysis");
    GrowingPlot p("frequency", "out", true, "ac1");
    for (int i = 0; i <= 60; ++i) {
        p.add(std::pow(10.0, i / 10.0), 1.0 / (1 + i), 0);
        LiveUpdatePoint(&p.plot, 'i');
    }
    EXPECT_FLOAT_EQ(tile->xHigh, 60);
    EXPECT_EQ(tile->traceX[0], 145);
    EXPECT_EQ(tile->lastX, 303);
    EXPECT_FLOAT_EQ(tile->sweepIndex, 61);
}

TEST_F(LiveView, DecibelsAreTwentyLogForAcAndTenLogForNoise)
{
    GrowingPlot p("frequency", "out", true, "ac1");
    p.add(1, 3, 4);  // magnitude 5
    EXPECT_NEAR(ViewPointValue(VIEW_AC, &p.vector, 0), 20 * std::log10(5.0), 1e-12);
    EXPECT_NEAR(ViewPointValue(VIEW_NOISE, &p.vector, 0), 10 * std::log10(5.0), 1e-12);
    EXPECT_NEAR(ViewPointValue(VIEW_DISTO, &p.vector, 0), 10 * std::log10(5.0), 1e-12);
    EXPECT_NEAR(ViewPointValue(VIEW_TRAN, &p.vector, 0), 5, 1e-12);
    GrowingPlot r("frequency", "onoise", false, "noise1");
    r.add(1, 1e-16);
    EXPECT_NEAR(ViewPointValue(VIEW_NOISE, &r.vector, 0), -160, 1e-9);
    EXPECT_NEAR(ViewPointValue(VIEW_AC, &r.vector, 0), 1e-16, 1e-30);  // real AC: as it is
    EXPECT_EQ(ViewLog10(0), -200);
    EXPECT_EQ(ViewLog10(-1e-201), -200);
}

TEST_F(LiveView, DefaultRangesFollowTheOptions)
{
    ViewTile *v = ViewAddTile("tran", "v1", 0, 0);
    ViewDefaultRange(v, 1.0, SV_VOLTAGE);
    EXPECT_FLOAT_EQ(v->yLow, -1);
    EXPECT_FLOAT_EQ(v->yHigh, 3);
    ViewTile *i = ViewAddTile("dc", "i1", 0, 0);
    ViewDefaultRange(i, 0.0, SV_CURRENT);
    EXPECT_FLOAT_EQ(i->yHigh, 0.025f);
    ViewTile *n = ViewAddTile("noise", "onoise", 0, 0);
    ViewDefaultRange(n, 5, SV_NOTYPE);
    EXPECT_FLOAT_EQ(n->yLow, -200);
    EXPECT_FLOAT_EQ(n->yHigh, -60);
}

TEST_F(LiveView, SweepThatStartsAgainIsNotJoined)
{
    // two DC sweeps of 0..1 in one vector: the second begins at the first x pixel
    ViewTile *tile = ViewAddTile("dc", "out", 0, 1);
    DCTJob job{};
    job.head.type = VIEW_DC;
    job.start[0] = 0;
    job.stop[0] = 1;
    ckt.curJob = &job.head;
    LiveBeginAnalysis(VIEW_DC, "DC transfer characteristic");
    GrowingPlot p("v-sweep", "out", false, "dc1");
    for (int sweep = 0; sweep < 2; ++sweep)
        for (int i = 0; i <= 4; ++i) {
            p.add(i * 0.25, sweep ? 1 - i * 0.25 : i * 0.25);
            LiveUpdatePoint(&p.plot, 'i');
        }
    // 10 points, 9 appended after the first; the one back at x 145 is stored but not joined
    ASSERT_EQ(tile->traceCount, 10);
    EXPECT_EQ(tile->traceX[5], 145);
    std::vector<std::string> drawn = port.lines();
    EXPECT_EQ(drawn.size(), 8u);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "145,65"), 0);
    // repainting moves there too
    port.calls.clear();
    ViewRedrawTraces();
    EXPECT_EQ(port.lines().size(), 8u);
    EXPECT_NE(std::find(port.calls.begin(), port.calls.end(), "move 145,65"), port.calls.end());
}

TEST_F(LiveView, BatchModeDrawsNothingButKeepsThePoint)
{
    idle.runMode = 'n';
    port.calls.clear();
    GdiMoveTo(10, 20);
    GdiLineTo(30, 40);
    GdiFrameBox(ViewBox{0, 0, 5, 5});
    GdiDrawText("x");
    EXPECT_TRUE(port.calls.empty());
    int x, y;
    GdiCurrentPoint(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    GdiSetScale(3, 2);
    GdiMoveTo(10, 20);
    GdiCurrentPoint(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

TEST_F(LiveView, CountedTextsAreBoundedAt255)
{
    char text[300] = "abc";
    GdiToCountedText(text);
    EXPECT_EQ(text[0], 3);
    EXPECT_EQ(std::string(text + 1, 3), "abc");
    GdiFromCountedText(text);
    EXPECT_STREQ(text, "abc");
    std::string longText(400, 'w');
    GdiDrawText(longText.c_str());
    ASSERT_EQ(port.calls.size(), 2u);  // the brush at attach, then the text
    EXPECT_EQ(std::count(port.calls[1].begin(), port.calls[1].end(), 'w'), 255);
}

TEST_F(LiveView, DeckViewCardsMakeTilesAndSaveTheirNodes)
{
    WordList *cards = cp_wlsingle(".view tran v(out) 0 5");
    cards = cp_wlappend(cards, cp_wlsingle(".view tran"));
    cards = cp_wlappend(cards, cp_wlsingle(".view tran v(out) 1 2"));
    cards = cp_wlappend(cards, cp_wlsingle(".print tran v(in)"));
    circuit.commands = cards;
    WordList *saves = LiveReadDeckCards();
    int count = 0;
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        count++;
    EXPECT_EQ(count, 2);
    ViewTile *out = ViewFindTile(VIEW_TRAN, "v(out)");
    ASSERT_NE(out, nullptr);
    EXPECT_FLOAT_EQ(out->yLow, 0);
    EXPECT_FLOAT_EQ(out->yHigh, 5);
    EXPECT_NE(ViewFindTile(VIEW_TRAN, "v(in)"), nullptr);
    ASSERT_NE(saves, nullptr);
    char *text = cp_wltostring(saves);
    EXPECT_NE(std::string(text).find("out"), std::string::npos);
    vtmem_free(&text);
    EXPECT_NE(errors().find("Warning .view syntax error - ignored\n"), std::string::npos);
    EXPECT_TRUE(liveView.laidOut);
    cp_wlfree(saves);
    cp_wlfree(cards);
    circuit.commands = nullptr;
}

TEST_F(LiveView, BannersGoToTheErrorStream)
{
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    LiveRunBanner("...Transient Analysis");
    LivePlotBanner("tran1");
    ViewOutputBanner();
    LiveBeginAnalysis(VIEW_OP, "D.C. Operating point analysis");
    EXPECT_EQ(errors(),
              "\n------- Transient analysis ---------\n"
              "        Warning: No data to view\n"
              "\n------- ...Transient Analysis ---------\n"
              "\n-------Plotting  tran1 ---------\n"
              "\n------- Output ---------\n"
              "\n------- D.C. Operating point analysis ---------\n");
    // the status line shows the running analysis
    EXPECT_NE(std::find(port.calls.begin(), port.calls.end(), "text 130,16 ...Transient Analysis"),
              port.calls.end());
}

WordList *words(std::initializer_list<const char *> list)
{
    WordList *head = nullptr;
    for (const char *w : list)
        head = cp_wlappend(head, cp_wlsingle(w));
    return head;
}

TEST_F(LiveView, ViewCommandDefinesExpressionTilesAndPlainOnes)
{
    WordList *gain = words({"tran", "gain", "0", "10", "=", "v(out)", "/", "v(in)"});
    LiveViewCommand(gain);
    cp_wlfree(gain);
    ViewTile *tile = ViewFindTile(VIEW_TRAN, "gain");
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->yLow, 0);
    EXPECT_FLOAT_EQ(tile->yHigh, 10);
    EXPECT_TRUE(ViewIsDefined("gain"));
    EXPECT_TRUE(ViewIsDefined("GAIN"));  // without case
    EXPECT_EQ(ViewDefinitionText("gain"), "gain = v(out) / v(in)");

    WordList *plain = words({"tran", "v(out)"});
    LiveViewCommand(plain);
    cp_wlfree(plain);
    EXPECT_NE(ViewFindTile(VIEW_TRAN, "v(out)"), nullptr);
    EXPECT_FALSE(ViewIsDefined("v(out)"));

    WordList *unknown = words({"bogus", "v(x)"});
    LiveViewCommand(unknown);
    cp_wlfree(unknown);
    EXPECT_EQ(ViewFindTile(VIEW_TRAN, "v(x)"), nullptr);

    // an alias of one plain word defines nothing; an expression does
    ViewDefineAlias("out", "vo");
    EXPECT_FALSE(ViewIsDefined("vo"));
    ViewDefineAlias("v(a) - v(b)", "vab");
    EXPECT_TRUE(ViewIsDefined("vab"));
    // a name with '-' or an AC prefix is accepted once defined
    EXPECT_EQ(ViewAddTile("ac", "db(x)", 0, 0), nullptr);
    WordList *expr = words({"db", "(", "v(x)", ")"});
    ViewDefine("db(x)", expr);
    ViewDefine("a-b", expr);
    cp_wlfree(expr);
    EXPECT_NE(ViewAddTile("ac", "db(x)", 0, 0), nullptr);
    EXPECT_NE(ViewAddTile("tran", "a-b", 0, 0), nullptr);
}

TEST_F(LiveView, ExpressionTilesHideAtAPlotsStart)
{
    WordList *gain = words({"tran", "gain", "=", "v(out)", "*", "2"});
    LiveViewCommand(gain);
    cp_wlfree(gain);
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    ViewTile *tile = ViewFindTile(VIEW_TRAN, "gain");
    ASSERT_NE(tile, nullptr);
    LiveHideExpressionTiles();
    EXPECT_EQ(tile->analysisType, -VIEW_TRAN);
    EXPECT_EQ(liveView.fullRedraw, 1);
    // a hidden tile takes no points; the next analysis shows it again
    GrowingPlot p("time", "gain", false);
    p.add(0, 1);
    LiveUpdatePoint(&p.plot, 'i');
    EXPECT_EQ(tile->traceCount, 0);
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    EXPECT_EQ(tile->analysisType, VIEW_TRAN);
}

TEST_F(LiveView, SelectingAFinishedPlotReplaysItWithItsOwnXRange)
{
    ViewTile *tile = ViewAddTile("tran", "v(2)", 0, 1);
    ckt.finalTime = 10e-6;
    GrowingPlot p("time", "v(2)", false);
    plot_cur = &p.plot;  // the running plot is the current one
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    for (int i = 0; i <= 10; ++i) {
        p.add(i * 1e-6, i * 0.1);
        LiveUpdatePoint(&p.plot, 'i');
    }
    ASSERT_EQ(tile->traceCount, 11);
    // a later run of another length, then the first plot is selected again
    ckt.finalTime = 1e-3;
    circuit.inProgress = 0;
    LiveSyncPlot();
    EXPECT_FLOAT_EQ(tile->xHigh, 10e-6f);
    EXPECT_EQ(tile->traceCount, 11);
    EXPECT_EQ(tile->lastX, 303);
    EXPECT_EQ(liveView.replay, 0);
}

TEST_F(LiveView, HeartbeatFlipsItsMarkEveryFifteenTicks)
{
    auto marks = [&] {
        std::vector<std::string> out;
        for (const std::string &c : port.calls)
            if (c.rfind("text 2,16 ", 0) == 0)
                out.push_back(c.substr(10));
        return out;
    };
    ViewHeartbeat(1000);  // the run's first call only notes the time
    ViewHeartbeat(1014);
    EXPECT_TRUE(marks().empty());
    ViewHeartbeat(1015);
    ViewHeartbeat(1030);
    EXPECT_EQ(marks(), (std::vector<std::string>{"+", "-"}));
    // the run ends: the mark is erased, and the status line 100 ticks after the last activity
    circuit.inProgress = 0;
    int32_t batchDone = idle.firstBatchDone;
    idle.firstBatchDone = 1;
    port.calls.clear();
    ViewHeartbeat(1040);
    EXPECT_NE(std::find(port.calls.begin(), port.calls.end(), "erase 0,1,32,9"), port.calls.end());
    EXPECT_EQ(liveView.lastBeat, 0u);
    ViewHeartbeat(1131);
    EXPECT_EQ(liveView.completeTick, 0u);
    idle.firstBatchDone = batchDone;
}

TEST_F(LiveView, ReferencePointsAreSetAndCleared)
{
    ViewTile *vin = ViewAddTile("tran", "vin#branch", 0, 1);
    ViewTile *out = ViewAddTile("ac", "out", 0, 1);
    WordList *set = words({"tran", "i(vin)", "0", "0", "1e-3", "1", "7"});
    EXPECT_EQ(ViewSetPoints(set), 1);
    cp_wlfree(set);
    ASSERT_EQ(vin->refCount, 2);  // the trailing single word is ignored
    EXPECT_DOUBLE_EQ(vin->refX[1], 1e-3);
    EXPECT_DOUBLE_EQ(vin->refY[1], 1);
    WordList *ac = words({"ac", "out", "10", "0.5"});
    ViewSetPoints(ac);
    cp_wlfree(ac);
    EXPECT_EQ(out->refCount, 1);
    WordList *one = words({"ac", "out"});
    LiveNopointsCommand(one);
    cp_wlfree(one);
    EXPECT_EQ(out->refCount, 0);
    EXPECT_EQ(vin->refCount, 2);
    WordList *all = words({"all"});
    LiveNopointsCommand(all);
    cp_wlfree(all);
    EXPECT_EQ(vin->refCount, 0);
}

// ---- the drawing layer's scale, slots, ports and printing ----

TEST_F(LiveView, ScaleSlotsAndPrintModeReachThePort)
{
    GdiSetScale(3, 3);
    GdiFrameBox(ViewBox{10, 20, 30, 40});
    GdiClipToBox(ViewBox{10, 20, 30, 40});
    EXPECT_EQ(port.calls.back(), "clip 30,60,90,120");
    EXPECT_EQ(port.calls[port.calls.size() - 2], "frame 30,60,90,120");
    struct Case { int asked, selected; };
    for (Case c : {Case{20, 15}, Case{-1, 0}, Case{14, 14}, Case{1, 1}}) {
        GdiSelectBrush(c.asked);
        EXPECT_EQ(GdiCurrentSlot(), c.selected) << c.asked;
    }
    // on paper: black ink or white paper, the pen as wide as the scale; the screen comes back
    RecordingPort printer;
    GdiSelectBrush(1);
    GdiPrintMode(true, &printer);
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"print 1,3", "brush 15"}));
    for (Case c : {Case{11, 0}, Case{4, 0}, Case{7, 15}, Case{14, 15}, Case{0, 0}, Case{5, 0}}) {
        GdiSelectBrush(c.asked);
        EXPECT_EQ(GdiCurrentSlot(), c.selected) << c.asked;
    }
    size_t before = port.calls.size();
    GdiLineTo(1, 2);
    EXPECT_EQ(printer.calls.back(), "line 3,6");
    GdiPrintMode(false, nullptr);
    EXPECT_EQ(printer.calls.back(), "print 0,1");
    EXPECT_EQ(port.calls.size(), before + 1);  // only the slot put back
    EXPECT_EQ(port.calls.back(), "brush 1");
    EXPECT_FALSE(GdiPrinting());
    // another context for a while, slot 11 either way
    RecordingPort pane;
    GdiUseDC(true, &pane);
    GdiResetScale();
    GdiMoveTo(4, 5);
    GdiUseDC(false, nullptr);
    GdiLineTo(6, 7);
    EXPECT_EQ(pane.calls, (std::vector<std::string>{"brush 11", "move 4,5"}));
    EXPECT_EQ(port.calls.back(), "line 6,7");
    EXPECT_EQ(GdiCurrentSlot(), 11);
}

TEST_F(LiveView, MemoryPaneLogoIsRowsOfSegments)
{
    MemPaneDrawLogo(500, 100, 140);
    int rows = 0;
    std::string lastMove, lastLine;
    for (size_t i = 0; i + 2 < port.calls.size(); ++i)
        if (port.calls[i].rfind("brush ", 0) == 0 && port.calls[i + 1].rfind("move ", 0) == 0) {
            EXPECT_EQ(port.calls[i + 2].rfind("line ", 0), 0u);
            lastMove = port.calls[i + 1];
            lastLine = port.calls[i + 2];
            rows++;
        }
    EXPECT_GE(rows, 5);
    // the base line, its right end lowered by the shift
    EXPECT_EQ(lastMove, "move 494,100");
    EXPECT_EQ(lastLine, "line 540,105");
    EXPECT_EQ(port.calls.back(), "brush 11");
}

// ---- tiles with real plots: shared tiles, resume, view definitions at a plot's end ----

class LivePlots : public LiveView {
protected:
    void SetUp() override
    {
        LiveView::SetUp();
        vec_reset_module();
        viewAnnounceRemoteTile = [](uint32_t address) { announced.push_back(address); };
        announced.clear();
    }
    void TearDown() override
    {
        viewAnnounceRemoteTile = nullptr;
        LiveView::TearDown();
        vec_reset_module();
    }
    Plot *make_plot(const char *name, std::vector<double> time, std::vector<std::pair<const char *, std::vector<double>>> vectors)
    {
        Plot *pl = plot_create(name);
        pl->title = dup_string("rc");
        pl->name = dup_string(name);
        pl->date = dup_string("today");
        plot_link(pl);
        plot_select(pl->typeName);
        vectors.insert(vectors.begin(), {"time", time});
        for (auto &[vname, values] : vectors) {
            DataVector *v = vec_alloc(vname, vname == std::string("time") ? SV_TIME : SV_VOLTAGE,
                                      VF_REAL | VF_PERMANENT, int(values.size()));
            for (size_t i = 0; i < values.size(); i++)
                v->realData[i] = values[i];
            v->plot = pl;
            vec_new(v);
        }
        pl->scale = vec_find_in_plot("time", pl);
        return pl;
    }
    static inline std::vector<uint32_t> announced;
};

TEST_F(LivePlots, SharedTilesAreChainedInTheSharedHeapAndNeverDrawn)
{
    ViewTile *local = ViewAddTile("tran", "out", 0, 1);
    ckt.finalTime = 2e-6;
    liveView.currentType = VIEW_TRAN;
    Plot *pl = make_plot("tran1", {0, 1e-6, 2e-6}, {{"out", {0, 0.5, 1}}, {"in", {1, 1, 1}}});
    EXPECT_EQ(ViewShowVector("nothere"), 0);
    EXPECT_EQ(liveView.tileList, local);
    EXPECT_EQ(local->next, nullptr);
    port.calls.clear();
    ASSERT_EQ(ViewShowVector("out"), 1);
    ViewTile *first = local->next;  // remote tiles go to the end
    ASSERT_NE(first, nullptr);
    // in the shared pools, each record and buffer the very data of its block
    auto shared = [](const void *p) { return PoolOwns(p) != 0; };
    EXPECT_TRUE(shared(first));
    EXPECT_TRUE(shared(first->vectorName) && shared(first->traceX) && shared(first->labels));
    EXPECT_EQ(first->remote, 1);
    EXPECT_EQ(first->remoteState, 1);
    EXPECT_EQ(first->plot, pl);
    EXPECT_EQ(first->box.bottom, 60);
    EXPECT_EQ(first->box.right, 120);
    // autoscaled: 0..1 with a 5 % margin
    EXPECT_FLOAT_EQ(first->yLow, -0.05f);
    EXPECT_FLOAT_EQ(first->yHigh, 1.05f);
    EXPECT_EQ(first->traceCount, 3);
    EXPECT_EQ(first->traceX[2], 119);
    EXPECT_TRUE(port.calls.empty());  // its reader draws it
    EXPECT_TRUE(liveView.boxList.empty());
    ASSERT_EQ(announced, (std::vector<uint32_t>{ViewAddress32(first)}));

    // the next one hangs on the first; asking again marks stale
    ASSERT_EQ(ViewShowVector("in"), 1);
    ViewTile *second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->followOn, second);
    EXPECT_EQ(announced.size(), 1u);
#if UINTPTR_MAX == 0xffffffffu
    // the record as the schematic program reads it, field by field at the byte offsets of the
    // format (little-endian; addresses are 32-bit)
    const unsigned char *at = reinterpret_cast<const unsigned char *>(first);
    auto i16 = [](const unsigned char *p) { return static_cast<int16_t>(p[0] | p[1] << 8); };
    auto u32 = [](const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
    auto f32 = [&](const unsigned char *p) { uint32_t bits = u32(p); float f; std::memcpy(&f, &bits, 4); return f; };
    auto bytes = [](uint32_t address) { return reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(address)); };
    EXPECT_EQ(PoolBlockSize(first), 104u);
    struct Field { int offset; int value; };
    const Field int16s[] = {{0, 0}, {2, 0}, {4, 60}, {6, 120}, {28, VIEW_TRAN}, {68, 1}, {92, 1}, {94, 1}};
    for (const Field &f : int16s)
        EXPECT_EQ(i16(at + f.offset), f.value) << "int16 at " << f.offset;
    EXPECT_FLOAT_EQ(f32(at + 8), 0.0f);     // x range: the current circuit's 0..2 us
    EXPECT_FLOAT_EQ(f32(at + 16), 2e-6f);
    EXPECT_FLOAT_EQ(f32(at + 12), -0.05f);  // y range
    EXPECT_FLOAT_EQ(f32(at + 20), 1.05f);
    EXPECT_STREQ(reinterpret_cast<const char *>(bytes(u32(at + 32))), "out");
    EXPECT_EQ(u32(at + 40), ViewAddress32(pl));
    EXPECT_EQ(u32(at + 44), ViewAddress32(second));  // the list and the chain both
    EXPECT_EQ(u32(at + 100), ViewAddress32(second));
    ASSERT_EQ(static_cast<int32_t>(u32(at + 64)), 3);
    EXPECT_EQ(i16(bytes(u32(at + 56)) + 2 * 2), 119);  // the last trace x pixel
    EXPECT_EQ(i16(bytes(u32(at + 60)) + 2 * 2), ViewValueToPixel(59, 1, -0.05f, 1.05f, 1.0));
    ASSERT_GT(i16(at + 84), 0);
    const unsigned char *label = bytes(u32(at + 88));  // {x, y, text}: the name comes first
    EXPECT_EQ(i16(label + 2), 32);
    EXPECT_STREQ(reinterpret_cast<const char *>(bytes(u32(label + 4))), "out");
#endif
    ASSERT_EQ(ViewShowVector("out"), 1);
    EXPECT_EQ(first->remoteState, -1);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_NE(errors().find("set dirty to -1 for out\n"), std::string::npos);

    // a run marks the tiles it drew; the schematic program announcing itself drops them all
    first->remoteState = 1;
    first->runFlag = 1;
    second->runFlag = 0;  // as if drawn between runs
    ViewMarkRemoteDirty();
    EXPECT_EQ(first->remoteState, -1);
    EXPECT_EQ(second->remoteState, 1);
    ViewDeleteRemoteTiles();
    EXPECT_EQ(liveView.tileList, local);
    EXPECT_EQ(local->next, nullptr);
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(LivePlots, ResumedAnalysisKeepsItsTraces)
{
    ViewTile *tile = ViewAddTile("tran", "out", 0, 1);
    ckt.finalTime = 2e-6;
    Plot *pl = make_plot("tran1", {0, 1e-6}, {{"out", {0, 0.5}}});
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    LiveUpdatePoint(pl, 0);
    ASSERT_EQ(tile->traceCount, 2);
    idle.analysisDone = 1;
    idle.resuming = 1;
    std::string before = errors();
    port.calls.clear();
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    idle.resuming = 0;
    EXPECT_EQ(idle.analysisDone, 0);
    EXPECT_EQ(tile->traceCount, 2);
    EXPECT_EQ(tile->restart, 0);
    EXPECT_EQ(liveView.placed, 1);
    EXPECT_TRUE(port.calls.empty());
    EXPECT_EQ(errors(), before);  // no banner either
}

TEST_F(LivePlots, DefinitionIsEvaluatedAndDrawnAtThePlotsEnd)
{
    WordList *gain = words({"tran", "gain", "0", "10", "=", "v(out)", "*", "2"});
    LiveViewCommand(gain);
    cp_wlfree(gain);
    ViewTile *tile = ViewFindTile(VIEW_TRAN, "gain");
    ASSERT_NE(tile, nullptr);
    ckt.finalTime = 2e-6;
    Plot *pl = make_plot("tran1", {0, 1e-6, 2e-6}, {{"out", {0, 0.5, 1}}});
    LiveBeginAnalysis(VIEW_TRAN, "Transient analysis");
    LiveHideExpressionTiles();
    LiveUpdatePoint(pl, 'i');
    EXPECT_EQ(tile->traceCount, 0);  // hidden while the plot runs
    port.calls.clear();
    LiveEvalExpressionTiles();
    EXPECT_EQ(tile->analysisType, VIEW_TRAN);
    DataVector *v = vec_find_in_plot("gain", pl);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->length, 3);
    EXPECT_DOUBLE_EQ(v->realData[2], 2.0);
    // a full redraw: labels, and the trace up to 2 in 0..10 on the box's pixels 143..65
    EXPECT_NE(std::find(port.calls.begin(), port.calls.end(), "text 72,96 gain"), port.calls.end());
    ASSERT_EQ(tile->traceCount, 3);
    EXPECT_EQ(tile->traceX[2], 303);
    EXPECT_EQ(tile->traceY[2], int(2 * -7.8 + 143 + 0.5));
    EXPECT_EQ(tile->plot, pl);
    EXPECT_EQ(liveView.analysisStarted, 0);
    EXPECT_EQ(liveView.exprRescale, 0);

    // a plot that ends without a new analysis continues the trace, without labels
    LiveHideExpressionTiles();
    EXPECT_EQ(liveView.fullRedraw, 0);
    port.calls.clear();
    LiveEvalExpressionTiles();
    for (const std::string &c : port.calls)
        EXPECT_NE(c.rfind("text ", 0), 0u) << c;
    EXPECT_GT(tile->traceCount, 3);
    EXPECT_EQ(liveView.exprRedraw, 0);
}

// ---- the Waveform Scaling dialog ----

TEST_F(LiveView, WaveformScalingHitsTilesOfTheCurrentAnalysisByTheirEdges)
{
    ViewTile *ac = ViewAddTile("ac", "out", 0, 1);
    ViewTile *tran = ViewAddTile("tran", "out", 0, 1);
    liveView.currentType = VIEW_AC;
    ViewPlaceTile(ac);                // 64,144 .. 144,304
    liveView.currentType = VIEW_TRAN;
    liveView.placed = 0;
    ViewPlaceTile(tran);              // the same slot, another analysis
    struct Case { int x, y, originX, originY; bool hit; };
    const Case cases[] = {
        {144, 64, 0, 0, true},  {303, 143, 0, 0, true}, {304, 100, 0, 0, false},
        {200, 144, 0, 0, false}, {143, 64, 0, 0, false}, {144, 63, 0, 0, false},
        // scrolled by 100 down and 40 right: the window point 104, -36 is the view's 144, 64
        {104, -36, -40, -100, true}, {263, 43, -40, -100, true}, {264, 43, -40, -100, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewTileAtPoint(c.x, c.y, c.originX, c.originY), c.hit ? tran : nullptr)
            << c.x << "," << c.y;
    // the AC tile is not edited while TRAN is current: the dialog inserts a tile instead
    WfmScale w;
    WfmScaleInit(w, 150, 70, 0, 0);
    EXPECT_EQ(w.tile, tran);
    liveView.currentType = VIEW_DC;
    WfmScaleInit(w, 150, 70, 0, 0);
    EXPECT_TRUE(w.newTile);
    EXPECT_NE(w.tile, ac);
    EXPECT_EQ(w.tile->analysisType, VIEW_DC);
    EXPECT_EQ(w.tile->box.top, 64);
    EXPECT_EQ(w.tile->box.left, 464);  // the next slot
    EXPECT_EQ(w.tile->shown, 1);
    ViewTile *added = w.tile;
    WfmScaleCancel(w);                 // a new tile goes again
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        EXPECT_NE(t, added);
}

TEST_F(LivePlots, WaveformScalingReadsNameHeightAndBottom)
{
    ViewTile *tile = ViewAddTile("tran", "out", 0, 5);
    liveView.currentType = VIEW_TRAN;
    ViewPlaceTile(tile);
    make_plot("tran1", {0, 1e-6, 2e-6}, {{"out", {0, 0.5, 1}}, {"in", {1, 1, 1}}});
    WfmScale w;
    WfmScaleInit(w, 150, 70, 0, 0);
    ASSERT_EQ(w.tile, tile);
    EXPECT_EQ(WfmScaleFormat(tile->yHigh - tile->yLow), "5.000");
    EXPECT_TRUE(WfmScaleReadRange(w, "out", "2", "-1"));
    EXPECT_FLOAT_EQ(tile->yLow, -1);
    EXPECT_FLOAT_EQ(tile->yHigh, 1);
    // unreadable fields or no name change nothing
    struct Bad { const char *name, *height, *bottom; };
    for (Bad b : {Bad{"out", "x", "0"}, Bad{"out", "1", ""}, Bad{"", "1", "0"}}) {
        EXPECT_FALSE(WfmScaleReadRange(w, b.name, b.height, b.bottom));
        EXPECT_TRUE(w.entryInvalid);
        EXPECT_FLOAT_EQ(tile->yLow, -1);
        EXPECT_STREQ(tile->vectorName, "out");
    }
    EXPECT_TRUE(WfmScaleReadRange(w, "in", "1m", "0"));
    EXPECT_STREQ(tile->vectorName, "in");
    EXPECT_FLOAT_EQ(tile->yHigh, 1e-3f);
    EXPECT_EQ(errors().find("Vector not saved"), std::string::npos);
    EXPECT_TRUE(WfmScaleReadRange(w, "later", "1", "0"));  // saved for the next run
    EXPECT_NE(errors().find("Vector not saved. Run the analysis again to get data."), std::string::npos);
    EXPECT_STREQ(tile->vectorName, "later");

    // Cancel after Auto puts the old name back and keeps the range; Auto only fills the fields
    WfmScaleInit(w, 150, 70, 0, 0);
    double height = 0, bottom = 0;
    WfmScaleAuto(w, "out", &height, &bottom);
    EXPECT_DOUBLE_EQ(height, double(1.05f) - double(-0.05f));
    EXPECT_NEAR(bottom, -0.05, 1e-7);
    EXPECT_STREQ(tile->vectorName, "out");
    WfmScaleCancel(w);
    EXPECT_STREQ(tile->vectorName, "later");
    EXPECT_FLOAT_EQ(tile->yLow, 0);
    EXPECT_FLOAT_EQ(tile->yHigh, 1);

    // Insert with an empty name deletes nothing and leaves a placed tile without a name
    WfmScaleInit(w, 600, 300, 0, 0);
    ASSERT_TRUE(w.newTile);
    ViewTile *inserted = w.tile;
    WfmScaleDeleteOrInsert(w, "", "1", "0");
    EXPECT_EQ(tile->next, inserted);
    EXPECT_STREQ(inserted->vectorName, "");
    EXPECT_NE(inserted->box.bottom, 0);
    // Delete of an existing tile removes it
    WfmScaleInit(w, 150, 70, 0, 0);
    ASSERT_EQ(w.tile, tile);
    WfmScaleDeleteOrInsert(w, "later", "1", "0");
    EXPECT_EQ(liveView.tileList, inserted);
}

// A tile inserted with the name of a branch current not saved yet is saved for the next run and
// draws from that run's x#branch; one inserted when the plot has it draws at once.
TEST_F(LivePlots, InsertedCurrentDrawsFromTheBranchVector)
{
    liveView.currentType = VIEW_TRAN;
    ckt.finalTime = 2e-6;
    make_plot("tran1", {0, 1e-6, 2e-6}, {{"out", {0, 0.5, 1}}});
    WfmScale w;
    WfmScaleInit(w, 600, 300, 0, 0);
    ASSERT_TRUE(w.newTile);
    ViewTile *tile = w.tile;
    WfmScaleDeleteOrInsert(w, "i(v1)", "2m", "-1m");
    EXPECT_NE(errors().find("Vector not saved. Run the analysis again to get data."), std::string::npos);
    EXPECT_EQ(tile->traceCount, 0);
    Plot *next = make_plot("tran2", {0, 1e-6, 2e-6}, {{"out", {0, 0.5, 1}}, {"v1#branch", {0, -0.5e-3, -1e-3}}});
    LiveUpdatePoint(next, 0);
    EXPECT_EQ(tile->traceCount, 3);
    EXPECT_EQ(tile->plot, next);

    WfmScaleInit(w, 600, 300, 0, 0);
    WfmScaleDeleteOrInsert(w, "I(V1)", "2m", "-1m");
    EXPECT_EQ(w.tile->traceCount, 3);
}

}  // namespace
