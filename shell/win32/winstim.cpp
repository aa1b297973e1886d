// Control Vector and Stimulus windows with their digit dial, and the Stimulus Picker, on the
// Win32 API; the steps, the ruler's arithmetic and the applying are shell/measstim.*'s.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/shellsvc.h"
#include "frontend/cpcommands.h"
#include "frontend/ftmain.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "output/veccmds.h"
#include "shell/circuitquery.h"
#include "shell/idlestep.h"
#include "shell/measstim.h"
#include "shell/win32/winbld.h"
#include "shell/win32/winshell.h"
#include "shell/win32/winsimctrl.h"
#include "shell/win32/wintools.h"

// Lets the user edit one circuit parameter or control vector in a modeless dialog, stepping its
// digits with a bitmap dial, and choose the parameter from a picker with two linked lists. Each
// editing dialog owns a StimWin, made at WM_INITDIALOG, freed at WM_DESTROY and looked up through
// a window property. Mouse and timer messages go through mouse() to the dial or the ruler drag; a
// dial step rewrites the value text, and apply() hands that text to the shared stimulus code
// through a WindowsStimHost. The dial bitmap and the mouse capture are shared by these windows, so
// opening and closing, capture and release must stay paired.
HWND stimPickerWindow = nullptr;

namespace {

enum : int { STIM_SCRIPT = 100, STIM_SET = 112, STIM_REVERT = 113, STIM_ALWAYS = 114, STIM_VALUE = 115,
             STIM_RULER = 116, STIM_STRIP = 117 };
enum : int { PICK_PARTS = 100, PICK_PARAMS = 101, PICK_FIND = 103, PICK_OK = 104 };

// State of one window. Control vector windows use vector and the script control; parameter windows
// use part, id and type instead.
struct StimWin {
    bool expression = false;
    // The amount one dial unit stands for, and the amount Revert goes back to. Dragging the ruler
    // changes only step.
    double step = 0.0001, stepSaved = 0.0001;
    // orig is the text last put in by set_value. Set does not update it, so Revert returns to the
    // value the window was filled with, not to the last one applied.
    std::string vector, orig, part, id, type;
    // range shows the ruler in place of the value; dirty mirrors the star on the Set button;
    // inactive shuts off the dial when the value is not a number.
    bool range = false, always = false, dirty = false, inactive = false;
    POINT smallest = {};
    // Client size at the previous WM_SIZE. It stays zero until init has run, which makes resize
    // ignore the size messages sent while the dialog is being created.
    SIZE lastClient = {};
};

// Loaded when openWindows leaves zero and deleted when it returns to zero, so the open windows
// share a single copy.
HBITMAP dialBitmap = nullptr;
int openWindows = 0;
int vectorCounter = 0;
// the dial's capture: one at a time for the whole program
HWND capturedBy = nullptr;
// Control id of the dial button held down, or 0 for none; the repeat timer steps by this button.
int pressedButton = 0;
UINT_PTR repeatTimer = 0;
// Client x from which the ruler drag is measured; a negative value means no drag is going on.
int rangeOrigin = -1;

// Gives null before WM_INITDIALOG and after WM_DESTROY has removed the property, so handlers for
// messages that can arrive at those times must test the result.
StimWin *state_of(HWND window)
{
    return static_cast<StimWin *>(GetPropA(window, "procHandle"));
}

RECT child_rect(HWND window, int id)
{
    RECT r = {};
    GetWindowRect(GetDlgItem(window, id), &r);
    // Passing 2 converts both corners of the rectangle from screen to client coordinates in one
    // call, since a RECT has the layout of two POINTs.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

bool run_in_progress()
{
    return ft_curckt && ft_curckt->inProgress;
}

void mark(HWND window, bool dirty)
{
    if (StimWin *s = state_of(window)) {
        s->dirty = dirty;
        SetDlgItemTextA(window, STIM_SET, dirty ? "* Set" : "Set");
    }
}

// Carries the requests of the shared stimulus code back to the shell. It lives only for the length
// of one apply() call and owns nothing; the window is kept as the owner of message boxes.
struct WindowsStimHost : StimHost {
    HWND window;
    explicit WindowsStimHost(HWND w) : window(w) {}
    bool RunInProgress() override { return run_in_progress(); }
    void RunLine(const char *line) override { cp_evloop(line); }
    bool StartIfChanged() override { return SimCtrlStartIfChanged() != 0; }
    void Box(const char *text) override { MessageBoxA(window, text, "", MB_OK); }
};

// Sends the text now in the value field, whether or not it is marked dirty. A control vector also
// sends its script; a parameter window sends the part, id and type that StimWinFill stored. The
// caller clears the star afterwards.
int apply(HWND window)
{
    StimWin *s = state_of(window);
    WindowsStimHost host(window);
    std::string value = DialogItemText(window, STIM_VALUE);
    if (s->expression) {
        std::string script = DialogItemText(window, STIM_SCRIPT);
        return StimApplyVector(host, s->vector.c_str(), value.c_str(), script.c_str(), s->always);
    }
    return StimApplyParam(host, s->part.c_str(), s->id.c_str(), s->type.c_str(), value.c_str(), s->always);
}

// Moves the value by multiple times the step: with the default step of 0.0001, a multiple of 10
// passes 0.001 to StimStepText. Nothing changes without a circuit, during a run, for a multiple of
// 0, or when the text cannot be stepped.
void step_digit(HWND window, int multiple)
{
    StimWin *s = state_of(window);
    if (!ft_curckt || run_in_progress() || !multiple)
        return;
    std::string text = DialogItemText(window, STIM_VALUE).substr(0, 64), stepped;
    if (!StimStepText(text.c_str(), multiple * s->step, &stepped))
        return;
    SetDlgItemTextA(window, STIM_VALUE, stepped.c_str());
    if (s->always) {
        // With Always checked the new value is applied and an idle step is run at once, so a held
        // button acts on the circuit at every repeat. The mark comes last because setting the text
        // above raises EN_CHANGE, which sets the star.
        apply(window);
        idle.stimPending = 1;
        IdleStep(idleHost);
        mark(window, false);
    } else {
        idle.stimPending = 1;
        mark(window, true);
    }
}

// ---- drawing ----

void draw_cell(HDC dc, const RECT &r, int column, int row)
{
    if (!dialBitmap)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, dialBitmap);
    // The bitmap is a grid with one column for each dial button and one row for each look; the
    // cell is stretched to the size place_dial gave the control.
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, column * STIM_CELL_WIDTH,
               row * STIM_CELL_HEIGHT, STIM_CELL_WIDTH, STIM_CELL_HEIGHT, SRCCOPY);
    // The bitmap must be out of the memory DC before that is deleted, as it can be selected into
    // only one DC at a time and is used again for the next cell.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void draw_button(HWND window, HDC dc, int index, bool pressed)
{
    StimWin *s = state_of(window);
    int id = stimDialIds[index];
    // In range mode the range button takes row 1 and the others row 2, whatever is pressed.
    // Otherwise row 1 is the pressed look and row 0 the released one.
    int row = s->range ? (id == STIM_RANGE_BUTTON ? 1 : 2) : pressed ? 1 : 0;
    draw_cell(dc, child_rect(window, id), index, row);
}

// Paints one button directly, without waiting for WM_PAINT, so that a press shows at once. An id
// that is not on the dial, such as the 0 of no button, is meant to fall out at the index test.
void redraw_button(HWND window, int id, bool pressed)
{
    int index = StimDialIndex(id);
    if (index < 0)
        return;
    HDC dc = GetDC(window);
    draw_button(window, dc, index, pressed);
    ReleaseDC(window, dc);
}

void draw_marker(HDC dc, const RECT &r, double step)
{
    // Created once and kept for the life of the program, so it is selected out again below but not
    // deleted.
    static HPEN cyan = CreatePen(PS_SOLID, 1, RGB(0, 255, 255));
    int centre = r.left + StimMarkerX(r.right - r.left, step) + 2;
    int oldMode = SetROP2(dc, R2_XORPEN);
    HGDIOBJ oldPen = SelectObject(dc, cyan);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right edge, so the outline covers centre - 10 to centre + 10, which
    // is symmetric. The null brush and the XOR pen keep the ticks under it visible.
    Rectangle(dc, centre - 10, r.top + 2, centre + 11, r.bottom - 2);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldMode);
}

void draw_ruler(HWND window, const DRAWITEMSTRUCT *item)
{
    StimWin *s = state_of(window);
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    int width = r.right - r.left;
    int x0 = r.left + StimRulerFirstTick(width);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    for (int i = 0; i < STIM_RULER_TICKS; ++i) {
        int x = x0 + i * STIM_TICK_GAP;
        // Every fourth tick starts 20 pixels above the bottom edge, the others 12.
        MoveToEx(dc, x, r.bottom - (i % 4 == 0 ? 20 : 12), nullptr);
        LineTo(dc, x, r.bottom - 4);
        // Labels fall on every eighth tick from the fifth and count from tick 20 as zero: i = 4
        // gives -16, i = 12 gives -8, i = 20 gives 0.
        if (i % 8 == 4) {
            char label[8];
            std::snprintf(label, sizeof label, "%d", i - 20);
            SIZE size = {};
            GetTextExtentPoint32A(dc, label, static_cast<int>(std::strlen(label)), &size);
            TextOutA(dc, x - size.cx / 2, r.top + 1, label, static_cast<int>(std::strlen(label)));
        }
    }
    SelectObject(dc, oldFont);
    // The ruler can be drawn without window state; it then has no marker.
    if (s)
        draw_marker(dc, r, s->step);
}

void paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    for (int i = 0; i < STIM_DIAL_BUTTONS; ++i)
        draw_button(window, dc, i, capturedBy == window && stimDialIds[i] == pressedButton);
    EndPaint(window, &ps);
}

// ---- the dial and the range drag ----

int button_at(HWND window, POINT p)
{
    for (int id : stimDialIds) {
        RECT r = child_rect(window, id);
        if (PtInRect(&r, p))
            return id;
    }
    return 0;
}

// Swaps the value field for the ruler or back, and keeps Set and Always disabled while the value
// is hidden. The strip is invalidated because draw_button picks other bitmap rows in range mode.
void set_range_mode(HWND window, bool on)
{
    StimWin *s = state_of(window);
    s->range = on;
    ShowWindow(GetDlgItem(window, STIM_VALUE), on ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(window, STIM_RULER), on ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(window, STIM_SET), !on);
    EnableWindow(GetDlgItem(window, STIM_ALWAYS), !on);
    RECT strip = child_rect(window, STIM_STRIP);
    InvalidateRect(window, &strip, FALSE);
}

// Stops the repeat timer and gives the mouse back. Does nothing unless this window holds the
// capture, so closing one window cannot end a press in another. It redraws the button, which reads
// the window state, so the state must still exist.
void end_capture(HWND window)
{
    if (capturedBy != window)
        return;
    if (repeatTimer)
        KillTimer(window, repeatTimer);
    repeatTimer = 0;
    capturedBy = nullptr;
    int was = pressedButton;
    pressedButton = 0;
    redraw_button(window, was, false);
    ReleaseCapture();
}

// Handles a press, a move, a timer tick or a release on the dial. A press takes the capture and
// starts the timer; after that each message that gets here steps the value once by the button
// held. Sliding onto another button makes that one the held button.
void dial(HWND window, UINT message, POINT p)
{
    StimWin *s = state_of(window);
    bool captured = capturedBy == window;
    if (message == WM_LBUTTONUP) {
        end_capture(window);
        return;
    }
    // A timer tick carries no position, so it repeats the button already held.
    int id = message == WM_TIMER ? pressedButton : button_at(window, p);
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && !captured) {
        // The range button only toggles the mode and takes no capture. In range mode the other
        // buttons are dead.
        if (id == STIM_RANGE_BUTTON) {
            set_range_mode(window, !s->range);
            return;
        }
        if (!id || s->range)
            return;
        capturedBy = window;
        SetCapture(window);
        repeatTimer = SetTimer(window, 1, STIM_REPEAT_MS, nullptr);
    }
    if (capturedBy != window)
        return;
    // Sliding over a gap or the range button leaves the previous button held.
    if (id && id != pressedButton && id != STIM_RANGE_BUTTON) {
        redraw_button(window, pressedButton, false);
        pressedButton = id;
        redraw_button(window, id, true);
    }
    if (!s->range)
        step_digit(window, StimDialMultiple(pressedButton));
}

// Turns a horizontal drag on the ruler into a new step. Only a press inside the ruler starts a
// drag; moves without one are ignored, and any release ends it.
void range_drag(HWND window, UINT message, POINT p)
{
    StimWin *s = state_of(window);
    if (message == WM_LBUTTONUP) {
        rangeOrigin = -1;
        return;
    }
    RECT ruler = child_rect(window, STIM_RULER);
    if (message == WM_LBUTTONDOWN) {
        if (PtInRect(&ruler, p))
            rangeOrigin = p.x;
        return;
    }
    if (message != WM_MOUSEMOVE || rangeOrigin < 0)
        return;
    // The origin goes by address so that StimRangeDrag can move it along as the drag proceeds.
    double step = StimRangeDrag(s->step, &rangeOrigin, p.x);
    if (step != s->step) {
        s->step = step;
        InvalidateRect(GetDlgItem(window, STIM_RULER), nullptr, FALSE);
    }
}

void mouse(HWND window, UINT message, LPARAM lParam)
{
    StimWin *s = state_of(window);
    if (!s)
        return;
    // The cast to short keeps the sign: with the mouse captured left of the window, x arrives as
    // 0xFFFB and must become -5, not 65531.
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    RECT strip = child_rect(window, STIM_STRIP);
    bool inStrip = PtInRect(&strip, p) != FALSE;
    bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    // Presses count only in the strip. Once captured, a release or a timer tick reaches the dial
    // wherever the pointer is, while moves outside the strip do not; the last button thus goes on
    // repeating until the release.
    if (!s->inactive && ((press && inStrip) || (capturedBy == window && (inStrip || message == WM_LBUTTONUP ||
                                                                        message == WM_TIMER)))) {
        dial(window, message, p);
        return;
    }
    if (s->range && (press || message == WM_MOUSEMOVE || message == WM_LBUTTONUP))
        range_drag(window, message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : message, p);
    else if (message == WM_LBUTTONUP)
        range_drag(window, message, p);
}

// ---- buttons ----

void revert(HWND window)
{
    StimWin *s = state_of(window);
    if (s->range) {
        s->step = s->stepSaved;
        InvalidateRect(GetDlgItem(window, STIM_RULER), nullptr, FALSE);
        return;
    }
    if (DialogItemText(window, STIM_VALUE) != s->orig) {
        SetDlgItemTextA(window, STIM_VALUE, s->orig.c_str());
        mark(window, true);
    }
    s->step = s->stepSaved;
}

void command(HWND window, int id, int code)
{
    StimWin *s = state_of(window);
    switch (id) {
    case STIM_SET:
        apply(window);
        mark(window, false);
        break;
    case STIM_REVERT: revert(window); break;
    case STIM_ALWAYS: s->always = IsDlgButtonChecked(window, STIM_ALWAYS) == BST_CHECKED; break;
    case STIM_VALUE:
        if (code == EN_CHANGE)
            mark(window, true);
        break;
    case IDOK:
    // Both close the window without applying a value that is still marked dirty.
    case IDCANCEL: DestroyWindow(window); break;
    default: break;
    }
}

// The dial's cells at 16 x 22 times the dialog-unit scale, in a row along the strip.
void place_dial(HWND window)
{
    RECT strip = child_rect(window, STIM_STRIP);
    // Adding 0.5 rounds to the nearest pixel: at a scale of 1.25 the height 22 gives 27.5 and
    // becomes 28.
    int w = static_cast<int>(STIM_CELL_WIDTH * dialogScale + 0.5), h = static_cast<int>(STIM_CELL_HEIGHT * dialogScale + 0.5);
    for (int i = 0; i < STIM_DIAL_BUTTONS; ++i)
        MoveWindow(GetDlgItem(window, stimDialIds[i]), strip.left + i * w, strip.top, w, h, FALSE);
    // The strip is fitted exactly around the cells, since mouse() uses its rectangle to decide
    // whether a press belongs to the dial.
    MoveWindow(GetDlgItem(window, STIM_STRIP), strip.left, strip.top, STIM_DIAL_BUTTONS * w, h, FALSE);
}

// Attaches the state that WM_DESTROY frees and counts the window for the shared bitmap. The sizes
// are recorded last: the outer size at creation becomes the smallest one allowed, and the client
// size is the base for resize.
void init(HWND window, bool expression)
{
    StimWin *s = new StimWin;
    s->expression = expression;
    SetPropA(window, "procHandle", s);
    SetPropA(window, "expressionFlag", reinterpret_cast<HANDLE>(expression ? 1 : 0));
    BLD_SetWindowIcon(window, "VX4TOOL");
    if (openWindows++ == 0)
        dialBitmap = LoadBitmapA(appInstance, "DIALBTNS");
    place_dial(window);
    if (expression)
        SendDlgItemMessageA(window, STIM_SCRIPT, WM_SETFONT, reinterpret_cast<WPARAM>(CourierFont(-12)), FALSE);
    SendDlgItemMessageA(window, STIM_VALUE, EM_LIMITTEXT, 63, 0);
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    s->smallest = POINT{outer.right - outer.left, outer.bottom - outer.top};
    s->lastClient = SIZE{client.right, client.bottom};
}

// Gives the script edit the whole change in client size: if the client grows from 300 to 340
// pixels wide, the edit grows by 40. The new size must be stored each time, or the same growth
// would be added again.
void resize(HWND window, int width, int height)
{
    StimWin *s = state_of(window);
    if (!s || !s->expression || !s->lastClient.cx)
        return;
    RECT r = child_rect(window, STIM_SCRIPT);
    MoveWindow(GetDlgItem(window, STIM_SCRIPT), r.left, r.top, r.right - r.left + width - s->lastClient.cx,
               r.bottom - r.top + height - s->lastClient.cy, TRUE);
    s->lastClient = SIZE{width, height};
}

INT_PTR CALLBACK stim_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    if (BLD_DialogHook(window, message, wParam, lParam, BLD_ALIGN_MODELESS, BLD_HELP_STIMULUS, &hooked))
        return hooked;
    switch (message) {
    case WM_INITDIALOG:
        init(window, lParam != 0);
        return TRUE;
    case WM_COMMAND:
        // Controls can send notifications while the dialog is being created, before the state
        // exists, and command() uses the state without testing it.
        if (state_of(window))
            command(window, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_PAINT:
        paint(window);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != STIM_RULER)
            return FALSE;
        draw_ruler(window, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        mouse(window, message, lParam);
        return TRUE;
    case WM_TIMER:
        mouse(window, WM_TIMER, 0);
        return TRUE;
    case WM_GETMINMAXINFO:
        if (StimWin *s = state_of(window); s && s->expression)
            reinterpret_cast<MINMAXINFO *>(lParam)->ptMinTrackSize = s->smallest;
        return TRUE;
    case WM_SIZE:
        resize(window, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_USER + 1: {
        HWND focus = GetFocus();
        // A dialog procedure returns only whether it handled the message, so the answer goes
        // through DWLP_MSGRESULT: the script edit's handle if it has the focus, else 0.
        SetWindowLongPtrA(window, DWLP_MSGRESULT,
                          focus && focus == GetDlgItem(window, STIM_SCRIPT) ? reinterpret_cast<LONG_PTR>(focus) : 0);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        if (prefStimWindow == window)
            prefStimWindow = nullptr;
        // Must come before the delete, because releasing the button redraws it from the window
        // state.
        end_capture(window);
        delete state_of(window);
        RemovePropA(window, "procHandle");
        RemovePropA(window, "expressionFlag");
        if (--openWindows == 0 && dialBitmap) {
            DeleteObject(dialBitmap);
            dialBitmap = nullptr;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

HWND create(HWND parent, const char *templateName, bool expression)
{
    // WM_INITDIALOG runs inside this call with the expression flag as its lParam, so the state is
    // already attached when the call returns.
    HWND window = CreateDialogParamA(appInstance, templateName, parent ? parent : mainWindow, stim_proc,
                                     expression ? 1 : 0);
    if (!window) {
        CannotCreateDialog(templateName);
        return nullptr;
    }
    // the last one opened is the preference file's "StimWin"
    prefStimWindow = window;
    if (!ApplyWindowPosition("StimWin"))
        PlaceToolWindow(window, false);
    return window;
}

void set_value(HWND window, const char *value)
{
    StimWin *s = state_of(window);
    SetDlgItemTextA(window, STIM_VALUE, value);
    s->orig = value;
    // Must follow the text change, whose EN_CHANGE marks the window dirty; a freshly filled value
    // has to start without the star.
    mark(window, false);
}

// ---- the picker ----

const int pickLists[] = {PICK_PARTS, PICK_PARAMS};
// A single shared instance is enough because SelStimOpen allows one picker at a time.
ListPicker pickPicker = {pickLists, 2};

// Opens a new window for the selected part and parameter, and does nothing unless both are
// selected. The window is shown after it is filled, and the picker stays open for further choices.
void open_stimulus(HWND picker)
{
    LRESULT part = SendDlgItemMessageA(picker, PICK_PARTS, LB_GETCURSEL, 0, 0);
    LRESULT param = SendDlgItemMessageA(picker, PICK_PARAMS, LB_GETCURSEL, 0, 0);
    if (part == LB_ERR || param == LB_ERR)
        return;
    std::string partName = ListItemText(GetDlgItem(picker, PICK_PARTS), part);
    std::string line = ListItemText(GetDlgItem(picker, PICK_PARAMS), param);
    HWND window = StimWinCreate(mainWindow);
    if (!window)
        return;
    StimWinFill(window, partName.c_str(), line.c_str());
    ShowWindow(window, SW_SHOW);
}

void picker_chosen(HWND picker, int list)
{
    if (list == PICK_PARTS) {
        HWND params = GetDlgItem(picker, PICK_PARAMS);
        SendMessageA(params, LB_RESETCONTENT, 0, 0);
        LRESULT at = SendDlgItemMessageA(picker, PICK_PARTS, LB_GETCURSEL, 0, 0);
        if (at != LB_ERR)
            FillListFromQuery(params, 4, ListItemText(GetDlgItem(picker, PICK_PARTS), at).c_str());
        // Refilling the list drops the old parameter selection, so OK stays off until a parameter
        // of the new part is chosen.
        EnableWindow(GetDlgItem(picker, PICK_OK), FALSE);
    } else if (list == PICK_PARAMS) {
        EnableWindow(GetDlgItem(picker, PICK_OK), TRUE);
    }
}

INT_PTR CALLBACK picker_proc(HWND picker, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR hooked = 0;
    if (BLD_DialogHook(picker, message, wParam, lParam, BLD_ALIGN_MODELESS, BLD_HELP_STIM_PICKER, &hooked))
        return hooked;
    switch (message) {
    case WM_INITDIALOG:
        BLD_SetWindowIcon(picker, "VX4TOOL");
        pickPicker.chosen = picker_chosen;
        pickPicker.pick = open_stimulus;
        pickPicker.pickList = PICK_PARAMS;
        PickerAttach(picker, &pickPicker, PICK_FIND);
        for (int id : {PICK_PARTS, PICK_PARAMS})
            SendDlgItemMessageA(picker, id, WM_SETFONT, reinterpret_cast<WPARAM>(CourierFont(12)), FALSE);
        SendDlgItemMessageA(picker, PICK_FIND, WM_SETFONT, reinterpret_cast<WPARAM>(CourierFont(13)), FALSE);
        SendDlgItemMessageA(picker, PICK_PARAMS, LB_SETHORIZONTALEXTENT, 600, 0);
        FillListFromQuery(GetDlgItem(picker, PICK_PARTS), 1, "");
        EnableWindow(GetDlgItem(picker, PICK_OK), FALSE);
        return TRUE;
    case WM_PAINT:
        // The frame is drawn from a posted message so that it comes after the default painting,
        // which returning FALSE lets run.
        PostMessageA(picker, WM_USER + 2, 0, 0);
        return FALSE;
    case WM_USER + 2:
        PickerDrawFrame(picker, &pickPicker);
        return TRUE;
    case WM_CTLCOLORLISTBOX:
        // This message is an exception among dialog messages: the brush is returned directly. A
        // stock brush needs no deleting.
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        if ((id == PICK_PARTS || id == PICK_PARAMS) && code == LBN_SELCHANGE)
            picker_chosen(picker, id);
        else if (id == PICK_PARAMS && code == LBN_DBLCLK)
            open_stimulus(picker);
        else if (id == PICK_FIND && code == EN_CHANGE)
            PickerFindChanged(picker, &pickPicker, PICK_FIND);
        else if (id == PICK_OK || (id == IDOK && IsWindowEnabled(GetDlgItem(picker, PICK_OK))))
            open_stimulus(picker);
        else if (id == IDCANCEL)
            DestroyWindow(picker);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(picker);
        return TRUE;
    case WM_DESTROY:
        // Lets the next SelStimOpen create a new picker instead of focusing a destroyed window.
        stimPickerWindow = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// Finds the top-level window of a message and returns it only if it carries the state property. A
// message posted to the thread has no window and gives null.
HWND StimWinOfMessage(const MSG *msg)
{
    HWND root = msg->hwnd ? GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
    return root && state_of(root) ? root : nullptr;
}

HWND ExprWinCreate(HWND parent)
{
    HWND window = create(parent, "EXPRWIN", true);
    if (!window)
        return nullptr;
    StimWin *s = state_of(window);
    // Counted only after the window exists, so a failed creation uses no number. The title and the
    // vector name share it, as in "Control Vector 3" and "CtrlVec3", and closing a window does not
    // free its number.
    int n = ++vectorCounter;
    char text[40];
    std::snprintf(text, sizeof text, "Control Vector %d", n);
    SetWindowTextA(window, text);
    std::snprintf(text, sizeof text, "CtrlVec%d", n);
    s->vector = text;
    s->step = s->stepSaved = 0.0001;
    set_value(window, "1.00000");
    return window;
}

void StimWinWriteAlter(HWND window, const char *selection)
{
    StimWin *s = state_of(window);
    if (!s)
        return;
    std::string line = StimAlterLine(selection, s->vector.c_str());
    // Replaces the selection in the script, or inserts at the caret if there is none; TRUE lets
    // the user undo it.
    if (!line.empty())
        SendDlgItemMessageA(window, STIM_SCRIPT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
}

// Grows the window until the script edit can show the given number of lines, and never shrinks it.
// With a text height of 15, 10 lines need 150 pixels; if the edit has 120, the window grows by 30
// and WM_SIZE passes that on to the edit.
void ExprWinFitLines(HWND window, int lines)
{
    HWND edit = GetDlgItem(window, STIM_SCRIPT);
    HDC dc = GetDC(edit);
    // This must be the font init gives the edit, or the measured height would not match its lines.
    HGDIOBJ old = SelectObject(dc, CourierFont(-12));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    RECT r;
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    int missing = lines * static_cast<int>(tm.tmHeight) - (r.bottom - r.top);
    if (missing <= 0)
        return;
    RECT outer;
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + missing,
                 SWP_NOMOVE | SWP_NOZORDER);
}

HWND StimWinCreate(HWND parent)
{
    return create(parent, "STIMULUS", false);
}

// Binds a window to one parameter. The name is what precedes the first space in line and must have
// 1 to 15 characters: part "v1" and line "dc 5" give the title "v1:dc". If the name is refused,
// the window is left as it was.
void StimWinFill(HWND window, const char *part, const char *line)
{
    StimWin *s = state_of(window);
    if (!s || !part || !line)
        return;
    size_t n = std::strcspn(line, " ");
    std::string id, type;
    if (n < 1 || n > 15 || !StimIdAndType(line, &id, &type))
        return;
    std::string title = std::string(part) + ":" + std::string(line, n);
    SetWindowTextA(window, title.c_str());
    s->part = part;
    s->id = id;
    s->type = type;
    char value[64];
    // A nonzero result means no value could be formatted, and a default text is used instead.
    if (FormatParamValue(part, id.c_str(), type.c_str(), value, sizeof value))
        std::snprintf(value, sizeof value, "100.000");
    set_value(window, value);
    double number = 0;
    if (ft_scaled_atof(value, &number)) {
        // The first step follows from the size of the value and is also the one Revert restores.
        s->step = s->stepSaved = StimStepSize(number);
        return;
    }
    // Disabling the controls is not enough, because the dialog itself handles the dial's mouse
    // messages; this flag makes mouse() keep them from the dial.
    s->inactive = true;
    for (int control : {STIM_SET, STIM_REVERT, STIM_ALWAYS, STIM_STRIP, STIM_VALUE})
        EnableWindow(GetDlgItem(window, control), FALSE);
}

// Brings an open picker to the front of input instead of making a second one. A null template name
// selects the standard dialog.
void SelStimOpen(HWND parent, const char *templateName)
{
    if (stimPickerWindow) {
        SetFocus(stimPickerWindow);
        return;
    }
    const char *name = templateName ? templateName : "SELSTIM";
    stimPickerWindow = CreateDialogA(appInstance, name, parent, picker_proc);
    if (!stimPickerWindow) {
        CannotCreateDialog(name);
        return;
    }
    PlaceToolWindow(stimPickerWindow, false);
    ShowWindow(stimPickerWindow, SW_SHOW);
}
