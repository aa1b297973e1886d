// Display devices and the hardcopy drivers: the table, switching, mapping data points, and the
// exact bytes the PostScript and plot(5) drivers write.
#include "grafftest.h"

#include <gtest/gtest.h>

using DisplayTest = GraphTest;

TEST_F(DisplayTest, SwitchingAndRefusals)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DevSwitch("nosuch"), 1);
    EXPECT_EQ(DevSwitch("error"), 1);
    EXPECT_EQ(current_device, nullptr);
    EXPECT_EQ(DevSwitch("postscript"), 0);
    EXPECT_STREQ(current_device->name, "postscript");
    EXPECT_EQ(current_device->width, 612);  // Init rewrote the entry
    EXPECT_EQ(current_device->line_style_count, 4);
    EXPECT_EQ(DevSwitch("plot5"), 1);  // one switch at a time, also from no device
    EXPECT_STREQ(current_device->name, "postscript");
    EXPECT_EQ(DevSwitch(nullptr), 0);
    EXPECT_EQ(current_device, nullptr);
    EXPECT_EQ(DevSwitch("printf"), 0);
    listgraph *g = gr_new_listgraph();
    EXPECT_EQ(DevOpenViewport(g), 1);
    DevSwitch(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "internal error:  Can't find device nosuch.\n"
              "internal error:  no hardcopy device\n"
              "internal error:  no hardcopy device\n"
              "internal error:  DevSwitch w/o changing back\n"
              "internal error:  This operation is not defined for display type printf.\n"
              "internal error:  This operation is not defined for display type printf.\n"
              "internal error:  This operation is not defined for display type printf.\n");
}

TEST_F(DisplayTest, NoDeviceMeansNoViewport)
{
    listgraph *g = gr_new_listgraph();
    EXPECT_EQ(DevOpenViewport(g), 1);
    int x = 7, y = 8;
    EXPECT_EQ(DevMapToScreen(g, 1, 1, &x, &y), 0);
    EXPECT_EQ(x, 7);  // untouched
    double xl[2] = {0, 1}, yl[2] = {0, 1};
    EXPECT_EQ(gr_init(xl, yl, "time", "t", nullptr, 1, 0, 0, 0, GRID_LIN, PLOT_LIN, nullptr, nullptr, 1, 3, "tran1",
                      "plot v(1)"),
              0);
    EXPECT_EQ(errors(), "Can't open viewport for graphics.\n");
}

// The seam a drawing shell fills: its device is current between hardcopies and comes back after.
static int screen_lines = 0;
TEST_F(DisplayTest, ScreenDeviceSeam)
{
    static DisplayDevice screen = *DevFind("error");
    screen.name = "screen";
    screen.DrawLine = [](int, int, int, int) { return ++screen_lines, 0; };
    screen.Close = [] { return 0; };
    DevSetScreenDevice(&screen);
    EXPECT_EQ(current_device, &screen);
    DevDrawLine(0, 0, 1, 1);
    EXPECT_EQ(DevSwitch("postscript"), 0);
    DevDrawLine(0, 0, 1, 1);  // no file open: the driver writes nothing
    EXPECT_EQ(DevSwitch(nullptr), 0);
    EXPECT_EQ(current_device, &screen);
    EXPECT_EQ(screen_lines, 1);
    DevSetScreenDevice(nullptr);
    EXPECT_EQ(current_device, nullptr);
}

TEST_F(DisplayTest, MapToScreen)
{
    listgraph g = {};
    g.grid_type = GRID_LIN;
    g.xmin = 0;
    g.x_per_pixel = 10;
    g.viewport_x = 50;
    g.ymin = 0;
    g.y_per_pixel = 1;
    int sx, sy;
    DevGenMapToScreen(&g, 25, 3, &sx, &sy);
    EXPECT_EQ(sx, 53);  // 2.5 + 50 + 0.5
    EXPECT_EQ(sy, 3);
    g.grid_type = GRID_XLOG;
    g.xmin = 1;
    g.xmax = 100;
    g.viewport_width = 400;
    g.viewport_x = 0;
    DevGenMapToScreen(&g, 10, 0, &sx, &sy);
    EXPECT_EQ(sx, 200);
    DevGenMapToScreen(&g, 0, 0, &sx, &sy);  // lg(0): far off, but a defined int
    EXPECT_LT(sx, -1000000);
}

TEST_F(DisplayTest, PostScriptPathsAndTexts)
{
    std::string path = temp_path("ps");
    ASSERT_EQ(DevSwitch("postscript"), 0);
    listgraph *g = open_graph(path);
    EXPECT_EQ(g->abs_width, 612);
    EXPECT_EQ(g->font_height, 24);
    DevSetLinestyle(1);
    DevDrawLine(10, 10, 20, 30);
    DevDrawLine(20, 30, 40, 35);  // continues the path: no moveto
    DevDrawText("a(b)\\c", 5, 6);
    DevDrawLine(40, 35, 50, 50);  // after a text: its own moveto
    DevSetLinestyle(2);
    DevDrawLine(50, 50, 60, 60);
    ::testing::internal::CaptureStderr();
    DevSetLinestyle(5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "internal error:  bad linestyleid\n");
    DevSwitch(nullptr);
    EXPECT_EQ(ps_text(path), "%%! vexnor plot\n"
                           "/Helvetica findfont 10 scalefont setfont\n"
                           "[1 2] 0 setdash\n"
                           "stroke\nnewpath\n"
                           "10 10 moveto 20 30 lineto\n"
                           "40 35 lineto\n"
                           "stroke\n[] 0 setdash\n"
                           "5 6 moveto\n"
                           "(a\\(b\\)\\\\c) show\n"
                           "stroke\n[1 2] 0 setdash\n"
                           "40 35 moveto 50 50 lineto\n"
                           "stroke\n[7 7] 0 setdash\n"
                           "stroke\nnewpath\n"
                           "50 50 moveto 60 60 lineto\n"
                           "stroke\nshowpage\n");
}

TEST_F(DisplayTest, Plot5Bytes)
{
    std::string path = temp_path("p5");
    ASSERT_EQ(DevSwitch("plot5"), 0);
    open_graph(path);
    DevDrawLine(300, 0, -2, 1000);
    DevDrawText("hi", 1, 2);
    ::testing::internal::CaptureStderr();
    DevSetLinestyle(5);
    DevSetLinestyle(-1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "internal error:  bad linestyleid\ninternal error:  bad linestyleid\n");
    DevSwitch(nullptr);
    const std::string expected = std::string("s\x00\x00\x00\x00\xE8\x03\xE8\x03", 9) +
                                 std::string("l\x2C\x01\x00\x00\xFE\xFF\xE8\x03", 9) + "fsolid\n" +
                                 std::string("m\x01\x00\x02\x00", 5) + "thi\n" + "fsolid\n";
    EXPECT_EQ(slurp(path), expected);
}

// Arcs on the plot(5) page as a reader of the format draws them: the whole turn, whichever way it
// is asked for, and arcs up to nearly a whole turn, past 2 pi included, each drawn along its own
// angles and nowhere else.
TEST_F(DisplayTest, Plot5ArcsAsAReaderDrawsThem)
{
    const double pi = 3.14159265358979323846;
    struct Case {
        double start, end, sweep;  // the angles asked for and the turn they mean
    };
    const Case cases[] = {
        {0, 0, 2 * pi},                      // the whole circle
        {0, 2 * pi, 2 * pi},                 // the whole circle as an arc
        {0, pi / 3, pi / 3},                 // a short arc
        {pi / 4, 7 * pi / 4, 3 * pi / 2},    // more than a half turn
        {3 * pi / 2, pi / 2, pi},            // past 2 pi, a half turn
        {5.5, 5.3, 2 * pi - 0.2},            // past 2 pi, nearly a whole turn
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.end);
        std::string path = temp_path("p5arc");
        ASSERT_EQ(DevSwitch("plot5"), 0);
        open_graph(path);
        DevDrawArc(500, 500, 300, c.start, c.end);
        DevSwitch(nullptr);
        auto commands = plot5_commands(slurp(path));
        for (const auto &command : commands)
            if (command.letter == 'a') {
                const auto &v = command.values;
                double turn = std::atan2(v[5] - v[1], v[4] - v[0]) - std::atan2(v[3] - v[1], v[2] - v[0]);
                EXPECT_LE(turn < 0 ? turn + 2 * pi : turn, pi);
            }
        Plot5Picture picture(commands);
        for (int k = 1; k < 24; k++) {
            double on = c.start + c.sweep * k / 24;
            EXPECT_TRUE(picture.drawn_near(500 + 300 * std::cos(on), 500 + 300 * std::sin(on))) << on;
            if (c.sweep < 2 * pi - 0.3) {
                double off = c.start + c.sweep + (2 * pi - c.sweep) * k / 24;
                EXPECT_FALSE(picture.drawn_near(500 + 300 * std::cos(off), 500 + 300 * std::sin(off))) << off;
            }
        }
    }
}

TEST_F(DisplayTest, UnopenableFileFailsTheViewport)
{
    ASSERT_EQ(DevSwitch("postscript"), 0);
    listgraph *g = gr_new_listgraph();
    gr_set_current(g->id);
    g->device_data = dup_string("no/such/folder/x.ps");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DevOpenViewport(g), 1);
    std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(text.rfind("no/such/folder/x.ps: ", 0), 0u) << text;
    EXPECT_EQ(g->device_data, nullptr);
    DevSwitch(nullptr);  // Close finds no file and writes nothing
}
