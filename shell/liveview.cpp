// Live-view tiles: the tile list, placement and layout, x and y scaling, and the drawing of a
// tile's box, labels and trace through the drawing layer.
#include "shell/liveview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/vtmem.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "output/listing.h"
#include "output/vecdefs.h"
#include "shell/idlestep.h"

// Keeps the tiles in one shared ViewState and turns simulation vectors into boxes, labels and
// pixel traces. ViewDrawTile takes each point through ViewPointValue and trace_point, which maps
// it with ViewValueToPixel, draws it and has add_polyline_point store the pixel. A tile's restart
// flag begins a new box and trace and is cleared after the first point; the x range should be set
// by ViewScaleTile before that. Repainting uses the stored pixels and labels, with ViewDrawBoxes
// first because its fill would cover the rest. Remote tiles are stored alike but not drawn, and
// their memory comes from the shared pools.
ViewState liveView;
void (*viewNoDataBox)(const char *text) = nullptr;
void (*viewScrollArea)(int width, int height) = nullptr;

namespace {

char *copy_text(const ViewTile *tile, const char *text)
{
    size_t n = std::strlen(text);
    // The copy lives on the tile's own heap and must be freed through ViewTileFree with the same
    // tile. It is null when memory runs out.
    char *copy = static_cast<char *>(ViewTileRealloc(tile, nullptr, n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

int run_flag()
{
    return ft_curckt ? ft_curckt->inProgress : 0;
}

DataVector *scale_of(Plot *plot, DataVector *vector)
{
    // The vector's own scale goes before the plot's; with neither, callers use the point number as
    // x.
    if (vector && vector->scale)
        return vector->scale;
    return plot ? plot->scale : nullptr;
}

double real_at(const DataVector *v, int i)
{
    // A complex scale gives its real part, and missing data reads as 0.
    if (isreal(v))
        return v->realData ? v->realData[i] : 0.0;
    return v->complexData ? v->complexData[i].real : 0.0;
}

// Trace arrays grow in powers of two, so a long run does not reallocate at every point; the
// capacity follows from the count, which keeps the record's format.
ViewPixel *grow_trace(const ViewTile *tile, ViewPixel *array, int32_t count)
{
    // The count is the number of points stored before the new one. Counts 1, 2 and 4 grow the
    // array to 2, 4 and 8 entries, while 3 returns it as it is because the fourth entry is already
    // there. A null result means that growing failed and the old array still stands.
    if (count > 1 && (count & (count - 1)) != 0)
        return array;
    return static_cast<ViewPixel *>(
        ViewTileRealloc(tile, array, sizeof(ViewPixel) * static_cast<size_t>(count) * 2));
}

void erase_label(const ViewLabel &label)
{
    // The label record has no width, so it is measured again from the text.
    int width = GdiTextWidth(label.text);
    GdiFillBox(ViewBox{label.y, label.x, static_cast<int16_t>(label.y + 16),
                       static_cast<int16_t>(label.x + width)});
}

void add_label(ViewTile *tile, int x, int y, const char *text)
{
    // A remote tile's label is only recorded. A local one is drawn now and also recorded, so that
    // ViewDrawLabels can repaint it.
    if (!tile->remote) {
        GdiMoveTo(x, y);
        GdiDrawText(text);
    }
    ViewLabel *labels = static_cast<ViewLabel *>(
        ViewTileRealloc(tile, tile->labels, sizeof(ViewLabel) * static_cast<size_t>(tile->labelCount + 1)));
    // The old array is still valid here; the new label is just not kept for repainting.
    if (!labels)
        return;
    tile->labels = labels;
    tile->labels[tile->labelCount++] =
        ViewLabel{static_cast<int16_t>(x), static_cast<int16_t>(y), copy_text(tile, text)};
}

void add_polyline_point(ViewTile *tile, int x, int y, bool restart)
{
    if (restart) {
        ViewFreeTrace(tile);
        tile->traceX = grow_trace(tile, nullptr, 1);
        tile->traceY = grow_trace(tile, nullptr, 1);
        // If only one array was allocated it is released too, so a trace has both arrays or none.
        if (!tile->traceX || !tile->traceY)
            return ViewFreeTrace(tile);
        tile->traceCount = 1;
        tile->shown = 1;
    } else {
        ViewPixel *xs = grow_trace(tile, tile->traceX, tile->traceCount);
        // Stored even if the y array then fails, because the old x block may be gone. The count is
        // unchanged in that case, so the next point tries to grow again.
        if (xs)
            tile->traceX = xs;
        ViewPixel *ys = xs ? grow_trace(tile, tile->traceY, tile->traceCount) : nullptr;
        if (!ys)
            return;  // the shared heap is full: the trace keeps what it has
        tile->traceY = ys;
        tile->traceCount++;
        // a sweep that starts again is not joined to the one before
        if (!tile->remote && !(tile->traceCount >= 3 && x == tile->traceX[0]))
            GdiLineTo(x, y);
    }
    tile->traceX[tile->traceCount - 1] = static_cast<int16_t>(x);
    tile->traceY[tile->traceCount - 1] = static_cast<int16_t>(y);
}

void trace_point(ViewTile *tile, double x, double y)
{
    // A bottom of 0 means that the tile has no place on the screen yet.
    if (idle.runMode == '1' || tile->box.bottom == 0)
        return;
    const ViewBox &b = tile->box;
    // The trace keeps one pixel inside the frame. The bottom edge is passed as the low pixel
    // because rows count downwards while values grow upwards.
    int px = ViewValueToPixel(b.left + 1, b.right - 1, tile->xLow, tile->xHigh, x);
    int py = ViewValueToPixel(b.bottom - 1, b.top + 1, tile->yLow, tile->yHigh, y);
    // With exprRedraw set, even a restarting tile goes on with its trace and its box is not
    // painted again.
    if (!tile->restart || liveView.exprRedraw) {
        if (!tile->remote)
            GdiMoveTo(tile->lastX, tile->lastY);
        // A point on the same pixel adds nothing to draw or store, which keeps long runs from
        // filling the trace with copies.
        if ((px == tile->lastX && py == tile->lastY) || py < b.top || py > b.bottom)
            return;
        tile->lastX = static_cast<int16_t>(px);
        tile->lastY = static_cast<int16_t>(py);
        add_polyline_point(tile, px, py, false);
        return;
    }
    if (!tile->remote) {
        // Slot 1 fills the box and slot 11 frames it. Slot 11 stays selected afterwards, and the
        // pen for the trace follows it.
        GdiSelectBrush(1);
        GdiFillFrameBox(b);
        GdiSelectBrush(11);
        GdiFrameBox(b);
    }
    if (!tile->remote)
        liveView.boxList.push_back(b);  // repainted here; a shared tile is drawn by its reader
    // The first point is moved to the edge instead of being dropped, since the trace and lastX,
    // lastY need a starting pixel.
    py = py < b.top ? b.top : py > b.bottom ? b.bottom : py;
    tile->lastX = tile->firstX = static_cast<int16_t>(px);
    tile->lastY = static_cast<int16_t>(py);
    add_polyline_point(tile, px, py, true);
}

const char *analysis_label(int type)
{
    // The range is tested before the table is read; an unknown type or one without a label gives
    // an empty text.
    const AnalysisType *a = type >= 0 && type < CKT_ANALYSIS_COUNT ? ckt_analyses[type] : nullptr;
    return a && a->viewLabel ? a->viewLabel : "";
}

void right_aligned(ViewTile *tile, int right, int y, double value)
{
    char text[64];
    ft_engfmt(0, text, sizeof text, value);
    add_label(tile, right - GdiTextWidth(text), y, text);
}

void draw_labels(ViewTile *tile, DataVector *vector, DataVector *scale, double firstValue)
{
    const ViewBox &b = tile->box;
    int type = tile->analysisType;
    // Centres a text in the 120 units left of the box: with the left edge at 144, a text 40 wide
    // starts at 144 + 40 - 120 = 64.
    auto centred_left = [&](const char *text) { return b.left + (120 - GdiTextWidth(text)) / 2 - 120; };
    add_label(tile, centred_left(tile->vectorName), b.top + 32, tile->vectorName);
    if (ViewIsSweep(type) && !isreal(vector)) {
        const char *units = type == VIEW_AC ? "in dB " : "in dBs";
        add_label(tile, centred_left(units), b.top + 48, units);
    }
    add_label(tile, centred_left(analysis_label(type)), b.top + 16, analysis_label(type));
    // Equal limits mean that none were given. The default is built around the first value and has
    // to be in place before the limits are printed and before trace_point maps the point.
    if (tile->yLow == tile->yHigh)
        ViewDefaultRange(tile, firstValue, vector->type);
    right_aligned(tile, b.left - 5, b.top, tile->yHigh);
    right_aligned(tile, b.left - 5, b.bottom - 16, tile->yLow);
    // Sweep types use a running point number as x, and it starts over with each new set of labels.
    tile->sweepIndex = 0;
    if (type != VIEW_DC && type != VIEW_TRAN)
        return;
    char high[64], low[64];
    ft_engfmt(0, high, sizeof high, tile->xHigh);
    ft_engfmt(0, low, sizeof low, tile->xLow);
    add_label(tile, b.right - GdiTextWidth(high), b.bottom, high);
    add_label(tile, b.left, b.bottom, low);
    if (scale && scale->name) {
        // The scale's name goes in the middle of the gap between the two limits. With limits 30
        // wide and a name 20 wide the gap is 160 - 30 - 20 - 30 + 2 = 82, so the name starts 41 +
        // 30 = 71 from the left edge. Without a gap it is left out.
        int free = 160 - GdiTextWidth(high) - GdiTextWidth(scale->name) - GdiTextWidth(low) + 2;
        if (free > 0)
            add_label(tile, b.left + free / 2 + GdiTextWidth(low), b.bottom, scale->name);
    }
}

}  // namespace

namespace {

// The shared pools are on while a shared tile's record or buffers are allocated, grown or freed.
void *shared_realloc(void *block, size_t size)
{
    // The previous mode is put back, not 0, so a caller that already had the shared pools on keeps
    // them on.
    int32_t saved = vtmem_shared_mode;
    vtmem_shared_mode = 1;
    void *grown = vtmem_realloc(block, size);
    vtmem_shared_mode = saved;
    return grown;
}

void shared_free(void *block)
{
    int32_t saved = vtmem_shared_mode;
    vtmem_shared_mode = 1;
    // Only the local copy of the pointer is passed by address, so callers must clear their own.
    vtmem_free(&block);
    vtmem_shared_mode = saved;
}

}  // namespace

void *ViewTileRealloc(const ViewTile *tile, void *block, size_t size)
{
    // The remote flag picks the heap, so it must not change while the tile owns memory. A null
    // block asks for a new one.
    return tile->remote ? shared_realloc(block, size) : std::realloc(block, size);
}

void ViewTileFree(const ViewTile *tile, void *block)
{
    if (!block)
        return;
    // The flag is read before anything is freed, which is why a tile's own record can be passed as
    // the block, provided it goes last.
    if (tile->remote)
        shared_free(block);
    else
        std::free(block);
}

void ViewFreeTrace(ViewTile *tile)
{
    ViewTileFree(tile, tile->traceX);
    ViewTileFree(tile, tile->traceY);
    // Cleared so that a second call does nothing and the count never promises pixels that are
    // gone.
    tile->traceX = tile->traceY = nullptr;
    tile->traceCount = 0;
}

void ViewFreeLabels(ViewTile *tile, bool erase)
{
    for (int i = 0; i < tile->labelCount; ++i) {
        // Erasing comes before freeing because the width is measured from the text.
        if (erase && !tile->remote)
            erase_label(tile->labels[i]);
        ViewTileFree(tile, tile->labels[i].text);
    }
    ViewTileFree(tile, tile->labels);
    tile->labels = nullptr;
    tile->labelCount = 0;
}

void ViewDrawPoints(ViewTile *tile)
{
    if (tile->remote || tile->box.bottom == 0)
        return;
    const ViewBox &b = tile->box;
    for (int i = 0; i < tile->refCount; ++i) {
        double x = ViewIsSweep(tile->analysisType) ? ViewLog10(tile->refX[i]) * 10 : tile->refX[i];
        int px = ViewValueToPixel(b.left + 1, b.right - 1, tile->xLow, tile->xHigh, x);
        int py = ViewValueToPixel(b.bottom - 1, b.top + 1, tile->yLow, tile->yHigh, tile->refY[i]);
        // The mark covers px - 2 to px + 3 and the same span in y, five units each way. The caller
        // chooses the brush slot.
        GdiEllipse(ViewBox{static_cast<int16_t>(py - 2), static_cast<int16_t>(px - 2),
                           static_cast<int16_t>(py + 3), static_cast<int16_t>(px + 3)});
    }
}

DataVector *ViewFindVector(Plot *plot, const char *name)
{
    if (!plot || !name)
        return nullptr;
    // The name as written is tried first, in any case, before it is read as v(x) or i(x).
    for (DataVector *v = plot->vectors; v; v = v->next)
        if (v->name && ViewSameNoCase(v->name, name))
            return v;
    // a node voltage v(x) is kept under the node's name, a branch current i(x) as x#branch
    size_t n = std::strlen(name);
    char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    // A name with a comma is a difference of two nodes and has no single stored vector. I(Vdd)
    // becomes Vdd#branch, which is then compared without regard to case.
    if (n > 3 && (kind == 'v' || kind == 'i') && name[1] == '(' && name[n - 1] == ')' &&
        !std::strchr(name, ',')) {
        std::string kept = std::string(name + 2, n - 3) + (kind == 'i' ? "#branch" : "");
        for (DataVector *v = plot->vectors; v; v = v->next)
            if (v->name && ViewSameNoCase(v->name, kept.c_str()))
                return v;
    }
    return nullptr;
}

int ViewValueToPixel(int pixLow, int pixHigh, double low, double high, double value)
{
    // an empty range (a constant trace, equal limits) is widened around its value
    if (!(high != low)) {
        // Equal limits of 4 become 2 to 6, and equal limits of 0 become -1 to 1, which puts a
        // constant trace in the middle and avoids a division by zero.
        double half = low != 0.0 && std::isfinite(low) ? std::fabs(low) * 0.5 : 1.0;
        low -= half;
        high += half;
    }
    // Infinite or NaN input ends at the low pixel, since converting such a result to int would be
    // undefined.
    if (!std::isfinite(value) || !std::isfinite(low) || !std::isfinite(high))
        return pixLow;
    // Sorted only for clamping; the slope below keeps the given direction, so a descending range
    // still runs from pixLow to pixHigh.
    double lo = low < high ? low : high, hi = low < high ? high : low;
    double clamped = value < lo ? lo : value > hi ? hi : value;
    // Rows 143 to 65 for 0 to 5 give a slope of -15.6, so the value 5 becomes -78 + 143 + 0.5 =
    // 65.5 and lands on row 65.
    double m = (pixHigh - pixLow) / (high - low);
    return static_cast<int>(clamped * m + (pixLow - m * low) + 0.5);
}

double ViewLog10(double x)
{
    // Zero gives -200 instead of minus infinity. A clearly negative x still gives NaN, which
    // ViewValueToPixel puts at its low pixel.
    if (x > -1e-200 && x < 1e-200)
        return -200;
    return std::log10(x);
}

double ViewPointValue(int type, const DataVector *v, int i)
{
    // A complex point counts by its magnitude: 3 + 4i gives 5, and in an AC analysis 20 *
    // log10(5), about 13.98 dB. A real vector in an AC analysis passes unchanged.
    double value = isreal(v) ? (v->realData ? v->realData[i] : 0.0)
                             : (v->complexData ? std::hypot(v->complexData[i].real, v->complexData[i].imag) : 0.0);
    // Ten times the logarithm here, so 1e-16 gives -160, inside the default range of -200 to -60.
    if (type == VIEW_NOISE || type == VIEW_DISTO)
        return 10 * ViewLog10(value);
    if (type == VIEW_AC && !isreal(v))
        return 20 * ViewLog10(value);
    return value;
}

bool ViewSameNoCase(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the shorter text, so the two are equal only if both end here.
    return *a == *b;
}

// The analysis of a "view" word, by its card's keyword in any case: one with live-view tiles.
int ViewTypeOfWord(const char *analysis)
{
    for (int i = 0; i < CKT_ANALYSIS_COUNT; i++) {
        const AnalysisType *a = ckt_analyses[i];
        // The index is the type. Callers read 0 as no match, so the entry at index 0 cannot be
        // chosen by a word.
        if (analysis && a && a->viewLabel && a->card && ViewSameNoCase(analysis, a->card))
            return i;
    }
    return 0;
}

ViewBox ViewInnerBox(const ViewBox &b)
{
    // One unit in from each edge, so filling it clears the trace but leaves the frame.
    return ViewBox{static_cast<int16_t>(b.top + 1), static_cast<int16_t>(b.left + 1),
                   static_cast<int16_t>(b.bottom - 1), static_cast<int16_t>(b.right - 1)};
}

ViewTile *ViewFindTile(int type, const char *name)
{
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        if (t->analysisType == type && std::strcmp(t->vectorName, name) == 0)
            return t;
    return nullptr;
}

ViewTile *ViewAddTile(const char *analysis, const char *name, double yLow, double yHigh)
{
    int16_t type = static_cast<int16_t>(ViewTypeOfWord(analysis));
    // The test lets 29 tiles in. ViewDeleteTile does not lower the count; ViewFreeTiles resets it
    // with the rest of the state.
    if (!type || !name || liveView.tilesAdded > 28)
        return nullptr;
    bool defined = ViewIsDefined(name) != 0;
    // Only the beginning of the name is compared, so dbout is refused for AC unless it has been
    // defined.
    if (type == VIEW_AC && !defined)
        for (const char *prefix : {"ph", "imag", "real", "mag", "db"})
            if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
                return nullptr;
    if (std::strchr(name, '-') && !defined)
        return nullptr;
    // The first tile for a vector stays with its limits, and a later request does not change them.
    if (ViewFindTile(type, name))
        return nullptr;
    // Zeroed memory makes a local tile with no trace, no labels and a box bottom of 0, which marks
    // it as not placed.
    ViewTile *tile = static_cast<ViewTile *>(std::calloc(1, sizeof(ViewTile)));
    tile->analysisType = type;
    tile->vectorName = copy_text(tile, name);
    tile->yLow = static_cast<float>(yLow);
    tile->yHigh = static_cast<float>(yHigh);
    // Added at the front, so the list, and with it the placing order, runs from the newest tile to
    // the oldest.
    tile->next = liveView.tileList;
    liveView.tileList = tile;
    liveView.tilesAdded++;
    return tile;
}

void ViewAppendTile(ViewTile *tile)
{
    // Goes at the end, also when the list is empty. The tile's own next pointer is not touched and
    // must already be null.
    ViewTile *last = liveView.tileList;
    while (last && last->next)
        last = last->next;
    (last ? last->next : liveView.tileList) = tile;
}

void ViewPlaceTile(ViewTile *tile)
{
    // A remote tile keeps its fixed box and takes no place in the grid.
    if (tile->remote)
        return;
    ViewBox box = liveView.tileTemplate;
    // Two columns are filled row by row. With a header of 64 and a pitch of 112 the offsets are
    // (144, 64), (464, 64), (144, 176) and so on.
    GdiOffsetBox(box, liveView.placed % 2 == 0 ? 144 : 464,
                 liveView.placed / 2 * liveView.rowPitch + liveView.headerTop);
    tile->box = box;
    liveView.placed++;
}

void ViewLayoutTiles()
{
    ViewState &s = liveView;
    s.laidOut = 1;
    s.rowPitch = 112;
    int n = 0;
    for (ViewTile *t = s.tileList; t; t = t->next)
        n++;
    // Two rows are reserved even for one tile; five tiles need three.
    int rows = n < 3 ? 2 : (n + 1) / 2;
    if (n >= 3) {
        s.visibleRows = (s.view.bottom - s.view.top - 60) / 112;
        s.view.right = static_cast<int16_t>(s.view.left + 640);
        // With the view from 0 to 400, (400 - 60) / 112 gives 3 visible rows. Five tiles need 3
        // and the bottom becomes 3 * 112 + 60 = 396; nine tiles need 5, more than the 4 that fit
        // above 560, so the view takes its largest size.
        if (rows >= s.visibleRows) {
            if ((560 - s.view.top - 60) / 112 < rows) {
                s.view.bottom = 560;
                s.view.right = 1024;
            } else {
                s.view.bottom = static_cast<int16_t>(s.view.top + rows * 112 + 60);
                s.visibleRows = rows;
            }
        }
    }
    s.scrollWidth = 640;
    // The full height of all rows, which can exceed the view; the callback below passes it on for
    // scrolling.
    s.scrollHeight = rows * 112 + 60;
    s.statusLine.right = s.view.right;
    if (viewScrollArea)
        viewScrollArea(s.scrollWidth, s.scrollHeight);
}

void ViewSweepRange(int stepType, int numSteps, double start, double stop, double *low, double *high)
{
    *low = 0;
    if (stepType == STEP_DECADE || stepType == STEP_OCTAVE)
        *high = numSteps * (start > 0 && stop > 0 ? std::log10(stop / start) : 0.0);
    else
        *high = numSteps;
}

void ViewScaleTile(int type, ViewTile *tile)
{
    const char *typeName = plot_cur && plot_cur->typeName ? plot_cur->typeName : "";
    // The present job may belong to another run, so replay takes the range remembered for this
    // plot type and falls through only if there is none.
    if (liveView.replay)
        for (const ViewState::XRange &r : liveView.xRanges)
            if (r.typeName == typeName) {
                tile->xLow = static_cast<float>(r.low);
                tile->xHigh = static_cast<float>(r.high);
                return;
            }
    SimCircuit *ckt = ft_curckt ? ft_curckt->ckt : nullptr;
    AnalysisJob *job = ckt ? ckt->curJob : nullptr;
    // The tile's own range is the starting value, so it survives when no job matches.
    double low = tile->xLow, high = tile->xHigh;
    // The type has to match before the casts below, because it tells which job structure the
    // pointer leads to.
    if (job && job->type == type) {
        if (type == VIEW_AC) {
            ACJob *ac = reinterpret_cast<ACJob *>(job);
            ViewSweepRange(ac->stepType, ac->numSteps, ac->startFreq, ac->stopFreq, &low, &high);
        } else if (type == VIEW_DISTO) {
            DistoJob *d = reinterpret_cast<DistoJob *>(job);
            ViewSweepRange(d->stepType, d->numSteps, d->startFreq, d->stopFreq, &low, &high);
        } else if (type == VIEW_NOISE) {
            NoiseJob *n = reinterpret_cast<NoiseJob *>(job);
            ViewSweepRange(n->stepType, n->numSteps, n->startFreq, n->stopFreq, &low, &high);
        } else if (type == VIEW_DC) {
            DCTJob *dc = reinterpret_cast<DCTJob *>(job);
            // Only the first swept source sets the x axis.
            low = dc->start[0];
            high = dc->stop[0];
        }
    }
    if (type == VIEW_TRAN && ckt) {
        // Transient limits come from the circuit, not from the job, and begin where output begins.
        low = ckt->initTime;
        high = ckt->finalTime;
    }
    tile->xLow = static_cast<float>(low);
    tile->xHigh = static_cast<float>(high);
    // Remembered under the plot's type name for a later replay; a new run of that type overwrites
    // its entry.
    for (ViewState::XRange &r : liveView.xRanges)
        if (r.typeName == typeName) {
            r.low = low;
            r.high = high;
            return;
        }
    liveView.xRanges.push_back({typeName, low, high});
}

void ViewDefaultRange(ViewTile *tile, double firstValue, int vectorType)
{
    int type = tile->analysisType;
    double half = 0;
    if (type == VIEW_AC)
        half = liveView.logscale;
    else if (type == VIEW_DC || type == VIEW_TRAN)
        half = vectorType == SV_CURRENT ? liveView.iscale : liveView.vscale;
    // These types get a fixed range. The others are centred on the first value: with a half range
    // of 3 and a first value of 2 the limits are -1 and 5. A half range of 0 leaves the limits
    // equal, and ViewValueToPixel widens them.
    if (type == VIEW_DISTO || type == VIEW_NOISE) {
        tile->yLow = -200;
        tile->yHigh = -60;
    } else if (half != 0) {
        tile->yLow = static_cast<float>(firstValue - half);
        tile->yHigh = static_cast<float>(firstValue + half);
    }
    // A sweep that runs downwards has its limits exchanged, so the lower one is at the left.
    if (tile->xLow > tile->xHigh) {
        float low = tile->xHigh;
        tile->xHigh = tile->xLow;
        tile->xLow = low;
    }
}

void ViewAutoscale(ViewTile *tile, float *yLow, float *yHigh)
{
    // A tile without a plot takes on the current one, along with its borrowed name.
    if (!tile->plot && plot_cur) {
        tile->plot = plot_cur;
        tile->plotName = plot_cur->name;
    }
    // On this and the other early returns the two outputs are untouched, so the caller must fill
    // them beforehand.
    if (tile->analysisType != liveView.currentType)
        return;
    DataVector *v = ViewFindVector(tile->plot, tile->vectorName);
    if (!v)
        v = vec_get(tile->vectorName);
    if (!v)
        return;
    DataVector *scale = scale_of(tile->plot, v);
    int n = scale ? scale->length : v->length;
    // Vector and scale can differ in length; only points present in both are used.
    if (n > v->length)
        n = v->length;
    if (n <= 0)
        return;
    double lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        double value = ViewPointValue(tile->analysisType, v, i);
        if (i == 0 || value < lo)
            lo = value;
        if (i == 0 || value > hi)
            hi = value;
    }
    // Values from 0 to 10 give -0.5 to 10.5. A constant vector has no margin, so its limits stay
    // equal and draw_labels chooses a default range.
    double margin = (hi - lo) * 0.05;
    *yLow = static_cast<float>(lo - margin);
    *yHigh = static_cast<float>(hi + margin);
}

void ViewDrawTile(Plot *plot, int mode, DataVector *vector, ViewTile *tile)
{
    DataVector *scale = scale_of(plot, vector);
    int n = scale ? scale->length : vector->length;
    if (n > vector->length)
        n = vector->length;
    tile->runFlag = static_cast<int16_t>(run_flag());
    // Mode 'i' adds only the newest point to the trace; any other mode draws the whole vector as a
    // new trace.
    int start = mode == 'i' ? n - 1 : 0;
    if (mode != 'i')
        tile->restart = 1;
    if (n <= 0) {
        // The box appears for the first three empty vectors and then no more until the state is
        // reset.
        if (++liveView.noDataCount < 4 && viewNoDataBox) {
            char text[300];
            std::snprintf(text, sizeof text, "No data for %.255s", tile->vectorName);
            viewNoDataBox(text);
        }
        return;
    }
    for (int i = start; i < n; ++i) {
        double x = scale ? real_at(scale, i) : i;
        double y = ViewPointValue(tile->analysisType, vector, i);
        // Labels come before trace_point because they may set the y range it uses. They are drawn
        // only with the first point.
        if (i == 0 && ((tile->restart && !liveView.exprRedraw) || liveView.exprRescale))
            draw_labels(tile, vector, scale, y);
        if (ViewIsSweep(tile->analysisType)) {
            // With an xHigh of 40 the numbers 0 to 40 cover 41 points, and the next point starts
            // another sweep at 0.
            if (tile->sweepIndex > tile->xHigh)
                tile->sweepIndex = 0;
            x = tile->sweepIndex;
            tile->sweepIndex += 1;
        }
        bool restarted = tile->restart != 0;
        trace_point(tile, x, y);
        // A restart has just filled the box, so the reference points are put back before the trace
        // continues.
        if (restarted && tile->refCount > 0)
            ViewDrawPoints(tile);
        // Cleared after the first point, so the following ones are joined to it.
        tile->restart = 0;
    }
    tile->plot = plot;
    tile->plotName = plot ? plot->name : nullptr;
}

void ViewRedrawTile(ViewTile *tile)
{
    ViewFreeLabels(tile, true);
    ViewFreeTrace(tile);
    tile->shown = 1;
    // The x range is worked out only if it is empty; otherwise the tile keeps the one it has.
    if (tile->xLow == tile->xHigh)
        ViewScaleTile(tile->analysisType, tile);
    // A tile of another analysis stays without trace and labels.
    if (tile->analysisType != liveView.currentType)
        return;
    if (DataVector *v = ViewFindVector(tile->plot, tile->vectorName))
        ViewDrawTile(tile->plot, 0, v, tile);
}

void ViewDeleteTile(ViewTile *tile)
{
    ViewTile *before = nullptr, *at = liveView.tileList;
    for (; at && at != tile; at = at->next)
        before = at;
    // A pointer that is not in the list is ignored, and nothing is freed.
    if (!at)
        return;
    (before ? before->next : liveView.tileList) = tile->next;
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        if (t->followOn == tile)
            t->followOn = tile->followOn;  // the chain the schematic program walks stays whole
    ViewTileFree(tile, tile->vectorName);
    ViewFreeTrace(tile);
    ViewFreeLabels(tile, true);
    ViewTileFree(tile, tile->refX);
    ViewTileFree(tile, tile->refY);
    if (!tile->remote && tile->box.bottom != 0)
        GdiFillBox(ViewInnerBox(tile->box));
    // The record goes last, since all the frees above read its remote flag and its pointers.
    ViewTileFree(tile, tile);
}

void ViewDrawBoxes()
{
    for (const ViewBox &b : liveView.boxList) {
        // The same fill and frame as in trace_point. It covers traces and labels, which have to be
        // drawn again afterwards.
        GdiSelectBrush(1);
        GdiFillFrameBox(b);
        GdiSelectBrush(11);
        GdiFrameBox(b);
    }
}

void ViewRedrawTraces()
{
    for (ViewTile *t = liveView.tileList; t; t = t->next) {
        if (t->remote || !t->shown || t->traceCount <= 0)
            continue;
        GdiMoveTo(t->traceX[0], t->traceY[0]);
        int drawn = 0;
        for (int i = 1; i < t->traceCount; ++i) {
            // After more than two lines a return to the first x is taken as a new sweep, so the
            // pen moves there without a joining line.
            if (drawn > 2 && t->traceX[i] == t->traceX[0]) {
                GdiMoveTo(t->traceX[i], t->traceY[i]);
                drawn = 0;
            } else {
                GdiLineTo(t->traceX[i], t->traceY[i]);
                drawn++;
            }
        }
    }
}

void ViewDrawLabels()
{
    for (ViewTile *t = liveView.tileList; t; t = t->next) {
        if (t->remote)
            continue;
        for (int i = 0; i < t->labelCount; ++i) {
            GdiMoveTo(t->labels[i].x, t->labels[i].y);
            GdiDrawText(t->labels[i].text);
        }
    }
}

void ViewFreeTiles()
{
    // The tiles go first, because resetting the state drops the list pointer through which they
    // are reached.
    while (liveView.tileList)
        ViewDeleteTile(liveView.tileList);
    liveView = ViewState{};
    ViewFreeDefinitions();
}
