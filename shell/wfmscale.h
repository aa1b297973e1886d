// The Waveform Scaling dialog's logic: which tile a double click edits, reading its fields into
// the tile's name and y range, and what its buttons do. The dialog is in shell/win32/.
#pragma once
#include <string>

struct ViewTile;

// The first tile in list order of the current analysis whose box holds the point of the
// Simulation Status window; the offsets are the view's origin (never positive). Top and left
// edges are inside, bottom and right outside.
ViewTile *ViewTileAtPoint(int x, int y, int originX, int originY);


struct WfmScale {
    ViewTile *tile = nullptr;
    bool newTile = false;
    bool entryInvalid = false;
    std::string previousName;
};

// Opens on the point: the tile under it, or a new placed tile at the end of the list.
void WfmScaleInit(WfmScale &w, int x, int y, int originX, int originY);
// The fields as they show a range: height = yHigh - yLow, bottom = yLow (1 digit).
std::string WfmScaleFormat(double value);
// Reads the fields into the tile; false (entryInvalid) leaves it unchanged.
bool WfmScaleReadRange(WfmScale &w, const char *name, const char *height, const char *bottom);
bool WfmScaleApply(WfmScale &w, const char *name, const char *height, const char *bottom);
// Auto: the name becomes the tile's, the tile is autoscaled; the new height and bottom.
void WfmScaleAuto(WfmScale &w, const char *name, double *height, double *bottom);
// Delete of an existing tile, Insert of a new one.
void WfmScaleDeleteOrInsert(WfmScale &w, const char *name, const char *height, const char *bottom);
void WfmScaleOk(WfmScale &w, const char *name, const char *height, const char *bottom);
void WfmScaleCancel(WfmScale &w);
