// The builder run time's portable part: the message text of its error boxes, the scrolling
// arithmetic of dialog contents, and the program's list of named window properties.
#pragma once
#include <cstdint>

// ---- error boxes ----
constexpr int BLD_MESSAGE_MAX = 200;
// The box text: the string-table text, then the name after one blank (none when the text ends in
// one already) when the whole fits into BLD_MESSAGE_MAX characters; else the text alone.
// out holds BLD_MESSAGE_MAX + 1 characters.
void BLD_MessageText(const char *text, const char *name, char *out);

// ---- scrolling of dialog contents ----
struct BldScrollArgs {
    bool horizontal;        // WM_HSCROLL, else WM_VSCROLL
    int code;               // the scroll-bar code
    int thumb;              // its position, 0 to 100
    int lineY, lineX;       // line steps in dialog units
    int pageY, pageX;       // page steps in % of the client size; 0 leaves paging off
    int marginX, marginY;
    int baseUnitX, baseUnitY;  // the dialog base units
    int clientWidth, clientHeight;
    int extentX, extentY;   // the children's largest right and bottom edges, as now placed
    int offsetX, offsetY;   // the stored offsets
};
struct BldScrollResult {
    int offsetX, offsetY;
    int limitX, limitY;
    bool changed;           // when false nothing is scrolled or stored
    int barX, barY;         // new offset * 100 / limit; -1 where the limit is 0
};
BldScrollResult BLD_ScrollStep(const BldScrollArgs &a);

// ---- WinProp: named values per window, one list for the whole program ----
constexpr int WINPROP_NAME_MAX = 30;
struct WinProp {
    const void *owner;
    char name[WINPROP_NAME_MAX + 1];
    intptr_t value;
    WinProp *next;
};
WinProp *FindWinProp(const void *owner, const char *name);
int SetWinProp(const void *owner, const char *name, intptr_t value);  // 0 without memory
intptr_t GetWinProp(const void *owner, const char *name);
// The value it had, or 0. An inconsistent chain beeps through the hook and gives 0.
intptr_t RemoveWinProp(const void *owner, const char *name);
extern void (*winPropBeep)();
