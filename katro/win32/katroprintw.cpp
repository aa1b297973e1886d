// KATRO's printing on the Win32 API: Print Setup, Print, the print into a metafile and Print
// Preview, each drawing the view as on the screen, scaled to the page. The order of calls and
// the page arithmetic are in katro/katroprint.cpp.
#include "katro/katroprint.h"
#include "katro/win32/katrores.h"
#include "katro/win32/katroview.h"
#include "katro/win32/katrowin.h"

#include <commdlg.h>

#include <string>

namespace {

// The printer chosen in Print Setup or the Print dialog, kept for the run.
HGLOBAL devMode, devNames;

// Print and Print Setup call this even after a cancelled dialog, because PrintDlg may have
// replaced the handles it was given. The next dialog and default_page start from the kept pair,
// which is how a choice in Print Setup reaches Print and the preview.
void keep_printer(const PRINTDLGA &pd)
{
    devMode = pd.hDevMode;
    devNames = pd.hDevNames;
}

// The result is positive in each case, 96 where the device reports nothing usable, so page
// arithmetic may divide by it.
int screen_caps(int index)
{
    HDC screen = GetDC(nullptr);
    int value = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
}

KatroPage page_of(HDC dc)
{
    // HORZRES and VERTRES give the printable area in device pixels, not the whole sheet of paper.
    return {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, LOGPIXELSX),
            GetDeviceCaps(dc, LOGPIXELSY)};
}

KatroPage screen_letter_page()
{
    return katro_letter_page(screen_caps(LOGPIXELSX), screen_caps(LOGPIXELSY));
}

// The chosen or default printer's page; a letter page where there is no printer.
KatroPage default_page()
{
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    HDC dc = nullptr;
    if (devNames) {
        auto *names = static_cast<DEVNAMES *>(GlobalLock(devNames));
        auto *mode = devMode ? static_cast<DEVMODEA *>(GlobalLock(devMode)) : nullptr;
        const char *base = reinterpret_cast<const char *>(names);
        // The offsets in DEVNAMES count characters from its own start, one byte each in the ANSI
        // form, so adding them to base finds the strings. Both blocks stay locked until CreateICA
        // has read them. A null mode means the driver's default settings.
        dc = CreateICA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
        if (mode)
            GlobalUnlock(devMode);
        GlobalUnlock(devNames);
    } else {
        // PD_RETURNDEFAULT shows no dialog and requires both handles to be null, as they are in
        // the zeroed pd. An information context is enough, since it is only measured and then
        // deleted.
        pd.Flags = PD_RETURNDEFAULT | PD_RETURNIC;
        if (PrintDlgA(&pd)) {
            keep_printer(pd);
            dc = pd.hDC;
        }
    }
    // Reached without a default printer, and also when no context can be made for the kept one.
    if (!dc)
        return screen_letter_page();
    KatroPage page = page_of(dc);
    DeleteDC(dc);
    return page;
}

enum class Target { Printer, Metafile, Preview };

// The view's side of printing: the platform's default preparation (the print dialog, a
// metafile, or the page of a preview), nothing to begin or end, and each page drawn as the view
// draws itself, mapped onto `onto` of the page.
class ViewPrinting : public KatroPrintView {
public:
    ViewPrinting(HWND v, Target t) : view(v), target(t) {}

    // Settles the context, the page's size and resolution, and the rectangle the page fills. A
    // preview gets only its page here, since paint_page supplies dc and onto at each paint. False
    // means a cancelled dialog or a context that could not be created.
    bool OnPreparePrinting(KatroPrintInfo &info) override
    {
        switch (target) {
        case Target::Preview:
            page = default_page();
            return true;
        case Target::Metafile: {
            page = screen_letter_page();
            // the frame in hundredths of a millimetre: the page at the screen's resolution
            RECT frame = {0, 0, MulDiv(page.width, 2540, page.dpiX), MulDiv(page.height, 2540, page.dpiY)};
            // A width of 816 pixels at 96 per inch gives a frame 816 * 2540 / 96 = 21590 wide, or
            // 215.9 mm. The description is two strings, each ended by a null, and the literal's
            // own terminator closes the list.
            dc = CreateEnhMetaFileA(nullptr, metafile, &frame, "KATRO\0Print\0");
            break;
        }
        case Target::Printer: {
            PRINTDLGA pd = {};
            pd.lStructSize = sizeof pd;
            pd.hwndOwner = katro_frame;
            pd.hDevMode = devMode;
            pd.hDevNames = devNames;
            // PD_RETURNDC makes the dialog hand over a context for the chosen printer, which
            // release() deletes. With PD_USEDEVMODECOPIES the copies are left to the driver, so no
            // page is repeated here.
            pd.Flags = PD_ALLPAGES | PD_NOSELECTION | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE | PD_RETURNDC;
            pd.nMinPage = pd.nFromPage = static_cast<WORD>(info.minPage);
            pd.nMaxPage = pd.nToPage = static_cast<WORD>(info.maxPage);
            pd.nCopies = 1;
            BOOL chosen = PrintDlgA(&pd);
            keep_printer(pd);
            if (!chosen)
                return false;
            dc = pd.hDC;
            // Set only when the user asked for a range of pages; otherwise the range in info stays
            // as it came in.
            if (pd.Flags & PD_PAGENUMS) {
                info.fromPage = pd.nFromPage;
                info.toPage = pd.nToPage;
            }
            break;
        }
        }
        if (!dc)
            return false;
        // A printer's page is known only after the dialog. The metafile keeps the letter page its
        // frame was computed from, since measuring its context would describe the reference device
        // instead.
        if (target == Target::Printer)
            page = page_of(dc);
        onto = {0, 0, page.width, page.height};
        return true;
    }

    void OnPrint(KatroPrintInfo &) override
    {
        // The mapping, font and text settings made below are undone by RestoreDC, so a preview's
        // paint context comes back as paint_page left it.
        int saved = SaveDC(dc);
        KatroSize units = katro_page_in_view_units(page, screen_caps(LOGPIXELSX), screen_caps(LOGPIXELSY));
        // The fixed mapping modes ignore the extents, so the mode comes first. View units over
        // device pixels then give the scale: 768 units across 4800 pixels make 6.25 pixels a unit.
        // The viewport origin puts the view's corner on that of onto.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, units.cx, units.cy, nullptr);
        SetViewportExtEx(dc, onto.right - onto.left, onto.bottom - onto.top, nullptr);
        SetViewportOrgEx(dc, onto.left, onto.top, nullptr);
        // the screen view's font at its height in the view's units, as an outline font so that
        // it scales with the page
        LOGFONTA lf = {};
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        HFONT font = CreateFontIndirectA(&lf);
        SelectObject(dc, font);
        // a printer lays the text out itself; a preview or a metafile as the view's units on the
        // screen measure it, where it has the size the mapping scales
        HDC measure = target == Target::Printer ? dc : CreateCompatibleDC(nullptr);
        // The memory context keeps its default mapping of one unit to one pixel. It needs the same
        // font as dc, or the widths taken from it would belong to other glyphs.
        if (measure != dc)
            SelectObject(measure, font);
        katro_draw_view(view, dc, measure);
        if (measure != dc)
            DeleteDC(measure);
        // RestoreDC selects the former font again and the measuring context is already gone, so
        // the font is selected nowhere when it is deleted. GDI does not delete a font that a
        // context still uses.
        RestoreDC(dc, saved);
        DeleteObject(font);
    }

    // The context the job drew on, given up after it.
    void release()
    {
        if (target == Target::Printer && dc)
            DeleteDC(dc);
        // Closing the context completes the metafile on disk. DeleteEnhMetaFile then frees only
        // the handle, and the file stays.
        if (target == Target::Metafile && dc)
            if (HENHMETAFILE done = CloseEnhMetaFile(dc))
                DeleteEnhMetaFile(done);
        dc = nullptr;
    }

    HWND view;
    Target target;
    const char *metafile = nullptr;
    HDC dc = nullptr;
    KatroPage page = {};
    RECT onto = {};
};

// A printer's pages; a metafile is one page of its own.
class DcDevice : public KatroPrintDevice {
public:
    // The device borrows printing, which must outlive it; print() declares the two in that order.
    explicit DcDevice(ViewPrinting &p) : printing(p) {}
    bool StartJob() override
    {
        // A metafile has no spooler job: its context records from its creation until release()
        // closes it. The steps report success for it, so that the same sequence of calls serves
        // both targets.
        if (printing.target != Target::Printer)
            return true;
        // doc only points into this string, so it has to live until StartDocA returns.
        std::string title = katro_view_title(printing.view);
        DOCINFOA doc = {};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = title.c_str();
        return ::StartDocA(printing.dc, &doc) > 0;
    }
    // The leading :: selects the GDI function; without it the name would be this member, calling
    // itself. GDI reports failure with zero or less.
    bool StartPage() override { return printing.target != Target::Printer || ::StartPage(printing.dc) > 0; }
    bool EndPage() override { return printing.target != Target::Printer || ::EndPage(printing.dc) > 0; }
    void EndJob() override
    {
        if (printing.target == Target::Printer)
            ::EndDoc(printing.dc);
    }
    void AbortJob() override
    {
        // AbortDoc drops the job, where EndDoc would finish it and let it print.
        if (printing.target == Target::Printer)
            ::AbortDoc(printing.dc);
    }

private:
    ViewPrinting &printing;
};

bool print(HWND view, Target target, const char *metafile)
{
    ViewPrinting printing(view, target);
    printing.metafile = metafile;
    DcDevice device(printing);
    KatroPrintInfo info;
    KatroPrinted printed = katro_print(printing, device, info);
    // Runs on each outcome and before any message box, so no printer context is held while a box
    // waits for the user.
    printing.release();
    if (printed == KatroPrinted::NotStarted)
        katro_message_box("The print job could not be started.", KatroIcon::Exclamation);
    else if (printed == KatroPrinted::Failed)
        katro_message_box("Printing failed.", KatroIcon::Exclamation);
    // Only Done gives true; an outcome without a message above returns false silently.
    return printed == KatroPrinted::Done;
}

// ---- Print Preview ----

const char *const PREVIEW_CLASS = "KatroPreview";
const char *const PAGE_CLASS = "KatroPreviewPage";
constexpr int BAR_HEIGHT = 30;

// The values serve as the buttons' child window ids and come back in WM_COMMAND. The page window
// has id 100, so buttons must keep clear of it.
enum PreviewButton { PREVIEW_PRINT = 1, PREVIEW_NEXT, PREVIEW_PREV, PREVIEW_ZOOM_IN, PREVIEW_ZOOM_OUT, PREVIEW_CLOSE };
// The order is the buttons' place in the bar and also the index into enabled[] in update_buttons.
// A new button needs an entry in both, and a higher count in that loop.
const struct {
    PreviewButton id;
    const char *text;
} previewButtons[] = {
    {PREVIEW_PRINT, "&Print..."},   {PREVIEW_NEXT, "&Next Page"},     {PREVIEW_PREV, "Pre&v Page"},
    {PREVIEW_ZOOM_IN, "Zoom &In"}, {PREVIEW_ZOOM_OUT, "Zoom &Out"}, {PREVIEW_CLOSE, "&Close"},
};

struct Preview {
    ViewPrinting printing;
    KatroPreview state;
    HWND window = nullptr, page = nullptr;
};
// Owns the open preview. It is null while the preview's windows are being built or torn down, and
// the helpers below use it without a test, so whatever can run at such a time has to check it
// first.
Preview *current;

void show_page_number()
{
    std::string text = "Page " + std::to_string(current->state.info.currentPage);
    katro_status_text(text.c_str());
}

void update_buttons()
{
    const KatroPreview &s = current->state;
    const bool enabled[] = {true, s.CanNextPage(), s.CanPrevPage(), s.CanZoomIn(), s.CanZoomOut(), true};
    for (int i = 0; i < 6; i++)
        EnableWindow(GetDlgItem(current->window, previewButtons[i].id), enabled[i]);
}

KatroPreviewLayout lay_out(HWND page)
{
    RECT client;
    GetClientRect(page, &client);
    return katro_preview_layout(current->state, {client.right, client.bottom}, current->printing.page,
                                screen_caps(LOGPIXELSX), screen_caps(LOGPIXELSY));
}

// The bars stay shown (inactive when the page fits), so that setting them keeps the room.
void update_scroll_bars()
{
    KatroPreviewLayout layout = lay_out(current->page);
    RECT client;
    GetClientRect(current->page, &client);
    // Windows lets the thumb go no further than nMax - nPage + 1. An area of 1000 in a client of
    // 400 stops at 999 - 400 + 1 = 600, just where the area's last pixel shows.
    SCROLLINFO h = {sizeof h, SIF_ALL | SIF_DISABLENOSCROLL, 0, layout.area.cx - 1, static_cast<UINT>(client.right),
                    current->state.scrollX, 0};
    SCROLLINFO v = {sizeof v, SIF_ALL | SIF_DISABLENOSCROLL, 0, layout.area.cy - 1, static_cast<UINT>(client.bottom),
                    current->state.scrollY, 0};
    SetScrollInfo(current->page, SB_HORZ, &h, TRUE);
    SetScrollInfo(current->page, SB_VERT, &v, TRUE);
    InvalidateRect(current->page, nullptr, TRUE);
}

void changed()
{
    update_buttons();
    update_scroll_bars();
    show_page_number();
}

void paint_page(HWND page)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(page, &ps);
    KatroPreviewLayout layout = lay_out(page);
    // The layout is in the coordinates of the scrolled area; subtracting the scroll position gives
    // client coordinates. A sheet at 10 scrolled by 25 starts at -15.
    RECT sheet = {layout.left - current->state.scrollX, layout.top - current->state.scrollY, 0, 0};
    sheet.right = sheet.left + layout.width;
    sheet.bottom = sheet.top + layout.height;
    // Painted first, so that the sheet covers all of it but a strip of 3 pixels at the right and
    // bottom.
    RECT shadow = {sheet.left + 3, sheet.top + 3, sheet.right + 3, sheet.bottom + 3};
    FillRect(dc, &shadow, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, sheet.left, sheet.top, sheet.right, sheet.bottom);
    SelectObject(dc, oldBrush);
    // Set while a unit is still one pixel, and kept through the mapping change in OnPrint. It
    // stops a wide or long table from running over the shadow and background.
    IntersectClipRect(dc, sheet.left, sheet.top, sheet.right, sheet.bottom);
    // The context is lent for this paint only and taken back before EndPaint, after which it is no
    // longer valid.
    current->printing.dc = dc;
    current->printing.onto = sheet;
    katro_draw_preview_page(current->printing, current->state);
    current->printing.dc = nullptr;
    EndPaint(page, &ps);
}

void scroll(HWND page, int bar, WPARAM wParam)
{
    KatroPreviewLayout layout = lay_out(page);
    // A reference into the state, so katro_scrolled moves the position in place.
    int &position = bar == SB_HORZ ? current->state.scrollX : current->state.scrollY;
    if (katro_scrolled(page, bar, wParam, bar == SB_HORZ ? layout.area.cx : layout.area.cy, position))
        update_scroll_bars();
}

// Buttons and keys both end up here. Page and zoom changes go on to the refresh at the end; Print
// and Close return at once, because katro_end_preview has deleted the object that current and s
// referred to.
void command(int id)
{
    KatroPreview &s = current->state;
    switch (id) {
    case PREVIEW_PRINT: {
        // Copied out first, as ending the preview deletes the place it is kept in.
        HWND view = current->printing.view;
        katro_end_preview();
        katro_print_view(view);
        return;
    }
    case PREVIEW_NEXT: s.NextPage(); break;
    case PREVIEW_PREV: s.PrevPage(); break;
    case PREVIEW_ZOOM_IN: s.ZoomIn(); break;
    case PREVIEW_ZOOM_OUT: s.ZoomOut(); break;
    case PREVIEW_CLOSE: katro_end_preview(); return;
    }
    changed();
    // A clicked button has taken the focus; giving it back keeps Escape, Page Up and Page Down
    // working.
    SetFocus(current->page);
}

LRESULT CALLBACK page_proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages also arrive while the window is being created, before current is set, and while it
    // is destroyed, after current is cleared.
    if (!current)
        return DefWindowProcA(page, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        paint_page(page);
        return 0;
    case WM_SIZE:
        update_scroll_bars();
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        scroll(page, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(page);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            command(PREVIEW_CLOSE);
        else if (wParam == VK_NEXT)
            command(PREVIEW_NEXT);
        else if (wParam == VK_PRIOR)
            command(PREVIEW_PREV);
        return 0;
    }
    return DefWindowProcA(page, message, wParam, lParam);
}

LRESULT CALLBACK preview_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        int x = 4;
        // Buttons 84 wide stand every 88 pixels, the first at 4 and the sixth at 444. They end at
        // 4 + 22 = 26, inside the bar's 30. The page gets the height below the bar, or 0 when
        // there is none.
        for (const auto &b : previewButtons) {
            MoveWindow(GetDlgItem(window, b.id), x, 4, 84, 22, TRUE);
            x += 88;
        }
        if (HWND page = GetDlgItem(window, 100))
            MoveWindow(page, 0, BAR_HEIGHT, LOWORD(lParam), HIWORD(lParam) > BAR_HEIGHT ? HIWORD(lParam) - BAR_HEIGHT : 0,
                       TRUE);
        return 0;
    }
    case WM_COMMAND:
        if (current && HIWORD(wParam) == BN_CLICKED)
            command(LOWORD(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool register_preview()
{
    // A class name can be registered only once, so later previews must skip the registration.
    static bool done = false;
    if (done)
        return true;
    WNDCLASSA bar = {};
    bar.lpfnWndProc = preview_proc;
    bar.hInstance = katro_instance;
    bar.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    bar.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    bar.lpszClassName = PREVIEW_CLASS;
    WNDCLASSA page = bar;
    page.lpfnWndProc = page_proc;
    page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    page.lpszClassName = PAGE_CLASS;
    done = RegisterClassA(&bar) && RegisterClassA(&page);
    return done;
}

}  // namespace

void katro_print_view(HWND view)
{
    print(view, Target::Printer, nullptr);
}

bool katro_print_to_metafile(HWND view, const char *path)
{
    // A null view is refused before the file at path is created.
    return view && print(view, Target::Metafile, path);
}

void katro_print_setup()
{
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = katro_frame;
    pd.hDevMode = devMode;
    pd.hDevNames = devNames;
    pd.Flags = PD_PRINTSETUP;
    PrintDlgA(&pd);
    keep_printer(pd);
}

void katro_print_preview(HWND view)
{
    // There is one current, so an earlier preview is closed before the next is built.
    katro_end_preview();
    if (!view || !register_preview())
        return;
    auto *preview = new Preview{ViewPrinting(view, Target::Preview), {}};
    if (!katro_open_preview(preview->printing, preview->state)) {
        delete preview;
        return;
    }
    preview->window = CreateWindowExA(0, PREVIEW_CLASS, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, katro_frame,
                                      nullptr, katro_instance, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const auto &b : previewButtons) {
        HWND button = CreateWindowExA(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                                      preview->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)),
                                      katro_instance, nullptr);
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    preview->page = CreateWindowExA(0, PAGE_CLASS, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0,
                                    preview->window, reinterpret_cast<HMENU>(100), katro_instance, nullptr);
    // Without the outer window the page cannot be created either, so this catches both failures.
    // Destroying the outer window takes its children along. current was not set yet, so
    // katro_end_preview could not do this cleanup.
    if (!preview->window || !preview->page) {
        if (preview->window)
            DestroyWindow(preview->window);
        katro_close_preview(preview->printing, preview->state);
        delete preview;
        katro_message_box("The print preview could not be opened.", KatroIcon::Exclamation);
        return;
    }
    // From here the handlers act on the preview and katro_preview_window returns its window. The
    // windows were made with no size, so the frame's layout follows, and changed() needs current
    // for the buttons and bars.
    current = preview;
    katro_layout_frame();
    changed();
    ShowWindow(preview->window, SW_SHOW);
    SetFocus(preview->page);
}

HWND katro_preview_window()
{
    return current ? current->window : nullptr;
}

bool katro_previewing(HWND view)
{
    return current && current->printing.view == view;
}

void katro_end_preview()
{
    if (!current)
        return;
    // current is cleared first, so that messages sent during DestroyWindow find no preview and a
    // nested call returns at once. The object is deleted only after its windows are gone, and the
    // frame is laid out last, without them.
    Preview *ending = current;
    current = nullptr;
    katro_close_preview(ending->printing, ending->state);
    DestroyWindow(ending->window);
    delete ending;
    katro_layout_frame();
    katro_status_text(nullptr);
    if (HWND active = reinterpret_cast<HWND>(SendMessageA(katro_mdi_client(), WM_MDIGETACTIVE, 0, 0)))
        SetFocus(active);
}
