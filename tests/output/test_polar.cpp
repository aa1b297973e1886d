// Polar and Smith grids and clipping: the Smith map, segments against the box and the circle,
// arcs against the circle, and the polar window.
#include "grafftest.h"

#include <gtest/gtest.h>

TEST(SmithTransform, MapsZToZMinusOneOverZPlusOne)
{
    struct Case {
        double re, im, x, y;
    };
    const Case cases[] = {{0, 0, -1, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}, {0, -1, 0, -1}, {3, 0, 0.5, 0}};
    for (const Case &c : cases) {
        double x, y;
        smith_transform(c.re, c.im, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-15) << c.re << "," << c.im;
        EXPECT_NEAR(y, c.y, 1e-15) << c.re << "," << c.im;
    }
}

TEST(ClipBox, Segments)
{
    struct Case {
        int x1, y1, x2, y2;
        int result;
        int ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {10, 10, 20, 20, 0, 10, 10, 20, 20},     // inside
        {-20, 10, -5, 50, 1, 0, 0, 0, 0},        // wholly left
        {-10, 50, 50, 50, 0, 0, 50, 50, 50},     // crosses the left edge
        {-10, -10, 110, 110, 0, 0, 0, 100, 100}, // crosses twice
        {50, 150, 50, 50, 0, 50, 100, 50, 50},   // from above, outside to inside
    };
    for (const Case &c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(gr_clip_box(&x1, &y1, &x2, &y2, 0, 0, 100, 100), c.result) << c.x1 << "," << c.y1;
        if (c.result)
            continue;
        EXPECT_EQ(x1, c.ex1);
        EXPECT_EQ(y1, c.ey1);
        EXPECT_EQ(x2, c.ex2);
        EXPECT_EQ(y2, c.ey2);
    }
}

TEST(ClipCircle, Segments)
{
    struct Case {
        int x1, y1, x2, y2;
        int result;
        int ex1, ey1, ex2, ey2;
    };
    // circle of radius 100 about (0, 0); moved ends land on it within a unit of truncation
    const Case cases[] = {
        {-50, 0, 50, 0, 0, -50, 0, 50, 0},          // both ends inside: nothing moves
        {-200, 0, 200, 0, 0, -100, 0, 100, 0},      // a chord through the centre, first end first
        {-200, 150, 200, 150, 1, 0, 0, 0, 0},       // passes outside, its midpoint nearer than its ends
        {0, -200, 0, 50, 0, 0, -100, 0, 50},        // outside to inside: the outer end moves
        {0, 50, 0, -200, 0, 0, 50, 0, -100},        // inside to outside
        {300, 300, 400, 400, 1, 0, 0, 0, 0},        // wholly outside, away from the centre
    };
    for (const Case &c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(gr_clip_circle(&x1, &y1, &x2, &y2, 0, 0, 100), c.result) << c.x1 << "," << c.y1;
        if (c.result)
            continue;
        EXPECT_NEAR(x1, c.ex1, 1) << c.x1 << "," << c.y1;
        EXPECT_NEAR(y1, c.ey1, 1) << c.x1 << "," << c.y1;
        EXPECT_NEAR(x2, c.ex2, 1) << c.x1 << "," << c.y1;
        EXPECT_NEAR(y2, c.ey2, 1) << c.x1 << "," << c.y1;
    }
}

static std::vector<std::array<double, 5>> arcs;
class PolarTest : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        arcs.clear();
        screen = *DevFind("error");
        screen.name = "screen";
        auto zero = [] { return 0; };
        screen.Close = screen.Clear = screen.Update = zero;
        screen.DrawLine = [](int, int, int, int) { return 0; };
        screen.DrawText = [](const char *, int, int) { return 0; };
        screen.SetLinestyle = screen.SetColor = [](int) { return 0; };
        screen.DrawArc = [](int x, int y, int r, double a, double b) {
            return arcs.push_back({double(x), double(y), double(r), a, b}), 0;
        };
        DevSetScreenDevice(&screen);
    }
    void TearDown() override
    {
        DevSetScreenDevice(nullptr);
        GraphTest::TearDown();
    }
    DisplayDevice screen;
};

TEST_F(PolarTest, ArcsAgainstTheGridCircle)
{
    gr_clip_arc(10, 0, 20, 0, 0, 0, 0, 100);  // wholly inside: one whole circle
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0][3], 0);
    EXPECT_EQ(arcs[0][4], 0);
    arcs.clear();
    gr_clip_arc(300, 0, 20, 0, 0, 0, 0, 100);  // wholly outside
    EXPECT_TRUE(arcs.empty());
    gr_clip_arc(100, 0, 50, 0, 0, 0, 0, 100);  // crosses: only the part inside is drawn
    ASSERT_FALSE(arcs.empty());
    const double PI = 3.14159265358979323846;
    for (const auto &a : arcs) {
        // the middle of each drawn piece lies inside the grid circle
        double mid = a[4] >= a[3] ? (a[3] + a[4]) / 2 : (a[3] + a[4] + 2 * PI) / 2;
        double px = a[0] + a[2] * std::cos(mid), py = a[1] + a[2] * std::sin(mid);
        EXPECT_LE(std::hypot(px, py), 100.5) << a[3] << " " << a[4];
    }
}

TEST_F(PolarTest, PolarWindow)
{
    listgraph g = {};
    g.viewport_x = g.viewport_y = 96;
    g.viewport_width = 420;
    g.viewport_height = 400;
    g.xmin = g.ymin = -1;
    g.xmax = g.ymax = 1;
    polargrid(&g);
    EXPECT_EQ(g.viewport_width, 400);
    EXPECT_EQ(g.x_axis.radius, 200);
    EXPECT_DOUBLE_EQ(g.y_axis.max_radius, 2);  // the corner distance sqrt(2), rounded up to a whole step
    EXPECT_DOUBLE_EQ(g.x_axis.min_radius, 0);
    listgraph h = {};
    h.viewport_width = h.viewport_height = 420;
    h.xmin = 0;
    h.xmax = 2;
    h.ymin = -1;
    h.ymax = 1;
    polargrid(&h);
    EXPECT_DOUBLE_EQ(h.x_axis.min_radius, 1);  // the origin is not strictly inside
    EXPECT_DOUBLE_EQ(h.xmin, 2 - 3);
    EXPECT_DOUBLE_EQ(h.xmax, 2 + 3);
    listgraph z = {};
    z.viewport_width = z.viewport_height = 420;
    polargrid(&z);
    EXPECT_EQ(errors(), "Error: 0 radius in polargrid\n");
}
