// The builder run time's arithmetic and the WinProp list; the window calls stay in shell/win32/.
#include "shell/bldlogic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Composes bounded message texts, computes dialog scrolling, and keeps named values per owner. The
// first two work purely on their arguments; the last shares one linked list headed by winProps, in
// which set, get and remove look a name up through FindWinProp. SetWinProp allocates a node for a
// new name and RemoveWinProp frees it.
void (*winPropBeep)() = nullptr;

namespace {

WinProp *winProps = nullptr;

bool same_name(const WinProp *p, const void *owner, const char *name)
{
    // names are kept cut at WINPROP_NAME_MAX, so a longer one means its cut form
    return p->owner == owner && !std::strncmp(p->name, name, WINPROP_NAME_MAX);
}

// One axis: the offset after the code, before clamping.
int scroll_target(int code, int offset, int line, int page, int client, int thumb, int limit)
{
    switch (code) {
    case 0: return offset - line;
    case 1: return offset + line;
    // With page 50 and client 300 the step is 50 * 300 / 100 = 150.
    case 2: return page ? offset - page * client / 100 : offset;
    case 3: return page ? offset + page * client / 100 : offset;
    case 4: return thumb * limit / 100;
    case 6: return 0;
    case 7: return limit;
    default: return offset;
    }
}

}  // namespace

void BLD_MessageText(const char *text, const char *name, char *out)
{
    size_t length = std::min(std::strlen(text), static_cast<size_t>(BLD_MESSAGE_MAX));
    std::memcpy(out, text, length);
    out[length] = '\0';
    if (!name || !*name)
        return;
    bool blank = length && out[length - 1] == ' ';
    // The total is needed before the blank is written: "Error" with "Box" takes 5 + 1 + 3 = 9
    // characters, and a name that would pass the maximum is dropped whole.
    size_t needed = length + (blank ? 0 : 1) + std::strlen(name);
    if (needed > static_cast<size_t>(BLD_MESSAGE_MAX))
        return;
    if (!blank)
        out[length++] = ' ';
    std::strcpy(out + length, name);
}

BldScrollResult BLD_ScrollStep(const BldScrollArgs &a)
{
    BldScrollResult r{};
    // Extents are measured on children already shifted by the offset, so adding it back gives the
    // full size: 500 + 100 + 10 - 400 leaves a limit of 210.
    r.limitX = std::max(0, a.extentX + a.offsetX + a.marginX - a.clientWidth);
    r.limitY = std::max(0, a.extentY + a.offsetY + a.marginY - a.clientHeight);
    r.offsetX = a.offsetX;
    r.offsetY = a.offsetY;
    r.barX = r.barY = -1;
    if (a.horizontal)
        r.offsetX = scroll_target(a.code, a.offsetX, a.lineX * a.baseUnitX / 4, a.pageX,
                                  a.clientWidth, a.thumb, r.limitX);
    else
        r.offsetY = scroll_target(a.code, a.offsetY, a.lineY * a.baseUnitY / 8, a.pageY,
                                  a.clientHeight, a.thumb, r.limitY);
    // Both axes are clamped, so an offset beyond a limit that has shrunk is pulled back and counts
    // as changed even when the other axis was scrolled.
    r.offsetX = std::max(0, std::min(r.offsetX, r.limitX));
    r.offsetY = std::max(0, std::min(r.offsetY, r.limitY));
    r.changed = r.offsetX != a.offsetX || r.offsetY != a.offsetY;
    if (r.limitX)
        r.barX = r.offsetX * 100 / r.limitX;
    if (r.limitY)
        r.barY = r.offsetY * 100 / r.limitY;
    return r;
}

WinProp *FindWinProp(const void *owner, const char *name)
{
    for (WinProp *p = winProps; p; p = p->next)
        if (same_name(p, owner, name))
            return p;
    return nullptr;
}

int SetWinProp(const void *owner, const char *name, intptr_t value)
{
    if (WinProp *p = FindWinProp(owner, name)) {
        p->value = value;
        return 1;
    }
    WinProp *p = static_cast<WinProp *>(std::calloc(1, sizeof(WinProp)));
    if (!p)
        return 0;
    p->owner = owner;
    // At most 30 characters are copied and calloc has zeroed the 31st byte, so the name stays
    // terminated.
    std::strncpy(p->name, name, WINPROP_NAME_MAX);
    p->value = value;
    p->next = winProps;
    winProps = p;
    return 1;
}

intptr_t GetWinProp(const void *owner, const char *name)
{
    WinProp *p = FindWinProp(owner, name);
    return p ? p->value : 0;
}

intptr_t RemoveWinProp(const void *owner, const char *name)
{
    WinProp *p = FindWinProp(owner, name);
    if (!p)
        return 0;
    // Walking the links instead of the nodes lets the head and inner nodes be unlinked the same
    // way.
    for (WinProp **link = &winProps; *link; link = &(*link)->next) {
        if (*link == p) {
            *link = p->next;
            intptr_t value = p->value;
            std::free(p);
            return value;
        }
    }
    if (winPropBeep)
        winPropBeep();
    return 0;
}
