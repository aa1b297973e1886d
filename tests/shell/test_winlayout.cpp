// The main windows' arithmetic: the automatic layout, the Simulation Status scroll clamp and
// the version pane's banner placement.
#include "shell/winlayout.h"

#include <gtest/gtest.h>

namespace {

TEST(WinLayout, StartupLayoutOfA640By480Frame)
{
    // w 640, b 439, h 394, t 426
    MainLayout l = AutoSizeLayout(640, 480, true);
    EXPECT_EQ(l.pane, (WinRect{0, 394, 640, 45}));
    EXPECT_EQ(l.simStatus, (WinRect{0, 0, 426, 394}));
    EXPECT_EQ(l.errors, (WinRect{422, 0, 214, 197}));
    EXPECT_EQ(l.output, (WinRect{422, 175, 214, 219}));
}

TEST(WinLayout, MenuAutoSizeGivesSimulationStatus41More)
{
    MainLayout s = AutoSizeLayout(1001, 701, true);
    MainLayout m = AutoSizeLayout(1001, 701, false);
    EXPECT_EQ(m.simStatus.height - s.simStatus.height, 41);
    // the two text windows share the 41 pixels, and still overlap by 22
    EXPECT_EQ(m.errors.height + m.output.height - s.errors.height - s.output.height, 41);
    EXPECT_EQ(m.errors.y + m.errors.height - m.output.y, 22);
    // the windows now run over the version pane
    EXPECT_GT(m.simStatus.height, m.pane.y);
    EXPECT_EQ(m.pane, s.pane);
}

TEST(WinLayout, NarrowFrameLaidOutAs50Wide)
{
    MainLayout narrow = AutoSizeLayout(20, 300, true);
    MainLayout fifty = AutoSizeLayout(50, 300, true);
    EXPECT_EQ(narrow.pane, fifty.pane);
    EXPECT_EQ(narrow.simStatus, (WinRect{0, 0, 33, 214}));
    EXPECT_EQ(narrow.errors, fifty.errors);
    EXPECT_EQ(narrow.output, fifty.output);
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
