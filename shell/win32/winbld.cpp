// The builder run time: string-table message boxes, bitmaps and owner-drawn 3-D buttons, scroll
// offsets and fonts and brushes kept as window properties, aligned child bars, grey colouring,
// the F1 help mode, the default window procedures and the dialog-item helpers.
#include "shell/win32/winbld.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/win32/winshell.h"

// Supplies the window behaviour that the program's dialogs and windows share: drawing, scrolling,
// docking of child bars, colours and help. Window and dialog procedures pass messages through
// BLD_WindowHook or BLD_DialogHook first and do their own work only when these return 0 or false.
// State of a single window, such as scroll offsets, fonts and brushes, lives in window properties
// that must be removed before the window goes. Help mode and the help path are shared by the whole
// process. Two registered messages tie windows together, one asking a child for its alignment and
// one requesting help.
extern std::string programDirectory;

namespace {

const char *const CAPTION = "Voltrax4";
const char *const PROP_HSCROLL = "BLDPROPHSCROLLED";
const char *const PROP_VSCROLL = "BLDPROPVSCROLLED";
const char *const PROP_FONT = "BLDCTRLPROPHFONT";
const char *const PROP_BRUSH = "BLDPROPHBRUSH";
// grey dialogs, buttons, scroll bars and statics; edits, list and combo boxes keep theirs
constexpr unsigned COLOUR_FLAGS = 0x63;
// The same shade as the stock LTGRAY_BRUSH, so text backgrounds blend into the face behind them.
const COLORREF GREY = RGB(192, 192, 192);
const COLORREF DARK_GREY = RGB(127, 127, 127);

// Set by Shift+F1; while it is on, the next WM_COMMAND is taken as a request for help. Escape,
// plain F1, that command or a WM_ACTIVATE turns it off.
bool helpMode = false;
// Turns true at the first successful help call other than HELP_QUIT and stays true, so that
// quitting can be skipped if help was not used.
bool helpOpened = false;
// Built at the first BLD_WinHelp that gets past the quit test and then kept, so programDirectory
// must be set by then. The file name is appended directly, so the directory has to end in a
// separator.
std::string helpPath;

UINT toolbar_message()
{
    // Windows returns the same id for the same string, so it is registered once and cached.
    static UINT id = RegisterWindowMessageA("BLDToolbarMessage");
    return id;
}

UINT help_message()
{
    static UINT id = RegisterWindowMessageA("BLDHelpMessage");
    return id;
}

HCURSOR help_cursor()
{
    HCURSOR cursor = LoadCursorA(appInstance, "HELP");
    return cursor ? cursor : LoadCursor(nullptr, IDC_HELP);
}

void set_help_mode(bool on)
{
    helpMode = on;
    // Changes the pointer at once instead of waiting for the next WM_SETCURSOR.
    SetCursor(on ? help_cursor() : LoadCursor(nullptr, IDC_ARROW));
}

// The high bit marks a pressed key and makes the SHORT negative. This state matches the message
// being processed, unlike async_key_down, which reads the key as it is now.
bool key_down(int key) { return GetKeyState(key) < 0; }

// The colour bit of a control class; 0 for a class that is never coloured.
unsigned colour_bit(const char *className)
{
    struct Class { const char *name; unsigned bit; };
    static const Class classes[] = {{"BUTTON", 1u << 1}, {"COMBOBOX", 1u << 2},
                                    {"LISTBOX", 1u << 3}, {"EDIT", 1u << 4},
                                    {"SCROLLBAR", 1u << 5}, {"STATIC", 1u << 6}};
    // Compared without case, since Windows class names ignore it and the system may report
    // "Button".
    for (const Class &c : classes)
        if (!_stricmp(className, c.name))
            return c.bit;
    return 0;
}

HBRUSH grey_background(HDC dc)
{
    // Callers that only want the brush pass a null dc. The brush is a stock object and needs no
    // deletion.
    if (dc)
        SetBkColor(dc, GREY);
    return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

int alignment_of(HWND child)
{
    // A child that does not know the message leaves this 0 in place and so counts as not aligned.
    // The child writes through the pointer, so it must live in the same process.
    int code = 0;
    SendMessageA(child, toolbar_message(), 0, reinterpret_cast<LPARAM>(&code));
    return code;
}

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    // LineTo leaves out the end pixel, so callers give an end point one past the last pixel they
    // want drawn.
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// Two bevel lines on each side of the face, the first colour on the upper left.
void bevel(HDC dc, int x, int y, int width, int height, COLORREF upperLeft, COLORREF lowerRight)
{
    HPEN light = CreatePen(PS_SOLID, 1, upperLeft);
    HPEN dark = CreatePen(PS_SOLID, 1, lowerRight);
    HGDIOBJ old = SelectObject(dc, light);
    for (int i = 0; i < 2; i++) {
        line(dc, x + i, y + height - 1 - i, x + i, y + i);
        line(dc, x + i, y + i, x + width - i, y + i);
    }
    SelectObject(dc, dark);
    // Drawn second, so the lower right colour takes the corner pixels that both loops touch. With
    // x = 0 and width = 10 the vertical lines are at 9 and 8.
    for (int i = 0; i < 2; i++) {
        line(dc, x + width - 1 - i, y + i, x + width - 1 - i, y + height - i);
        line(dc, x + i, y + height - 1 - i, x + width - i, y + height - 1 - i);
    }
    // A pen cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

bool async_key_down(WPARAM key) { return GetAsyncKeyState(static_cast<int>(key)) < 0; }

}  // namespace

// ---- message boxes and bitmaps ----

int BLD_StringMessageBox(HWND window, UINT id, const char *name, UINT type)
{
    char text[BLD_MESSAGE_MAX + 1] = "";
    // With id 0 the string table is skipped and the message is built from an empty text and the
    // name.
    if (id && LoadStringA(appInstance, id, text, sizeof text) <= 0) {
        MessageBoxA(nullptr, "Cannot load string.", CAPTION, MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
        return 0;
    }
    char box[BLD_MESSAGE_MAX + 1];
    BLD_MessageText(text, name, box);
    return MessageBoxA(window, box, CAPTION, type);
}

int BLD_ErrorMessage(HWND window, UINT id, const char *name, UINT type)
{
    return BLD_StringMessageBox(window, id, name, type);
}

int BLD_BlitBitmap(HDC dc, const char *bitmap, int x, int y, int width, int height, DWORD rop,
                   int stretch)
{
    HBITMAP picture = LoadBitmapA(appInstance, bitmap);
    if (!picture) {
        BLD_ErrorMessage(nullptr, BLD_ERR_BITMAP, bitmap, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    BITMAP info = {};
    GetObjectA(picture, sizeof info, &info);
    // Stretching scales the whole bitmap to the target; otherwise width by height pixels are
    // copied unscaled from its upper left corner.
    if (stretch)
        StretchBlt(dc, x, y, width, height, memory, 0, 0, info.bmWidth, info.bmHeight, rop);
    else
        BitBlt(dc, x, y, width, height, memory, 0, 0, rop);
    // The bitmap must be out of the memory context before it can be deleted. It is loaded anew on
    // each call, so it has to be freed here.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
    return 1;
}

// ---- owner-drawn controls ----

int BLD_DrawItem(HWND, const DRAWITEMSTRUCT *item)
{
    if (item->CtlType != ODT_BUTTON)
        return 0;
    char text[32] = "";
    GetWindowTextA(item->hwndItem, text, sizeof text);
    // The window text serves as a mark that selects the plain 3-D look and is not drawn. A longer
    // text is cut to 31 characters and does not match.
    if (std::strcmp(text, "WMP3DBUTTON") != 0)
        return 0;
    BLD_Draw3DButton(item, "", 0);
    return 1;
}

void BLD_DrawBitmapItem(const DRAWITEMSTRUCT *item, const char *bitmap, int stretch)
{
    // Devices that cannot copy bitmaps get no picture.
    if (!(GetDeviceCaps(item->hDC, RASTERCAPS) & RC_BITBLT))
        return;
    const RECT &r = item->rcItem;
    BLD_BlitBitmap(item->hDC, bitmap, r.left, r.top, r.right - r.left, r.bottom - r.top, SRCCOPY,
                   stretch);
}

void BLD_Draw3DButton(const DRAWITEMSTRUCT *item, const char *picture, int stretch)
{
    // A change of focus alone draws nothing.
    if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    HDC dc = item->hDC;
    bool selected = item->itemState & ODS_SELECTED;
    // The margin leaves room for the outline one pixel outside the face. A 40 by 20 item has a 34
    // by 14 face at (3,3), and when pressed a 32 by 12 face at (4,4).
    int inset = selected ? 4 : 3;
    RECT face = item->rcItem;
    InflateRect(&face, -inset, -inset);
    int width = face.right - face.left, height = face.bottom - face.top;
    if (!picture || !*picture) {
        FillRect(dc, &face, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    } else if (HICON icon = LoadIconA(appInstance, picture)) {
        DrawIcon(dc, face.left, face.top, icon);
    } else {
        BLD_BlitBitmap(dc, picture, face.left, face.top, width, height, SRCCOPY, stretch);
    }
    // Greying overwrites every second pixel; odd rows start one pixel further right, which gives a
    // checkerboard through which the picture stays visible.
    if (item->itemState & (ODS_DISABLED | ODS_GRAYED))
        for (int y = face.top; y < face.bottom; y++)
            for (int x = face.left + (y & 1); x < face.right; x += 2)
                SetPixel(dc, x, y, GREY);
    // The bevel lies on the outer pixels of the face, so it must be drawn after the picture and
    // the greying.
    BLD_Draw3DFrame(dc, face.left, face.top, width, height, selected);
}

void BLD_DrawPictureButton(const DRAWITEMSTRUCT *item, const char *normal, const char *focus,
                           const char *selected, const char *greyed, int stretch)
{
    auto given = [](const char *name) { return name && *name; };
    // Without pictures for the other states the 3-D button shows them by its bevel; once one is
    // given, plain pictures are drawn without a frame.
    if (!given(focus) && !given(selected) && !given(greyed)) {
        BLD_Draw3DButton(item, normal, stretch);
        return;
    }
    // Greyed goes before selected and selected before focus. A state without its own picture falls
    // through to the next one, so a disabled button that has the focus may show the focus picture.
    const char *picture = normal;
    if ((item->itemState & (ODS_DISABLED | ODS_GRAYED)) && given(greyed))
        picture = greyed;
    else if ((item->itemState & ODS_SELECTED) && given(selected))
        picture = selected;
    else if ((item->itemState & ODS_FOCUS) && given(focus))
        picture = focus;
    BLD_DrawBitmapItem(item, picture, stretch);
}

void BLD_Draw3DFrame(HDC dc, int x, int y, int width, int height, int pressed)
{
    // On a two-colour device both grey tones become white.
    bool twoColours = GetDeviceCaps(dc, NUMCOLORS) == 2;
    COLORREF dark = twoColours ? RGB(255, 255, 255) : DARK_GREY;
    COLORREF light = twoColours ? RGB(255, 255, 255) : GREY;
    // The hollow brush keeps Rectangle from painting over the face.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // Rectangle leaves out its right and bottom edge, so these bounds put the black outline
    // exactly one pixel outside the face on all four sides.
    Rectangle(dc, x - 1, y - 1, x + width + 1, y + height + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (!pressed) {
        bevel(dc, x, y, width, height, RGB(255, 255, 255), dark);
        return;
    }
    // Pressed swaps the two bevel colours and adds a third line on the upper left, two pixels in,
    // just inside the two bevel lines.
    bevel(dc, x, y, width, height, dark, RGB(255, 255, 255));
    HPEN inner = CreatePen(PS_SOLID, 1, light);
    HGDIOBJ old = SelectObject(dc, inner);
    line(dc, x + 2, y + height - 3, x + 2, y + 2);
    line(dc, x + 2, y + 2, x + width - 2, y + 2);
    SelectObject(dc, old);
    DeleteObject(inner);
}

// ---- scrolling of dialog contents ----

void BLD_GetScrollProps(HWND window, int *x, int *y)
{
    *x = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(window, PROP_HSCROLL)));
    *y = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(window, PROP_VSCROLL)));
}

void BLD_SetScrollProps(HWND window, int x, int y)
{
    const char *names[] = {PROP_HSCROLL, PROP_VSCROLL};
    const int values[] = {x, y};
    for (int i = 0; i < 2; i++) {
        // A missing property reads as 0, so an offset of 0 is stored by removing it. Setting both
        // to 0 therefore also cleans up the window.
        if (values[i])
            SetPropA(window, names[i], reinterpret_cast<HANDLE>(static_cast<INT_PTR>(values[i])));
        else
            RemovePropA(window, names[i]);
    }
}

void BLD_RemoveScrollProps(HWND window) { BLD_SetScrollProps(window, 0, 0); }

void BLD_DoScroll(HWND window, UINT message, int code, int thumb, int lineY, int lineX, int pageY,
                  int pageX, int marginX, int marginY, int invalidate)
{
    // Other messages are ignored, so a window procedure can pass on whatever it receives.
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return;
    BldScrollArgs a{};
    a.horizontal = message == WM_HSCROLL;
    a.code = code;
    a.thumb = thumb;
    a.lineY = lineY;
    a.lineX = lineX;
    a.pageY = pageY;
    a.pageX = pageX;
    a.marginX = marginX;
    a.marginY = marginY;
    LONG units = GetDialogBaseUnits();
    a.baseUnitX = LOWORD(units);
    a.baseUnitY = HIWORD(units);
    RECT client;
    GetClientRect(window, &client);
    a.clientWidth = client.right;
    a.clientHeight = client.bottom;
    // The content size is the furthest right and bottom edge of the children in client
    // coordinates. These are their present, already scrolled positions, which is why the current
    // offsets go into the step as well.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
        a.extentX = std::max<int>(a.extentX, r.right);
        a.extentY = std::max<int>(a.extentY, r.bottom);
    }
    BLD_GetScrollProps(window, &a.offsetX, &a.offsetY);
    BldScrollResult r = BLD_ScrollStep(a);
    if (!r.changed)
        return;
    // The content moves against the offset: going from 20 to 50 scrolls by -30, so the children
    // move up or left by 30 pixels.
    ScrollWindow(window, a.offsetX - r.offsetX, a.offsetY - r.offsetY, nullptr, nullptr);
    if (r.limitX)
        SetScrollPos(window, SB_HORZ, r.barX, TRUE);
    if (r.limitY)
        SetScrollPos(window, SB_VERT, r.barY, TRUE);
    if (invalidate)
        InvalidateRect(window, nullptr, TRUE);
    // Stored last, since the scroll distance above is the difference between the old and the new
    // offsets.
    BLD_SetScrollProps(window, r.offsetX, r.offsetY);
}

void BLD_ScrollWindow(HWND window, UINT message, int code, int thumb, int lineY, int lineX,
                      int pageY, int pageX, int marginX, int marginY, int invalidate)
{
    BLD_DoScroll(window, message, code, thumb, lineY, lineX, pageY, pageX, marginX, marginY,
                 invalidate);
}

// ---- aligned children ----

void BLD_LayoutAlignedChildren(HWND window, UINT message, WPARAM sizeType, int width, int height,
                               int inside)
{
    // Minimizing is ignored, so the bars keep their last layout.
    if (message != WM_SIZE || (sizeType != SIZE_RESTORED && sizeType != SIZE_MAXIMIZED))
        return;
    // The first pass adds up the thickness of the bars on each side; the second needs these totals
    // to know how long the bars of the other sides may be.
    int top = 0, bottom = 0, left = 0, right = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        switch (alignment_of(child)) {
        case BLD_ALIGN_TOP: top += r.bottom - r.top; break;
        case BLD_ALIGN_BOTTOM: bottom += r.bottom - r.top; break;
        case BLD_ALIGN_LEFT: left += r.right - r.left; break;
        case BLD_ALIGN_RIGHT: right += r.right - r.left; break;
        default: break;
        }
    }
    // bars of one side stack from the edge inwards
    int atTop = 0, atBottom = height, atLeft = 0, atRight = width;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        int w = r.right - r.left, h = r.bottom - r.top;
        // With inside set, top and bottom bars take the full width and side bars fit between them;
        // otherwise it is the reverse. At 800 by 600 with 30 on top, 20 at the bottom and 50 on
        // the left, the left bar is 550 high in the first case, and the top bar is 750 wide in the
        // second.
        int spanX = inside ? 0 : left, spanW = inside ? width : width - left - right;
        int spanY = inside ? top : 0, spanH = inside ? height - top - bottom : height;
        switch (alignment_of(child)) {
        // Children are placed in window order, so two top bars of heights 30 and 20 land at y 0
        // and 30.
        case BLD_ALIGN_TOP: MoveWindow(child, spanX, atTop, spanW, h, TRUE); atTop += h; break;
        case BLD_ALIGN_BOTTOM: atBottom -= h; MoveWindow(child, spanX, atBottom, spanW, h, TRUE); break;
        case BLD_ALIGN_LEFT: MoveWindow(child, atLeft, spanY, w, spanH, TRUE); atLeft += w; break;
        case BLD_ALIGN_RIGHT: atRight -= w; MoveWindow(child, atRight, spanY, w, spanH, TRUE); break;
        default: continue;
        }
        InvalidateRect(child, nullptr, TRUE);
    }
    // The MDI client takes what the bars leave over; this applies to the main window only.
    if (window == mainWindow && mdiClient)
        MoveWindow(mdiClient, left, top, width - left - right, height - top - bottom, TRUE);
}

void BLD_FocusAlignedChild(HWND window)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (alignment_of(child) == BLD_ALIGN_FOCUS) {
            SetFocus(child);
            return;
        }
}

void BLD_RefocusAligned(HWND window)
{
    HWND active = GetActiveWindow();
    // Focus is left alone while another window of this thread, such as a dialog, is active.
    if (active && active != mainWindow)
        return;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int code = alignment_of(child);
        // The codes are compared as a range, so this relies on the order of their values from
        // BLD_ALIGN_TOP to BLD_ALIGN_FOCUS.
        if (code >= BLD_ALIGN_TOP && code <= BLD_ALIGN_FOCUS)
            SetFocus(child);
    }
}

// ---- fonts and brushes ----

int BLD_SetCtlFont(HWND dialog, int id, int height, int width, int escapement, int orientation,
                   int weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                   BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                   const char *face)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    HFONT font = CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                             strikeOut, charSet, outPrecision, clipPrecision, quality,
                             pitchAndFamily, face);
    if (!font)
        return 0;
    // The old font is released only once the new one exists, so a failed creation leaves the
    // control as it was. The property owns the font until BLD_FreeCtlFont or the next call.
    BLD_FreeCtlFont(dialog, id);
    SetPropA(control, PROP_FONT, font);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return 1;
}

void BLD_FreeCtlFont(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return;
    // Taking the property away returns the handle, so a second call finds nothing and does no
    // harm.
    if (HANDLE font = RemovePropA(control, PROP_FONT)) {
        SendMessageA(control, WM_SETFONT, 0, FALSE);
        DeleteObject(font);
    }
}

void BLD_SetBrushProp(HWND window, COLORREF colour)
{
    // Frees an earlier brush, which would be lost when the property is overwritten.
    BLD_DeleteBrushProp(window);
    if (HBRUSH brush = CreateSolidBrush(colour))
        SetPropA(window, PROP_BRUSH, brush);
}

void BLD_DeleteBrushProp(HWND window)
{
    if (HANDLE brush = RemovePropA(window, PROP_BRUSH))
        DeleteObject(brush);
}

HBRUSH BLD_GetBrushProp(HWND window)
{
    // The order is the window's own brush, the grey of its class, the class background and at last
    // white. The caller must not delete the result, as it belongs to the property, the class or
    // the system.
    if (HANDLE brush = GetPropA(window, PROP_BRUSH))
        return static_cast<HBRUSH>(brush);
    if (HBRUSH grey = BLD_CtlColor(window, nullptr))
        return grey;
    if (HBRUSH background = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND)))
        return background;
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

void BLD_SelectBrushProp(HWND window, HDC dc)
{
    int x, y;
    BLD_GetScrollProps(window, &x, &y);
    // Shifts the brush origin with the scrolled content so that a pattern stays aligned with it:
    // an offset of 30 gives an origin of -30. The brush that was selected before is not returned,
    // so a caller who needs it must save the context.
    SetBrushOrgEx(dc, -x, -y, nullptr);
    SelectObject(dc, BLD_GetBrushProp(window));
}

// ---- colours, help and defaults ----

HBRUSH BLD_CtlColor(HWND control, HDC dc)
{
    char className[32] = "";
    if (!control || !GetClassNameA(control, className, sizeof className))
        return nullptr;
    // Bit 0 switches colouring as a whole and the other bits choose classes. STATIC is 0x40 and
    // lies in 0x63, while EDIT is 0x10 and does not, so edits give null and keep their default
    // colours.
    if (!(COLOUR_FLAGS & 1) || !(colour_bit(className) & COLOUR_FLAGS))
        return nullptr;
    return grey_background(dc);
}

bool BLD_DialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int align,
                    int helpContext, INT_PTR *result)
{
    LRESULT hooked = 0;
    // The last argument marks the window as a dialog. The result is written only when the hook
    // handled the message.
    if (!BLD_WindowHook(dialog, message, wParam, lParam, align, helpContext, &hooked, 1))
        return false;
    *result = static_cast<INT_PTR>(hooked);
    return true;
}

int BLD_SetWindowIcon(HWND window, const char *icon)
{
    auto load = [icon](int width, int height) {
        // Shared icons belong to the system and are not destroyed here.
        return static_cast<HICON>(LoadImageA(appInstance, icon, IMAGE_ICON, width, height, LR_SHARED));
    };
    HICON large = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    HICON little = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    // Both sizes must load before either is set, so a failure leaves the window's icons unchanged.
    if (!large || !little) {
        BLD_ErrorMessage(window, BLD_ERR_ICON, icon, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
    return 1;
}

int BLD_WindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int align,
                   int helpContext, LRESULT *result, int isDialog)
{
    // This is the answer to alignment_of. Registered ids are known only at run time, so they are
    // tested with if and cannot be case labels.
    if (message == toolbar_message()) {
        if (lParam)
            *reinterpret_cast<int *>(lParam) = align;
        *result = 0;
        return 1;
    }
    return BLD_HelpAndColorFunc(window, message, wParam, lParam, helpContext, result, isDialog);
}

// Returns 1 when the message is dealt with and the result is set; 0 leaves the result untouched
// and the caller carries on with its own handling.
int BLD_HelpAndColorFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int helpContext,
                         LRESULT *result, int isDialog)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (COLOUR_FLAGS & 1) {
        switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORLISTBOX:
            // These two messages are decided by the control's class; for a list box the class bit
            // is not set, so the default colours stay.
            if (HBRUSH brush = BLD_CtlColor(reinterpret_cast<HWND>(lParam), dc)) {
                *result = reinterpret_cast<LRESULT>(brush);
                return 1;
            }
            return 0;
        case WM_CTLCOLORDLG:
            *result = reinterpret_cast<LRESULT>(grey_background(dc));
            return 1;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            // Here the message decides and not the class. Read-only and disabled edits send
            // WM_CTLCOLORSTATIC, so they turn grey although editable ones do not.
            unsigned bit = message == WM_CTLCOLORBTN ? 1u << 1
                         : message == WM_CTLCOLORSCROLLBAR ? 1u << 5
                         : message == WM_CTLCOLORSTATIC ? 1u << 6 : 1u << 4;
            if (!(COLOUR_FLAGS & bit))
                return 0;
            *result = reinterpret_cast<LRESULT>(grey_background(dc));
            return 1;
        }
        default:
            break;
        }
    }
    if (message == help_message()) {
        // A window with its own context opens that page. Without one, the request goes on to the
        // main window only if wParam is set, as BLD_HelpKeyDown does for an MDI child; the main
        // window does not pass it on again.
        if (helpContext)
            BLD_WinHelp(window, HELP_CONTEXT, static_cast<ULONG_PTR>(helpContext));
        else if (wParam && mainWindow && window != mainWindow)
            PostMessageA(mainWindow, message, wParam, lParam);
        *result = 0;
        return 1;
    }
    switch (message) {
    case WM_DESTROY:
        // Help is closed along with the main window only; 0 lets the window do its own cleanup.
        if (window == mainWindow)
            BLD_WinHelp(window, HELP_QUIT, 0);
        return 0;
    case WM_ACTIVATE:
        helpMode = false;
        return 0;
    case WM_SETCURSOR:
        if (!helpMode)
            return 0;
        SetCursor(help_cursor());
        *result = 1;
        // A dialog procedure hands its message result back through this slot. The 1 stops further
        // handling, which would set the normal pointer again.
        if (isDialog)
            SetWindowLongPtrA(window, DWLP_MSGRESULT, 1);
        return 1;
    case WM_KEYDOWN:
        if (!helpMode || wParam != VK_ESCAPE)
            return 0;
        set_help_mode(false);
        *result = 0;
        return 1;
    case WM_COMMAND:
        if (!helpMode)
            return 0;
        // Help mode lasts for one command. Those from controls or accelerators also end it and are
        // swallowed, but show no help. The posted message carries no command id, so the window's
        // own help context picks the page.
        set_help_mode(false);
        // a menu command shows its help instead of running
        if (!async_key_down(VK_ESCAPE) && HIWORD(wParam) == 0 && lParam == 0)
            PostMessageA(window, help_message(), 0, 0);
        *result = 0;
        return 1;
    case WM_ENTERIDLE:
        // While a menu is open its own loop takes the keys, so they are polled here during its
        // idle time.
        if (wParam != MSGF_MENU)
            return 0;
        if (async_key_down(VK_F1)) {
            if (async_key_down(VK_SHIFT)) {
                set_help_mode(true);
                // Return picks the highlighted menu item; since help mode is now on, the resulting
                // WM_COMMAND asks for help and does not run.
                PostMessageA(reinterpret_cast<HWND>(lParam), WM_KEYDOWN, VK_RETURN, 0);
            } else {
                PostMessageA(window, help_message(), 0, 0);
            }
        } else if (helpMode && async_key_down(VK_ESCAPE)) {
            set_help_mode(false);
        }
        return 0;
    default:
        return 0;
    }
}

int BLD_HelpKeyDown(int shifted)
{
    bool ctrl = key_down(VK_CONTROL), alt = key_down(VK_MENU);
    if (shifted && !ctrl && !alt) {
        HWND active = GetActiveWindow();
        // Shift+F1 needs an active window with a menu; otherwise the key is left to others.
        if (!active || !GetMenu(active))
            return 0;
        set_help_mode(true);
        return 1;
    }
    // Shift together with Ctrl or Alt is not a help key.
    if (shifted)
        return 0;
    helpMode = false;
    HWND active = GetActiveWindow();
    if (active && active == mainWindow) {
        HWND child = reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0));
        // The child travels in wParam, so that if it has no context of its own the main window can
        // answer in its place.
        PostMessageA(child ? child : mainWindow, help_message(), reinterpret_cast<WPARAM>(child), 0);
    } else if (active) {
        PostMessageA(active, help_message(), 0, 0);
    }
    return 1;
}

int BLD_EnterHelpMode(const MSG *msg)
{
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_F1)
        return 0;
    // 1 tells the caller that the F1 press has been used up.
    return BLD_HelpKeyDown(key_down(VK_SHIFT));
}

int BLD_WinHelp(HWND window, UINT command, ULONG_PTR data)
{
    // Nothing to close counts as success and avoids looking for the file.
    if (command == HELP_QUIT && !helpOpened)
        return 1;
    if (helpPath.empty())
        helpPath = programDirectory + "voltx4.hlp";
    // without the help file beside the program the user is told which file is missing
    if (GetFileAttributesA(helpPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // A missing file is not reported while quitting.
        if (command != HELP_QUIT) {
            std::string text = "Cannot open help file " + helpPath;
            MessageBoxA(window, text.c_str(), "Voltrax4", MB_OK | MB_ICONINFORMATION);
        }
        return 0;
    }
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    BOOL done = WinHelpA(window, helpPath.c_str(), command, data);
    SetCursor(old);
    helpOpened = helpOpened || (done && command != HELP_QUIT);
    return done ? 1 : 0;
}

LRESULT BLD_DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // MDI needs its own default procedures: the frame's also takes the client window, and the
    // children's handles their activation and maximizing.
    if (window == mainWindow)
        return DefFrameProcA(window, mdiClient, message, wParam, lParam);
    // The null test matters: a top-level window without an owner has a null parent, which would
    // equal a client that does not exist yet.
    if (mdiClient && GetParent(window) == mdiClient)
        return DefMDIChildProcA(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT BLD_DefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLD_DefWindowProc(window, message, wParam, lParam);
}

// ---- dialog items ----

void EnableDlgItem(HWND dialog, int id) { EnableWindow(GetDlgItem(dialog, id), TRUE); }
void GreyDlgItem(HWND dialog, int id) { EnableWindow(GetDlgItem(dialog, id), FALSE); }
// An id that is not in the dialog reads as disabled.
int IsDlgItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) ? 1 : 0; }
