// A KATRO document window: the document with its Convert command, Save and Open of the document
// file, and the scrolled progress table drawn from the document's labels and counters.
#include "katro/katrodoc.h"
#include "katro/katrofile.h"
#include "katro/katrotable.h"
#include "katro/win32/katrores.h"
#include "katro/win32/katroview.h"
#include "katro/win32/katrowin.h"

#include <commdlg.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

static const char *const VIEW_CLASS = "KatroView";
// Numbers the titles of new documents and never goes down, so a closed document's number is not
// used again.
static int documentsMade = 0;
static int documentsOpen = 0;
// Summed over the windows for katro_busy, while each Document has its own flag.
static int documentsConverting = 0;

static std::string profile_path(const char *key)
{
    // A missing key gives an empty string, and a value longer than 255 characters is cut to fit.
    char text[256] = "";
    GetPrivateProfileStringA("Paths", key, "", text, sizeof text, KATRO_PROFILE);
    return text;
}

namespace {

class WinUi : public KatroUi {
public:
    // Null until the window's WM_CREATE fills it in, as the Document is made before its window.
    HWND view = nullptr;
    void message(const std::string &text, KatroIcon icon) override { katro_message_box(text, icon); }
    void waitCursor(bool on) override
    {
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(on ? IDC_WAIT : IDC_ARROW)));
    }
    // Repaints and lets one window message through, so the window stays live during a run.
    void updateViews() override
    {
        InvalidateRect(view, nullptr, TRUE);
        MSG msg;
        // The filter ends just below WM_USER (1024), so private messages stay queued. The
        // dispatched message can be a command or a close request for this same document; convert
        // and WM_CLOSE check the converting flag for that reason.
        if (PeekMessageA(&msg, nullptr, 0, 1023, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    bool runDirectories(std::string &libraryDir, std::string &sourceDir, std::string &symbol) override
    {
        return katro_run_directories(katro_frame, libraryDir, sourceDir, symbol);
    }
    bool runSelectLibraries(const std::string &libraryDir, std::vector<std::string> &libraries) override
    {
        return katro_run_select_libraries(katro_frame, libraryDir, libraries);
    }
};

// One window's data, created before the window and deleted in its WM_DESTROY. ui must stay
// declared ahead of doc, since doc is constructed with a reference to it and members are built in
// order.
struct Document {
    WinUi ui;
    CKatroDoc doc{ui, profile_path("Library"), profile_path("Source"), profile_path("Symbol")};
    std::string path;   // the document file, empty until saved
    std::string title;  // "Katro1", or the file's name
    bool converting = false;
    int scrollX = 0, scrollY = 0;
};

}  // namespace

static Document *document_of(HWND view)
{
    // The pointer is in the window's extra bytes, which start as zero. It is therefore null before
    // WM_CREATE and again once WM_DESTROY has cleared it.
    return reinterpret_cast<Document *>(GetWindowLongPtrA(view, 0));
}

static void set_titles(HWND view, const Document &d)
{
    SetWindowTextA(view, d.title.c_str());
    std::string caption = "KATRO - " + d.title;
    SetWindowTextA(katro_frame, caption.c_str());
}

// The scroll bars over the document's 8000 by 6000 area; the page is the client size.
static void update_scroll_bars(HWND view, Document &d)
{
    RECT client;
    GetClientRect(view, &client);
    int window[2] = {client.right, client.bottom};
    int *position[2] = {&d.scrollX, &d.scrollY};
    for (int axis = 0; axis < 2; axis++) {
        // The present position is passed as the target of a thumb drag too, so a resized window
        // gets its position by the same rule as a scrolled one. Axis 0 is the width and 1 the
        // height.
        int extent = d.doc.m_sizeView[axis];
        *position[axis] = katro_scroll_position(KatroScroll::Track, *position[axis], *position[axis], extent, window[axis]);
        SCROLLINFO info = {sizeof info, SIF_ALL, 0, extent - 1, static_cast<UINT>(window[axis] > 0 ? window[axis] : 0),
                           *position[axis], 0};
        SetScrollInfo(view, axis == 0 ? SB_HORZ : SB_VERT, &info, TRUE);
    }
}

// Translates the scroll code through the table and moves only position; setting the bar and
// repainting are left to the caller. A code outside the table, such as SB_ENDSCROLL, changes
// nothing and returns false.
bool katro_scrolled(HWND window, int bar, WPARAM wParam, int extent, int &position)
{
    static const struct {
        WORD code;
        KatroScroll request;
    } requests[] = {
        {SB_LINEUP, KatroScroll::LineUp},     {SB_LINEDOWN, KatroScroll::LineDown},
        {SB_PAGEUP, KatroScroll::PageUp},     {SB_PAGEDOWN, KatroScroll::PageDown},
        {SB_THUMBTRACK, KatroScroll::Track},  {SB_THUMBPOSITION, KatroScroll::Track},
        {SB_TOP, KatroScroll::Top},           {SB_BOTTOM, KatroScroll::Bottom},
    };
    // nTrackPos carries the full 32-bit thumb position, where the scroll message itself has room
    // for 16 bits.
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    RECT client;
    GetClientRect(window, &client);
    for (const auto &r : requests) {
        if (r.code == LOWORD(wParam)) {
            position = katro_scroll_position(r.request, position, info.nTrackPos, extent,
                                             bar == SB_HORZ ? client.right : client.bottom);
            return true;
        }
    }
    return false;
}

static void scroll(HWND view, Document &d, int bar, WPARAM wParam)
{
    int axis = bar == SB_HORZ ? 0 : 1;
    if (katro_scrolled(view, bar, wParam, d.doc.m_sizeView[axis], axis == 0 ? d.scrollX : d.scrollY)) {
        update_scroll_bars(view, d);
        InvalidateRect(view, nullptr, TRUE);
    }
}

// Text placed as `measure` lays it out: where that is another context than the one drawn on (a
// preview or a metafile), each character's advance is taken from it, so that the text scales
// with the page exactly.
static void draw_text(HDC dc, HDC measure, int x, int y, const std::string &text)
{
    int count = static_cast<int>(text.size());
    if (dc == measure || count == 0) {
        TextOutA(dc, x, y, text.c_str(), count);
        return;
    }
    std::vector<int> advances(text.size());
    // With no fit count asked for, the limit of 0 is ignored and advances receives the running
    // width after each character.
    SIZE size = {};
    GetTextExtentExPointA(measure, text.c_str(), count, 0, nullptr, advances.data(), &size);
    // Turns running widths into single ones, from the end so that each subtraction still sees a
    // running width: 7, 12, 20 becomes 7, 5, 8. Going forwards, the last would be 20 - 5 = 15.
    for (int i = count - 1; i > 0; i--)
        advances[i] -= advances[i - 1];
    ExtTextOutA(dc, x, y, 0, nullptr, text.c_str(), count, advances.data());
}

// The progress table: rows as high as the highest, and the second column as far right as the
// widest, of the labels with a counter.
static void draw_table(HDC dc, HDC measure, const CKatroDoc &doc)
{
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // Sizes come from measure, not dc, so that the grid agrees with the advances draw_text uses.
    // With rows 16 high, row 3 starts at 48, and counters start at the width of the widest
    // measured label.
    int rowHeight = 0, columnWidth = 0;
    for (int i = 0; i < KATRO_MEASURED_LABELS; i++) {
        SIZE size = {};
        GetTextExtentPoint32A(measure, doc.m_labels[i].c_str(), static_cast<int>(doc.m_labels[i].size()), &size);
        rowHeight = size.cy > rowHeight ? size.cy : rowHeight;
        columnWidth = size.cx > columnWidth ? size.cx : columnWidth;
    }
    for (const KatroCell &cell : katro_table_cells(doc))
        draw_text(dc, measure, cell.counter ? columnWidth : 0, cell.row * rowHeight, cell.text);
}

void katro_draw_view(HWND view, HDC dc, HDC measure)
{
    // A window without a document draws nothing.
    if (const Document *d = document_of(view))
        draw_table(dc, measure, d->doc);
}

std::string katro_view_title(HWND view)
{
    const Document *d = document_of(view);
    return d ? d->title : std::string();
}

// Through a temporary file, so that a failed save keeps the document file as it was.
static bool write_document(const std::string &bytes, const std::string &path)
{
    int cause = 0;
    return katro_replace_file(path, bytes, cause) == KatroIo::Done;
}

static std::string file_name_of(const std::string &path)
{
    // Accepts either separator: docs/a.dat gives a.dat, and a path with neither is returned whole.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static bool ask_file(bool save, std::string &path)
{
    // Has to start empty, because the dialog reads it as the name to propose.
    char name[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = katro_frame;
    // The filter is a list of null-ended pairs closed by one more null, which the literal's own
    // terminator supplies.
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY : OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // Cancel and failure look the same to the caller, and path keeps its value in both.
    if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)))
        return false;
    path = name;
    return true;
}

static void save_document(HWND view, Document &d, bool ask)
{
    std::string path = d.path;
    // Save As asks each time, Save only while the document has no file yet.
    if ((ask || path.empty()) && !ask_file(true, path))
        return;
    std::string bytes;
    // The bytes are complete before the file is touched, so a document that cannot be serialized
    // leaves it alone.
    if (d.doc.Serialize(bytes) != OK)  // reported: more than the file holds
        return;
    if (!write_document(bytes, path)) {
        katro_message_box("Failed to save document.", KatroIcon::Exclamation);
        return;
    }
    // Reached only after a successful write, so a failed Save As leaves the document tied to its
    // former file and title.
    d.path = path;
    d.title = file_name_of(path);
    set_titles(view, d);
    katro_recent_add(path);
}

static void convert(Document &d)
{
    if (d.converting)  // a second Convert let through by the progress updates
        return;
    // The flag stops a nested Convert and holds back WM_CLOSE while OnDatabaseConvert is still
    // running on d. The count goes up and down along with it.
    d.converting = true;
    documentsConverting++;
    d.doc.OnDatabaseConvert();
    documentsConverting--;
    d.converting = false;
}

bool katro_busy()
{
    return documentsConverting > 0;
}

static LRESULT CALLBACK view_proc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    Document *d = document_of(view);
    switch (message) {
    case WM_CREATE: {
        // For an MDI child, lpCreateParams points to the MDICREATESTRUCT that open_window sent,
        // and its lParam is the Document.
        auto *create = reinterpret_cast<CREATESTRUCTA *>(lParam);
        auto *mdi = reinterpret_cast<MDICREATESTRUCTA *>(create->lpCreateParams);
        d = reinterpret_cast<Document *>(mdi->lParam);
        SetWindowLongPtrA(view, 0, reinterpret_cast<LONG_PTR>(d));
        d->ui.view = view;
        documentsOpen++;
        return 0;
    }
    case WM_MDIACTIVATE:
        // Both the window losing activation and the one gaining it get this message; lParam names
        // the one gaining it, which alone sets the menu and titles.
        if (reinterpret_cast<HWND>(lParam) == view) {
            katro_document_menu(true);
            set_titles(view, *d);
        }
        return 0;
    case WM_SIZE:
        update_scroll_bars(view, *d);
        // Passed on, because DefMDIChildProc has to see WM_SIZE to handle maximized children.
        break;
    case WM_HSCROLL:
        scroll(view, *d, SB_HORZ, wParam);
        return 0;
    case WM_VSCROLL:
        scroll(view, *d, SB_VERT, wParam);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(view, &ps);
        // The table is drawn in document coordinates and shifted by the origin: with scrollY at
        // 100, a row at 160 appears at 60.
        SetViewportOrgEx(dc, -d->scrollX, -d->scrollY, nullptr);
        draw_table(dc, dc, d->doc);
        EndPaint(view, &ps);
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_DATABASE_CONVERT:
            convert(*d);
            return 0;
        case ID_FILE_SAVE:
            save_document(view, *d, false);
            return 0;
        case ID_FILE_SAVE_AS:
            save_document(view, *d, true);
            return 0;
        case ID_FILE_CLOSE:
            // Goes through WM_CLOSE so that the converting check applies. The Document may be
            // deleted on return, so d is not used again.
            SendMessageA(view, WM_CLOSE, 0, 0);
            return 0;
        case ID_FILE_PRINT:
            katro_print_view(view);
            return 0;
        case ID_FILE_PRINT_PREVIEW:
            katro_print_preview(view);
            return 0;
        }
        break;
    case WM_CLOSE:
        // Drops the request: closing now would delete the Document under its own running
        // conversion.
        if (d && d->converting)
            return 0;
        break;
    case WM_DESTROY:
        // The preview draws from this Document, so it has to end before the delete. The stored
        // pointer is then cleared, so that later messages and document_of find null.
        if (katro_previewing(view))
            katro_end_preview();
        SetWindowLongPtrA(view, 0, 0);
        delete d;
        // With the last window gone, the frame gives up the document menu and the caption
        // set_titles gave it.
        if (--documentsOpen == 0) {
            katro_document_menu(false);
            char title[64] = "KATRO";
            LoadStringA(katro_instance, IDR_MAINFRAME, title, sizeof title);
            SetWindowTextA(katro_frame, title);
        }
        break;
    }
    return DefMDIChildProcA(view, message, wParam, lParam);
}

bool katro_register_view()
{
    WNDCLASSA viewClass = {};
    viewClass.style = CS_HREDRAW | CS_VREDRAW;
    viewClass.lpfnWndProc = view_proc;
    // Room for the Document pointer that document_of reads.
    viewClass.cbWndExtra = sizeof(LONG_PTR);
    viewClass.hInstance = katro_instance;
    viewClass.hIcon = LoadIconA(katro_instance, MAKEINTRESOURCEA(IDR_MAINFRAME));
    viewClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    viewClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    viewClass.lpszClassName = VIEW_CLASS;
    return RegisterClassA(&viewClass) != 0;
}

static HWND open_window(std::unique_ptr<Document> d)
{
    MDICREATESTRUCTA mdi = {};
    mdi.szClass = VIEW_CLASS;
    mdi.szTitle = d->title.c_str();
    mdi.hOwner = katro_instance;
    mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
    mdi.style = WS_VSCROLL | WS_HSCROLL;
    mdi.lParam = reinterpret_cast<LPARAM>(d.get());
    // WM_CREATE and the first sizing run inside this call, so the document's content and title
    // must be set before it; both callers do so.
    HWND view = reinterpret_cast<HWND>(SendMessageA(katro_mdi_client(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
    if (!view) {
        katro_message_box("Failed to create empty document.", KatroIcon::Exclamation);
        return nullptr;
    }
    d.release();  // the window owns it now
    return view;
}

void katro_new_document()
{
    auto d = std::make_unique<Document>();
    // Gives Katro1, Katro2 and so on; the number is used up even if the window cannot be created.
    d->title = "Katro" + std::to_string(++documentsMade);
    open_window(std::move(d));
}

void katro_open_document()
{
    std::string path;
    if (ask_file(false, path))
        katro_open_document_file(path);
}

bool katro_open_document_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that did not open reads as empty here, so the test below has to tell it from one that
    // really is empty. Binary mode keeps line-end bytes unchanged.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        katro_message_box("Failed to open document.", KatroIcon::Exclamation);
        return false;
    }
    auto d = std::make_unique<Document>();
    // Loading goes into a fresh Document with no window yet, so a rejected file is simply
    // discarded and the open documents are not affected.
    if (d->doc.Load(bytes) != OK) {
        katro_message_box("Unexpected file format.", KatroIcon::Exclamation);
        return false;
    }
    d->path = path;
    d->title = file_name_of(path);
    HWND view = open_window(std::move(d));
    if (!view)
        return false;
    InvalidateRect(view, nullptr, TRUE);
    // Only a file that loaded and got its window enters the recent list.
    katro_recent_add(path);
    return true;
}
