// The live view's drawing layer. Nothing reaches the port in run mode 'n' (batch without
// windows), but the current point moves all the same.
#include "shell/livegdi.h"

#include <cstring>

#include "shell/idlestep.h"

namespace {

LivePort *port = nullptr;
int scaleX = 1, scaleY = 1;
int pointX = 0, pointY = 0;
int slot = 11;
LivePort *savedPort = nullptr;  // while GdiUseDC is on
LivePort *screenPort = nullptr; // while printing
int screenSlot = 11;
bool printing = false;

LivePort *drawing()
{
    return idle.runMode == 'n' ? nullptr : port;
}

ViewBox scaled(const ViewBox &box)
{
    return ViewBox{static_cast<int16_t>(box.top * scaleY), static_cast<int16_t>(box.left * scaleX),
                   static_cast<int16_t>(box.bottom * scaleY), static_cast<int16_t>(box.right * scaleX)};
}

size_t counted_length(const char *text)
{
    size_t n = std::strlen(text);
    return n > 255 ? 255 : n;
}

}  // namespace

void GdiSetPort(LivePort *newPort)
{
    port = newPort;
    slot = 11;
    if (drawing())
        port->SelectBrush(slot);
}

LivePort *GdiPort()
{
    return port;
}

void GdiFillBox(const ViewBox &box)
{
    if (LivePort *p = drawing())
        p->Erase(scaled(box));
}

void GdiOffsetBox(ViewBox &box, int dx, int dy)
{
    box.left = static_cast<int16_t>(box.left + dx);
    box.right = static_cast<int16_t>(box.right + dx);
    box.top = static_cast<int16_t>(box.top + dy);
    box.bottom = static_cast<int16_t>(box.bottom + dy);
}

void GdiFrameBox(const ViewBox &box)
{
    if (LivePort *p = drawing())
        p->Frame(scaled(box));
}

void GdiFillFrameBox(const ViewBox &box)
{
    if (LivePort *p = drawing())
        p->FillFrame(scaled(box));
}

void GdiEllipse(const ViewBox &box)
{
    if (LivePort *p = drawing())
        p->Ellipse(scaled(box));
}

void GdiMoveTo(int x, int y)
{
    pointX = x * scaleX;
    pointY = y * scaleY;
    if (LivePort *p = drawing())
        p->MoveTo(pointX, pointY);
}

void GdiLineTo(int x, int y)
{
    pointX = x * scaleX;
    pointY = y * scaleY;
    if (LivePort *p = drawing())
        p->LineTo(pointX, pointY);
}

void GdiCurrentPoint(int *x, int *y)
{
    *x = pointX;
    *y = pointY;
}

void GdiToCountedText(char *text)
{
    size_t n = counted_length(text);
    std::memmove(text + 1, text, n);
    text[0] = static_cast<char>(n);
}

void GdiFromCountedText(char *text)
{
    size_t n = static_cast<unsigned char>(text[0]);
    std::memmove(text, text + 1, n);
    text[n] = '\0';
}

void GdiTextOut(const unsigned char *counted)
{
    if (LivePort *p = drawing())
        p->Text(pointX, pointY, reinterpret_cast<const char *>(counted + 1), counted[0]);
}

// Drawn straight from the zero-ended text: a literal or a borrowed name cannot be converted
// in place, and the count is the same bound.
void GdiDrawText(const char *text)
{
    if (LivePort *p = drawing())
        p->Text(pointX, pointY, text, static_cast<int>(counted_length(text)));
}

int GdiTextExtent(const unsigned char *counted)
{
    return port ? port->TextWidth(reinterpret_cast<const char *>(counted + 1), counted[0]) : 0;
}

int GdiTextWidth(const char *text)
{
    return port ? port->TextWidth(text, static_cast<int>(counted_length(text))) : 0;
}

// On paper every slot is black ink or white paper; the others keep what is selected.
static int print_slot(int wanted)
{
    switch (wanted) {
    case 0: case 3: case 4: case 11: return 0;
    case 1: case 7: case 14: case 15: return 15;
    default: return slot;
    }
}

void GdiSelectBrush(int newSlot)
{
    if (newSlot < 0)
        newSlot = 0;
    if (newSlot > 14)
        newSlot = 15;
    if (printing)
        newSlot = print_slot(newSlot);
    if (LivePort *p = drawing()) {
        slot = newSlot;
        p->SelectBrush(slot);
    }
}

int GdiCurrentSlot()
{
    return slot;
}

void GdiSetScale(int x, int y)
{
    scaleX = x;
    scaleY = y;
}

void GdiResetScale()
{
    GdiSetScale(1, 1);
}

void GdiUseDC(bool on, LivePort *other)
{
    if (on) {
        savedPort = port;
        port = other;
    } else {
        port = savedPort;
        savedPort = nullptr;
    }
    slot = 11;
    if (port)
        port->SelectBrush(slot);
}

void GdiPrintMode(bool on, LivePort *printer)
{
    if (on == printing)
        return;
    if (on) {
        screenPort = port;
        screenSlot = slot;
        port = printer;
        printing = true;
        slot = 15;
        if (port) {
            port->PrintMode(true, scaleX);
            port->SelectBrush(slot);
        }
    } else {
        if (port)
            port->PrintMode(false, 1);
        port = screenPort;
        screenPort = nullptr;
        printing = false;
        slot = screenSlot;
        if (port)
            port->SelectBrush(slot);
    }
}

bool GdiPrinting()
{
    return printing;
}

void GdiClipToBox(const ViewBox &box)
{
    if (port)
        port->Clip(scaled(box));
}

void GdiUnclip()
{
    if (port)
        port->Unclip();
}

void GdiSetOrigin(int x, int y)
{
    if (port)
        port->SetOrigin(x * scaleX, y * scaleY);
}

// A stylised waveform over a base line: each row a slot, its height and its two ends, relative
// to (x, y); it stays within 50 pixels right of x, where the pane leaves room.
void MemPaneDrawLogo(int x, int y, int shift)
{
    struct Row { int16_t slot, dy, left, right; };
    static const Row rows[] = {
        {14, -18, 2, 8},  {14, -16, 0, 10}, {11, -14, -2, 12}, {11, -12, -4, 14},
        {3, -10, 14, 20}, {3, -8, 16, 22},  {4, -6, 18, 24},   {4, -4, 20, 26},
        {15, 0, -6, 40},
    };
    constexpr int last = sizeof rows / sizeof rows[0] - 1;
    for (int i = 0; i <= last; ++i) {
        GdiSelectBrush(rows[i].slot);
        GdiMoveTo(x + rows[i].left, y + rows[i].dy);
        GdiLineTo(x + rows[i].right, y + rows[i].dy + (i == last ? shift / 28 : 0));
    }
    GdiSelectBrush(11);
}
