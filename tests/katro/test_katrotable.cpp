// The progress view's table cells and scroll steps.
#include "katro/katrotable.h"

#include "katrotest.h"

namespace {

// Checks the cell list that katro_table_cells builds from a document, and the positions that
// katro_scroll_position gives for scroll requests. The list begins with eight text cells, seven
// row labels and a status row, followed by seven counter cells, so cells[8 + row] belongs beside
// cells[row]. The two document tests rely on this order.
TEST(KatroTable, NewDocumentShowsSevenLabelsWithZerosAndTheStatusRow)
{
    katrotest::ScriptedUi ui;
    CKatroDoc doc(ui, "", "", "");
    std::vector<KatroCell> cells = katro_table_cells(doc);
    const char *const labels[] = {"Database source file entries  ", "Libraries to convert  ", "# of libraries left  ",
                                  "# of Models  ", "# of Subckts  ", "Total", "# of Deadbeats  ", ""};
    // Stops the test on a wrong size, as the loops below index up to cells[14].
    ASSERT_EQ(cells.size(), 15u);
    for (int row = 0; row < 8; row++) {
        EXPECT_EQ(cells[row].row, row);
        EXPECT_FALSE(cells[row].counter);
        EXPECT_EQ(cells[row].text, labels[row]);
    }
    for (int row = 0; row < 7; row++) {
        EXPECT_EQ(cells[8 + row].row, row);
        EXPECT_TRUE(cells[8 + row].counter);
        EXPECT_EQ(cells[8 + row].text, "0");
    }
}

TEST(KatroTable, CountersShowTheStatusOfARun)
{
    katrotest::ScriptedUi ui;
    CKatroDoc doc(ui, "", "", "");
    doc.m_database = {{"A", "a;A;b;c;d\n"}, {"B", "a;B;b;c;d\n"}};
    doc.m_libraries = {"X.LIB", "Y.LIB", "Z.LIB"};
    doc.ResetCounters();
    doc.m_nTotalModels = 2;
    doc.m_nTotalSubckts = 5;
    doc.m_nTotalDeadbeats = 4;
    doc.SetStatus("Processing -> Y.LIB", 1);
    std::vector<KatroCell> cells = katro_table_cells(doc);
    EXPECT_EQ(cells[7].text, "Processing -> Y.LIB");
    // Two database entries and three libraries give "2" and "3"; with 1 passed to SetStatus, 3 - 1
    // = 2 libraries are left. The total is not set above but expected as 2 + 5 = 7.
    const char *const counters[] = {"2", "3", "2", "2", "5", "7", "4"};
    for (int row = 0; row < 7; row++)
        EXPECT_EQ(cells[8 + row].text, counters[row]) << "row " << row;
    EXPECT_EQ(ui.updates, 1);
}

TEST(KatroTable, ScrollStepsStayInTheArea)
{
    struct Case {
        KatroScroll request;
        int position, track, window, expected;
    };
    // extent 6000: a page is 600 and a line 60
    const Case cases[] = {
        {KatroScroll::LineDown, 0, 0, 400, 60},      {KatroScroll::LineUp, 30, 0, 400, 0},
        {KatroScroll::PageDown, 100, 0, 400, 700},   {KatroScroll::PageUp, 700, 0, 400, 100},
        {KatroScroll::Track, 0, 1234, 400, 1234},    {KatroScroll::Bottom, 0, 0, 400, 5600},
        {KatroScroll::Top, 900, 0, 400, 0},          {KatroScroll::PageDown, 5500, 0, 400, 5600},
        {KatroScroll::LineDown, 0, 0, 7000, 0},  // a window larger than the area does not scroll
    };
    // The last position is extent minus window, 6000 - 400 = 5600, so a page down from 5500 stops
    // there and not at 6100.
    for (const Case &c : cases)
        EXPECT_EQ(katro_scroll_position(c.request, c.position, c.track, 6000, c.window), c.expected)
            << "from " << c.position << " window " << c.window;
}

}  // namespace
