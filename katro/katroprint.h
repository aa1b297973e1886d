// Printing a view as the frame does it: the order of the view's print routines around the pages
// of a print job and of a print preview, and the arithmetic that maps a view onto a page.
#pragma once

// What one print job or preview knows about its pages.
struct KatroPrintInfo {
    static constexpr unsigned UNKNOWN = 0xffff;  // a view that does not count its pages
    unsigned minPage = 1, maxPage = UNKNOWN;
    unsigned fromPage = 1, toPage = UNKNOWN;  // the range asked for in the print dialog
    unsigned currentPage = 1;
    bool preview = false;
    bool continuePrinting = true;
};

// A view's part in printing. OnPreparePrinting gives false when the user cancels (the print
// dialog) or there is nothing to print on; OnPrint draws info.currentPage.
class KatroPrintView {
public:
    virtual ~KatroPrintView() = default;
    virtual bool OnPreparePrinting(KatroPrintInfo &info) = 0;
    virtual void OnBeginPrinting(KatroPrintInfo &) {}
    virtual void OnPrint(KatroPrintInfo &info) = 0;
    virtual void OnEndPrinting(KatroPrintInfo &) {}
};

// Before each page: whether info.currentPage is to be printed (continuePrinting). A view that
// does not count its pages has its first page only.
void katro_prepare_page(KatroPrintInfo &info);

// The print job's device: a printer, or a metafile that has no pages of its own.
class KatroPrintDevice {
public:
    virtual ~KatroPrintDevice() = default;
    virtual bool StartJob() = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;  // false: a failure, or the user stopped the job
    virtual void EndJob() = 0;
    virtual void AbortJob() = 0;
};

enum class KatroPrinted { Done, Cancelled, NotStarted, Failed };

// One print job: preparing, beginning, the pages of the range, ending.
KatroPrinted katro_print(KatroPrintView &view, KatroPrintDevice &device, KatroPrintInfo &info);

// A page: its size in device pixels and its resolution in pixels per inch.
struct KatroPage {
    int width, height, dpiX, dpiY;
};

// A letter-size page (8.5 by 11 inches) at the given resolution: the page where no printer
// tells its own.
KatroPage katro_letter_page(int dpiX, int dpiY);

struct KatroSize {
    int cx, cy;
};

// The page's size in the view's units, pixels of a screen of that resolution: the extent that
// maps the view's drawing onto the page at the size it has on the screen.
KatroSize katro_page_in_view_units(const KatroPage &page, int screenDpiX, int screenDpiY);

// The print preview: the page shown, its zoom, and which of its buttons are active.
enum class KatroZoom { Fit, Middle, Full };

struct KatroPreview {
    KatroPrintInfo info;
    KatroZoom zoom = KatroZoom::Fit;
    int scrollX = 0, scrollY = 0;

    bool CanNextPage() const;
    bool CanPrevPage() const { return info.currentPage > info.minPage; }
    bool CanZoomIn() const { return zoom != KatroZoom::Full; }
    bool CanZoomOut() const { return zoom != KatroZoom::Fit; }
    void NextPage();
    void PrevPage();
    void ZoomIn();
    void ZoomOut();
};

// Opens the preview on the view's first page (false: the view had nothing to preview), draws
// the current page, and closes it.
bool katro_open_preview(KatroPrintView &view, KatroPreview &preview);
void katro_draw_preview_page(KatroPrintView &view, KatroPreview &preview);
void katro_close_preview(KatroPrintView &view, KatroPreview &preview);

// Where the page stands in a preview window of `client` (before scrolling), and the whole area
// that scrolls: a margin round the page, the page fitting the window at Fit, at its size on the
// screen at Full (never smaller than at Fit), between the two at Middle; centred across when
// narrower than the window. The scroll position is kept inside the area.
struct KatroPreviewLayout {
    int left, top, width, height;  // the page
    KatroSize area;
};
constexpr int KATRO_PREVIEW_MARGIN = 12;
KatroPreviewLayout katro_preview_layout(KatroPreview &preview, KatroSize client, const KatroPage &page,
                                        int screenDpiX, int screenDpiY);
