// The Waveform Scaling dialog's logic (wfmscale.h).
#include "shell/wfmscale.h"

#include <cstdlib>
#include <cstring>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "frontend/ftrun.h"
#include "output/deckout.h"
#include "output/listing.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"
#include "shell/circuitquery.h"
#include "shell/liveview.h"

namespace {

// Edits the name and value range of one waveform tile. WfmScaleInit must come first: it takes the
// tile under the point or makes a new one, and the other calls work on it through w. The entries
// pass through WfmScaleReadRange, which checks them and writes the tile; layout and redraw follow
// in its callers. Once a tile is deleted, w.tile is null and later calls do nothing. Here the copy
// is made before the old name is freed, so a failed allocation leaves the old name in place.
void set_name(ViewTile *tile, const char *name)
{
    size_t n = std::strlen(name);
    char *copy = static_cast<char *>(ViewTileRealloc(tile, nullptr, n + 1));
    if (!copy)
        return;
    std::memcpy(copy, name, n + 1);
    ViewTileFree(tile, tile->vectorName);
    tile->vectorName = copy;
}

bool read_number(const char *text, double *value)
{
    return text && *text && ft_scaled_atof(text, value) != 0;  // nonzero: read
}

}  // namespace

ViewTile *ViewTileAtPoint(int x, int y, int originX, int originY)
{
    x -= originX;
    y -= originY;
    // Boxes are relative to the origin and exclude their right and bottom edges, so a point on the
    // border of two adjoining tiles belongs to one of them. If tiles overlap, the first in the
    // list wins.
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        if (t->analysisType == liveView.currentType && !t->remote && x >= t->box.left &&
            x < t->box.right && y >= t->box.top && y < t->box.bottom)
            return t;
    return nullptr;
}

void WfmScaleInit(WfmScale &w, int x, int y, int originX, int originY)
{
    w = WfmScale{};
    if (ViewTile *t = ViewTileAtPoint(x, y, originX, originY)) {
        w.tile = t;
        w.previousName = t->vectorName ? t->vectorName : "";
        return;
    }
    // a tile of its own, placed in the next slot; its name stays empty until one is given
    ViewTile *tile = static_cast<ViewTile *>(std::calloc(1, sizeof(ViewTile)));
    tile->vectorName = static_cast<char *>(std::calloc(1, 1));
    tile->analysisType = static_cast<int16_t>(liveView.currentType);
    tile->plot = plot_cur;
    tile->plotName = plot_cur ? plot_cur->name : nullptr;
    tile->shown = 1;
    ViewAppendTile(tile);
    ViewPlaceTile(tile);
    w.tile = tile;
    w.newTile = true;
}

std::string WfmScaleFormat(double value)
{
    char text[64];
    ft_engfmt(1, text, sizeof text, value);
    return text;
}

bool WfmScaleReadRange(WfmScale &w, const char *name, const char *height, const char *bottom)
{
    double h = 0, b = 0;
    std::string cut = name ? std::string(name).substr(0, 64) : "";
    // Set before any check, so each early return leaves the entry marked invalid. Both numbers are
    // read before the name is touched, so a bad number changes nothing in the tile.
    w.entryInvalid = true;
    if (!w.tile || !read_number(height, &h) || !read_number(bottom, &b) || cut.empty())
        return false;
    if (!w.tile->vectorName || cut != w.tile->vectorName) {
        // A changed name must be accepted here before the tile takes it; an unchanged one skips
        // the query.
        if (!SaveVectorForQuery(cut.c_str()))
            return false;
        set_name(w.tile, cut.c_str());
    }
    w.tile->yLow = static_cast<float>(b);
    // The dialog gives height and bottom, the tile keeps both limits: bottom -1 with height 3 is
    // stored as -1 and 2.
    w.tile->yHigh = static_cast<float>(b + h);
    w.entryInvalid = false;
    return true;
}

bool WfmScaleApply(WfmScale &w, const char *name, const char *height, const char *bottom)
{
    if (!WfmScaleReadRange(w, name, height, bottom))
        return false;
    ViewLayoutTiles();
    return true;
}

void WfmScaleAuto(WfmScale &w, const char *name, double *height, double *bottom)
{
    if (!w.tile)
        return;
    if (name && *name) {
        w.previousName = w.tile->vectorName ? w.tile->vectorName : "";
        set_name(w.tile, std::string(name).substr(0, 64).c_str());
    }
    float low = w.tile->yLow, high = w.tile->yHigh;
    // The limits are passed as local copies and handed back as height and bottom; limits of -1 and
    // 2 come back as height 3 and bottom -1.
    ViewAutoscale(w.tile, &low, &high);
    *height = static_cast<double>(high) - low;
    *bottom = low;
}

void WfmScaleDeleteOrInsert(WfmScale &w, const char *name, const char *height, const char *bottom)
{
    if (!w.tile)
        return;
    // One button, two meanings: a tile that was already there is deleted, a new one is inserted.
    if (!w.newTile) {
        ViewDeleteTile(w.tile);
        w.tile = nullptr;
        return;
    }
    WfmScaleApply(w, name, height, bottom);
    if (w.tile->plot)
        ViewRedrawTile(w.tile);
}

void WfmScaleOk(WfmScale &w, const char *name, const char *height, const char *bottom)
{
    if (!w.tile)
        return;
    // A new tile also needs the layout pass that WfmScaleApply makes; an existing one only takes
    // its name and range.
    bool valid = w.newTile ? WfmScaleApply(w, name, height, bottom)
                           : WfmScaleReadRange(w, name, height, bottom);
    if (valid && w.tile->plot)
        ViewRedrawTile(w.tile);
}

void WfmScaleCancel(WfmScale &w)
{
    if (!w.tile)
        return;
    // A new tile exists only for this dialog, so cancelling removes it altogether.
    if (w.newTile) {
        ViewDeleteTile(w.tile);
        w.tile = nullptr;
        return;
    }
    if (!w.previousName.empty())
        set_name(w.tile, w.previousName.c_str());
    w.entryInvalid = false;
}
