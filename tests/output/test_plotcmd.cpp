// The plot, hardcopy and asciiplot commands: keywords, limits, "vs", refusals, the hardcopy
// files, and character-cell plots.
#include "grafftest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "output/plotcmd.h"
#include "output/printcmd.h"

// Drives com_plot, com_hardcopy and com_asciiplot with word strings as a user would type them and
// checks the results: messages, the limits and curves left in current_graph, hardcopy files and
// character pages. A test builds a plot with tran() or the base helpers, runs a command, then
// reads errors() and output(), and the comparisons expect just the text since the last read.
// use_screen() supplies a device whose viewport opens, so com_plot can leave a graph to look at;
// hardcopies take their format from hcopydevtype. Options and variables outlive a command, so
// SetUp and TearDown clear them around a test.
class PlotCmdTest : public GraphTest {
protected:
    // Limits stay behind after a plot command, which is what samep relies on, so a test has to
    // start from reset options.
    void SetUp() override
    {
        GraphTest::SetUp();
        plot_reset_options();
    }
    // The device pointer is dropped because `screen` is a member and goes away with the fixture. A
    // variable set by a test needs a place in this list, or its own cp_remvar as width has, or it
    // may reach later tests.
    void TearDown() override
    {
        for (const char *name : {"hcopydevtype", "hcopydev", "noasciiplotvalue", "nobreak", "height", "gridstyle"})
            cp_remvar(name);
        DevSetScreenDevice(nullptr);
        plot_reset_options();
        GraphTest::TearDown();
    }
    // A screen that takes every drawing and draws nothing: graphs get their limits laid out.
    void use_screen()
    {
        // Starting from a copy of the "error" device keeps a value in the slots that are not
        // replaced below. Tests that skip use_screen() see com_plot end in "Can't open viewport
        // for graphics."
        screen = *DevFind("error");
        screen.name = "screen";
        screen.width = screen.height = 612;
        screen.line_style_count = 4;
        screen.color_count = 2;
        // Returning 0 reports success; the font cell and page size have to be stored in the graph
        // here, as the layout has no real window to ask.
        screen.OpenViewport = [](listgraph *g) {
            g->font_width = 12;
            g->font_height = 24;
            g->abs_width = g->abs_height = 612;
            return 0;
        };
        // The lambdas capture nothing, so they convert to plain function pointers. The chained
        // assignment below converts once, for Update, and hands that pointer on to Clear and
        // Close.
        auto zero = [] { return 0; };
        screen.Close = screen.Clear = screen.Update = zero;
        screen.DrawLine = [](int, int, int, int) { return 0; };
        screen.DrawText = [](const char *, int, int) { return 0; };
        screen.SetLinestyle = screen.SetColor = [](int) { return 0; };
        screen.MapToScreen = DevGenMapToScreen;
        DevSetScreenDevice(&screen);
    }
    // Builds a transient plot with `t` as its time scale and the named real vectors beside it.
    // Commands that follow find their vectors in the plot made last; give the vectors as many
    // values as `t`.
    Plot *tran(std::vector<double> t, std::vector<std::pair<const char *, std::vector<double>>> vectors)
    {
        Plot *pl = analysis_plot("transient", "time", SV_TIME, t);
        for (auto &[name, values] : vectors)
            add_real(pl, name, values);
        pl->scale = vec_find_name("time", pl);
        return pl;
    }
    void set_text(const char *name, const char *value) { cp_vset(name, VAR_STRING, value); }
    DisplayDevice screen;
};

TEST_F(PlotCmdTest, RefusalsAndMessages)
{
    tran({0, 1, 2}, {{"v(1)", {1, 2, 3}}, {"v(2)", {0, 1, 0}}});
    struct Case {
        const char *words;
        const char *message;
    };
    // A message ending in "Can't open viewport" shows that the command got through its checks and
    // reached the device. So bad xl words and a second grid type are reported but do not stop the
    // plot, while a misplaced vs, an unknown vector or a negative limit on a log axis does.
    const Case cases[] = {
        {"v(1)", "Can't open viewport for graphics.\n"},
        {"vs v(1)", "Error: misplaced vs arg\n"},
        {"v(1) vs", "Error: missing vs arg\n"},
        {"xl 0", "Syntax error.\nError: no vectors given\n"},
        {"v(1) xl a 1", "Error: bad xl parameters.\nCan't open viewport for graphics.\n"},
        {"nosuch", "Error: no such vector nosuch\n"},
        {"v(1) xlog xl -1 1", "Error: X values must be >= 0 for log scale\n"},
        {"v(1) ylog yl -1 1", "Error: Y values must be >= 0 for log scale\n"},
        {"v(1) polar loglog", "Warning: too many grid types given\nCan't open viewport for graphics.\n"},
    };
    for (const Case &c : cases) {
        run(com_plot, c.words);
        EXPECT_EQ(errors(), c.message) << c.words;
    }
    // The two streams are read after both commands: a single viewport message proves that the
    // failed plot left nothing behind to disturb the print.
    run(com_plot, "v(1)");
    run(com_print, "v(2)[1]");  // the next command still works
    EXPECT_EQ(output(), "v(2)[1] = 1.000000e+00\n");
    EXPECT_EQ(errors(), "Can't open viewport for graphics.\n");
    // An unknown gridstyle is a warning, after which plotting goes on as far as the viewport.
    set_text("gridstyle", "wavy");
    run(com_plot, "v(1)");
    EXPECT_EQ(errors(), "Warning: strange grid type wavy\nCan't open viewport for graphics.\n");
}

TEST_F(PlotCmdTest, PoleZeroMustNotMix)
{
    Plot *pl = make_plot("pole-zero");
    // Both vectors hold the same value, so the refusal below comes from what kind of vectors they
    // are and not from their data.
    add_complex(pl, "pole(1)", {{-1, 1}}, 11);
    add_complex(pl, "v(1)", {{-1, 1}}, SV_VOLTAGE);
    run(com_plot, "pole(1) v(1)");
    EXPECT_EQ(errors(), "Error: plot must be either all pole-zero or contain no poles or zeros\n");
}

TEST_F(PlotCmdTest, LimitsSamepAndCommandLine)
{
    use_screen();
    // Three shapes for the limits: constant but not zero, all zero, and a rising line.
    tran({0, 0.5, 1}, {{"v(1)", {5, 5, 5}}, {"v(2)", {0, 0, 0}}, {"v(3)", {0, 1, 2}}});
    run(com_plot, "v(1)");
    // The lines below read through current_graph, so a missing graph has to end the test here.
    ASSERT_NE(current_graph, nullptr);
    // 5 everywhere: 4.5 to 5.5, narrowed by a thousandth and rounded out again to whole steps
    EXPECT_NEAR(current_graph->ymin, 4.5, 1e-12);
    EXPECT_NEAR(current_graph->ymax, 5.5, 1e-12);
    EXPECT_STREQ(current_graph->command_line, "plot v(1)");
    run(com_plot, "v(2) xl 0 0.5");
    EXPECT_NEAR(current_graph->ymin, -1, 1e-12);  // all 0: -1 to 1
    EXPECT_NEAR(current_graph->ymax, 1, 1e-12);
    EXPECT_NEAR(current_graph->xmax, 0.5, 1e-12);
    // The xl words are left out of the recorded command line, although they did set the limits.
    EXPECT_STREQ(current_graph->command_line, "plot v(2)");
    // Time runs to 1, so an xmax of 0.5 can only come from the xl of the previous plot. Without
    // samep the next command works the limits out afresh and gets 1.
    run(com_plot, "v(3) samep");
    EXPECT_NEAR(current_graph->xmax, 0.5, 1e-12);  // the limits of the plot before
    run(com_plot, "v(3)");
    EXPECT_NEAR(current_graph->xmax, 1, 1e-12);
    // Two "vs" pairs in one command: v(1) over v(3) and v(2) over time. They make two curves, and
    // the x label is taken from the first pair.
    run(com_plot, "v(1) vs v(3) v(2) vs time");
    EXPECT_STREQ(current_graph->x_label, "v(3)");
    int curves = 0;
    for (GraphCurve *c = current_graph->plot_data; c; c = c->next)
        curves++;
    EXPECT_EQ(curves, 2);
    EXPECT_EQ(errors(), "");
}

TEST_F(PlotCmdTest, HardcopyFiles)
{
    tran({0, 1e-3, 2e-3, 3e-3}, {{"v(1)", {0, 1, 0.5, (0.25)}}});
    std::string ps = temp_path("hc_ps");
    set_text("hcopydevtype", "postscript");
    // The first word is the file and the rest is a plot command. The label has an unbalanced
    // parenthesis on purpose: parentheses delimit PostScript strings, so an unescaped one would
    // spoil the page.
    run(com_hardcopy, (ps + " v(1) ylabel a(b").c_str());
    EXPECT_EQ(output(), "The file \"" + ps + "\" may be printed on a postscript printer.\n");
    std::string text = ps_text(ps);
    EXPECT_EQ(text.rfind("%%! vexnor plot\n/Helvetica findfont 10 scalefont setfont\n[1 2] 0 setdash\n", 0), 0u);
    // The tail is 7 + 9 = 16 characters, newlines included. A text shorter than that would make
    // substr throw.
    EXPECT_EQ(text.substr(text.size() - 16), "stroke\nshowpage\n");
    EXPECT_NE(text.find("(a\\(b) show"), std::string::npos) << "the label escaped";
    expect_renders(ps);

    // With no device type set, hardcopy writes the plot(5) format instead of PostScript.
    cp_remvar("hcopydevtype");
    std::string p5 = temp_path("hc_p5");
    run(com_hardcopy, (p5 + " v(1)").c_str());
    EXPECT_EQ(output(), "The file \"" + p5 + "\" may be printed with the Unix \"plot(1)\" command,\n"
                                             "\tor by using the '-g' flag to lpr.\n");
    // The length 9 has to be given because the literal contains zero bytes, at which a plain C
    // string would end. It covers the letter 's' and four two-byte numbers, low byte first: 0, 0,
    // 1000, 1000.
    EXPECT_EQ(slurp(p5).substr(0, 9), std::string("s\x00\x00\x00\x00\xE8\x03\xE8\x03", 9));
    EXPECT_EQ(current_device, nullptr);  // switched back

    // No words at all is accepted quietly: neither a message nor an error.
    run(com_hardcopy, "");
    EXPECT_EQ(output(), "");
    EXPECT_EQ(errors(), "");
}

// v(2)/0 and the like: the grid would have no limits. Given limits make it drawable again.
TEST_F(PlotCmdTest, NonFiniteValuesHaveNoLimits)
{
    const double inf = HUGE_VAL;
    // Neither vector has a finite value, so no range can be taken from the data.
    tran({0, 1, 2}, {{"z", {inf, inf, inf}}, {"n", {std::nan(""), std::nan(""), std::nan("")}}});
    set_text("hcopydevtype", "postscript");
    std::string ps = temp_path("hc_inf");
    struct Case {
        void (*command)(WordList *);
        std::string words;
        const char *message;
    };
    // The com_plot cases run without use_screen() and still give the limits message, not the
    // viewport one, so the check comes before the device is opened. In "time vs z" the y values
    // are fine and the x axis is the one refused.
    const Case cases[] = {
        {com_hardcopy, ps + " z", "Error: y values are not finite: no limits to plot them in\n"},
        {com_asciiplot, "z", "Error: y values are not finite: no limits to plot them in\n"},
        {com_plot, "n", "Error: y values are not finite: no limits to plot them in\n"},
        {com_plot, "time vs z", "Error: x values are not finite: no limits to plot them in\n"},
    };
    for (const Case &c : cases) {
        run(c.command, c.words.c_str());
        EXPECT_EQ(errors(), c.message) << c.words;
        EXPECT_EQ(output(), "") << c.words;  // no "may be printed"
    }
    // The values are still infinite, but yl gives the y range, so none has to be derived from them
    // and the file is written.
    run(com_hardcopy, (ps + " z yl 0 1").c_str());
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(output(), "The file \"" + ps + "\" may be printed on a postscript printer.\n");
}

// The rings of a polar grid and the circles of a Smith chart, in both hardcopy formats: the
// PostScript arc operator, and the plot(5) circle ('c' centre, radius) and arc ('a' centre,
// start, end) commands.
TEST_F(PlotCmdTest, PolarAndSmithHardcopiesDrawCircles)
{
    Plot *pl = analysis_plot("ac", "frequency", SV_FREQUENCY, {1e3, 1e4, 1e5, 1e6});
    add_complex(pl, "v(2)", {{0.9, -0.1}, {0.5, -0.5}, {0.1, -0.3}, {0.01, -0.05}});
    pl->scale = vec_find_name("frequency", pl);
    // The name serves as the grid keyword and as part of the file names, so the two passes do not
    // share a file.
    for (const char *grid : {"polar", "smith"}) {
        SCOPED_TRACE(grid);
        const bool smith = std::strcmp(grid, "smith") == 0;
        std::string ps = temp_path((std::string("hc_") + grid).c_str());
        set_text("hcopydevtype", "postscript");
        run(com_hardcopy, (ps + " v(2) " + grid).c_str());
        EXPECT_EQ(errors(), "");
        std::string text = ps_text(ps);
        // each arc a path of its own: the grid circle whole, rings whole, Smith arcs clipped
        int largest = 0, whole = 0, clipped = 0;
        // Searching on from at + 1 steps past the match just handled; starting again at `at` would
        // find it for ever.
        for (size_t at = text.find("newpath "); at != std::string::npos; at = text.find("newpath ", at + 1)) {
            int x = 0, y = 0, r = 0;
            double a1 = -1, a2 = -1;
            // sscanf counts converted numbers, so a newpath that is not followed by five of them,
            // such as one starting a line, is skipped.
            if (std::sscanf(text.c_str() + at, "newpath %d %d %d %lf %lf arc", &x, &y, &r, &a1, &a2) != 5)
                continue;
            // A whole circle is written as the angles 0 to 360; other angles mean that the arc was
            // cut at the grid circle.
            bool circle = a1 == 0 && a2 == 360;
            (circle ? whole : clipped)++;
            if (circle)
                largest = std::max(largest, r);
        }
        EXPECT_EQ(largest, 210) << text;  // the grid circle fills the square page's viewport
        // Polar needs two whole circles, the grid circle and at least one ring; Smith needs four
        // clipped arcs.
        EXPECT_GE(smith ? clipped : whole, smith ? 4 : 2) << text;
        expect_renders(ps);

        cp_remvar("hcopydevtype");
        std::string p5 = temp_path((std::string("hc5_") + grid).c_str());
        run(com_hardcopy, (p5 + " v(2) " + grid).c_str());
        // Read and dropped, so that the "may be printed" text does not pile up for the next pass.
        output();
        size_t circles = 0, partial = 0;
        // For 'c' the values are centre x, centre y and radius; for 'a' they are centre, start
        // point and end point, two numbers apiece.
        for (const auto &[command, values, words] : plot5_commands(slurp(p5))) {
            if (command == 'c') {
                circles++;
                EXPECT_GT(values[2], 0);
            } else if (command == 'a') {
                partial++;
                // start and end lie on the circle about the centre
                double r0 = std::hypot(values[2] - values[0], values[3] - values[1]);
                double r1 = std::hypot(values[4] - values[0], values[5] - values[1]);
                // Coordinates in the file are whole numbers, so rounding puts the ends slightly
                // off the true circle and the two radii may differ a little.
                EXPECT_NEAR(r0, r1, 1.5);
            }
        }
        // the grid circle, and a ring, or the Smith chart's arcs (its tangent circles meet the
        // grid circle, so rounding decides whether one is clipped)
        EXPECT_GE(circles, 1u);
        EXPECT_GE(smith ? partial : circles, smith ? 4u : 2u);
        EXPECT_EQ(errors(), "");
    }
}

// A plot(5) Smith chart as a reader of the format draws it: every resistance circle (centred on
// the real axis, touching the grid circle at its right) shows its far side, which whole circles
// written as arcs with coinciding ends, or arcs of more than a half turn, lose.
TEST_F(PlotCmdTest, Plot5SmithChartShowsItsResistanceCircles)
{
    Plot *pl = analysis_plot("ac", "frequency", SV_FREQUENCY, {1e2, 1e3, 1e4, 1e5});
    add_complex(pl, "v(out)", {{0.996, -0.062}, {0.717, -0.45}, {0.025, -0.155}, {0.0003, -0.016}});
    pl->scale = vec_find_name("frequency", pl);
    std::string p5 = temp_path("hc5_rcircles");
    run(com_hardcopy, (p5 + " v(out) smith").c_str());
    output();
    EXPECT_EQ(errors(), "");
    auto commands = plot5_commands(slurp(p5));
    const double pi = 3.14159265358979323846;
    // The loop keeps the largest whole circle, which is the grid circle; its centre and radius are
    // the reference for the checks further down.
    int cx = 0, cy = 0, R = 0;
    for (const auto &c : commands) {
        if (c.letter == 'c' && c.values[2] > R) {
            cx = c.values[0];
            cy = c.values[1];
            R = c.values[2];
        }
        if (c.letter == 'a') {
            // no arc a reader could take the other way round
            const auto &v = c.values;
            // An arc whose start and end coincide can be read as a full circle or as nothing.
            EXPECT_FALSE(v[2] == v[4] && v[3] == v[5]) << v[0] << " " << v[1];
            // The turn from start to end, counter-clockwise. atan2 jumps at half a turn, so from
            // 170 to -170 degrees the difference is -340, and adding a full turn gives the true
            // 20.
            double turn = std::atan2(v[5] - v[1], v[4] - v[0]) - std::atan2(v[3] - v[1], v[2] - v[0]);
            if (turn < 0)
                turn += 2 * pi;
            EXPECT_LE(turn, pi) << v[0] << " " << v[1];
        }
    }
    // Without a grid circle the loop below would have no reference and could not pick out the
    // resistance circles.
    ASSERT_GT(R, 100);
    Plot5Picture picture(commands);
    int checked = 0;
    for (const auto &c : commands) {
        // Keeps circles and arcs centred on the real axis, and drops those whose centre is within
        // 3 units of the right edge as too small to test.
        if ((c.letter != 'c' && c.letter != 'a') || c.values[1] != cy || c.values[0] >= cx + R - 3)
            continue;
        // The radius follows from the centre alone: with cx 300 and R 200 the right edge is at
        // 500, so a centre at 400 means a radius of 100.
        double rho = cx + R - c.values[0];  // touches the grid circle at its right
        if (c.values[0] == cx)
            continue;  // the grid circle itself
        // Angles of 120 and 240 degrees give one point above and one below the axis, both left of
        // the centre, so an upper or lower half that is missing gets noticed.
        for (double angle : {2 * pi / 3, 4 * pi / 3}) {
            double x = c.values[0] + rho * std::cos(angle), y = cy + rho * std::sin(angle);
            EXPECT_TRUE(picture.drawn_near(x, y)) << "circle of radius " << rho << " at " << x << ", " << y;
        }
        // Counts commands, so a circle written as several arcs adds more than one.
        checked++;
    }
    EXPECT_GE(checked, 3);
}

// The texts of a PostScript hardcopy and the lines drawn with it, each text taken as a box of one
// character cell a character, two thirds of a cell high over its base line (the page's font is
// smaller than the cell).
struct PageText {
    int x, y;
    std::string text;
};
struct PageLine {
    int x1, y1, x2, y2;
};
// Follows the pen through the page line by line: moveto and lineto set it, a lineto adds a line
// from it, and a show places its text at it. Lines of other kinds are passed over.
static void read_page(const std::string &ps, std::vector<PageText> &texts, std::vector<PageLine> &lines)
{
    std::istringstream in(ps);
    int penx = 0, peny = 0;
    auto ends = [](const std::string &line, const char *tail) {
        size_t n = std::strlen(tail);
        return line.size() >= n && line.compare(line.size() - n, n, tail) == 0;
    };
    for (std::string line; std::getline(in, line);) {
        int a, b, c, d;
        // The four-number form has to be tried first. "10 20 moveto 30 40 lineto" also satisfies
        // the two-number pattern, which would take the start 10, 20 for the end of the line.
        if (ends(line, " lineto") && std::sscanf(line.c_str(), "%d %d moveto %d %d", &a, &b, &c, &d) == 4) {
            lines.push_back({a, b, c, d});
            penx = c;
            peny = d;
        } else if (ends(line, " lineto") && std::sscanf(line.c_str(), "%d %d", &a, &b) == 2) {
            lines.push_back({penx, peny, a, b});
            penx = a;
            peny = b;
        } else if (ends(line, " moveto") && std::sscanf(line.c_str(), "%d %d", &a, &b) == 2) {
            penx = a;
            peny = b;
        } else if (line.size() > 7 && line[0] == '(' && line.compare(line.size() - 6, 6, ") show") == 0) {
            std::string text;
            // The bound leaves off the six characters of ") show". For "(a\(b) show", 11 long, k
            // runs from 1 to 4 and the backslash is skipped, which gives "a(b".
            for (size_t k = 1; k + 6 < line.size(); k++) {
                if (line[k] == '\\')
                    k++;
                text.push_back(line[k]);
            }
            texts.push_back({penx, peny, text});
        }
    }
}

// Hardcopy texts laid out clear of one another and of every line: the x unit beside a long axis
// name, the given title over the page, legend rows past the second above the frame, and a name
// too long for its column clear of the next entry's line sample.
TEST_F(PlotCmdTest, HardcopyTextsDoNotCollide)
{
    struct Case {
        const char *words;
        const char *title;  // drawn once, or nullptr
    };
    const Case cases[] = {
        {"v(out) v(in) lingrid xlimit 0 2meg", "RC"},
        {"v(out) v(in) v(a) v(b) v(c) title Bode", "Bode"},
        {"v(out) averyveryverylongname v(a) v(b) v(c)", "RC"},
        {"v(out) v(in) v(a) v(b) v(c) v(d) v(e) v(f) v(g) lingrid", "RC"},
    };
    const int cell = 12, height = 16;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        Plot *pl = analysis_plot("ac", "frequency", SV_FREQUENCY, {1e3, 1e5, 1e6, 2e6});
        // The plot owns its title, so the old text is freed and a heap copy put in its place; "RC"
        // is then the title expected wherever the words give none.
        vtmem_free(&pl->title);
        pl->title = dup_string("RC");
        // Every case gets the full set of vectors, and its words choose which are drawn.
        for (const char *name : {"v(out)", "v(in)", "averyveryverylongname", "v(a)", "v(b)", "v(c)", "v(d)", "v(e)",
                                 "v(f)", "v(g)"})
            add_real(pl, name, {1, 0.7, 0.2, 0.1});
        pl->scale = vec_find_name("frequency", pl);
        std::string ps = temp_path("hc_layout");
        set_text("hcopydevtype", "postscript");
        run(com_hardcopy, (ps + " " + c.words).c_str());
        EXPECT_EQ(errors(), "");
        output();
        std::vector<PageText> texts;
        std::vector<PageLine> lines;
        read_page(ps_text(ps), texts, lines);
        // Guards against an empty reading of the page, with which the loops below would pass
        // without comparing anything.
        ASSERT_GT(texts.size(), 5u);
        int titles = 0;
        for (size_t i = 0; i < texts.size(); i++) {
            const PageText &t = texts[i];
            titles += t.text == c.title;
            int right = t.x + int(t.text.size()) * cell, top = t.y + height;
            for (size_t j = i + 1; j < texts.size(); j++) {
                const PageText &u = texts[j];
                // Boxes are apart if one lies wholly to the right, left, above or below; touching
                // edges pass. A four-letter text at x 100 ends at 148, so a neighbour may start at
                // 148.
                bool apart = u.x >= right || u.x + int(u.text.size()) * cell <= t.x || u.y >= top ||
                             u.y + height <= t.y;
                EXPECT_TRUE(apart) << "\"" << t.text << "\" at " << t.x << ", " << t.y << " and \"" << u.text
                                   << "\" at " << u.x << ", " << u.y;
            }
            for (const PageLine &l : lines) {
                // Sampling along the longer direction moves at most one unit a step in x and y, so
                // a line cannot jump over a box 16 high. A line of no length has 0 steps and is
                // sampled once, without dividing.
                int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1));
                for (int k = 0; k <= steps; k++) {
                    double x = l.x1 + (l.x2 - l.x1) * (steps ? double(k) / steps : 0);
                    double y = l.y1 + (l.y2 - l.y1) * (steps ? double(k) / steps : 0);
                    // The comparisons are strict, so a line running along the edge of a box is
                    // allowed.
                    if (x > t.x && x < right && y > t.y && y < top) {
                        ADD_FAILURE() << "\"" << t.text << "\" at " << t.x << ", " << t.y << " under the line " << l.x1
                                      << ", " << l.y1 << " to " << l.x2 << ", " << l.y2;
                        // One failure for a text and a line is enough; the remaining samples would
                        // repeat it.
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(titles, 1);
        expect_renders(ps);
        // Keeps the options of one case, such as its title or limits, from reaching the next.
        plot_reset_options();
    }
}

TEST_F(PlotCmdTest, AsciiplotOfAnRcStep)
{
    std::vector<double> t, v;
    for (int i = 0; i <= 10; i++) {
        t.push_back(1e-4 * i);
        // A charging curve with a time constant of 2e-4: at 1e-4 it is 1 - exp(-0.5) = 0.3935.
        v.push_back(1 - std::exp(-t.back() / 2e-4));
    }
    Plot *pl = tran(t, {{"v(2)", v}});
    // With nointerp the rows are the data points themselves, so the table below can name exact
    // times and values.
    run(com_asciiplot, "v(2) nointerp");
    EXPECT_EQ(errors(), "");
    std::istringstream in(output());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 20u);
    // width 80 less 22 + 7: 51 columns, 5 spaces of 10, values 0 to 1 across 50 columns
    const std::string dashes(73, '-');
    EXPECT_EQ(lines[0], dashes);
    EXPECT_EQ(lines[1], std::string(30, ' ') + "test circuit");
    EXPECT_EQ(lines[2], std::string(19, ' ') + "transient " + pl->date);
    EXPECT_EQ(lines[4], "Legend:  + = v(2)             ");
    EXPECT_EQ(lines[5], dashes);
    EXPECT_EQ(lines[6].substr(0, 20), " time       v(2)    ");
    EXPECT_EQ(lines[6].substr(21, 8), "0.00e+00");
    EXPECT_EQ(lines[7], "----------------------|---------|---------|---------|---------|---------|");
    struct Row {
        int index;
        const char *values;
        int column;  // of the '+' in the field: (int)(50 * v)
    };
    // Columns are cut, not rounded: 50 * 0.3935 = 19.67 gives 19, and 50 * 0.9933 = 49.66 gives
    // 49.
    const Row rows[] = {{0, " 0.000e+00  0.000e+00 ", 0},
                        {1, " 1.000e-04  3.935e-01 ", 19},
                        {2, " 2.000e-04  6.321e-01 ", 31},
                        {10, " 1.000e-03  9.933e-01 ", 49}};
    for (const Row &r : rows) {
        const std::string &line = lines[size_t(8 + r.index)];
        EXPECT_EQ(line.substr(0, 22), r.values) << line;
        // The search starts behind the margin because the numbers printed there contain a '+' in
        // their exponents.
        EXPECT_EQ(line.find('+', 22), size_t(22 + r.column)) << line;
    }
    EXPECT_EQ(lines[19], lines[7]);
    EXPECT_EQ(lines[20], lines[6]);
}

TEST_F(PlotCmdTest, AsciiplotCharactersAndPages)
{
    std::vector<std::pair<const char *, std::vector<double>>> many;
    static const char *names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q"};
    // A different constant for each vector keeps the 17 curves from sharing a cell.
    for (int i = 0; i < 17; i++)
        many.push_back({names[i], {double(i), double(i)}});
    tran({0, 1}, many);
    set_number("width", 200);
    run(com_asciiplot, "a b c d e f g h i j k l m n o p q");
    std::string text = output();
    // p is the 16th curve and q the 17th, so these are the last two plot characters in use.
    EXPECT_NE(text.find("9 = p"), std::string::npos) << text;
    EXPECT_NE(text.find("# = q"), std::string::npos) << text;
    cp_remvar("width");

    // x and y are equal everywhere, so both curves fall into the same cell on each row.
    tran({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {{"x", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"y", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}});
    int on = 1;
    cp_vset("noasciiplotvalue", VAR_BOOL, &on);
    // Ten data rows and the headings do not fit in 12 lines, which forces a page break; nobreak
    // below suppresses it with the same height and data.
    set_number("height", 12);
    run(com_asciiplot, "x y nointerp");
    text = output();
    EXPECT_NE(text.find("X"), std::string::npos) << "two curves in one cell";
    EXPECT_NE(text.find("\f"), std::string::npos) << "a page break";
    EXPECT_NE(text.find(" time     0.00e+00"), std::string::npos) << "the single margin: " << text;
    cp_vset("nobreak", VAR_BOOL, &on);
    run(com_asciiplot, "x y nointerp");
    EXPECT_EQ(output().find("\f"), std::string::npos);

    // An operating point has a single value, too short for a scale.
    Plot *op = make_plot("operating point");
    add_real(op, "v(2)", {1});
    run(com_asciiplot, "v(2)");
    EXPECT_EQ(errors(), "Error: asciiplot can't handle scale with length < 2\n");
    EXPECT_EQ(output(), "");
}

TEST_F(PlotCmdTest, PadAndThin)
{
    Plot *pl = make_plot("unknown");
    DataVector *v = add_real(pl, "v", {1, 2, 3, 4, 5, 6, 7});
    // Padding repeats the last value, so index 8 holds 7; asking for a shorter length cuts the
    // vector back.
    vec_pad_to_length(v, 9);
    EXPECT_EQ(v->length, 9);
    EXPECT_EQ(v->realData[8], 7);
    vec_pad_to_length(v, 7);
    EXPECT_EQ(v->length, 7);
    // The index range leaves out its upper end: from 1 up to but not including 6 keeps the values
    // 2 to 6.
    double ind[2] = {1, 6};
    vec_thin(v, nullptr, ind);
    EXPECT_EQ(std::vector<double>(v->realData, v->realData + v->length), (std::vector<double>{2, 3, 4, 5, 6}));
    // Thinning works in place, so this takes every second value of the five that are left,
    // beginning with the first.
    double comp = 2;
    vec_thin(v, &comp, nullptr);
    EXPECT_EQ(std::vector<double>(v->realData, v->realData + v->length), (std::vector<double>{2, 4, 6}));
}
