// Layout and scroll arithmetic of the main windows.
#include "shell/winlayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

MainLayout AutoSizeLayout(int frameWidth, int frameHeight, bool startup)
{
    int w = std::max(frameWidth, 50);
    int b = frameHeight - 41;
    int h = startup ? b - 45 : b - 4;
    int t = 2 * w / 3;
    MainLayout layout;
    layout.pane = {0, b - 45, w, 45};
    layout.simStatus = {0, 0, t, h};
    layout.errors = {t - 4, 0, w - t, h / 2};
    // the Output window overlaps the Errors window by 22 pixels
    layout.output = {t - 4, h / 2 - 22, w - t, h - h / 2 + 22};
    return layout;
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
