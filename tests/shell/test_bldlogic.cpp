// The builder run time's arithmetic: box texts within 200 characters, scrolling of dialog
// contents, and the WinProp list.
#include "shell/bldlogic.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string message(const char *text, const char *name)
{
    char out[BLD_MESSAGE_MAX + 1];
    BLD_MessageText(text, name, out);
    return out;
}

TEST(BldMessage, NameAfterOneBlankWithinTheLimit)
{
    EXPECT_EQ(message("Cannot create window ", "Output"), "Cannot create window Output");
    EXPECT_EQ(message("Cannot run", "x"), "Cannot run x");
    EXPECT_EQ(message("", "x"), " x");
    EXPECT_EQ(message("Cannot load icon ", ""), "Cannot load icon ");
    // 21 + 179 is exactly 200; one more character leaves the name out
    std::string fits(179, 'n'), over(180, 'n');
    EXPECT_EQ(message("Cannot create window ", fits.c_str()).size(), 200u);
    EXPECT_EQ(message("Cannot create window ", over.c_str()), "Cannot create window ");
    // a text without the blank needs one more
    std::string text(199, 't');
    EXPECT_EQ(message(text.c_str(), "x"), text);
    EXPECT_EQ(message(text.substr(0, 198).c_str(), "x"), text.substr(0, 198) + " x");
}

// A dialog of 400 x 300 client pixels whose children reach 1000 x 700, margins 4, base units
// 8 and 16 (a line of 2 dialog units: 4 pixels across, 4 down).
BldScrollArgs dialog(bool horizontal, int code, int offsetX, int offsetY)
{
    BldScrollArgs a{};
    a.horizontal = horizontal;
    a.code = code;
    a.thumb = 30;
    a.lineX = a.lineY = 2;
    a.pageX = a.pageY = 50;
    a.marginX = a.marginY = 4;
    a.baseUnitX = 8;
    a.baseUnitY = 16;
    a.clientWidth = 400;
    a.clientHeight = 300;
    // the children as placed now, moved by the offset already
    a.extentX = 1000 - offsetX;
    a.extentY = 700 - offsetY;
    a.offsetX = offsetX;
    a.offsetY = offsetY;
    return a;
}

TEST(BldScroll, StepsLimitsAndClamps)
{
    // limits: 1000 + 4 - 400 = 604 across, 700 + 4 - 300 = 404 down
    struct Case {
        bool horizontal;
        int code, offsetX, offsetY;
        int newX, newY;
        bool changed;
    };
    const Case cases[] = {
        {true, 1, 0, 0, 4, 0, true},        // line right: 2 * 8 / 4
        {false, 1, 0, 0, 0, 4, true},       // line down: 2 * 16 / 8
        {true, 0, 10, 20, 6, 20, true},     // line left leaves the vertical offset
        {true, 0, 2, 0, 0, 0, true},        // clamped to 0
        {true, 0, 0, 0, 0, 0, false},       // already at 0: nothing changes
        {true, 3, 0, 0, 200, 0, true},      // page right: 50 % of 400
        {true, 2, 300, 0, 100, 0, true},    // page left by the same
        {false, 3, 0, 0, 0, 150, true},     // page down: 50 % of 300
        {false, 3, 0, 300, 0, 404, true},   // clamped to the limit
        {true, 4, 0, 0, 181, 0, true},      // thumb 30: 30 * 604 / 100
        {false, 4, 0, 0, 0, 121, true},     // 30 * 404 / 100
        {true, 7, 0, 0, 604, 0, true},      // right end
        {false, 6, 0, 50, 0, 0, true},      // top
        {true, 5, 10, 0, 10, 0, false},     // another code changes nothing
    };
    for (const Case &c : cases) {
        BldScrollResult r = BLD_ScrollStep(dialog(c.horizontal, c.code, c.offsetX, c.offsetY));
        EXPECT_EQ(r.limitX, 604) << c.code;
        EXPECT_EQ(r.limitY, 404) << c.code;
        EXPECT_EQ(r.offsetX, c.newX) << c.horizontal << " " << c.code;
        EXPECT_EQ(r.offsetY, c.newY) << c.horizontal << " " << c.code;
        EXPECT_EQ(r.changed, c.changed) << c.horizontal << " " << c.code;
    }
}

TEST(BldScroll, BarsAndPagingOffAndSmallDialogs)
{
    BldScrollResult r = BLD_ScrollStep(dialog(true, 3, 0, 101));
    EXPECT_EQ(r.barX, 200 * 100 / 604);
    EXPECT_EQ(r.barY, 101 * 100 / 404);
    BldScrollArgs a = dialog(true, 3, 0, 0);
    a.pageX = 0;
    EXPECT_FALSE(BLD_ScrollStep(a).changed);
    // children inside the client: no limit, no movement, no bar position
    a = dialog(false, 1, 0, 0);
    a.extentX = 300;
    a.extentY = 200;
    r = BLD_ScrollStep(a);
    EXPECT_EQ(r.limitX, 0);
    EXPECT_EQ(r.limitY, 0);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.barY, -1);
}

int beeps = 0;

TEST(WinPropList, SetGetRemove)
{
    int a = 0, b = 0;
    EXPECT_EQ(GetWinProp(&a, "state"), 0);
    EXPECT_EQ(SetWinProp(&a, "state", 5), 1);
    EXPECT_EQ(SetWinProp(&a, "state", 7), 1);
    EXPECT_EQ(SetWinProp(&b, "state", 9), 1);
    EXPECT_EQ(SetWinProp(&a, "State", 11), 1);
    EXPECT_EQ(GetWinProp(&a, "state"), 7);
    EXPECT_EQ(GetWinProp(&b, "state"), 9);
    EXPECT_EQ(GetWinProp(&a, "State"), 11);
    // one record for the twice-set name
    EXPECT_EQ(RemoveWinProp(&a, "state"), 7);
    EXPECT_EQ(FindWinProp(&a, "state"), nullptr);
    EXPECT_EQ(RemoveWinProp(&a, "state"), 0);
    EXPECT_EQ(GetWinProp(&b, "state"), 9);
    EXPECT_EQ(RemoveWinProp(&b, "state"), 9);
    EXPECT_EQ(RemoveWinProp(&a, "State"), 11);

    // names are kept to 30 characters
    const std::string thirty(30, 'p');
    ASSERT_EQ(SetWinProp(&a, (thirty + "xyz").c_str(), 3), 1);
    WinProp *p = FindWinProp(&a, thirty.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->name), thirty);
    EXPECT_EQ(GetWinProp(&a, (thirty + "q").c_str()), 3);
    EXPECT_EQ(GetWinProp(&a, thirty.substr(1).c_str()), 0);
    EXPECT_EQ(RemoveWinProp(&a, thirty.c_str()), 3);
    EXPECT_EQ(beeps, 0);
}

}  // namespace
