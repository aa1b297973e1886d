// The print job's and preview's order of calls, and the page arithmetic of print and preview.
#include "katro/katroprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records the calls of both sides in one list.
struct Recorder : KatroPrintView, KatroPrintDevice {
    // One list for view and device, so that the order between the two sides can be checked and not
    // just the order within each.
    std::vector<std::string> calls;
    bool prepared = true, started = true;
    // failAtEndOfPage is the number of the EndPage call that reports failure, counted from 1; 0
    // means that none does.
    unsigned failAtEndOfPage = 0, maxPage = KatroPrintInfo::UNKNOWN, pagesEnded = 0;

    bool OnPreparePrinting(KatroPrintInfo &info) override
    {
        calls.push_back(info.preview ? "prepare preview" : "prepare");
        // Stands in for a view that counts its pages; left at UNKNOWN, it acts as one that does
        // not.
        info.maxPage = maxPage;
        return prepared;
    }
    void OnBeginPrinting(KatroPrintInfo &) override { calls.push_back("begin"); }
    void OnPrint(KatroPrintInfo &info) override { calls.push_back("print " + std::to_string(info.currentPage)); }
    void OnEndPrinting(KatroPrintInfo &) override { calls.push_back("end"); }
    // The comma expression records the call and then returns the second value.
    bool StartJob() override { return calls.push_back("StartJob"), started; }
    bool StartPage() override { return calls.push_back("StartPage"), true; }
    bool EndPage() override
    {
        calls.push_back("EndPage");
        // With a limit of 1 the first call makes pagesEnded 1, and 1 < 1 is false, so that page
        // fails.
        return failAtEndOfPage == 0 || ++pagesEnded < failAtEndOfPage;
    }
    void EndJob() override { calls.push_back("EndJob"); }
    void AbortJob() override { calls.push_back("AbortJob"); }
};

TEST(KatroPrint, TheFramesOrderOfCalls)
{
    struct Case {
        const char *what;
        bool prepared, started;
        unsigned maxPage, fromPage, toPage, failAtEndOfPage;
        KatroPrinted result;
        std::vector<std::string> calls;
    };
    const unsigned U = KatroPrintInfo::UNKNOWN;
    // Once OnBeginPrinting has run, OnEndPrinting follows however the job goes, so a view can
    // release there what it set up. A cancelled dialog comes before both. A job that started is
    // closed by EndJob or, after a failed page, by AbortJob, not by the two together.
    const Case cases[] = {
        {"a view that does not count its pages prints one", true, true, U, 1, U, 0, KatroPrinted::Done,
         {"prepare", "begin", "StartJob", "StartPage", "print 1", "EndPage", "EndJob", "end"}},
        {"cancelled in the print dialog", false, true, U, 1, U, 0, KatroPrinted::Cancelled, {"prepare"}},
        {"the job does not start", true, false, U, 1, U, 0, KatroPrinted::NotStarted,
         {"prepare", "begin", "StartJob", "end"}},
        {"pages 2 to 3 of 4", true, true, 4, 2, 3, 0, KatroPrinted::Done,
         {"prepare", "begin", "StartJob", "StartPage", "print 2", "EndPage", "StartPage", "print 3", "EndPage",
          "EndJob", "end"}},
        {"a page that fails ends the job", true, true, 3, 1, U, 1, KatroPrinted::Failed,
         {"prepare", "begin", "StartJob", "StartPage", "print 1", "EndPage", "AbortJob", "end"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        r.prepared = c.prepared;
        r.started = c.started;
        r.maxPage = c.maxPage;
        r.failAtEndOfPage = c.failAtEndOfPage;
        KatroPrintInfo info;
        // The range is set beforehand, as the recorder's OnPreparePrinting fills in just the page
        // count.
        info.fromPage = c.fromPage;
        info.toPage = c.toPage;
        // The same object is passed as view and as device, which is what puts their calls into one
        // sequence.
        EXPECT_EQ(katro_print(r, r, info), c.result);
        EXPECT_EQ(r.calls, c.calls);
    }
}

TEST(KatroPrint, PreviewPagesAndZoom)
{
    Recorder r;
    KatroPreview preview;
    ASSERT_TRUE(katro_open_preview(r, preview));
    EXPECT_TRUE(preview.info.preview);
    // one page: no Next or Prev; Zoom In only
    EXPECT_FALSE(preview.CanNextPage());
    EXPECT_FALSE(preview.CanPrevPage());
    EXPECT_TRUE(preview.CanZoomIn());
    EXPECT_FALSE(preview.CanZoomOut());
    // Drawing a preview page calls the view's OnPrint without any of the device calls.
    katro_draw_preview_page(r, preview);
    // Two steps lead from Fit through Middle to Full, where zooming in ends.
    preview.ZoomIn();
    preview.ZoomIn();
    EXPECT_EQ(preview.zoom, KatroZoom::Full);
    EXPECT_FALSE(preview.CanZoomIn());
    preview.ZoomOut();
    EXPECT_EQ(preview.zoom, KatroZoom::Middle);
    katro_close_preview(r, preview);
    // The view sees the same prepare, begin, print and end as in a real job, with info.preview set
    // to tell them apart.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"prepare preview", "begin", "print 1", "end"}));

    Recorder counted;
    counted.maxPage = 2;
    // The earlier preview object is used again, left at Middle, so this also shows that opening
    // resets its zoom.
    ASSERT_TRUE(katro_open_preview(counted, preview));
    EXPECT_EQ(preview.zoom, KatroZoom::Fit);  // each preview starts afresh
    EXPECT_TRUE(preview.CanNextPage());
    preview.NextPage();
    EXPECT_EQ(preview.info.currentPage, 2u);
    EXPECT_FALSE(preview.CanNextPage());
    EXPECT_TRUE(preview.CanPrevPage());
    preview.NextPage();  // nothing beyond the last
    EXPECT_EQ(preview.info.currentPage, 2u);
    katro_draw_preview_page(counted, preview);
    EXPECT_EQ(counted.calls.back(), "print 2");

    Recorder none;
    none.prepared = false;
    // When the view declines, the preview does not open and OnBeginPrinting is not called, so
    // there is nothing to close.
    EXPECT_FALSE(katro_open_preview(none, preview));
    EXPECT_EQ(none.calls, std::vector<std::string>{"prepare preview"});
}

TEST(KatroPrint, PageInViewUnits)
{
    // a letter page of a 600-dpi printer is 816 by 1056 pixels of a 96-dpi screen
    KatroPage printer{5100, 6600, 600, 600};
    // Across, 5100 dots at 600 to the inch are 8.5 inches, and 8.5 * 96 = 816. Down, 6600 dots are
    // 11 inches, and 11 * 96 = 1056.
    KatroSize units = katro_page_in_view_units(printer, 96, 96);
    EXPECT_EQ(units.cx, 816);
    EXPECT_EQ(units.cy, 1056);
    KatroPage letter = katro_letter_page(96, 96);
    EXPECT_EQ(letter.width, 816);
    EXPECT_EQ(letter.height, 1056);
    // a printer that reports nothing still gives a page, not a division by zero
    KatroSize broken = katro_page_in_view_units(KatroPage{0, 0, 0, 0}, 96, 96);
    EXPECT_GE(broken.cx, 1);
    EXPECT_GE(broken.cy, 1);
}

TEST(KatroPrint, PreviewLayout)
{
    const KatroPage page = katro_letter_page(96, 96);  // 816 by 1056 on the screen
    const int m = KATRO_PREVIEW_MARGIN;
    struct Case {
        KatroZoom zoom;
        KatroSize client;
        int left, top, width, height;
    };
    // Fit takes the 552 of height less the two margins, 528, and the width in proportion: 528 *
    // 816 / 1056 = 408. Middle lies halfway between Fit and Full: (408 + 816) / 2 = 612 and (528 +
    // 1056) / 2 = 792. In the large window Fit gives twice the page's size, and the other zooms do
    // not go below it.
    const Case cases[] = {
        // fits the height of a 1000 by 552 window: 528 high, 408 wide, centred across
        {KatroZoom::Fit, {1000, 552}, (1000 - 408) / 2, m, 408, 528},
        {KatroZoom::Full, {1000, 552}, (1000 - 816) / 2, m, 816, 1056},
        {KatroZoom::Middle, {1000, 552}, (1000 - 612) / 2, m, 612, 792},
        // a window larger than the page at its size: every zoom is Fit's
        {KatroZoom::Full, {2000, 2136}, (2000 - 1632) / 2, m, 1632, 2112},
        // a window smaller than the margins still shows a page
        {KatroZoom::Fit, {10, 10}, m, m, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.zoom));
        KatroPreview preview;
        preview.zoom = c.zoom;
        // Far beyond any page here, so the layout has to pull both positions back.
        preview.scrollX = preview.scrollY = 100000;
        // The layout also writes the corrected scroll position into the preview, so the call
        // changes its first argument.
        KatroPreviewLayout layout = katro_preview_layout(preview, c.client, page, 96, 96);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.left, c.left);
        EXPECT_EQ(layout.top, c.top);
        // The scrolled area is the page with a margin on both sides, which keeps the margins
        // visible when the page is larger than the window.
        EXPECT_EQ(layout.area.cx, c.width + 2 * m);
        EXPECT_EQ(layout.area.cy, c.height + 2 * m);
        // the scroll position is kept inside the area
        EXPECT_EQ(preview.scrollX, std::max(0, layout.area.cx - c.client.cx));
        EXPECT_EQ(preview.scrollY, std::max(0, layout.area.cy - c.client.cy));
    }
}

}  // namespace
