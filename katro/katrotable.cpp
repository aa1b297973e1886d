// The progress table's cells and the view's scroll steps.
#include "katro/katrotable.h"

// Turns a document into the progress table's cells, labels before counters, and works out where a
// scroll request takes a view along one axis.
std::vector<KatroCell> katro_table_cells(const CKatroDoc &doc)
{
    std::vector<KatroCell> cells;
    for (int i = 0; i < KATRO_LABELS; i++)
        cells.push_back({i, false, doc.m_labels[i]});
    for (int i = 0; i < KATRO_MEASURED_LABELS; i++)
        cells.push_back({i, true, std::to_string(doc.m_counters[i])});
    return cells;
}

int katro_scroll_position(KatroScroll request, int position, int track, int extent, int window)
{
    // Integer division: extent 1000 gives a page of 100 and a line of 10, but an extent below 100
    // gives a line of 0.
    int page = extent / 10, line = page / 10;
    switch (request) {
    case KatroScroll::LineUp: position -= line; break;
    case KatroScroll::LineDown: position += line; break;
    case KatroScroll::PageUp: position -= page; break;
    case KatroScroll::PageDown: position += page; break;
    case KatroScroll::Track: position = track; break;
    case KatroScroll::Top: position = 0; break;
    case KatroScroll::Bottom: position = extent; break;
    }
    // Extent 1000 with window 300 allows 700, so Bottom's 1000 becomes 700. A window larger than
    // the extent makes this negative, and the result is 0.
    int most = extent - window;
    if (position > most)
        position = most;
    return position < 0 ? 0 : position;
}
