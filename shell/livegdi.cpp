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

void GdiSelectBrush(int newSlot)
{
    if (newSlot < 0)
        newSlot = 0;
    if (newSlot > 14)
        newSlot = 15;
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
