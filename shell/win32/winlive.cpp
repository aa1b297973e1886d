// The live view on Windows: the drawing port on the Simulation Status window's device context,
// the live-view hooks the core calls, and the repaint of the tiles.
#include <cstring>

#include "base/shellsvc.h"
#include "shell/idlestep.h"
#include "shell/liveview.h"
#include "shell/win32/winlive.h"
#include "shell/win32/winshell.h"

namespace {

// Carries out the live view's drawing calls with GDI on one device context, and connects the
// core's hooks to the view. LiveViewOpen takes the status window's context and makes the static
// port current, LiveViewPaint swaps in a paint context for one repaint, and LiveViewClose detaches
// the port and frees it. Methods that select a temporary pen or brush call Prepare before
// returning, so each drawing call can rely on the current slot's objects being selected.
class WinLivePort : public LivePort {
public:
    HDC dc = nullptr;
    HWND window = nullptr;  // whose class background erases
    bool ownsDC = false;
    HPEN framePen = nullptr, slot0Pen = nullptr;
    HBRUSH brushes[16] = {};
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr, oldFont = nullptr;
    // Non-null is what marks print mode.
    HPEN printPen = nullptr;
    HFONT printFont = nullptr;
    int slot = 11;

    void Open(HWND target)
    {
        Borrow(GetDC(target), target);
        // Must follow Borrow, which clears the flag; Close releases the context only when it is
        // set.
        ownsDC = true;
    }
    // Draws into a context someone else owns (a paint's, a memory context's).
    void Borrow(HDC target, HWND owner)
    {
        window = owner;
        dc = target;
        ownsDC = false;
        framePen = CreatePen(PS_SOLID, 1, RGB(128, 255, 255));
        slot0Pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 176));
        struct Colour { int slot; COLORREF rgb; };
        static const Colour colours[] = {{0, RGB(0, 0, 0)},       {1, RGB(0, 0, 107)},
                                         {3, RGB(0, 0, 255)},     {4, RGB(255, 0, 0)},
                                         {7, RGB(240, 240, 240)}, {11, RGB(240, 255, 255)},
                                         {14, RGB(255, 255, 0)},  {15, RGB(255, 255, 255)}};
        // Half of the sixteen slots get a brush; the rest stay null, which SelectBrush tests for.
        for (const Colour &c : colours)
            brushes[c.slot] = CreateSolidBrush(c.rgb);
        slot = 11;
        // The context's own objects are kept because ours must be selected out again before they
        // can be deleted.
        oldPen = SelectObject(dc, framePen);
        oldBrush = SelectObject(dc, brushes[11]);
        Prepare(dc);
    }
    // The print pen wins over everything, then slot 0 has its own pen, and the other slots share
    // the frame pen.
    HPEN pen() const { return printPen ? printPen : slot == 0 ? slot0Pen : framePen; }
    void Prepare(HDC target)
    {
        SelectObject(target, pen());
        SelectObject(target, brushes[slot]);
        SetTextColor(target, printPen ? RGB(0, 0, 0) : RGB(255, 255, 240));
        SetBkMode(target, TRANSPARENT);
    }
    void Close()
    {
        // Makes a second Close, or one without an Open, do nothing.
        if (!dc)
            return;
        // Print mode ends first, while the context is still valid, so its font is selected out and
        // deleted.
        PrintMode(false, 1);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        if (ownsDC)
            ReleaseDC(window, dc);
        dc = nullptr;
        DeleteObject(framePen);
        DeleteObject(slot0Pen);
        for (HBRUSH &b : brushes) {
            if (b)
                DeleteObject(b);
            // Cleared so that the port can be opened again.
            b = nullptr;
        }
    }
    void PrintMode(bool on, int penWidth) override
    {
        // Switching on twice keeps the first pen and font, whatever the new width.
        if (on && !printPen) {
            // A negative height asks for the character height and scales with the pen: width 3
            // gives -36.
            printFont = CreateFontA(-12 * penWidth, 0, 0, 0, FW_THIN, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
            printPen = CreatePen(PS_SOLID, penWidth, RGB(0, 0, 0));
            oldFont = SelectObject(dc, printFont);
        } else if (!on && printPen) {
            SelectObject(dc, oldFont);
            HPEN kept = printPen;
            // Cleared before Prepare so that pen() returns a screen pen; the print pen is then no
            // longer selected and can be deleted.
            printPen = nullptr;
            Prepare(dc);
            DeleteObject(kept);
            DeleteObject(printFont);
            printFont = nullptr;
        }
        Prepare(dc);
    }
    void Clip(const ViewBox &b) override
    {
        POINT corners[2] = {{b.left, b.top}, {b.right, b.bottom}};
        // A clip region is in device units while the box is logical. With the origin at 10, 20 and
        // no scaling, the corner 5, 5 becomes 15, 25.
        LPtoDP(dc, corners, 2);
        HRGN region = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        SelectClipRgn(dc, region);
        // SelectClipRgn works with a copy, so the region can go at once.
        DeleteObject(region);
    }
    void Unclip() override { SelectClipRgn(dc, nullptr); }
    void SetOrigin(int x, int y) override { SetViewportOrgEx(dc, x, y, nullptr); }
    static RECT rect(const ViewBox &b) { return RECT{b.left, b.top, b.right, b.bottom}; }
    void Erase(const ViewBox &b) override
    {
        RECT r = rect(b);
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND)));
    }
    void Frame(const ViewBox &b) override
    {
        // Passes over slot 0's pen: a frame has the same colour whatever the slot. The null brush
        // leaves the inside untouched.
        SelectObject(dc, printPen ? printPen : framePen);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, b.left, b.top, b.right, b.bottom);
        Prepare(dc);
    }
    void FillFrame(const ViewBox &b) override
    {
        SelectObject(dc, GetStockObject(NULL_PEN));
        // With a null pen Rectangle fills one pixel less to the right and below. A box from 0 to
        // 10 is passed as 0 to 11 and fills pixels 0 to 9, as FillRect would.
        Rectangle(dc, b.left, b.top, b.right + 1, b.bottom + 1);
        Prepare(dc);
    }
    void Ellipse(const ViewBox &b) override
    {
        SelectObject(dc, GetStockObject(NULL_PEN));
        ::Ellipse(dc, b.left, b.top, b.right, b.bottom);
        Prepare(dc);
    }
    void MoveTo(int x, int y) override { MoveToEx(dc, x, y, nullptr); }
    void LineTo(int x, int y) override { ::LineTo(dc, x, y); }
    // the status texts hold tabs: they are expanded, not drawn as boxes
    void Text(int x, int y, const char *text, int count) override
    {
        // The last argument measures the tab stops from the start of the text, so its layout is
        // the same at any x.
        TabbedTextOutA(dc, x, y, text, count, 0, nullptr, x);
    }
    int TextWidth(const char *text, int count) override
    {
        // The low word of the extent is the width, the high word the height.
        return LOWORD(GetTabbedTextExtentA(dc, text, count, 0, nullptr));
    }
    // The slot must be 0 to 15, as it is used as an index unchecked. Choosing slot 0 changes the
    // pen as well.
    void SelectBrush(int newSlot) override
    {
        // slots without a brush of their own keep the one selected
        if (brushes[newSlot])
            slot = newSlot;
        Prepare(dc);
    }
};

WinLivePort port;

void no_data_box(const char *text)
{
    MessageBoxA(nullptr, text, nullptr, MB_OK);
}

void mem_pane_redraw()
{
    // Only marks the pane for repainting; the drawing comes with its next paint message.
    if (memPane && paneReady)
        InvalidateRect(memPane, nullptr, TRUE);
}

}  // namespace

void LiveViewOpen()
{
    // Without a status window, or with the port already open, nothing changes.
    if (!simStatusWindow || port.dc)
        return;
    port.Open(simStatusWindow);
    RECT client;
    GetClientRect(simStatusWindow, &client);
    // The right edge is 0 only until LiveViewResize sets it just below, so the resize must come
    // after this.
    liveView.statusLine = ViewBox{0, 10, static_cast<int16_t>(32 * dialogScale), 0};
    LiveViewResize(client.right, client.bottom);
    viewNoDataBox = no_data_box;
    viewMemPaneRedraw = mem_pane_redraw;
    viewScrollArea = SimStatSetScrollRange;
    GdiSetPort(&port);
}

void LiveViewResize(int width, int height)
{
    // The box takes height before width, unlike a RECT.
    liveView.view = ViewBox{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    liveView.statusLine.right = static_cast<int16_t>(width);
}

void LiveViewClose()
{
    // Detached before the close, so the view does not draw through a released context.
    GdiSetPort(nullptr);
    port.Close();
}

void MemPaneDrawEmblem(HDC dc, HWND pane, int x, int y, int shift)
{
    if (idle.runMode == 'n')
        return;
    // A port of its own leaves the live view's context and slot alone. It is local, so it must be
    // taken out of use before it is closed and goes out of scope.
    WinLivePort panePort;
    panePort.Borrow(dc, pane);
    GdiUseDC(true, &panePort);
    MemPaneDrawLogo(x, y, shift);
    GdiUseDC(false, nullptr);
    panePort.Close();
}

void LiveViewPaint(HDC dc)
{
    if (!port.dc || idle.runMode == 'n')
        return;
    // Only the context is swapped; the pens and brushes stay the port's own and Prepare selects
    // them into the new one. The window's context must be put back, as Close releases whatever dc
    // holds.
    HDC kept = port.dc;
    port.dc = dc;
    port.Prepare(dc);
    ViewDrawBoxes();
    ViewRedrawTraces();
    ViewDrawLabels();
    port.dc = kept;
}

// ---- the live-view hooks of the core ----

void LiveInstallHooks(ShellServices &services)
{
    services.viewPlotBanner = LivePlotBanner;
    services.viewReadDeckCards = LiveReadDeckCards;
    services.viewResetTiles = LiveResetTiles;
    // Like the scale setters below, this only stores the value and redraws nothing.
    services.viewSetAnalysisType = [](int code) { liveView.currentType = code; };
    services.viewSyncPlot = LiveSyncPlot;
    services.viewHideExpressionTiles = LiveHideExpressionTiles;
    services.viewEvalExpressionTiles = LiveEvalExpressionTiles;
    services.viewHasVector = LiveHasVector;
    services.viewSetVscale = [](double value) { liveView.vscale = value; };
    services.viewSetIscale = [](double value) { liveView.iscale = value; };
    services.viewSetLogscale = [](double value) { liveView.logscale = value; };
    services.viewUpdatePoint = LiveUpdatePoint;
    services.comView = LiveViewCommand;
    services.comPoints = LivePointsCommand;
    services.comNopoints = LiveNopointsCommand;
}
