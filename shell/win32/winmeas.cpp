// Measurements windows and their selection dialog on the Win32 API, and the pickers' keyboard
// that the Stimulus Picker shares; the lines and values are shell/measstim.*'s.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "shell/circuitquery.h"
#include "shell/measstim.h"
#include "shell/simctrl.h"
#include "shell/win32/winbld.h"
#include "shell/win32/winres.h"
#include "shell/win32/winshell.h"
#include "shell/win32/winsimctrl.h"
#include "shell/win32/wintools.h"

namespace {

// Control ids of the MEASWIN template. They repeat the numbers of the selection dialog's ids
// below, which is harmless only because each set is looked up in its own window.
enum : int { MEAS_AREA = 100, MEAS_HBAR = 101, MEAS_VBAR = 102, MEAS_EDIT = 103, MEAS_COPY = 104,
             MEAS_REFRESH = 105 };
// SEL_FIND has a second use: set_active clears the control with this id whatever find id went to
// PickerAttach, so a dialog that shares the keyboard code needs its find edit at 103.
enum : int { SEL_PARTS = 100, SEL_PARAMS = 101, SEL_CHOSEN = 102, SEL_FIND = 103, SEL_SELECT = 104,
             SEL_DELETE = 105, SEL_SORT = 106, SEL_MAKE = 107 };

// One window's state, allocated by init_meas, held through the "inqueryPtr" window property and
// deleted on WM_DESTROY.
struct MeasWin {
    std::vector<MeasInquiry> list;
    // Scroll offsets in pixels; draw_area subtracts them from the text position.
    int hpos = 0, vpos = 0;
    POINT smallest = {};
    // Here right and bottom are distances from the client's right and bottom edges, not
    // coordinates.
    RECT margins = {};  // of area 100 within the client area, the bars' room included
    // Height of the horizontal bar, used as the vertical bar's width too; while it is 0, layout
    // does nothing.
    int barSize = 0;
};

// Only goes up, so a title number is not reused after its window closes.
int measCounter = 0;

// Null before init_meas has attached the state and after WM_DESTROY has removed it, so handlers of
// messages that can arrive outside that span must test the result.
MeasWin *state_of(HWND window)
{
    return static_cast<MeasWin *>(GetPropA(window, "inqueryPtr"));
}

struct Metrics {
    int line, blank;
};

// Measures one blank in the fixed-pitch font, which is enough to place columns and rows. The
// fallbacks 12 and 7 keep both figures positive; MeasWinFitSize divides by the line height.
Metrics metrics_of(HWND window)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, CourierFont(-12));
    SIZE size = {};
    GetTextExtentPoint32A(dc, " ", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {size.cy > 0 ? static_cast<int>(size.cy) : 12, size.cx > 0 ? static_cast<int>(size.cx) : 7};
}

// The rectangle comes in screen coordinates and is mapped to the parent's client area as two
// points, which is what MoveWindow and drawing on the parent need.
RECT child_rect(HWND window, int id)
{
    RECT r = {};
    GetWindowRect(GetDlgItem(window, id), &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Paints the owner-drawn area: white ground, a line along the top edge, then one row per inquiry
// as name, equals sign and value.
void draw_area(HWND window, const DRAWITEMSTRUCT *item)
{
    MeasWin *m = state_of(window);
    RECT r = item->rcItem;
    HDC dc = item->hDC;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    if (!m)
        return;
    // The clip begins one pixel below the top so that rows scrolled upwards cannot overwrite the
    // edge line.
    HRGN clip = CreateRectRgn(r.left, r.top + 1, r.right, r.bottom);
    SelectClipRgn(dc, clip);
    HGDIOBJ old = SelectObject(dc, CourierFont(-12));
    Metrics mt = metrics_of(window);
    int longest = static_cast<int>(MeasLongestName(m->list));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < m->list.size(); ++i) {
        const MeasInquiry &q = m->list[i];
        // With a line height of 12, vpos 10 and r.top 0, the third row (i = 2) lands at 0 + 1 + 24
        // - 10 = 15.
        int y = r.top + 1 + static_cast<int>(i) * mt.line - m->vpos;
        int x = 5 - m->hpos;
        TextOutA(dc, x, y, q.name.c_str(), static_cast<int>(q.name.size()));
        // Columns follow the longest name: with 8 characters of 7 pixels and no scrolling, x is 5,
        // the equals sign stands at 9 * 7 + 5 = 68 and the value at 11 * 7 + 5 = 82.
        TextOutA(dc, (longest + 1) * mt.blank + x, y, "=", 1);
        TextOutA(dc, (longest + 3) * mt.blank + x, y, q.valueText(), static_cast<int>(std::strlen(q.valueText())));
    }
    SelectObject(dc, old);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void repaint_values(HWND window)
{
    // No erase is asked for, since draw_area fills the whole rectangle itself; erasing first would
    // only add flicker.
    InvalidateRect(GetDlgItem(window, MEAS_AREA), nullptr, FALSE);
}

// Area 100 keeps its margins; the bars sit under it and at its right.
void layout(HWND window, int width, int height)
{
    MeasWin *m = state_of(window);
    if (!m || !m->barSize)
        return;
    // For margins {10, 10, 26, 56} and a client of 300 by 200 the area becomes {10, 10, 274, 144};
    // the bars then start at y = 144 and x = 274. A client too small to leave any area keeps the
    // previous placement.
    RECT a = {m->margins.left, m->margins.top, width - m->margins.right, height - m->margins.bottom};
    if (a.right <= a.left || a.bottom <= a.top)
        return;
    MoveWindow(GetDlgItem(window, MEAS_AREA), a.left, a.top, a.right - a.left, a.bottom - a.top, TRUE);
    MoveWindow(GetDlgItem(window, MEAS_HBAR), a.left, a.bottom, a.right - a.left, m->barSize, TRUE);
    MoveWindow(GetDlgItem(window, MEAS_VBAR), a.right, a.top, m->barSize, a.bottom - a.top, TRUE);
}

// Sets the range to 0..high and puts the thumb back to 0, so the caller must zero the matching
// offset as well, as MeasWinFitSize does.
void set_bar(HWND window, int id, int high)
{
    SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_POS, 0, high, 0, 0, 0};
    SendDlgItemMessageA(window, id, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Serves both bars; the bar's handle, not the message, decides which offset moves.
void scroll(HWND window, HWND bar, int code, int thumb)
{
    MeasWin *m = state_of(window);
    if (!m)
        return;
    bool horizontal = bar == GetDlgItem(window, MEAS_HBAR);
    // A reference, so the switch and the clamp below write straight into the window's state.
    int &pos = horizontal ? m->hpos : m->vpos;
    int lo = 0, hi = 0;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    int page = horizontal ? 60 : 72;
    switch (code) {
    case SB_LINEUP: pos -= 3; break;
    case SB_LINEDOWN: pos += 3; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    // Other codes, such as the end-of-scroll notice, leave position and picture alone.
    default: return;
    }
    // Steps may overshoot and are clamped here: a page down from 60 in a range of 0..100 gives 132
    // and ends at 100.
    pos = pos < lo ? lo : pos > hi ? hi : pos;
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    InvalidateRect(GetDlgItem(window, MEAS_AREA), nullptr, FALSE);
}

void open_selection(HWND parent, int mode, const std::vector<std::string> &lines);

// Replaces the window by the selection dialog, filled with the window's current lines. The window
// is already gone when the dialog opens, so cancelling does not bring it back.
void press_edit(HWND window)
{
    MeasWin *m = state_of(window);
    std::vector<std::string> lines;
    for (const MeasInquiry &q : m->list)
        lines.push_back(MeasSelectionLine(q));
    // The lines must be collected before this call, because WM_DESTROY deletes the state they are
    // read from. The dialog also needs another parent than this window.
    DestroyWindow(window);
    open_selection(simCtrlWindow ? simCtrlWindow : mainWindow, 0, lines);
}

// Puts the list on the clipboard as text. The memory block belongs to this function until
// SetClipboardData succeeds, so each earlier exit frees it.
void press_copy(HWND window)
{
    MeasWin *m = state_of(window);
    std::string text = MeasCopyText(m->list);
    // An estimate of 36 characters per row beside the name: 3 rows with a longest name of 8 give 3
    // * 44 + 1 = 133 bytes. It is raised when the real text needs more, so the copy below always
    // fits with its terminating zero.
    size_t room = m->list.size() * (MeasLongestName(m->list) + 36) + 1;
    if (room < text.size() + 1)
        room = text.size() + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, room);
    char *bytes = memory ? static_cast<char *>(GlobalLock(memory)) : nullptr;
    if (!bytes) {
        if (memory)
            GlobalFree(memory);
        return;
    }
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    // GlobalUnlock returns 0 also when the last lock is released; only an error code other than
    // NO_ERROR means that it failed.
    if (!GlobalUnlock(memory) && GetLastError() != NO_ERROR) {
        std::fprintf(stderr, "BLD_CopyMeasUDCFunc: Unlock Failed\n");
        GlobalFree(memory);
        return;
    }
    // Cuts the estimate down to the text and its zero. When this fails the old block is still
    // valid and has to be freed.
    HGLOBAL shrunk = GlobalReAlloc(memory, text.size() + 1, GMEM_MOVEABLE);
    if (!shrunk) {
        std::fprintf(stderr, "BLD_CopyMeasUDCFunc: GlobalRealloc Failed\n");
        GlobalFree(memory);
        return;
    }
    if (!OpenClipboard(window)) {
        GlobalFree(shrunk);
        return;
    }
    EmptyClipboard();
    // On success the system owns the block and it must not be freed here; on failure it is still
    // ours.
    if (!SetClipboardData(CF_TEXT, shrunk))
        GlobalFree(shrunk);
    CloseClipboard();
}

// Records the geometry of the freshly created dialog: its outer size becomes the smallest allowed
// size, and the gaps around the area are what layout keeps at later sizes.
void init_meas(HWND window)
{
    MeasWin *m = new MeasWin;
    SetPropA(window, "inqueryPtr", m);
    RECT client, outer, area = child_rect(window, MEAS_AREA), bar = child_rect(window, MEAS_HBAR);
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    m->smallest = POINT{outer.right - outer.left, outer.bottom - outer.top};
    m->barSize = bar.bottom - bar.top;
    m->margins = RECT{area.left, area.top, client.right - area.right, client.bottom - area.bottom};
    // Stays disabled until MeasWinFitSize finds more rows than fit.
    EnableWindow(GetDlgItem(window, MEAS_VBAR), FALSE);
    char title[40];
    std::snprintf(title, sizeof title, "Measurements %d", ++measCounter);
    SetWindowTextA(window, title);
    BLD_SetWindowIcon(window, "VX4TOOL");
}

INT_PTR CALLBACK meas_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    // The hook sees the message first, and a nonzero return ends the handling with the hook's own
    // result.
    if (BLD_DialogHook(window, message, wParam, lParam, BLD_ALIGN_MODELESS, BLD_HELP_MEASUREMENTS, &hooked))
        return hooked;
    switch (message) {
    case WM_INITDIALOG:
        init_meas(window);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case MEAS_EDIT: press_edit(window); break;
        case MEAS_COPY: press_copy(window); break;
        case MEAS_REFRESH: MeasWinUpdateAll(); break;
        // The window is modeless, so it is closed with DestroyWindow and not with EndDialog.
        case IDCANCEL: DestroyWindow(window); break;
        default: break;
        }
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != MEAS_AREA)
            return FALSE;
        draw_area(window, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        scroll(window, reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return TRUE;
    case WM_GETMINMAXINFO:
        if (MeasWin *m = state_of(window))
            reinterpret_cast<MINMAXINFO *>(lParam)->ptMinTrackSize = m->smallest;
        return TRUE;
    // The order matters: layout gives the area its new height, then MeasWinFitSize counts the rows
    // that fit into it. It is called without growing, since resizing from here would bring another
    // WM_SIZE. Each resize also scrolls back to the start.
    case WM_SIZE:
        layout(window, LOWORD(lParam), HIWORD(lParam));
        MeasWinFitSize(window, false);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        MeasWinUnregister(window);
        // The state is deleted while the property still exists, since state_of finds the pointer
        // only there.
        delete state_of(window);
        RemovePropA(window, "inqueryPtr");
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- the selection dialog ----

struct SelMeasInit {
    // 0 selects measurements, any other value expressions.
    int32_t mode;
    int32_t count;
    // Allocated with new[] and owned by this record; count tells MeasUnpackLines how many lines
    // are packed in it.
    char *lines;
};

// The order in which the lists are given to PickerNextList when Tab moves between them.
const int selLists[] = {SEL_PARTS, SEL_PARAMS, SEL_CHOSEN};
// One shared instance is enough because the selection dialog is modal; open_selection and
// init_selection set it up again for each run.
ListPicker selPicker = {selLists, 3};
// Hands the start data from open_selection to init_selection. Whoever takes it sets it to null and
// frees it, so a value left after a failed dialog shows that nobody took it.
SelMeasInit *pendingInit = nullptr;

// The presence of the property is the dialog's mode; init_selection sets it for measurements only.
bool measuring(HWND dialog)
{
    return GetPropA(dialog, "measurementFlag") != nullptr;
}

// The texts must match the three entries that init_selection puts at the head of the parts list.
bool node_class(const std::string &entry)
{
    return entry == "Main Nodes" || entry == "Subckt Nodes" || entry == "Branches";
}

// Gives LB_ERR when nothing is selected.
LRESULT chosen_index(HWND dialog, int id)
{
    return SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
}

void enable(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on);
}

// Must run after each change in the number of chosen lines. With one line Delete and Make are on
// and Sort is off, as sorting needs two.
void chosen_buttons(HWND dialog)
{
    LRESULT n = SendDlgItemMessageA(dialog, SEL_CHOSEN, LB_GETCOUNT, 0, 0);
    enable(dialog, SEL_DELETE, n > 0);
    enable(dialog, SEL_MAKE, n > 0);
    enable(dialog, SEL_SORT, n > 1);
}

// Rebuilds the parameter list for the selected part. Emptying the list drops its selection, so
// Select is switched off until a row is chosen again.
void fill_params(HWND dialog)
{
    HWND params = GetDlgItem(dialog, SEL_PARAMS);
    SendMessageA(params, LB_RESETCONTENT, 0, 0);
    enable(dialog, SEL_SELECT, false);
    LRESULT at = chosen_index(dialog, SEL_PARTS);
    if (at == LB_ERR)
        return;
    std::string entry = ListItemText(GetDlgItem(dialog, SEL_PARTS), at);
    // Expressions use query mode 4 for every part; measurements use 2 for the three node classes
    // and 1 for the other entries.
    int mode = !measuring(dialog) ? 4 : node_class(entry) ? 2 : 1;
    FillListFromQuery(params, mode, entry.c_str());
}

void press_select(HWND dialog)
{
    LRESULT part = chosen_index(dialog, SEL_PARTS), param = chosen_index(dialog, SEL_PARAMS);
    if (part == LB_ERR || param == LB_ERR)
        return;
    std::string entry = ListItemText(GetDlgItem(dialog, SEL_PARTS), part);
    std::string row = ListItemText(GetDlgItem(dialog, SEL_PARAMS), param);
    // Under a node class the row itself is the measurement line; otherwise part and row are
    // combined by MeasParamSelection, and an empty result adds nothing.
    std::string line = measuring(dialog) && node_class(entry) ? row : MeasParamSelection(entry.c_str(), row.c_str());
    if (line.empty())
        return;
    // Inserting at -1 appends even in a list box with a sorting style, so the chosen lines keep
    // the order in which they were picked.
    SendDlgItemMessageA(dialog, SEL_CHOSEN, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(line.c_str()));
    chosen_buttons(dialog);
}

// Takes the lines out and adds them again with LB_ADDSTRING, which honours the list box's sorting
// style where LB_INSERTSTRING does not. The ordering is therefore the control's work and depends
// on that style.
void press_sort(HWND dialog)
{
    HWND list = GetDlgItem(dialog, SEL_CHOSEN);
    std::vector<std::string> lines;
    for (LRESULT i = 0, n = SendMessageA(list, LB_GETCOUNT, 0, 0); i < n; ++i)
        lines.push_back(ListItemText(list, i));
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string &l : lines)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
}

// Builds the window for the chosen lines. For measurements the selections are parsed before the
// queries and the fitting, because both work on the list that parsing fills; the window is placed
// and shown last, at its final size.
void make_windows(bool forMeasurements, const std::vector<std::string> &lines)
{
    if (forMeasurements) {
        HWND window = MeasWinCreate();
        if (!window)
            return;
        MeasWinRegister(window);
        for (const std::string &l : lines)
            MeasWinParseSelection(window, l.c_str());
        MeasWinQueryParams(window);
        MeasWinQueryVectors(window);
        MeasWinFitSize(window, true);
        PlaceToolWindow(window, false);
        ShowWindow(window, SW_SHOW);
        return;
    }
    HWND window = ExprWinCreate(mainWindow);
    if (!window)
        return;
    for (const std::string &l : lines)
        StimWinWriteAlter(window, l.c_str());
    ExprWinFitLines(window, static_cast<int>(lines.size()));
    ShowWindow(window, SW_SHOW);
}

// Lines and mode are read from the dialog first. EndDialog only marks it for closing, so the new
// window is made before DialogBoxParamA returns to open_selection.
void press_make(HWND dialog)
{
    HWND list = GetDlgItem(dialog, SEL_CHOSEN);
    std::vector<std::string> lines;
    for (LRESULT i = 0, n = SendMessageA(list, LB_GETCOUNT, 0, 0); i < n; ++i)
        lines.push_back(ListItemText(list, i));
    bool forMeasurements = measuring(dialog);
    EndDialog(dialog, 1);
    make_windows(forMeasurements, lines);
}

// Called by the keyboard and find code. Selecting a row by message sends the dialog no
// LBN_SELCHANGE, so this repeats what selection_proc does for a mouse selection.
void sel_chosen(HWND dialog, int list)
{
    if (list == SEL_PARTS)
        fill_params(dialog);
    else if (list == SEL_PARAMS)
        enable(dialog, SEL_SELECT, true);
}

// Takes over pendingInit, clearing it at once, and frees it at the end after the earlier lines
// have been unpacked. Without start data the dialog works in expression mode.
void init_selection(HWND dialog)
{
    SelMeasInit *init = pendingInit;
    pendingInit = nullptr;
    bool forMeasurements = init && init->mode == 0;
    if (forMeasurements)
        SetPropA(dialog, "measurementFlag", reinterpret_cast<HANDLE>(1));
    SetWindowTextA(dialog, forMeasurements ? "Select Measurement Parameters" : "Select Expression Parameters");
    selPicker.chosen = sel_chosen;
    selPicker.pick = press_select;
    selPicker.pickList = SEL_PARAMS;
    PickerAttach(dialog, &selPicker, SEL_FIND);
    for (int id : {SEL_PARAMS, SEL_CHOSEN})
        SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(CourierFont(-12)), FALSE);
    SendDlgItemMessageA(dialog, SEL_CHOSEN, LB_SETHORIZONTALEXTENT, 600, 0);
    SendDlgItemMessageA(dialog, SEL_PARAMS, LB_SETHORIZONTALEXTENT, 600, 0);
    HWND parts = GetDlgItem(dialog, SEL_PARTS);
    FillListFromQuery(parts, 1, "");
    // The node classes are inserted at 0, 1 and 2 after the query has filled the list, so they
    // stand ahead of the parts.
    if (forMeasurements) {
        const char *classes[] = {"Main Nodes", "Subckt Nodes", "Branches"};
        for (int i = 0; i < 3; ++i)
            SendMessageA(parts, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(classes[i]));
    }
    if (init)
        for (const std::string &l : MeasUnpackLines(init->lines, init->count))
            SendDlgItemMessageA(dialog, SEL_CHOSEN, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(l.c_str()));
    chosen_buttons(dialog);
    enable(dialog, SEL_SELECT, false);
    if (init) {
        delete[] init->lines;
        delete init;
    }
}

INT_PTR CALLBACK selection_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    if (BLD_DialogHook(dialog, message, wParam, lParam, BLD_ALIGN_MODAL, BLD_HELP_MEAS_SELECTION, &hooked))
        return hooked;
    switch (message) {
    case WM_INITDIALOG:
        init_selection(dialog);
        return TRUE;
    case WM_PAINT:
        // the dialog paints first; the frame goes on top
        PostMessageA(dialog, WM_USER + 2, 0, 0);
        return FALSE;
    case WM_USER + 2:
        PickerDrawFrame(dialog, &selPicker);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case SEL_PARTS:
            if (code == LBN_SELCHANGE)
                fill_params(dialog);
            break;
        case SEL_PARAMS:
            if (code == LBN_SELCHANGE)
                enable(dialog, SEL_SELECT, true);
            else if (code == LBN_DBLCLK)
                press_select(dialog);
            break;
        case SEL_FIND:
            // Returns without the focus step below: the edit that sends this change is the very
            // control that step would focus.
            if (code == EN_CHANGE)
                PickerFindChanged(dialog, &selPicker, SEL_FIND);
            return TRUE;
        case SEL_SELECT: press_select(dialog); break;
        case SEL_DELETE: {
            LRESULT at = chosen_index(dialog, SEL_CHOSEN);
            if (at != LB_ERR)
                SendDlgItemMessageA(dialog, SEL_CHOSEN, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
            chosen_buttons(dialog);
            break;
        }
        case SEL_SORT: press_sort(dialog); break;
        case SEL_MAKE: press_make(dialog); return TRUE;
        // Enter makes the windows when there are chosen lines and otherwise just closes the
        // dialog.
        case IDOK:
            if (SendDlgItemMessageA(dialog, SEL_CHOSEN, LB_GETCOUNT, 0, 0) > 0)
                press_make(dialog);
            else
                EndDialog(dialog, 0);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
        // The keyboard handling sits in the find edit's window procedure alone, so focus goes back
        // there after a click; otherwise Tab, arrows and space would stop driving the lists.
        if (code == BN_CLICKED || code == LBN_SELCHANGE || code == LBN_DBLCLK)
            SetFocus(GetDlgItem(dialog, SEL_FIND));
        return TRUE;
    }
    // Window properties have to be removed before the window is gone. The find edit undoes its own
    // hook in find_proc.
    case WM_DESTROY:
        RemovePropA(dialog, "measurementFlag");
        RemovePropA(dialog, "activePane");
        return FALSE;
    default:
        return FALSE;
    }
}

// Packs the lines for init_selection and runs the dialog modally, so the call returns only when it
// has closed. The start data is freed by init_selection, or here when the dialog failed before
// taking it.
void open_selection(HWND parent, int mode, const std::vector<std::string> &lines)
{
    SelMeasInit *init = new SelMeasInit{mode, static_cast<int32_t>(lines.size()), nullptr};
    std::string packed = MeasPackLines(lines);
    init->lines = new char[packed.size() + 1];
    std::memcpy(init->lines, packed.data(), packed.size());
    init->lines[packed.size()] = '\0';
    pendingInit = init;
    selPicker.active = 0;
    if (DialogBoxParamA(appInstance, "SELMEAS", parent, selection_proc, 0) == -1) {
        CannotCreateDialog("SELMEAS");
        if (pendingInit) {
            delete[] pendingInit->lines;
            delete pendingInit;
            pendingInit = nullptr;
        }
    }
}

// ---- the pickers' keyboard ----

std::map<HWND, WNDPROC> findProcs;
// Both maps are keyed by the find edit's handle, filled by PickerAttach and erased when the edit
// is destroyed.
std::map<HWND, ListPicker *> findPickers;

// Moves the active list's selection by one row. A negative index from PickerWrapIndex means there
// is no row to go to; otherwise the callback is run by hand, as LB_SETCURSEL sends no
// notification.
void move_choice(HWND dialog, ListPicker *p, bool up)
{
    HWND list = GetDlgItem(dialog, p->active);
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    int at = PickerWrapIndex(static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)), static_cast<int>(n), up);
    if (at < 0)
        return;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    if (p->chosen)
        p->chosen(dialog, p->active);
}

// Draws two nested one-pixel frames just outside the control, on the dialog's own surface: a
// control spanning 50..150 gets frames at 48..152 and 49..151. Id 0 means no list is active.
void frame(HWND dialog, int id, HBRUSH brush)
{
    if (!id)
        return;
    RECT r = child_rect(dialog, id);
    InflateRect(&r, 2, 2);
    HDC dc = GetDC(dialog);
    FrameRect(dc, &r, brush);
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, brush);
    ReleaseDC(dialog, dc);
}

void set_active(HWND dialog, ListPicker *p, int id)
{
    // The old frame is painted over in the dialog's face colour while active still names the old
    // list.
    frame(dialog, p->active, GetSysColorBrush(COLOR_3DFACE));
    p->active = id;
    SetPropA(dialog, "activePane", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(id)));
    PickerDrawFrame(dialog, p);
    HWND find = GetDlgItem(dialog, SEL_FIND);
    // Emptying the edit raises EN_CHANGE, which PickerFindChanged ignores for empty text, so the
    // new list's selection stays as it was.
    SetWindowTextA(find, "");
}

// Replaces the find edit's window procedure: Tab changes the active list, the arrows move its
// selection, space picks, and other typing reaches the edit as search text.
LRESULT CALLBACK find_proc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND dialog = GetParent(edit);
    ListPicker *p = findPickers[edit];
    // Copied before WM_DESTROY erases the map entry, because the final call below still needs it.
    WNDPROC old = findProcs[edit];
    // Without these flags the dialog manager would use Tab and the arrows to move the focus, and
    // WM_KEYDOWN would not see them.
    if (message == WM_GETDLGCODE && p)
        return CallWindowProcA(old, edit, message, wParam, lParam) | DLGC_WANTTAB | DLGC_WANTARROWS;
    if (message == WM_KEYDOWN && p) {
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (wParam) {
        case VK_TAB: set_active(dialog, p, PickerNextList(p->lists, p->count, p->active, shift)); return 0;
        case VK_UP:
        case VK_DOWN:
            if (p->active)
                move_choice(dialog, p, wParam == VK_UP);
            return 0;
        default: break;
        }
    }
    // The Tab character is swallowed because its key press was already handled. Space picks only
    // while the pick list is active; in the other lists it is ordinary search text.
    if (message == WM_CHAR && p && (wParam == '\t' || (wParam == ' ' && p->active == p->pickList && p->pickList))) {
        if (wParam == ' ' && p->pick)
            p->pick(dialog);
        return 0;
    }
    if (message == WM_DESTROY) {
        findProcs.erase(edit);
        findPickers.erase(edit);
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    }
    return CallWindowProcA(old, edit, message, wParam, lParam);
}

// Keyed by the requested height before scaling. Callers share these handles and must not delete
// them.
std::map<int, HFONT> courierFonts;

}  // namespace

// ---- shared ----

std::string DialogItemText(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    int n = control ? GetWindowTextLengthA(control) : 0;
    // One character more than the text, for the zero that GetWindowTextA writes; the resize then
    // drops it. A missing control gives an empty string.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    if (n > 0)
        GetWindowTextA(control, text.data(), n + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

// LB_GETTEXT takes no buffer size, so the length is asked first and room for the zero added. An
// invalid index gives an empty string.
std::string ListItemText(HWND list, LRESULT index)
{
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n == LB_ERR)
        return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

void CannotCreateDialog(const char *templateName)
{
    std::string text = "Cannot create dialog box ";
    text += templateName;
    MessageBoxA(mainWindow, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// The scaled font is cached, so dialogScale must have its final value before the first call. A
// scale of 1.25 turns -12 into -15; the negative sign asks for character height instead of cell
// height. A failed creation leaves the entry null and is tried again next time.
HFONT CourierFont(int height)
{
    HFONT &font = courierFonts[height];
    if (!font)
        font = CreateFontA(static_cast<int>(height * dialogScale), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           FIXED_PITCH | FF_MODERN, "Courier New");
    return font;
}

// Hooks the find edit to the picker. Only the pointer is kept, so the picker must outlive the
// edit. Attach an edit once only: a second call would record find_proc as its own predecessor and
// recurse without end.
void PickerAttach(HWND dialog, ListPicker *picker, int findId)
{
    HWND find = GetDlgItem(dialog, findId);
    SendMessageA(find, WM_SETFONT, reinterpret_cast<WPARAM>(CourierFont(-12)), FALSE);
    findPickers[find] = picker;
    findProcs[find] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(find, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(find_proc)));
    picker->active = 0;
    SetPropA(dialog, "activePane", nullptr);
}

void PickerDrawFrame(HWND dialog, ListPicker *picker)
{
    // Created on the first call and reused for every later frame.
    static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    frame(dialog, picker->active, red);
}

void PickerFindChanged(HWND dialog, ListPicker *picker, int findId)
{
    std::string text = DialogItemText(dialog, findId);
    if (text.empty() || !picker->active)
        return;
    HWND list = GetDlgItem(dialog, picker->active);
    // Looks through the whole list for a row beginning with the typed text, ignoring case. Without
    // a match the selection stays and only a beep is given.
    if (SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) ==
        LB_ERR) {
        MessageBeep(MB_OK);
        return;
    }
    if (picker->chosen)
        picker->chosen(dialog, picker->active);
}

// Appends the query's rows to the list without clearing it, so a caller that refills a list resets
// it first.
void FillListFromQuery(HWND list, int mode, const char *text)
{
    struct Sink : QueryListSink {
        HWND list;
        void Add(const char *row) override { SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row)); }
    } sink;
    sink.list = list;
    SetQueryListBox(&sink);
    FillPartList(mode, text);
    // The sink lives on this stack frame, so it must be unregistered before returning.
    SetQueryListBox(nullptr);
}

// ---- Measurements ----

HWND MeasWinCreate()
{
    // WM_INITDIALOG is handled inside this call, so a returned window already carries its state
    // and can take selections at once.
    HWND window = CreateDialogA(appInstance, "MEASWIN", mainWindow, meas_proc);
    if (!window)
        CannotCreateDialog("MEASWIN");
    return window;
}

void MeasWinParseSelection(HWND window, const char *line)
{
    if (MeasWin *m = state_of(window))
        MeasParseSelection(m->list, line);
}

// Matches window and bars to the number of rows and scrolls back to the start. With grow the
// window is made taller instead of enabling the vertical bar; without it the bar is enabled when
// rows are hidden.
void MeasWinFitSize(HWND window, bool grow)
{
    MeasWin *m = state_of(window);
    if (!m)
        return;
    Metrics mt = metrics_of(window);
    RECT area = child_rect(window, MEAS_AREA);
    int visible = (area.bottom - area.top) / mt.line;
    int lines = static_cast<int>(m->list.size());
    HWND vbar = GetDlgItem(window, MEAS_VBAR);
    RECT outer;
    GetWindowRect(window, &outer);
    if (lines <= visible) {
        EnableWindow(vbar, FALSE);
    } else if (grow) {
        // An area 120 high with lines of 12 shows 10 rows; 14 rows make the window 4 * 12 + 2 = 50
        // pixels taller. The resize sends WM_SIZE, which lays out the controls and calls this
        // function again without growing.
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left,
                     outer.bottom - outer.top + (lines - visible) * mt.line + 2, SWP_NOMOVE | SWP_NOZORDER);
    } else {
        EnableWindow(vbar, TRUE);
    }
    // Read again because the window may just have grown; the horizontal range is twice the outer
    // width, 800 for a window 400 wide.
    GetWindowRect(window, &outer);
    set_bar(window, MEAS_HBAR, 2 * (outer.right - outer.left));
    set_bar(window, MEAS_VBAR, 100);
    m->hpos = m->vpos = 0;
}

void MeasWinQueryParams(HWND window)
{
    if (MeasWin *m = state_of(window))
        if (MeasQueryParams(m->list))
            repaint_values(window);
}

void MeasWinQueryVectors(HWND window)
{
    if (MeasWin *m = state_of(window))
        if (MeasQueryVectors(m->list))
            repaint_values(window);
}

// Walks the slots until MeasWinSlot gives null. A slot may be empty or name a window that no
// longer exists, so both are tested.
void MeasWinUpdateAll()
{
    for (int i = 0; HWND *slot = MeasWinSlot(i); ++i)
        if (*slot && IsWindow(*slot)) {
            MeasWinQueryParams(*slot);
            MeasWinQueryVectors(*slot);
        }
}

// The refresh offered to the shell services; unlike the Refresh button it leaves the parameter
// values alone.
static void update_vectors()
{
    for (int i = 0; HWND *slot = MeasWinSlot(i); ++i)
        if (*slot && IsWindow(*slot))
            MeasWinQueryVectors(*slot);
}

void MeasWinInstallHooks(ShellServices &services)
{
    services.measUpdateVectors = update_vectors;
}

void SelMeasForMeasurements(HWND parent)
{
    open_selection(parent, 0, {});
}

void SelMeasForExpressions(HWND parent)
{
    open_selection(parent, 1, {});
}

// Presses Start in the simulation control window when the checked analysis differs from the last
// one started. Returns 1 when it did and 0 otherwise, also when that window is not open.
int SimCtrlStartIfChanged()
{
    int checked = SimCtrlCheckedAnalysis();
    if (!simCtrlWindow || checked == simCtrl.lastStarted)
        return 0;
    // Sent and not posted, so the button's handler has finished before this returns.
    SendMessageA(simCtrlWindow, WM_COMMAND, MAKEWPARAM(IDC_SC_START, BN_CLICKED), 0);
    return 1;
}
