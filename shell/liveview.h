// The live view: waveform tiles in the Simulation Status view, the data path that feeds them
// while an analysis runs, the status line and run banners, and the view definitions. Portable:
// every pixel goes through the drawing layer (livegdi.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/livegdi.h"

struct Plot;
struct DataVector;
struct WordList;

// Live-view analysis codes: the kernel's analysis-table indexes. Negative in a tile: hidden.
enum : int16_t { VIEW_AC = 1, VIEW_DC = 2, VIEW_OP = 3, VIEW_TRAN = 4, VIEW_DISTO = 7, VIEW_NOISE = 8 };

inline bool ViewIsSweep(int type)
{
    return type == VIEW_AC || type == VIEW_NOISE || type == VIEW_DISTO;
}

// A shared tile and its buffers lie in blocks of the shared object, which are only 2-byte
// aligned (or not at all, after a block of odd size): the records are packed and the array
// elements have an alignment of 1, so that every access is a safe unaligned one and the
// record keeps the layout the schematic program reads byte for byte.
typedef int16_t ViewPixel __attribute__((aligned(1)));
typedef double ViewReal __attribute__((aligned(1)));

struct [[gnu::packed]] ViewLabel {
    int16_t x, y;
    char *text;  // owned
};

// One tile. Its layout is also the shared-memory format of the tiles the schematic program
// reads, so the 32-bit build keeps every offset (checked below).
struct [[gnu::packed]] ViewTile {
    ViewBox box;  // bottom 0: not placed
    float xLow, yLow, xHigh, yHigh;
    float sweepIndex;  // x position of AC, NOISE and DISTO points
    int16_t analysisType;
    int16_t reserved30;
    char *vectorName;        // owned
    const char *plotName;    // borrowed from the plot
    Plot *plot;
    ViewTile *next;
    int16_t restart;
    int16_t lastX, lastY, firstX;
    ViewPixel *traceX, *traceY;
    int32_t traceCount;
    int16_t shown;
    int16_t reserved70;
    ViewReal *refX, *refY;
    int16_t refCount;
    int16_t reserved82;
    int16_t labelCount;
    int16_t reserved86;
    ViewLabel *labels;
    int16_t remote, remoteState, runFlag;
    int16_t reserved98;
    ViewTile *followOn;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ViewLabel) == 8);
static_assert(sizeof(ViewTile) == 104 && offsetof(ViewTile, xLow) == 8 &&
              offsetof(ViewTile, sweepIndex) == 24 && offsetof(ViewTile, analysisType) == 28 &&
              offsetof(ViewTile, vectorName) == 32 && offsetof(ViewTile, next) == 44 &&
              offsetof(ViewTile, restart) == 48 && offsetof(ViewTile, traceX) == 56 &&
              offsetof(ViewTile, traceCount) == 64 && offsetof(ViewTile, shown) == 68 &&
              offsetof(ViewTile, refX) == 72 && offsetof(ViewTile, refCount) == 80 &&
              offsetof(ViewTile, labelCount) == 84 && offsetof(ViewTile, labels) == 88 &&
              offsetof(ViewTile, remote) == 92 && offsetof(ViewTile, runFlag) == 96 &&
              offsetof(ViewTile, followOn) == 100,
              "the tile record is a shared-memory format");
#endif

struct ViewState {
    ViewTile *tileList = nullptr;
    int tilesAdded = 0;
    int placed = 0;
    int rowPitch = 112;
    int headerTop = 64;
    ViewBox tileTemplate{0, 0, 80, 160};
    int visibleRows = 0;
    int currentType = 0;
    int laidOut = 0;
    int replay = 0;
    int exprRedraw = 0, exprRescale = 0;
    int noDataCount = 0;
    double vscale = 2.0, iscale = 0.025, logscale = 60.0;
    struct XRange {
        std::string typeName;
        double low, high;
    };
    std::vector<XRange> xRanges;
    std::vector<ViewBox> boxList;
    // the Simulation Status view and its status line
    ViewBox view{0, 0, 300, 640};
    ViewBox statusLine{0, 10, 32, 640};
    int scrollWidth = 0, scrollHeight = 0;  // set by the layout
    int statusSet = 0;
    // data path
    int firstAnalysis = 0;
    int analysisStarted = 0;
    int fullRedraw = 0;  // the decision taken when a plot's definitions were hidden
    uint32_t completeTick = 0, lastBeat = 0;
    char beatMark = '+';
    int barShown = 0, delayShown = 0;
    ViewBox bar{0, 0, 0, 0};
};
extern ViewState liveView;

// The platform's message box for "No data for %s"; none shows nothing.
extern void (*viewNoDataBox)(const char *text);
// The memory pane's redraw; none redraws nothing.
extern void (*viewMemPaneRedraw)();
// The Simulation Status view's scroll area, from the layout of the tiles; none keeps it nowhere.
extern void (*viewScrollArea)(int width, int height);
// Hands the schematic program the first tile of the shared chain (the sibling link's event);
// none tells nobody.
extern void (*viewAnnounceRemoteTile)(uint32_t address);

// ---- tiles ----
int ViewTypeOfWord(const char *analysis);  // "tran" 4, "ac" 1, "dc" 2, "noise" 8, "disto" 7; else 0
bool ViewSameNoCase(const char *a, const char *b);
ViewBox ViewInnerBox(const ViewBox &box);  // shrunk by one pixel on each side
// A tile's record and buffers: the C heap for a local tile, the allocator's shared pools for a
// remote one (so they lie in the shared object). Failure gives none, the block unchanged.
void *ViewTileRealloc(const ViewTile *tile, void *block, size_t size);
void ViewTileFree(const ViewTile *tile, void *block);
void ViewFreeTrace(ViewTile *tile);
void ViewFreeLabels(ViewTile *tile, bool erase);
// An address as the 32-bit number the sibling programs read in a tile record or an event;
// only the 32-bit build has siblings, so there it is the whole address.
uint32_t ViewAddress32(const void *address);
ViewTile *ViewAddTile(const char *analysis, const char *name, double yLow, double yHigh);
ViewTile *ViewFindTile(int type, const char *name);
void ViewAppendTile(ViewTile *tile);  // at the end of the list
// The vector a tile shows: by name without case, a node voltage v(x) also as x and a branch
// current i(x) as x#branch.
DataVector *ViewFindVector(Plot *plot, const char *name);
void ViewPlaceTile(ViewTile *tile);
void ViewLayoutTiles();
// Sets the x range from the current circuit's analysis (or, in replay, the stored range).
void ViewScaleTile(int type, ViewTile *tile);
// The x range of a frequency sweep: the point count; decade and octave sweeps alike use log10.
void ViewSweepRange(int stepType, int numSteps, double start, double stop, double *low, double *high);
void ViewAutoscale(ViewTile *tile, float *yLow, float *yHigh);
void ViewDefaultRange(ViewTile *tile, double firstValue, int vectorType);
void ViewDrawTile(Plot *plot, int mode, DataVector *vector, ViewTile *tile);
void ViewRedrawTile(ViewTile *tile);
void ViewDrawPoints(ViewTile *tile);  // reference points, clipped to the box
void ViewDeleteTile(ViewTile *tile);
void ViewDrawBoxes();
void ViewRedrawTraces();
void ViewDrawLabels();
int ViewValueToPixel(int pixLow, int pixHigh, double low, double high, double value);
double ViewLog10(double x);
// The value a tile shows of point i: dB forms for AC (complex), NOISE and DISTO.
double ViewPointValue(int type, const DataVector *vector, int i);
void ViewFreeTiles();  // every tile and the state, as at start

// ---- data path ----
void ViewShowStatusTitle();
void LiveResetTiles();
int LiveBeginAnalysis(int analysisIndex, const char *description);
int LiveRunBanner(const char *text);
void LivePlotBanner(const char *plotName);
void LiveUpdatePoint(Plot *plot, int mode);
WordList *LiveReadDeckCards();
void LiveSyncPlot();
int LiveHasVector(const char *name);
void ViewAnalysisComplete();
void ViewOutputBanner();
void ViewHeartbeat(uint32_t now);
void ViewMarkRemoteDirty();
// The schematic program asks to watch a vector of the current plot: a shared tile, or the
// existing one marked stale. 0 when the plot has no such vector.
int ViewShowVector(const char *name);
void ViewDeleteRemoteTiles();  // when the schematic program announces itself again
int ViewSetPoints(WordList *words);
int ViewClearPoints(WordList *words);
void LivePointsCommand(WordList *words);
void LiveNopointsCommand(WordList *words);

// ---- view definitions ----
void LiveViewCommand(WordList *words);
void ViewDefine(const char *name, const WordList *expression);
void ViewDefineAlias(const char *aliasValue, const char *name);
int ViewIsDefined(const char *name);
std::string ViewDefinitionText(const char *name);
void LiveHideExpressionTiles();
void LiveEvalExpressionTiles();
void ViewFreeDefinitions();
