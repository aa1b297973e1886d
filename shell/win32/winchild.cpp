// The main windows inside the frame: "Simulation Status", the version pane, the two text windows
// with their edit controls, and the automatic layout.
#include "shell/win32/winshell.h"

#include <algorithm>
#include <cstring>

#include "base/chanlogic.h"
#include "base/vtmem.h"
#include "frontend/ftmain.h"
#include "kernel/simiface.h"
#include "shell/idlestep.h"
#include "shell/livegdi.h"
#include "shell/win32/winbld.h"
#include "shell/win32/winlive.h"
#include "shell/win32/winres.h"
#include "shell/win32/winsimctrl.h"
#include "shell/winlayout.h"

namespace {

// Scroll state of the Simulation Status view: offsets (never positive) and the view's size,
// which the live view sets.
int scrollX = 0, scrollY = 0;
int viewWidth = 0, viewHeight = 0;

// The area above the version pane when the children were last laid out or refitted, and each
// child's share of it. A hidden program is never laid out and never refits; a layout made
// before the frame first shows (when the client has no size yet) takes its first real size.
bool laidOut = false;
int areaWidth = 0, areaHeight = 0;
ChildFit simStatusFit, errorsFit, outputFit;

// The client lets the children have any style, so each names WS_VISIBLE itself.
HWND create_mdi_child(const char *className, const char *title, DWORD style, int x, int y,
                      int width, int height)
{
    MDICREATESTRUCTA create = {};
    create.szClass = className;
    create.szTitle = title;
    create.hOwner = appInstance;
    create.x = x;
    create.y = y;
    create.cx = width;
    create.cy = height;
    create.style = style;
    HWND window = reinterpret_cast<HWND>(
        SendMessageA(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (!window)
        BLD_ErrorMessage(mainWindow, BLD_ERR_WINDOW, title, MB_OK | MB_ICONERROR);
    return window;
}

// The main children cannot be closed: the close box is inert and greyed.
bool inert_close(HWND window, UINT message, WPARAM wParam)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xfff0) == SC_CLOSE)
        return true;
    if (message == WM_INITMENU)
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    return false;
}

// The handling all three classes share: menu commands go to the frame, a child that comes or
// goes redraws the menu bar. True when handled.
bool child_common(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (BLD_ChildHook(window, message, wParam, lParam, result))
        return true;
    if (message == WM_COMMAND) {
        *result = SendMessageA(mainWindow, message, wParam, lParam);
        return true;
    }
    if ((message == WM_DESTROY || message == WM_MDIACTIVATE) && mainWindow)
        DrawMenuBar(mainWindow);
    return false;
}

// The rest goes to the MDI default.
LRESULT child_default(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (child_common(window, message, wParam, lParam, &result))
        return result;
    return DefMDIChildProcA(window, message, wParam, lParam);
}

// Both bars show the view's size as their range and the client's as their page, and stay
// (greyed) while the view fits; offsets the client's new size cannot reach are pulled back.
void simstat_update_bars(HWND window)
{
    RECT client;
    if (!window || !GetClientRect(window, &client))
        return;
    int x = std::max(scrollX, -ScrollRangeMax(viewWidth, client.right));
    int y = std::max(scrollY, -ScrollRangeMax(viewHeight, client.bottom));
    if (x != scrollX || y != scrollY) {
        ScrollWindow(window, x - scrollX, y - scrollY, nullptr, nullptr);
        scrollX = x;
        scrollY = y;
        GdiSetOrigin(scrollX, scrollY);
    }
    const struct { int bar, size, page, offset; } bars[] = {
        {SB_HORZ, viewWidth, client.right, scrollX}, {SB_VERT, viewHeight, client.bottom, scrollY}};
    for (const auto &b : bars) {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        info.nMax = std::max(b.size - 1, 0);
        info.nPage = static_cast<UINT>(std::max(b.page, 0));
        info.nPos = -b.offset;
        SetScrollInfo(window, b.bar, &info, TRUE);
    }
}

void simstat_scroll(HWND window, bool horizontal, int code, int position)
{
    RECT client;
    GetClientRect(window, &client);
    int clientSize = horizontal ? client.right : client.bottom;
    int &offset = horizontal ? scrollX : scrollY;
    int next = ScrollOffset(offset, code, position, clientSize, horizontal ? viewWidth : viewHeight);
    int change = next - offset;
    offset = next;
    if (!change)
        return;
    ScrollWindow(window, horizontal ? change : 0, horizontal ? 0 : change, nullptr, nullptr);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = -offset;
    SetScrollInfo(window, horizontal ? SB_HORZ : SB_VERT, &info, TRUE);
    // the live view draws its next points where the view now is
    GdiSetOrigin(scrollX, scrollY);
    UpdateWindow(window);
}

LRESULT CALLBACK SimStatWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (inert_close(window, message, wParam))
        return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        SetViewportOrgEx(dc, scrollX, scrollY, nullptr);
        LiveViewPaint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SIZE:
        LiveViewResize(LOWORD(lParam), HIWORD(lParam));
        simstat_update_bars(window);
        break;
    case WM_LBUTTONDBLCLK:
        if (idle.runMode != 'n')
            WfmScaleOpen(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                         scrollX, scrollY);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        simstat_scroll(window, message == WM_HSCROLL, LOWORD(wParam),
                       static_cast<short>(HIWORD(wParam)));
        return 0;
    default:
        break;
    }
    return child_default(window, message, wParam, lParam);
}

LRESULT CALLBACK MemPaneWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // the banner is placed from the right edge: what a move copied over stands elsewhere now
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (paneReady) {
            RECT client;
            GetClientRect(window, &client);
            MemPaneDrawBanner(dc, client);
        }
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    // the pane is a plain child of the MDI client, no MDI child
    LRESULT result = 0;
    if (child_common(window, message, wParam, lParam, &result))
        return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND edit_of(HWND window)
{
    return reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void MdiChildCreateEdit(HWND window)
{
    HWND edit = CreateWindowExA(0, "edit", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL |
                                    ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NOHIDESEL,
                                0, 0, 0, 0, window, reinterpret_cast<HMENU>(IDC_TEXT_EDIT),
                                appInstance, nullptr);
    if (!edit)
        return;
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // the listing of a long run must not stop at the default 32K characters
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(edit));
    SetFocus(edit);
}

int MdiChildEditCommand(HWND window, WPARAM command)
{
    if (!EditMenuCommand(edit_of(window), command))
        MessageBeep(0);
    return 1;
}

LRESULT CALLBACK MdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (inert_close(window, message, wParam))
        return 0;
    switch (message) {
    case WM_CREATE:
        MdiChildCreateEdit(window);
        break;
    case WM_SIZE:
        if (HWND edit = edit_of(window))
            MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;  // the MDI default keeps the child's own bookkeeping
    case WM_SETFOCUS:
        if (HWND edit = edit_of(window))
            SetFocus(edit);
        return 0;
    case WM_USER:
        return MdiChildEditCommand(window, wParam);
    case WM_COMMAND:  // the edit control's notifications are no menu commands
        return DefMDIChildProcA(window, message, wParam, lParam);
    case WM_DESTROY:
        if (HWND edit = edit_of(window)) {
            HFONT font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
            SendMessageA(edit, WM_SETFONT, 0, FALSE);
            if (font)
                DeleteObject(font);
        }
        break;
    default:
        break;
    }
    return child_default(window, message, wParam, lParam);
}

ATOM register_child_class(HINSTANCE instance, const char *name, WNDPROC procedure,
                          HBRUSH background, int extraWords)
{
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = extraWords * static_cast<int>(sizeof(LONG_PTR));
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

void place(HWND window, const WinRect &r)
{
    if (window)
        MoveWindow(window, r.x, r.y, r.width, r.height, TRUE);
}

int pane_height()
{
    RECT pane;
    return memPane && GetWindowRect(memPane, &pane) ? pane.bottom - pane.top : 0;
}

// The MDI client's size; before the frame first shows the client has none yet, and the frame's
// client, which it will fill, stands in.
bool client_size(int *width, int *height)
{
    RECT client;
    if (!mdiClient || !GetClientRect(mdiClient, &client))
        return false;
    if (client.bottom <= 0 && (!mainWindow || !GetClientRect(mainWindow, &client)))
        return false;
    *width = client.right;
    *height = client.bottom;
    return client.bottom > 0;
}

// The area above the pane that the children were just given.
void note_child_area()
{
    laidOut = true;
    int width = 0, height = 0;
    WinRect area = client_size(&width, &height) ? ChildArea(width, height, pane_height()) : WinRect{};
    areaWidth = area.width;
    areaHeight = area.height;
}

WinRect screen_rect(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

struct TakenList {
    HWND self;
    WinRect rects[24];
    int count;
};

// The program's other top-level windows in view: the tool windows and their pickers.
BOOL CALLBACK add_taken(HWND window, LPARAM lParam)
{
    TakenList *taken = reinterpret_cast<TakenList *>(lParam);
    if (window != taken->self && window != mainWindow && IsWindowVisible(window) &&
        !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && taken->count < 24)
        taken->rects[taken->count++] = screen_rect(window);
    return TRUE;
}

// A minimised or maximised child is the MDI client's to place.
void refit(HWND window, ChildFit &fit, int width, int height)
{
    if (!window || IsIconic(window) || IsZoomed(window))
        return;
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, mdiClient, reinterpret_cast<POINT *>(&r), 2);
    WinRect current = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    WinRect next = RefitChild(fit, current, areaWidth, areaHeight, width, height);
    if (!(next == current))
        place(window, next);
}

}  // namespace

bool EditMenuCommand(HWND edit, WPARAM command)
{
    switch (command) {
    case IDM_UNDO: SendMessageA(edit, EM_UNDO, 0, 0); return true;
    case IDM_CUT: SendMessageA(edit, WM_CUT, 0, 0); return true;
    case IDM_COPY: SendMessageA(edit, WM_COPY, 0, 0); return true;
    case IDM_PASTE: SendMessageA(edit, WM_PASTE, 0, 0); return true;
    case IDM_SELECT_ALL: SendMessageA(edit, EM_SETSEL, 0, -1); return true;
    default: return false;
    }
}

void SimStatSetScrollRange(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
    simstat_update_bars(simStatusWindow);
}

ATOM BLD_RegisterSimStatClass(HINSTANCE instance)
{
    return register_child_class(instance, "BLD_SimStat", SimStatWndProc,
                                CreateSolidBrush(RGB(0, 0, 128)), 0);
}

ATOM BLD_RegisterMemPaneClass(HINSTANCE instance)
{
    return register_child_class(instance, "BLD_MemPane", MemPaneWndProc,
                                CreateSolidBrush(RGB(0, 0, 128)), 0);
}

ATOM BLD_RegisterMdiChildClass(HINSTANCE instance)
{
    return register_child_class(instance, "BLD_MDICHILD", MdiChildWndProc,
                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), 1);
}

HWND BLD_CreateSimStatWindow()
{
    return create_mdi_child("BLD_SimStat", "Simulation Status",
                            WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 10, 10,
                            300, 230);
}

// A plain child of the MDI client, not an MDI child: the client lists every MDI child in the
// Window menu and activates them in turn, and the pane is neither a document nor a target.
HWND BLD_CreateMemPane()
{
    HWND pane = CreateWindowExA(0, "BLD_MemPane", "MemPane",
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                mdiClient, nullptr, appInstance, nullptr);
    if (!pane)
        BLD_ErrorMessage(mainWindow, BLD_ERR_WINDOW, "MemPane", MB_OK | MB_ICONERROR);
    return pane;
}

HWND BLD_CreateMdiChild()
{
    return create_mdi_child("BLD_MDICHILD", "Untitled", WS_VISIBLE | WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
}

void MemPaneDrawBanner(HDC dc, const RECT &client)
{
    BannerPlace p = MemPaneBannerPlace(client.right, client.bottom, dialogScale);
    const char *version = ckt_simulator.version ? ckt_simulator.version : "";
    while (*version == ' ')
        version++;
    if (!std::strncmp(version, "ver. ", 5))
        version += 5;
    char title[64];
    MemPaneVersionTitle(version, title, sizeof title);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, p.textX, p.titleY, title, static_cast<int>(std::strlen(title)));
    const char *notice = "(C) Voltrax4";
    TextOutA(dc, p.textX, p.noticeY, notice, static_cast<int>(std::strlen(notice)));
    MemPaneDrawEmblem(dc, WindowFromDC(dc), p.logoX, p.logoY, p.logoSize);
}

void AutoSizeWindows(int startup)
{
    int width = 0, height = 0;
    if (!client_size(&width, &height))
        return;
    MainLayout l = AutoSizeLayout(width, height, startup != 0);
    place(memPane, l.pane);
    place(simStatusWindow, l.simStatus);
    place(errorsWindow, l.errors);
    place(outputWindow, l.output);
    if (outputWindow)
        BringWindowToTop(outputWindow);
    if (simStatusWindow)
        BringWindowToTop(simStatusWindow);
    note_child_area();
}

// The stored placements, else (no file, or a window missing) the automatic layout.
int LayoutWindows()
{
    if (!ApplyPreferences())
        AutoSizeWindows(1);
    note_child_area();
    return 1;
}

void PlaceToolWindow(HWND window, bool control)
{
    RECT work;
    if (!window || !mainWindow || !mdiClient || !IsWindowVisible(mainWindow) || IsIconic(mainWindow) ||
        !SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        return;
    TakenList taken = {window, {}, 0};
    for (HWND text : {errorsWindow, outputWindow})
        if (text && IsWindowVisible(text) && !IsIconic(text))
            taken.rects[taken.count++] = screen_rect(text);
    EnumThreadWindows(GetCurrentThreadId(), add_taken, reinterpret_cast<LPARAM>(&taken));
    PlaceContext where = {screen_rect(mainWindow), screen_rect(mdiClient),
                          {work.left, work.top, work.right - work.left, work.bottom - work.top},
                          taken.rects, taken.count};
    WinRect own = screen_rect(window);
    WinPoint at = control ? SimCtrlFirstPlace(where, own.width, own.height)
                          : ToolWindowPlace(where, own.width, own.height);
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitMainWindows()
{
    RECT client;
    // a minimised frame's client has no height: nothing moves
    if (!memPane || !mdiClient || !GetClientRect(mdiClient, &client) || client.bottom <= 0)
        return;
    int paneHeight = pane_height();
    place(memPane, MemPaneRect(client.right, client.bottom, paneHeight));
    WinRect area = ChildArea(client.right, client.bottom, paneHeight);
    if (!laidOut || (area.width == areaWidth && area.height == areaHeight))
        return;
    if (areaWidth && areaHeight) {
        refit(simStatusWindow, simStatusFit, area.width, area.height);
        refit(errorsWindow, errorsFit, area.width, area.height);
        refit(outputWindow, outputFit, area.width, area.height);
    }
    areaWidth = area.width;
    areaHeight = area.height;
}

int AppendEditText(const char *text, HWND window)
{
    if (!window)
        return 0;
    HWND edit = edit_of(window);
    if (!edit)
        return 0;
    LRESULT lastLine = SendMessageA(edit, EM_GETLINECOUNT, 0, 0) - 1;
    LRESULT lineStart = SendMessageA(edit, EM_LINEINDEX, lastLine, 0);
    LRESULT end = lineStart + SendMessageA(edit, EM_LINELENGTH, lineStart, 0);
    char *converted = ConvertLineEnds(text);
    if (!converted)
        return 0;
    SendMessageA(edit, EM_SETSEL, end, end);
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(converted));
    vtmem_free(&converted);
    return 1;
}
