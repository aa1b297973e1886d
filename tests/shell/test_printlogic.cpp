// Printed text: word wrap at the page width, page breaks three lines before the bottom, the page
// range; and the page count of printed tiles. The device is a recorder with 10-pixel characters.
#include "shell/printlogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder : PrintDevice {
    std::vector<std::string> events;  // "start", "end", "y:text"
    int failEndAt = 0;                // the failing EndPage, counted from 1; 0 none
    int ends = 0;
    int Width(const char *, int count) override { return 10 * count; }
    bool StartPage() override
    {
        events.push_back("start");
        return true;
    }
    bool EndPage() override
    {
        events.push_back("end");
        return ++ends != failEndAt;
    }
    void Draw(int x, int y, const char *text, int count) override
    {
        events.push_back(std::to_string(x + y) + ":" + std::string(text, count));
    }
};

std::vector<std::string> wrap(const char *line, int width)
{
    Recorder r;
    const char *lines[] = {line};
    // a tall page: one page
    EXPECT_TRUE(PrintTextLines(r, lines, 1, width, 100000, 10, {}));
    return std::vector<std::string>(r.events.begin() + 1, r.events.end() - 1);
}

TEST(PrintWrap, AtTheLastFittingBlankElsePerCharacter)
{
    using V = std::vector<std::string>;
    // 8 characters to a line
    EXPECT_EQ(wrap("short", 80), (V{"10:short"}));
    EXPECT_EQ(wrap("one two three four", 80), (V{"10:one two", "20:three", "30:four"}));
    EXPECT_EQ(wrap("abcdefghijklmnopqrst", 80), (V{"10:abcdefgh", "20:ijklmnop", "30:qrst"}));
    // the blanks after a cut are skipped; a blank at the very end fits
    EXPECT_EQ(wrap("abc    defghijk", 80), (V{"10:abc", "20:defghijk"}));
    EXPECT_EQ(wrap("abcdefgh ", 80), (V{"10:abcdefgh"}));
    EXPECT_EQ(wrap("   ", 80), (V{}));
    EXPECT_EQ(wrap("  abcdefghij", 80), (V{"10:  abcdef", "20:ghij"}));
    // a long word after a short one: the word is cut per character on its own line
    EXPECT_EQ(wrap("ab cdefghijklm", 80), (V{"10:ab", "20:cdefghij", "30:klm"}));
    // narrower than one character still progresses
    EXPECT_EQ(wrap("xyz", 5), (V{"10:x", "20:y", "30:z"}));
    // lines are read with at most 255 characters
    std::string longLine(300, 'w');
    V pieces = wrap(longLine.c_str(), 100000);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 3u + 255u);
}

// Pages of 100 pixels with lines of 10: a page is full at y 70, i.e. after 7 lines.
std::vector<std::string> print(int lineCount, PrintPageRange range, bool *ok = nullptr,
                               int failEndAt = 0)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= lineCount; i++)
        texts.push_back("L" + std::to_string(i));
    std::vector<const char *> lines;
    for (const std::string &t : texts)
        lines.push_back(t.c_str());
    Recorder r;
    r.failEndAt = failEndAt;
    bool done = PrintTextLines(r, lines.data(), lineCount, 1000, 100, 10, range);
    if (ok)
        *ok = done;
    std::vector<std::string> compact;  // the drawn lines as "Ln", pages as "|"
    for (const std::string &e : r.events)
        compact.push_back(e == "start" ? "[" : e == "end" ? "]" : e.substr(e.find(':') + 1));
    return compact;
}

std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &e : v)
        s += e + " ";
    return s;
}

TEST(PrintPages, BreaksRangesAndFailures)
{
    EXPECT_EQ(joined(print(3, {})), "[ L1 L2 L3 ] ");
    EXPECT_EQ(joined(print(7, {})), "[ L1 L2 L3 L4 L5 L6 L7 ] ");
    EXPECT_EQ(joined(print(9, {})), "[ L1 L2 L3 L4 L5 L6 L7 ] [ L8 L9 ] ");
    // pages 2 to 3 of 4: page 1 is laid out, not drawn and not ejected
    EXPECT_EQ(joined(print(26, {2, 3})),
              "[ L8 L9 L10 L11 L12 L13 L14 ] [ L15 L16 L17 L18 L19 L20 L21 ] ");
    // page 2 only, with a third page following
    EXPECT_EQ(joined(print(16, {2, 2})), "[ L8 L9 L10 L11 L12 L13 L14 ] ");
    // a range past the text: one empty page
    EXPECT_EQ(joined(print(5, {3, 4})), "[ ] ");
    bool ok = true;
    print(9, {}, &ok, 1);
    EXPECT_FALSE(ok);
    print(9, {}, &ok, 3);
    EXPECT_TRUE(ok);
}

TEST(PrintPages, EmptyLinesTakeTheirHeight)
{
    const char *lines[] = {"a", "", "b"};
    Recorder r;
    ASSERT_TRUE(PrintTextLines(r, lines, 3, 1000, 1000, 10, {}));
    EXPECT_EQ(r.events, (std::vector<std::string>{"start", "10:a", "30:b", "end"}));
}

TEST(PrintPages, TilePages)
{
    struct Case { int placed, slots, pages; };
    const Case cases[] = {{0, 4, 0}, {1, 4, 1}, {4, 4, 1}, {5, 4, 2}, {9, 4, 3}, {3, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(PrintTilePages(c.placed, c.slots), c.pages) << c.placed << "/" << c.slots;
    // rows of 112 pixels below a header of 64, two tiles to a row
    EXPECT_EQ(PrintSlotOfRow(64, 64, 112), 0);
    EXPECT_EQ(PrintSlotOfRow(175, 64, 112), 0);
    EXPECT_EQ(PrintSlotOfRow(176, 64, 112), 2);
    EXPECT_EQ(PrintSlotOfRow(1000, 64, 112), 16);
    EXPECT_EQ(PrintSlotOfRow(10, 64, 112), 0);
}

}  // namespace
