// Graph records, grids and axes, and incremental plots: the graph table, the layout on a page,
// curve styles and legend places, the axis choice and the growth of an incremental plot.
#include "grafftest.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "frontend/ftrun.h"

// Fixture for tests that look at a graph record and then at the page drawn from it. ps_graph()
// leaves the PostScript device switched on and remembers the file in path; a test has to call
// DevSwitch(nullptr) before it reads the finished page.
class GrafTest : public GraphTest {
protected:
    // A graph laid out on the PostScript page with linear axes over the given window.
    listgraph *ps_graph(double x0, double x1, double y0, double y1, int xtype = SV_TIME, int ytype = SV_VOLTAGE)
    {
        path = temp_path("graf");
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(DevSwitch("postscript"), 0);
        double xl[2] = {x0, x1}, yl[2] = {y0, y1};
        EXPECT_EQ(gr_init(xl, yl, "time", "test circuit", path.c_str(), 1, 0, 0, 0, GRID_LIN, PLOT_LIN, nullptr,
                          nullptr, xtype, ytype, "tran1", "plot v(1)"),
                  1);
        return current_graph;
    }
    std::string path;
};

// Ids 1, 17 and 33 lie 16 apart and share one bucket, so 33 graphs are enough to build a chain of
// three and to test lookup, order and removal in it.
TEST_F(GrafTest, BucketsKeepEveryId)
{
    for (int i = 0; i < 33; i++)
        gr_new_listgraph();
    for (int id : {1, 17, 33})
        ASSERT_NE(gr_find_graph(id), nullptr);
    EXPECT_EQ(gr_find_graph(33)->next_in_bucket, gr_find_graph(17));  // newest at the head
    EXPECT_EQ(gr_find_graph(17)->next_in_bucket, gr_find_graph(1));
    EXPECT_EQ(gr_find_graph(34), nullptr);
    listgraph *a = gr_find_graph(2), *b = gr_find_graph(3);
    gr_set_current(2);
    // Pushing makes graph 3 current while graph 2 is kept; the pop must bring back 2.
    gr_push_current(b);
    EXPECT_EQ(current_graph, b);
    gr_pop_current();
    EXPECT_EQ(current_graph, a);
    // 17 sits in the middle of the chain 33, 17, 1, so its removal has to join 33 to 1.
    EXPECT_EQ(gr_destroy_graph(17), 1);
    EXPECT_EQ(gr_find_graph(33)->next_in_bucket, gr_find_graph(1));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gr_destroy_graph(17), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "internal error:  tried to destroy non-existent graph\n");
}

// Follows four curves from their records to the page: the layout is checked first, then the style
// each curve gets, and last the legend entries in the written file. The 420 units of width are the
// 612 of the page less a margin of 96 on both sides.
TEST_F(GrafTest, PageLayoutStylesAndLegend)
{
    listgraph *g = ps_graph(0, 1e-3, 0, 1);
    EXPECT_EQ(g->viewport_x, 96);
    EXPECT_EQ(g->viewport_y, 96);
    // 420 wide before the grid: 10 time steps of 42, 5 voltage spaces of 84
    EXPECT_EQ(g->viewport_width, 420);
    EXPECT_EQ(g->viewport_height, 420);
    EXPECT_STREQ(g->plot_name, "tran1: test circuit");
    Plot *pl = make_plot("transient");
    DataVector *curves[4];
    const char *names[] = {"a", "b", "c", "p"};
    for (int i = 0; i < 4; i++)
        curves[i] = add_real(pl, names[i], {0, 1}, i == 3 ? 11 : SV_VOLTAGE);
    for (DataVector *v : curves)
        gr_add_curve(v, 1);
    // The device has four line styles, and the curves take 2 and 3 in turn, so the third is back
    // at 2.
    EXPECT_EQ(curves[0]->lineStyle, 2);
    EXPECT_EQ(curves[1]->lineStyle, 3);
    EXPECT_EQ(curves[2]->lineStyle, 2);
    EXPECT_EQ(curves[3]->lineStyle, 'x');  // a pole: a point mark and no legend entry
    int n = 0;
    for (GraphCurve *c = g->plot_data; c; c = c->next)
        n++;
    // Four curves were added but only three are on the list: the pole is given its mark without a
    // record of its own.
    EXPECT_EQ(n, 3);
    // Ends the page and closes the file; the closing showpage checked below is written only here.
    DevSwitch(nullptr);
    std::string ps = ps_text(path);
    // entries 0, 1, 2 at (w/2, H-2h), (x0, H-2h), (w/2, H-3h): name after a mark of w/20
    EXPECT_NE(ps.find("243 564 moveto\n(a) show\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("129 564 moveto\n(b) show\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("243 540 moveto\n(c) show\n"), std::string::npos) << ps;
    EXPECT_EQ(ps.find("(p) show"), std::string::npos);
    // The searched text is 16 characters long, so finding it at size - 16 means that the page ends
    // with it.
    EXPECT_EQ(ps.rfind("stroke\nshowpage\n"), ps.size() - 16);
}

TEST_F(GrafTest, ThreePointCurve)
{
    listgraph *g = ps_graph(0, 2, 0, 2, SV_NOTYPE, SV_NOTYPE);
    // 0..2 notype: 2 spaces of 210 device units on both axes
    ASSERT_DOUBLE_EQ(g->xmin, 0);
    ASSERT_DOUBLE_EQ(g->xmax, 2);
    Plot *pl = make_plot("transient");
    DataVector *x = add_real(pl, "x", {0, 1, 2}, SV_NOTYPE);
    DataVector *y = add_real(pl, "y", {0, 2, 1}, SV_NOTYPE);
    long before = 0;
    // The device is updated before the size is taken, so that the grid and labels drawn so far
    // count as "before" and the tail holds the curve's output alone.
    DevUpdate();
    before = long(ps_text(path).size());
    plotcurve(y, x, 0);
    DevSwitch(nullptr);
    // Point (1, 2) maps to 96 + 210 = 306 and 96 + 420 = 516, and point (2, 1) to 516 and 306. The
    // second segment starts where the first ended, so it is written without a moveto.
    std::string tail = ps_text(path).substr(size_t(before));
    // legend mark, its name, then the curve in style 2 from (96, 96) by 210 per unit
    EXPECT_NE(tail.find("(y) show\nstroke\n[7 7] 0 setdash\n96 96 moveto 306 516 lineto\n516 306 lineto\nstroke\nshowpage\n"),
              std::string::npos)
        << tail;
    expect_renders(path);
}

TEST_F(GrafTest, LinearAxes)
{
    struct Case {
        double lo, hi;
        int type;
        const char *label;
        int low, high, spaces, oneDecimal;
    };
    // Limits are counted in the unit of the label: 0 to 1 V becomes 0 to 10 steps of e-1V in 5
    // spaces of 2. With oneDecimal set they are tenths of it, and for -3 to 7 A they are tens, so
    // -1 and 1 stand for -10 and 10.
    const Case cases[] = {
        {0, 1, SV_VOLTAGE, "e-1V", 0, 10, 5, 0},
        {0, 5e-3, SV_VOLTAGE, "mV", 0, 5, 5, 0},
        {0, 1e-4, SV_TIME, "e-4S", 0, 10, 5, 1},  // numbers 0.0, 0.2 ... 1.0
        {0, 2, SV_NOTYPE, "e0", 0, 2, 2, 0},
        {-3, 7, SV_CURRENT, "A", -1, 1, 2, 0},  // lines numbered -10, 0, 10
    };
    for (const Case &c : cases) {
        listgraph g = {};
        g.viewport_width = g.viewport_height = 420;
        // Copies, because gr_lin_axis takes the limits by address and may move them.
        double lo = c.lo, hi = c.hi;
        gr_lin_axis(&g, &lo, &hi, 0, c.type, 0);
        EXPECT_EQ(std::string(g.x_axis.axis_label), c.label) << c.hi;
        EXPECT_EQ(g.x_axis.low_limit, c.low) << c.hi;
        EXPECT_EQ(g.x_axis.high_limit, c.high) << c.hi;
        EXPECT_EQ(g.x_axis.num_spaces, c.spaces) << c.hi;
        EXPECT_EQ(g.x_axis.one_decimal, c.oneDecimal) << c.hi;
        // A space is a whole number of device units, so the width is the spaces times the
        // truncated quotient; 5 * 84 and 2 * 210 both keep the full 420.
        EXPECT_EQ(g.viewport_width, c.spaces * (420 / c.spaces)) << c.hi;
    }
}

TEST_F(GrafTest, EqualAndBadLimits)
{
    listgraph g = {};
    g.viewport_width = g.viewport_height = 420;
    double lo = 0.5, hi = 0.5;
    // Equal limits would give a window of no width. They are moved apart by at least a millionth
    // of the value on each side, here 0.5e-6, and the axis is marked as widened.
    gr_lin_axis(&g, &lo, &hi, 0, SV_VOLTAGE, 0);
    EXPECT_EQ(g.x_axis.widened, 1);
    EXPECT_LE(lo, 0.5 - 0.5e-6);
    EXPECT_GE(hi, 0.5 + 0.5e-6);
    lo = hi = 0;  // widening cannot part them: still a finite layout
    listgraph z = {};
    z.viewport_width = 420;
    gr_lin_axis(&z, &lo, &hi, 0, SV_VOLTAGE, 0);
    EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi) && hi > lo);
    lo = 0;
    hi = 1;
    // The last argument picks the axis, 1 for y and 0 for x, which is why the warning speaks of
    // ydelta. It is also the only message expected in this test, so widening has to be silent.
    gr_lin_axis(&z, &lo, &hi, -1, SV_VOLTAGE, 1);
    EXPECT_EQ(errors(), "Warning: ydelta is negative -- ignored\n");
}

// Limits no grid can be numbered between (not finite, or a window far narrower than its distance
// from 0) and a delta finer than a device unit: a finite layout whose line numbers stay well
// inside an int, and a number of lines that can be drawn.
TEST_F(GrafTest, HostileLimitsGiveADrawableLayout)
{
    const double inf = HUGE_VAL, nan = std::nan("");
    struct Case {
        double lo, hi, delta;
        const char *warning;
    };
    // From 1e15 to 1e15 + 1 the numbers of neighbouring lines would differ only in their last
    // digits, far beyond an int. 5e-324 is the smallest positive double, so a relative widening
    // has nothing to work with. A delta of 1e-12 over 0 to 10 would ask for 1e13 lines on 420
    // units, while 0.5 is an ordinary delta and must pass without a warning.
    const Case cases[] = {
        {inf, inf, 0, ""},
        {-inf, inf, 0, ""},
        {nan, 1, 0, ""},
        {0, nan, 0, ""},
        {-1e308, 1e308, 0, ""},  // the width overflows
        {1e15, 1e15 + 1, 0, ""},
        {-1e300, -1e300 * (1 - 1e-15), 0, ""},
        {5e-324, 5e-324, 0, ""},
        {0, 10, 1e-12, "Warning: xdelta is too small -- ignored\n"},
        {0, 10, 0.5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
        listgraph g = {};
        g.viewport_width = g.viewport_height = 420;
        double lo = c.lo, hi = c.hi;
        gr_lin_axis(&g, &lo, &hi, c.delta, SV_VOLTAGE, 0);
        EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi) && hi > lo) << lo << " " << hi;
        const GraphAxis &a = g.x_axis;
        // 1e9 is a little under half of the largest 32-bit int, which leaves room for sums made
        // from the limits while the lines are numbered.
        EXPECT_LE(std::abs(a.low_limit), 1000000000);
        EXPECT_LE(std::abs(a.high_limit), 1000000000);
        EXPECT_GE(a.num_spaces, 1);
        EXPECT_GE(a.spacing, 1);
        // With at least one device unit to a space, a width of 420 cannot hold more than 420
        // spaces.
        EXPECT_LE(a.num_spaces, 420);
        EXPECT_EQ(errors(), c.warning);
        gr_draw_lin_axis(&g, &g.x_axis, 0);  // no device: the numbering alone
    }
    listgraph g = {};
    g.viewport_width = 420;
    double lo = 1, hi = HUGE_VAL;
    gr_log_axis(&g, &lo, &hi, SV_FREQUENCY, 0);
    EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi) && hi > lo);
    // The positive doubles cover about 632 decades, so an infinite top limit that was brought back
    // to a finite one stays below 700.
    EXPECT_LE(g.x_axis.high_decade - g.x_axis.low_decade, 700);
}

// Shows how the step grows with the range: 3 decades on 420 units get 140 each and have
// subdivisions, while 20 decades are drawn in steps of 3 without any.
TEST_F(GrafTest, LogAxes)
{
    listgraph g = {};
    g.viewport_width = 420;
    double lo = 1, hi = 1000;
    gr_log_axis(&g, &lo, &hi, SV_FREQUENCY, 0);
    EXPECT_EQ(g.x_axis.low_decade, 0);
    EXPECT_EQ(g.x_axis.high_decade, 3);
    EXPECT_EQ(g.x_axis.subdivisions, 2);
    EXPECT_EQ(g.x_axis.decades_per_step, 1);
    EXPECT_EQ(g.x_axis.step_pixels, 140);
    lo = 1e-10;
    hi = 1e10;
    gr_log_axis(&g, &lo, &hi, SV_FREQUENCY, 0);
    EXPECT_EQ(g.x_axis.decades_per_step, 3);
    EXPECT_EQ(g.x_axis.subdivisions, 0);
    lo = 0;  // no finite lowest decade: three below the top, with a message
    hi = 100;
    gr_log_axis(&g, &lo, &hi, SV_FREQUENCY, 0);
    // Three decades below the top of 100 is 0.1.
    EXPECT_DOUBLE_EQ(lo, 0.1);
    EXPECT_DOUBLE_EQ(hi, 100);
    EXPECT_NE(errors().find("not positive for a log scale"), std::string::npos);
}

// A screen device that keeps every line it is asked to draw.
static std::vector<std::array<int, 4>> screen_lines;
// Works on a copy of the "error" entry, so the device table itself stays as it is. The callbacks
// capture nothing and therefore leave their lines in the file-level screen_lines.
static DisplayDevice recording_screen()
{
    DisplayDevice d = *DevFind("error");
    d.name = "screen";
    d.width = d.height = 612;
    d.line_style_count = 4;
    d.color_count = 2;
    // The opening callback has to supply the font and page sizes, since the layout of the graph is
    // worked out from them.
    d.OpenViewport = [](listgraph *g) {
        g->font_width = 12;
        g->font_height = 24;
        g->abs_width = g->abs_height = 612;
        return 0;
    };
    auto zero = [] { return 0; };
    d.Close = d.Clear = d.Update = zero;
    d.DrawLine = [](int x1, int y1, int x2, int y2) { return screen_lines.push_back({x1, y1, x2, y2}), 0; };
    d.DrawText = [](const char *, int, int) { return 0; };
    d.SetLinestyle = d.SetColor = [](int) { return 0; };
    d.MapToScreen = DevGenMapToScreen;
    return d;
}

// Plays a run that adds one point at a time and lets the incremental plot follow it. A vector that
// stays at 0 is the hard case, because its own range gives the y axis no height.
TEST_F(GrafTest, IplotOfAConstantZeroVector)
{
    // Static because DevSetScreenDevice is given its address, and the device must live as long as
    // it is the current one.
    static DisplayDevice screen = recording_screen();
    screen_lines.clear();
    DevSetScreenDevice(&screen);
    Plot *pl = make_plot("transient");
    DataVector *t = add_real(pl, "time", {}, SV_TIME);
    DataVector *v = add_real(pl, "v(1)", {}, SV_VOLTAGE);
    pl->scale = t;
    // Zeroed memory makes graphId start at 0, which stands for no graph yet.
    auto *record = static_cast<DebugRecord *>(vtmem_calloc(1, sizeof(DebugRecord)));
    record->kind = DB_IPLOT;
    record->number = 1;
    record->leftName = dup_string("v(1)");
    dbs = record;
    size_t linesAtGraph = 0;
    for (int i = 0; i < 100; i++) {
        // The arrays may move with each realloc, so anything that reads them must go through the
        // vector and not keep an old pointer. The length is raised only after the new values are
        // in place.
        t->realData = static_cast<double *>(vtmem_realloc(t->realData, size_t(i + 1) * sizeof(double)));
        v->realData = static_cast<double *>(vtmem_realloc(v->realData, size_t(i + 1) * sizeof(double)));
        t->realData[i] = i * 1e-6;
        v->realData[i] = 0;
        t->length = v->length = i + 1;
        gr_iplot_point(pl);
        // The graph appears with the twentieth point: up to i = 18 there is no id, and at i = 19
        // lines have been drawn.
        if (i < 19) {
            EXPECT_EQ(record->graphId, 0) << i;
        }
        if (i == 19)
            linesAtGraph = screen_lines.size();
    }
    ASSERT_NE(record->graphId, 0);
    listgraph *g = gr_find_graph(record->graphId);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(std::isfinite(g->ymin) && std::isfinite(g->ymax) && g->ymax > g->ymin);
    EXPECT_LE(g->ymin, 0);
    EXPECT_GE(g->ymax, 0);
    EXPECT_GE(g->xmax, 99e-6);  // grown by twice its width as time went on
    EXPECT_GT(linesAtGraph, 0u);
    // Each recorded coordinate must lie on the 612 by 612 page, including those drawn after the
    // window had grown.
    for (const auto &l : screen_lines)
        for (int c : l)
            EXPECT_TRUE(c >= 0 && c <= 612) << c;
    EXPECT_EQ(errors(), "");
    // Ending the plot detaches the record from its graph by setting graphId to 0, but the graph
    // stays, and g can still be read below.
    gr_iplot_end(pl);
    EXPECT_EQ(record->graphId, 0);
    EXPECT_TRUE(g->plot_data && g->plot_data->copied);  // the run's vectors may go away
    // The global list is cleared before its record is freed, so dbs never points at freed memory.
    dbs = nullptr;
    ft_freedebugs(record);
    DevSetScreenDevice(nullptr);
}

TEST_F(GrafTest, TicmarksAndPointCharacters)
{
    int on = 1;
    cp_vset("ticmarks", VAR_BOOL, &on);
    ps_graph(0, 30, 0, 30, SV_NOTYPE, SV_NOTYPE);
    Plot *pl = make_plot("transient");
    std::vector<double> ramp;
    for (int i = 0; i < 25; i++)
        ramp.push_back(i);
    DataVector *x = add_real(pl, "x", ramp, SV_NOTYPE);
    DataVector *y = add_real(pl, "y", ramp, SV_NOTYPE);
    // The curve is named y, so its legend entry does not add to the count of "(x) show", which
    // finds only the marks.
    plotcurve(y, x, 0);
    DevSwitch(nullptr);
    // Removed before the second plot, so that its marks come from PLOT_POINT alone.
    cp_remvar("ticmarks");
    std::string ps = ps_text(path);
    size_t marks = 0;
    for (size_t at = ps.find("(x) show"); at != std::string::npos; at = ps.find("(x) show", at + 1))
        marks++;
    EXPECT_EQ(marks, 2u);  // points 10 and 20: point 0 has no segment to end

    std::string points = temp_path("points");
    ASSERT_EQ(DevSwitch("postscript"), 0);
    double xl[2] = {0, 30}, yl[2] = {0, 30};
    ASSERT_EQ(gr_init(xl, yl, "x", "t", points.c_str(), 2, 0, 0, 0, GRID_LIN, PLOT_POINT, nullptr, nullptr, 0, 0,
                      "tran1", "plot"),
              1);
    gr_add_curve(x, 1);
    gr_add_curve(y, 1);
    // In a point plot the style field holds the mark's character, and successive curves get
    // different ones. The legend shows the mark as text in front of the name.
    EXPECT_EQ(x->lineStyle, 'o');
    EXPECT_EQ(y->lineStyle, 'x');
    DevSwitch(nullptr);
    EXPECT_NE(ps_text(points).find("(o : ) show"), std::string::npos);
}
