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
    // Printing: a font, black text and a black frame pen penWidth wide; off puts them back.
    virtual void PrintMode(bool on, int penWidth) { (void)on, (void)penWidth; }
    virtual void Clip(const ViewBox &box) { (void)box; }  // device coordinates
    virtual void Unclip() {}
    virtual void SetOrigin(int x, int y) { (void)x, (void)y; }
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
// Another port for a while (a memory context, another window): on saves the current port and
// draws into the given one, off goes back to the saved one; either way slot 11 is selected.
void GdiUseDC(bool on, LivePort *other);
// The printer: on saves the port and the slot and draws into the printer's port with slot 15;
// while it lasts the slots map to black (0) or white (15). Off restores both.
void GdiPrintMode(bool on, LivePort *printer);
bool GdiPrinting();
void GdiClipToBox(const ViewBox &box);
void GdiUnclip();
void GdiSetOrigin(int x, int y);

// The program's emblem in the memory pane, its base line at y from x - 6 to x + 40; shift
// lowers the right end of that last row.
void MemPaneDrawLogo(int x, int y, int shift);
