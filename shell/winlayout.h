// Arithmetic of the main windows: the automatic layout inside the frame, the children's share
// of a resized frame, where the tool windows open, and the scroll offsets of the Simulation
// Status view.
#pragma once

struct WinRect {
    int x, y, width, height;
    bool operator==(const WinRect &) const = default;
};

struct WinPoint {
    int x, y;
    bool operator==(const WinPoint &) const = default;
};

struct MainLayout {
    WinRect pane, simStatus, errors, output;
};

// From the size of the MDI client, which the children share: the start-up layout fills it and
// leaves the version pane uncovered; the menu's lets the windows run 41 pixels over the pane.
MainLayout AutoSizeLayout(int clientWidth, int clientHeight, bool startup);

// The version pane along the bottom of the MDI client, and the area above it that the other
// children share.
WinRect MemPaneRect(int clientWidth, int clientHeight, int paneHeight);
WinRect ChildArea(int clientWidth, int clientHeight, int paneHeight);

// A main child's place while the frame is resized: its edges keep their share of the child
// area, measured from the place it was last given by hand or by a layout, so that resizing to
// and fro does not wear it down.
struct ChildFit {
    WinRect reference = {};                       // the place it was given
    int referenceWidth = 0, referenceHeight = 0;  // the area it was given in
    WinRect placed = {};                          // where the last refit put it
    bool known = false;
};
// The new place of a child now at `current` when the area goes from old to new size. A child
// that is not where the last refit put it was moved meanwhile: that place, in the old area, is
// its reference from now on. An empty area leaves the child where it is.
WinRect RefitChild(ChildFit &fit, const WinRect &current, int oldWidth, int oldHeight, int width,
                   int height);

// The candidate places, in order of preference, each first moved into the work area: the
// first that meets none of the rectangles to avoid, else the one that covers least of them.
WinPoint FreePlace(const WinRect *candidates, int count, const WinRect &work, const WinRect *avoid,
                   int avoidCount);

// Where the frame's windows are, in screen coordinates, for placing a tool window; `taken`
// holds the text windows and the tool windows already open.
struct PlaceContext {
    WinRect frame, client, work;
    const WinRect *taken;
    int takenCount;
};
// Simulation Control's first place: beside the frame, below it or left of it when the work area
// has room, else where it covers least of the frame's caption and menu and the windows taken.
WinPoint SimCtrlFirstPlace(const PlaceContext &where, int width, int height);
// A tool window's place when it opens: the first place, row by row down the frame's client from
// just below its menu, that covers none of the frame's caption and menu and the windows taken,
// else the one that covers least of them.
WinPoint ToolWindowPlace(const PlaceContext &where, int width, int height);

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
