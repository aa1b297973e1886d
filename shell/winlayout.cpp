// Layout and scroll arithmetic of the main windows.
#include "shell/winlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

MainLayout AutoSizeLayout(int clientWidth, int clientHeight, bool startup)
{
    // Measured from the client, not from the frame's outer size with fixed guesses of its
    // border, caption and menu: those differ between systems, and a guess too small put the
    // children past the client's edge and over the pane.
    int w = std::max(clientWidth, 50);
    int b = clientHeight;
    int h = startup ? b - 45 : b - 4;
    int t = 2 * w / 3;
    MainLayout layout;
    layout.pane = {0, b - 45, w, 45};
    layout.simStatus = {0, 0, t, h};
    // the text windows reach the client's right edge, and Output begins where Errors ends: an
    // overlap would hide Output's caption whenever Errors is the active window
    layout.errors = {t - 4, 0, w - t + 4, h / 2};
    layout.output = {t - 4, h / 2, w - t + 4, h - h / 2};
    return layout;
}

WinRect MemPaneRect(int clientWidth, int clientHeight, int paneHeight)
{
    return {0, clientHeight - paneHeight, clientWidth, paneHeight};
}

WinRect ChildArea(int clientWidth, int clientHeight, int paneHeight)
{
    return {0, 0, std::max(clientWidth, 0), std::max(clientHeight - paneHeight, 0)};
}

namespace {

int scale_edge(int edge, int to, int from)
{
    return static_cast<int>(std::lround(static_cast<double>(edge) * to / from));
}

long long overlap(const WinRect &a, const WinRect &b)
{
    long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

long long cover_of(const WinRect &r, const WinRect *avoid, int avoidCount)
{
    long long cover = 0;
    for (int j = 0; j < avoidCount; j++)
        cover += overlap(r, avoid[j]);
    return cover;
}

// Moved as little as it takes to lie in the work area; a window larger than the area keeps its
// top left corner in it.
WinRect into_work(WinRect r, const WinRect &work)
{
    r.x = std::max(std::min(r.x, work.x + work.width - r.width), work.x);
    r.y = std::max(std::min(r.y, work.y + work.height - r.height), work.y);
    return r;
}

// The frame's caption and menu: the strip above its client.
WinRect menu_strip(const PlaceContext &where)
{
    return {where.frame.x, where.frame.y, where.frame.width, where.client.y - where.frame.y};
}

constexpr int MAX_TAKEN = 30;
constexpr int GRID_STEP = 24;
constexpr int GRID_LINES = 64;  // per axis: a larger client is searched in wider steps

// The frame's caption and menu and the windows taken; n of them.
int avoided(const PlaceContext &where, WinRect (&avoid)[MAX_TAKEN + 1])
{
    int n = 0;
    avoid[n++] = menu_strip(where);
    for (int i = 0; i < where.takenCount && n <= MAX_TAKEN; i++)
        avoid[n++] = where.taken[i];
    return n;
}

WinPoint place_among(const PlaceContext &where, const WinRect *candidates, int count)
{
    WinRect avoid[MAX_TAKEN + 1];
    int n = avoided(where, avoid);
    return FreePlace(candidates, count, where.work, avoid, n);
}

// The grid's step along one axis: 24 pixels, or wider where that many lines would not cover
// the room.
int grid_step(int room)
{
    return std::max(GRID_STEP, room / GRID_LINES + 1);
}

}  // namespace

WinRect RefitChild(ChildFit &fit, const WinRect &current, int oldWidth, int oldHeight, int width,
                   int height)
{
    if (!fit.known || !(current == fit.placed)) {
        fit.reference = current;
        fit.referenceWidth = oldWidth;
        fit.referenceHeight = oldHeight;
        fit.known = true;
    }
    if (fit.referenceWidth <= 0 || fit.referenceHeight <= 0 || width <= 0 || height <= 0) {
        fit.known = false;
        return current;
    }
    const WinRect &r = fit.reference;
    int left = scale_edge(r.x, width, fit.referenceWidth);
    int top = scale_edge(r.y, height, fit.referenceHeight);
    int right = scale_edge(r.x + r.width, width, fit.referenceWidth);
    int bottom = scale_edge(r.y + r.height, height, fit.referenceHeight);
    fit.placed = {left, top, right - left, bottom - top};
    return fit.placed;
}

WinPoint FreePlace(const WinRect *candidates, int count, const WinRect &work, const WinRect *avoid,
                   int avoidCount)
{
    WinPoint best = {work.x, work.y};
    long long bestCover = -1;
    for (int i = 0; i < count; i++) {
        WinRect r = into_work(candidates[i], work);
        long long cover = cover_of(r, avoid, avoidCount);
        if (bestCover < 0 || cover < bestCover) {
            best = {r.x, r.y};
            bestCover = cover;
        }
        if (!cover)
            break;
    }
    return best;
}

WinPoint SimCtrlFirstPlace(const PlaceContext &where, int width, int height)
{
    const WinRect &f = where.frame;
    const WinRect candidates[] = {
        {f.x + f.width, f.y, width, height},
        {f.x, f.y + f.height, width, height},
        {f.x - width, f.y, width, height},
        {where.client.x, where.client.y + where.client.height - height, width, height},
    };
    return place_among(where, candidates, 4);
}

WinPoint ToolWindowPlace(const PlaceContext &where, int width, int height)
{
    WinRect avoid[MAX_TAKEN + 1];
    int n = avoided(where, avoid);
    const WinRect &c = where.client;
    // at least the client's top left corner, also for a window larger than the client
    int roomX = std::max(c.width - width, 0), roomY = std::max(c.height - height, 0);
    int stepX = grid_step(roomX), stepY = grid_step(roomY);
    WinPoint best = {c.x, c.y};
    long long bestCover = -1;
    for (int dy = 0; dy <= roomY; dy += stepY) {
        for (int dx = 0; dx <= roomX; dx += stepX) {
            WinRect r = into_work({c.x + dx, c.y + dy, width, height}, where.work);
            long long cover = cover_of(r, avoid, n);
            if (bestCover < 0 || cover < bestCover) {
                best = {r.x, r.y};
                bestCover = cover;
            }
            if (!cover)
                return best;
        }
    }
    return best;
}

int ScrollRangeMax(int viewSize, int clientSize)
{
    return std::max(0, viewSize - clientSize);
}

int ScrollOffset(int offset, int code, int position, int clientSize, int viewSize)
{
    int step = 0;
    switch (code) {
    case SCROLL_LINE_UP: step = 10; break;
    case SCROLL_LINE_DOWN: step = -10; break;
    case SCROLL_PAGE_UP: step = clientSize; break;
    case SCROLL_PAGE_DOWN: step = -clientSize; break;
    case SCROLL_THUMB_POSITION: step = -position - offset; break;
    default: break;
    }
    return std::clamp(offset + step, -ScrollRangeMax(viewSize, clientSize), 0);
}

BannerPlace MemPaneBannerPlace(int clientWidth, int clientBottom, double dialogScale)
{
    double k = dialogScale - 1;
    int dx = static_cast<int>(50 * k);
    int dy = static_cast<int>(25 * k);
    int base = clientBottom - 25;
    int right = std::max(clientWidth, 575);
    int x = right - dx - 192;
    int y = base - dy;
    return {x, y - 16, y, right - 50, base - 6, dx + 140};
}

const char *MemPaneVersionTitle(const char *version, char *buffer, int size)
{
    const char *dot = std::strchr(version, '.');
    int length = dot ? static_cast<int>(dot - version) : static_cast<int>(std::strlen(version));
    std::snprintf(buffer, static_cast<size_t>(size), "Voltrax4 Vers: %.*s", length, version);
    return buffer;
}
