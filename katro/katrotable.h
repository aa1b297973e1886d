// What KATRO's progress view shows, apart from its window: the cells of the progress table and
// the scroll arithmetic over the document's view size.
#pragma once
#include "katro/katrodoc.h"

#include <string>
#include <vector>

// The labels in the first column, one per row; the seven counters beside the first seven.
struct KatroCell {
    int row;
    bool counter;  // second column
    std::string text;
};
std::vector<KatroCell> katro_table_cells(const CKatroDoc &doc);

// The labels whose extents set the row height and column width: those with a counter.
constexpr int KATRO_MEASURED_LABELS = KATRO_COUNTERS;

// Scroll request codes as the window's scroll bars give them.
enum class KatroScroll { LineUp, LineDown, PageUp, PageDown, Track, Top, Bottom };

// The new scroll position along an axis of `extent` with a window of `window` pixels: a page
// is a tenth of the extent and a line a tenth of a page; the result stays in 0..extent-window.
int katro_scroll_position(KatroScroll request, int position, int track, int extent, int window);
