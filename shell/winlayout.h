// Arithmetic of the main windows: the automatic layout inside the frame and the scroll offsets of
// the Simulation Status view.
#pragma once

struct WinRect {
    int x, y, width, height;
    bool operator==(const WinRect &) const = default;
};

struct MainLayout {
    WinRect pane, simStatus, errors, output;
};

// From the frame's outer size; the start-up layout leaves the version pane uncovered.
MainLayout AutoSizeLayout(int frameWidth, int frameHeight, bool startup);

// Scroll-bar codes as the window system numbers them.
enum ScrollCode { SCROLL_LINE_UP = 0, SCROLL_LINE_DOWN = 1, SCROLL_PAGE_UP = 2,
                  SCROLL_PAGE_DOWN = 3, SCROLL_THUMB_POSITION = 4 };

// The new offset (never positive) of one axis after a scroll: the view's origin relative to the
// window, kept so that a view smaller than the window never moves.
int ScrollOffset(int offset, int code, int position, int clientSize, int viewSize);
// The scroll bar's upper end: how far a view larger than the window can move.
int ScrollRangeMax(int viewSize, int clientSize);

// The version pane's banner: "Voltrax4 Vers: " with the version up to its first '.', and where
// its lines and the logo go in a client area of the given size.
struct BannerPlace {
    int textX, titleY, noticeY, logoX, logoY, logoSize;
};
BannerPlace MemPaneBannerPlace(int clientWidth, int clientBottom, double dialogScale);
const char *MemPaneVersionTitle(const char *version, char *buffer, int size);
