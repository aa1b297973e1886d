// The live view's drawing layer: a current point, a brush slot and an integer drawing scale
// over a small port that the platform implements (GDI on Windows, a recorder in the tests).
#pragma once
#include <cstdint>

// Four signed 16-bit pixel edges in the order top, left, bottom, right.
struct ViewBox {
    int16_t top, left, bottom, right;
};

// The platform side. Coordinates arrive already scaled.
class LivePort {
public:
    virtual ~LivePort() = default;
    virtual void Erase(const ViewBox &box) = 0;      // the drawing window's background
    virtual void Frame(const ViewBox &box) = 0;      // outline with the frame pen, no fill
    virtual void FillFrame(const ViewBox &box) = 0;  // the current slot's brush, no outline
    virtual void Ellipse(const ViewBox &box) = 0;    // the current slot's brush, no outline
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Text(int x, int y, const char *text, int count) = 0;
    virtual int TextWidth(const char *text, int count) = 0;
    virtual void SelectBrush(int slot) = 0;           // 0..15; the pen follows the slot
};

// The port drawn into; none draws nothing (the current point is still kept).
void GdiSetPort(LivePort *port);
LivePort *GdiPort();

void GdiFillBox(const ViewBox &box);
void GdiOffsetBox(ViewBox &box, int dx, int dy);
void GdiFrameBox(const ViewBox &box);
void GdiFillFrameBox(const ViewBox &box);
void GdiEllipse(const ViewBox &box);
void GdiMoveTo(int x, int y);
void GdiLineTo(int x, int y);
void GdiCurrentPoint(int *x, int *y);  // scaled
// Counted texts: one count byte, then at most 255 characters, no terminator.
void GdiToCountedText(char *text);
void GdiFromCountedText(char *text);
void GdiTextOut(const unsigned char *counted);
void GdiDrawText(const char *text);
int GdiTextExtent(const unsigned char *counted);
int GdiTextWidth(const char *text);  // zero-ended, cut at 255 like a counted text
void GdiSelectBrush(int slot);
int GdiCurrentSlot();
void GdiSetScale(int x, int y);
void GdiResetScale();
