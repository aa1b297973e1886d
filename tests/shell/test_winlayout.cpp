// The main windows' arithmetic: the automatic layout, the children's refit in a resized frame,
// the tool windows' first places, the Simulation Status scroll clamp and the version pane's
// banner placement.
#include "shell/winlayout.h"

#include <gtest/gtest.h>

void PrintTo(const WinRect &r, std::ostream *os)
{
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

void PrintTo(const WinPoint &p, std::ostream *os)
{
    *os << "{" << p.x << ", " << p.y << "}";
}

namespace {

TEST(WinLayout, StartupLayoutOfA640By480Client)
{
    // w 640, b 480, h 435, t 426
    MainLayout l = AutoSizeLayout(640, 480, true);
    EXPECT_EQ(l.pane, (WinRect{0, 435, 640, 45}));
    EXPECT_EQ(l.simStatus, (WinRect{0, 0, 426, 435}));
    EXPECT_EQ(l.errors, (WinRect{422, 0, 218, 217}));
    EXPECT_EQ(l.output, (WinRect{422, 217, 218, 218}));
}

TEST(WinLayout, StartupLayoutFillsTheClientAboveThePane)
{
    for (int width : {50, 757, 758, 759, 1600}) {
        for (int height : {300, 527, 1200}) {
            SCOPED_TRACE(testing::Message() << width << " by " << height);
            MainLayout l = AutoSizeLayout(width, height, true);
            EXPECT_EQ(l.pane.y + l.pane.height, height);
            EXPECT_EQ(l.pane.width, width);
            for (const WinRect &r : {l.simStatus, l.errors, l.output}) {
                EXPECT_LE(r.x + r.width, width);
                EXPECT_LE(r.y + r.height, l.pane.y);
            }
            EXPECT_EQ(l.errors.x + l.errors.width, width);
            EXPECT_EQ(l.output.y + l.output.height, l.pane.y);
        }
    }
}

TEST(WinLayout, OutputBeginsWhereErrorsEnds)
{
    // an odd height too: the two halves still meet without a gap or an overlap
    for (int height : {480, 481, 701, 120}) {
        for (bool startup : {true, false}) {
            SCOPED_TRACE(testing::Message() << height << (startup ? " start-up" : " menu"));
            MainLayout l = AutoSizeLayout(800, height, startup);
            EXPECT_EQ(l.errors.y + l.errors.height, l.output.y);
            EXPECT_EQ(l.output.y + l.output.height, l.simStatus.height);
            EXPECT_EQ(l.errors.x, l.output.x);
        }
    }
}

TEST(WinLayout, MenuAutoSizeGivesSimulationStatus41More)
{
    MainLayout s = AutoSizeLayout(1001, 701, true);
    MainLayout m = AutoSizeLayout(1001, 701, false);
    EXPECT_EQ(m.simStatus.height - s.simStatus.height, 41);
    // the two text windows share the 41 pixels, one above the other
    EXPECT_EQ(m.errors.height + m.output.height - s.errors.height - s.output.height, 41);
    EXPECT_EQ(m.errors.y + m.errors.height, m.output.y);
    // the windows now run over the version pane
    EXPECT_GT(m.simStatus.height, m.pane.y);
    EXPECT_EQ(m.pane, s.pane);
}

TEST(WinLayout, NarrowClientLaidOutAs50Wide)
{
    MainLayout narrow = AutoSizeLayout(20, 300, true);
    MainLayout fifty = AutoSizeLayout(50, 300, true);
    EXPECT_EQ(narrow.pane, fifty.pane);
    EXPECT_EQ(narrow.simStatus, (WinRect{0, 0, 33, 255}));
    EXPECT_EQ(narrow.errors, fifty.errors);
    EXPECT_EQ(narrow.output, fifty.output);
}

TEST(WinLayout, PaneAlongTheBottomAndTheAreaAboveIt)
{
    EXPECT_EQ(MemPaneRect(750, 480, 45), (WinRect{0, 435, 750, 45}));
    EXPECT_EQ(ChildArea(750, 480, 45), (WinRect{0, 0, 750, 435}));
    EXPECT_EQ(ChildArea(750, 30, 45), (WinRect{0, 0, 750, 0}));
}

TEST(WinLayout, RefitKeepsEachChildsShare)
{
    // the start-up layout of a 750 by 435 area: Simulation Status on the left two thirds
    struct Case { WinRect child; int width, height; WinRect expected; };
    const Case cases[] = {
        {{0, 0, 500, 435}, 1000, 600, {0, 0, 667, 600}},       // grown
        {{496, 0, 254, 217}, 1000, 600, {661, 0, 339, 299}},
        {{496, 217, 254, 218}, 1000, 600, {661, 299, 339, 301}},
        {{0, 0, 500, 435}, 375, 217, {0, 0, 250, 217}},        // shrunk: still above the pane
        {{496, 217, 254, 218}, 375, 217, {248, 108, 127, 109}},
        {{-20, 10, 100, 100}, 1500, 870, {-40, 20, 200, 200}}, // partly outside stays so
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.child.x << "," << c.child.y << " to " << c.width);
        ChildFit fit;
        WinRect r = RefitChild(fit, c.child, 750, 435, c.width, c.height);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(WinLayout, RefitToAndFroComesBackExactly)
{
    ChildFit fit;
    const WinRect start = {496, 217, 254, 218};
    WinRect r = start;
    int w = 750, h = 435;
    const int sizes[][2] = {{613, 333}, {901, 517}, {377, 229}, {1011, 733}, {750, 435}};
    for (const auto &size : sizes) {
        r = RefitChild(fit, r, w, h, size[0], size[1]);
        w = size[0];
        h = size[1];
    }
    EXPECT_EQ(r, start);
}

TEST(WinLayout, RefitTakesAMovedChildAsItsNewReference)
{
    ChildFit fit;
    WinRect r = RefitChild(fit, {0, 0, 500, 400}, 1000, 800, 500, 400);
    EXPECT_EQ(r, (WinRect{0, 0, 250, 200}));
    // the user drags it in the small frame; the next resize starts from there
    r = RefitChild(fit, {100, 50, 200, 100}, 500, 400, 1000, 800);
    EXPECT_EQ(r, (WinRect{200, 100, 400, 200}));
    // a minimised frame (empty area) leaves it alone, and the next real size starts afresh
    EXPECT_EQ(RefitChild(fit, r, 1000, 800, 0, 0), r);
    EXPECT_EQ(RefitChild(fit, r, 1000, 800, 500, 400), (WinRect{100, 50, 200, 100}));
}

TEST(WinLayout, FreePlaceTakesTheFirstThatCoversNothing)
{
    const WinRect work = {0, 0, 1024, 768};
    const WinRect avoid[] = {{500, 0, 300, 300}};
    struct Case { WinRect candidates[3]; int count; WinPoint expected; };
    const Case cases[] = {
        // the first covers the avoided rectangle, the second does not
        {{{450, 0, 100, 100}, {0, 0, 100, 100}, {0, 400, 100, 100}}, 3, {0, 0}},
        // moved into the work area first: off the right edge, then onto the avoided one
        {{{1000, 400, 100, 100}, {0, 0, 100, 100}}, 2, {924, 400}},
        {{{1000, 100, 300, 100}, {0, 0, 100, 100}}, 2, {0, 0}},
        // none is free: the one that covers least
        {{{450, 0, 100, 100}, {750, 250, 200, 200}, {520, 20, 100, 100}}, 3, {750, 250}},
        // larger than the work area: its top left corner stays in it
        {{{-50, -50, 2000, 2000}}, 1, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.candidates[0].x << "," << c.candidates[0].y);
        EXPECT_EQ(FreePlace(c.candidates, c.count, work, avoid, 1), c.expected);
    }
}

// A 764 by 572 frame at (3, 3) on a 1024 by 768 screen, its MDI client below a 45-pixel caption
// and menu, the text windows laid out on its right third.
struct Desk {
    WinRect frame = {3, 3, 764, 572};
    WinRect client = {7, 48, 756, 523};
    WinRect work = {0, 0, 1024, 768};
    WinRect taken[4] = {{508, 48, 255, 239}, {508, 287, 255, 240}};
    int takenCount = 2;
    PlaceContext context() const { return {frame, client, work, taken, takenCount}; }
};

TEST(WinLayout, SimulationControlBesideTheFrameWhenThereIsRoom)
{
    Desk d;
    d.work = {0, 0, 1600, 1200};
    EXPECT_EQ(SimCtrlFirstPlace(d.context(), 465, 345), (WinPoint{767, 3}));
    // no room on the right, room below
    d.work = {0, 0, 1024, 1000};
    EXPECT_EQ(SimCtrlFirstPlace(d.context(), 465, 345), (WinPoint{3, 575}));
}

TEST(WinLayout, SimulationControlLeavesTheTextWindowsAndTheMenuInView)
{
    Desk d;
    WinPoint p = SimCtrlFirstPlace(d.context(), 465, 345);
    const WinRect placed = {p.x, p.y, 465, 345};
    for (const WinRect &text : {d.taken[0], d.taken[1]}) {
        EXPECT_LE(placed.x + placed.width, text.x);
    }
    EXPECT_GE(placed.y, d.client.y);
    EXPECT_LE(placed.y + placed.height, d.work.height);
}

bool meets(const WinPoint &p, int width, int height, const WinRect &r)
{
    return p.x < r.x + r.width && r.x < p.x + width && p.y < r.y + r.height && r.y < p.y + height;
}

TEST(WinLayout, ToolWindowsOpenBelowTheMenuWhereNothingElseIs)
{
    Desk d;
    d.taken[d.takenCount++] = {3, 423, 465, 345};  // Simulation Control
    WinPoint first = ToolWindowPlace(d.context(), 250, 130);
    EXPECT_EQ(first, (WinPoint{7, 48}));
    // the next one goes down the client, row by row, to the first place that meets no other
    d.taken[d.takenCount++] = {first.x, first.y, 250, 130};
    WinPoint second = ToolWindowPlace(d.context(), 250, 130);
    EXPECT_EQ(second, (WinPoint{7, 192}));
    for (int i = 0; i < d.takenCount; i++)
        EXPECT_FALSE(meets(second, 250, 130, d.taken[i])) << i;
    // a large one where nothing is free: the place that covers least, still below the menu
    WinPoint large = ToolWindowPlace(d.context(), 444, 266);
    EXPECT_GE(large.y, d.client.y);
    EXPECT_FALSE(large == first);
    // a frame near the screen's bottom: below its menu while the window fits there, else
    // moved up into the work area
    d.frame = {3, 500, 764, 572};
    d.client = {7, 545, 756, 523};
    d.takenCount = 0;
    EXPECT_EQ(ToolWindowPlace(d.context(), 250, 130), (WinPoint{7, 545}));
    d.frame = {3, 700, 764, 572};
    d.client = {7, 745, 756, 523};
    EXPECT_EQ(ToolWindowPlace(d.context(), 250, 130), (WinPoint{7, 768 - 130}));
}

TEST(WinLayout, ToolWindowLargerThanTheClient)
{
    Desk d;
    d.takenCount = 0;
    d.client = {7, 48, 200, 100};
    EXPECT_EQ(ToolWindowPlace(d.context(), 400, 300), (WinPoint{7, 48}));
    // a huge client is searched in wider steps, and still finds the free corner
    d.client = {0, 40, 20000, 20000};
    d.work = {0, 0, 30000, 30000};
    d.frame = {0, 0, 20000, 20040};
    d.taken[0] = {0, 40, 15000, 20000};
    d.takenCount = 1;
    WinPoint p = ToolWindowPlace(d.context(), 300, 200);
    EXPECT_FALSE(meets(p, 300, 200, d.taken[0]));
    EXPECT_EQ(p.y, 40);
}

TEST(WinLayout, ScrollClamp)
{
    struct Case { int offset, code, position, client, view, result; };
    const Case cases[] = {
        {0, SCROLL_LINE_DOWN, 0, 100, 300, -10},
        {-5, SCROLL_LINE_UP, 0, 100, 300, 0},        // clamped at the origin
        {-195, SCROLL_LINE_DOWN, 0, 100, 300, -200}, // clamped at view - client
        {-50, SCROLL_PAGE_DOWN, 0, 100, 300, -150},
        {-150, SCROLL_PAGE_UP, 0, 100, 300, -50},
        {-150, SCROLL_THUMB_POSITION, 30, 100, 300, -30},
        {-150, SCROLL_THUMB_POSITION, 999, 100, 300, -200},
        {-150, 8, 30, 100, 300, -150},               // any other code: no step
        {0, SCROLL_LINE_DOWN, 0, 400, 300, 0},       // a small view never moves
        {0, SCROLL_PAGE_DOWN, 0, 400, 300, 0},
        {0, SCROLL_THUMB_POSITION, 50, 400, 300, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " code " << c.code);
        EXPECT_EQ(ScrollOffset(c.offset, c.code, c.position, c.client, c.view), c.result);
    }
    EXPECT_EQ(ScrollRangeMax(300, 100), 200);
    EXPECT_EQ(ScrollRangeMax(50, 100), 0);
}

TEST(WinLayout, BannerPlace)
{
    // scale 1: no growth; a pane narrower than 575 is laid out as 575 wide
    BannerPlace p = MemPaneBannerPlace(400, 45, 1.0);
    EXPECT_EQ(p.textX, 575 - 192);
    EXPECT_EQ(p.noticeY, 20);
    EXPECT_EQ(p.titleY, 4);
    EXPECT_EQ(p.logoX, 525);
    EXPECT_EQ(p.logoY, 14);
    EXPECT_EQ(p.logoSize, 140);
    // scale 1.5: dx 25, dy 12
    BannerPlace q = MemPaneBannerPlace(800, 45, 1.5);
    EXPECT_EQ(q.textX, 800 - 25 - 192);
    EXPECT_EQ(q.noticeY, 20 - 12);
    EXPECT_EQ(q.logoSize, 165);
    char buffer[40];
    EXPECT_STREQ(MemPaneVersionTitle("4f3.6", buffer, sizeof buffer), "Voltrax4 Vers: 4f3");
    EXPECT_STREQ(MemPaneVersionTitle("4f3", buffer, sizeof buffer), "Voltrax4 Vers: 4f3");
}

}  // namespace
