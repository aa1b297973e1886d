// The live view's data path: deck cards into tiles, the tiles of each analysis, every new output
// point, replay of a finished plot, the status line, the run banners, the heartbeat and the
// reference points.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "frontend/cpcsh.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "output/deckout.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"
#include "shell/idlestep.h"
#include "shell/liveview.h"

// Drives the tiles from deck cards to finished traces and writes the status line along the way.
// LiveReadDeckCards makes the tiles, LiveBeginAnalysis places those of the starting analysis and
// marks them for restart, and LiveUpdatePoint then finds each tile's vector and hands it to
// ViewDrawTile. LiveUpdatePoint skips tiles whose type differs from liveView.currentType, so the
// begin step has to come first. LiveSyncPlot sends a stored plot through the same two steps.
// Remote tiles are made by ViewShowVector and chained through followOn; state is shared in
// liveView and idle.
void (*viewMemPaneRedraw)() = nullptr;
void (*viewAnnounceRemoteTile)(uint32_t address) = nullptr;

namespace {

// Stays 0 until LiveResetTiles, the first LiveBeginAnalysis or ViewAnalysisComplete sets it;
// nothing sets it back, so the pane is held off only during start-up.
int memPaneAllowed = 0;

void mem_pane_redraw()
{
    // The run mode is tested against the character '1' here and against the number 0 elsewhere;
    // the two are different values.
    if (idle.runMode != '1' && liveView.statusSet && memPaneAllowed && viewMemPaneRedraw)
        viewMemPaneRedraw();
}

void status_text(int x, const char *text)
{
    GdiMoveTo(x, liveView.statusLine.top + 16);
    GdiDrawText(text);
}

void erase_status()
{
    GdiFillBox(liveView.statusLine);
}

bool run_in_progress()
{
    return ft_curckt && ft_curckt->inProgress;
}

// The circuit's start of output and its present time; -1 without a kernel circuit.
void tran_times(double *start, double *now)
{
    // With both times at -1 the test start > now is false, so a missing circuit never counts as a
    // delayed transient.
    SimCircuit *ckt = ft_curckt ? ft_curckt->ckt : nullptr;
    *start = ckt ? ckt->initTime : -1;
    *now = ckt ? ckt->time : -1;
}

// i(x) with a short x names the branch current x#branch.
std::string branch_name(const char *word)
{
    // For i(vdd) the brackets are at 1 and 5, so three characters from position 2 give vdd#branch.
    // An inner name of 12 or more characters is returned unconverted, and whatever comes in is
    // first cut to 19 characters.
    std::string name(word, std::min<size_t>(std::strlen(word), 19));
    size_t open = name.find('('), close = name.find(')');
    if ((name[0] == 'i' || name[0] == 'I') && open == 1 && close != std::string::npos && close > open &&
        close - open - 1 < 12)
        return name.substr(2, close - 2) + "#branch";
    return name;
}

ViewTile *tile_of_words(WordList *words)
{
    // Needs an analysis word and a vector word after it. ViewTypeOfWord answers 0 for an unknown
    // analysis, which ends the search here.
    if (!words || !words->next)
        return nullptr;
    int type = ViewTypeOfWord(words->word);
    if (!type)
        return nullptr;
    return ViewFindTile(type, branch_name(words->next->word ? words->next->word : "").c_str());
}

void free_points(ViewTile *tile)
{
    // The tile is passed along because its remote flag decides which heap the arrays go back to.
    // Null pointers and a zero count let ViewSetPoints grow them again from nothing.
    ViewTileFree(tile, tile->refX);
    ViewTileFree(tile, tile->refY);
    tile->refX = tile->refY = nullptr;
    tile->refCount = 0;
}

double read_limit(const char *word)
{
    // A missing or unreadable limit becomes 0. Two zero limits are equal, which draw_labels later
    // takes as a request for a default y range.
    if (!word)
        return 0;
    // The number reader moves a cursor through writable characters, so it gets a private copy
    // instead of the card's word.
    std::string copy = word;
    char *cursor = copy.data();
    int error = 0;
    double value = inp_readnumber(&cursor, &error, 0);
    return error ? 0 : value;
}

std::string vector_name(const char *word)
{
    WordList *one = cp_wlsingle(word);
    // The rewritten list replaces the one passed in, and the name is copied out before that list
    // is freed. A null result gives an empty name.
    one = ft_rewrite_outnames_in(one, 0);
    std::string name = one && one->word ? one->word : "";
    if (one)
        cp_wlfree(one);
    return name;
}

}  // namespace

void ViewShowStatusTitle()
{
    if (idle.runMode == 0)
        return;
    // Must be set before mem_pane_redraw, which tests it.
    liveView.statusSet = 1;
    status_text(10, " Loading Circuit");
    mem_pane_redraw();
}

void LiveResetTiles()
{
    liveView.firstAnalysis = 0;
    liveView.placed = 0;
    // Only traces, labels and the shown flag go; the tiles keep their names, limits and reference
    // points for the next run.
    for (ViewTile *t = liveView.tileList; t; t = t->next) {
        ViewFreeTrace(t);
        // No label is erased singly because the whole view is filled below.
        ViewFreeLabels(t, false);
        t->shown = 0;
    }
    liveView.boxList.clear();
    GdiFillBox(liveView.view);
    memPaneAllowed = 1;
    mem_pane_redraw();
}

int LiveRunBanner(const char *text)
{
    // Replay also comes through here; with no run in progress the status line is left alone.
    if (!run_in_progress())
        return 0;
    erase_status();
    double start, now;
    tran_times(&start, &now);
    // Reads currentType, so LiveBeginAnalysis sets that before it calls the banner.
    bool delayed = liveView.currentType == VIEW_TRAN && start > now;
    if (delayed) {
        const ViewBox &s = liveView.statusLine;
        // The bar is 120 units wide, from 300 to 420, and delayed_bar scales its filling by the
        // same 120.
        liveView.bar = ViewBox{static_cast<int16_t>(s.top + 8), static_cast<int16_t>(s.left + 300),
                               static_cast<int16_t>(s.bottom - 8), static_cast<int16_t>(s.left + 420)};
    }
    status_text(20, delayed ? " Now Preparing:" : " Now Running:");
    status_text(130, text);
    if (!idle.quietBanners)
        StreamPrintf(ErrorStream, "\n------- %s ---------\n", text);
    return 0;
}

int LiveBeginAnalysis(int index, const char *description)
{
    ViewState &s = liveView;
    if (idle.runMode == 0)
        return 0;
    // ViewLayoutTiles sets laidOut, so a layout already made while reading the cards is not
    // repeated.
    if (!s.laidOut)
        ViewLayoutTiles();
    s.analysisStarted = 1;
    pauseState = 0;
    if (idle.resuming) {
        // the interrupted analysis goes on: its tiles keep their traces
        idle.analysisDone = 0;
        return 0;
    }
    // Clears the view for the first analysis of a group only; later ones add their tiles to those
    // already there. LiveResetTiles and ViewAnalysisComplete set the counter back to 0.
    if (!s.firstAnalysis) {
        GdiFillBox(s.view);
        s.tileTemplate.bottom = 80;
        s.rowPitch = 112;
        s.headerTop = 64;
        memPaneAllowed = 1;
        mem_pane_redraw();
        s.firstAnalysis++;
    }
    s.currentType = index;
    LiveRunBanner(description ? description : "");
    // These types return after the banner, so they place no tiles and give no warning about
    // missing data.
    if (index == 5 || index == 6 || index == 9)
        return 0;
    bool any = false;
    for (ViewTile *t = s.tileList; t; t = t->next) {
        // A negative type is made positive before the comparison, for every tile and not just for
        // those of this analysis.
        if (t->analysisType < 0)
            t->analysisType = static_cast<int16_t>(-t->analysisType);
        if (t->analysisType != index)
            continue;
        ViewPlaceTile(t);
        // Makes the next LiveUpdatePoint set the x range and start a new box and trace.
        t->restart = 1;
        any = true;
    }
    if (!any && (index == VIEW_TRAN || index == VIEW_AC || index == VIEW_NOISE))
        StreamPrintf(ErrorStream, "        Warning: No data to view\n");
    return 0;
}

void LivePlotBanner(const char *plotName)
{
    if (idle.runMode == '1' || idle.quietBanners)
        return;
    erase_status();
    status_text(10, " Building output data for:");
    status_text(228, plotName);
    StreamPrintf(ErrorStream, "\n-------Plotting  %s ---------\n", plotName);
}

void LiveUpdatePoint(Plot *plot, int mode)
{
    // Called before the early return, so it also runs when nothing is to be drawn.
    SimTimeSlice();
    if (idle.runMode == '1' || !plot)
        return;
    for (ViewTile *t = liveView.tileList; t; t = t->next) {
        // A top of 0 marks a tile that has not been placed. Remote tiles have their top at 0 on
        // purpose and are therefore let through.
        if ((t->box.top == 0 && !t->remote) || t->analysisType != liveView.currentType)
            continue;
        if (t->restart)
            ViewScaleTile(t->analysisType, t);
        DataVector *v = ViewFindVector(plot, t->vectorName);
        if (!v)
            continue;
        // Set after the scaling step, so a forced restart begins a new trace but keeps the x range
        // the tile already has.
        if (idle.forceRestart)
            t->restart = 1;
        ViewDrawTile(plot, mode, v, t);
    }
    // Cleared after the loop so that every tile drawn in this pass sees it.
    idle.forceRestart = 0;
    if (idle.measRefresh && run_in_progress())
        MeasWinUpdateVectors();
}

WordList *LiveReadDeckCards()
{
    if (!ft_curckt)
        return nullptr;
    WordList *result = nullptr;
    // The order matters: .view comes first so that its limits win, since ViewAddTile refuses a
    // second tile for the same vector. The .points cards come last because they look up tiles made
    // by the other two, and the layout waits until those are all known.
    for (int pass = 1; pass <= 3; ++pass) {
        if (pass == 3)
            ViewLayoutTiles();
        const char *card = pass == 1 ? ".view" : pass == 2 ? ".print" : ".points";
        for (WordList *c = ft_curckt->commands; c; c = c->next) {
            if (!c->word)
                continue;
            WordList *words = cp_readwords(c->word);
            // A card that yields no words ends the scan for this pass, not just this card.
            if (!words)
                break;
            if (!words->word || std::strcmp(words->word, card) != 0) {
                cp_wlfree(words);
                continue;
            }
            WordList *analysis = words->next;
            if (pass == 1) {
                if (!analysis || !analysis->next) {
                    StreamPrintf(ErrorStream, "Warning .view syntax error - ignored\n");
                } else {
                    WordList *expr = analysis->next;
                    // Only .view expressions enter the returned list, which is not freed here.
                    result = cp_wlappend(result, ft_parse_nodelist(expr->word));
                    // With the words .view, tran, out, 0, 5 the expression is out, the low limit 0
                    // and the high limit 5.
                    double low = read_limit(expr->next ? expr->next->word : nullptr);
                    double high = read_limit(expr->next && expr->next->next ? expr->next->next->word : nullptr);
                    ViewAddTile(analysis->word, vector_name(expr->word).c_str(), low, high);
                }
            } else if (pass == 2 && analysis) {
                for (WordList *w = analysis->next; w; w = w->next) {
                    std::string name = vector_name(w->word ? w->word : "");
                    const char *value = ft_valiasvalue(name.c_str());
                    // The alias is defined before ViewAddTile runs, because that refuses some
                    // names unless they are defined.
                    if (value && std::strcmp(value, name.c_str()) != 0)
                        ViewDefineAlias(value, name.c_str());
                    ViewAddTile(analysis->word, name.c_str(), 0, 0);
                }
            } else if (pass == 3 && analysis) {
                ViewSetPoints(analysis);
            }
            cp_wlfree(words);
        }
    }
    return result;
}

void LiveSyncPlot()
{
    if (!plot_cur)
        return;
    bool any = false;
    // Several tiles can belong to the plot; the type of the last match becomes the current
    // analysis.
    for (ViewTile *t = liveView.tileList; t && t->plotName; t = t->next)
        if (std::strcmp(t->plotName, plot_cur->name ? plot_cur->name : "") == 0) {
            t->plot = plot_cur;
            liveView.currentType = t->analysisType;
            any = true;
        }
    if (!any) {
        LiveResetTiles();
        return;
    }
    liveView.firstAnalysis = 0;
    // While this is set, ViewScaleTile prefers the x range stored for the plot's type over the
    // present job's.
    liveView.replay = 1;
    LiveResetTiles();
    SimCtrlCheckAnalysisType(liveView.currentType);
    LiveBeginAnalysis(liveView.currentType, plot_cur->typeName);
    // Mode 0 draws each vector from its first point, unlike 'i', which draws the last point only.
    LiveUpdatePoint(plot_cur, 0);
    liveView.replay = 0;
}

int LiveHasVector(const char *name)
{
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        if (name && std::strcmp(t->vectorName, name) == 0)
            return 1;
    return 0;
}

void ViewAnalysisComplete()
{
    erase_status();
    status_text(10, "\t##########  Analysis Complete  ########## ");
    // ViewHeartbeat erases the message once more than 100 ticks have passed since this one.
    liveView.completeTick = TickCount();
    idle.analysisDone = 1;
    liveView.firstAnalysis = 0;
    memPaneAllowed = 1;
}

void ViewOutputBanner()
{
    if (idle.runMode == 0 || idle.quietBanners)
        return;
    erase_status();
    status_text(10, " Writing Output File");
    StreamPrintf(ErrorStream, "\n------- Output ---------\n");
}

namespace {

void delayed_bar(int mode)
{
    ViewState &s = liveView;
    double start, now;
    tran_times(&start, &now);
    // The test start > 0 also guards the division below.
    if (mode == 2 && s.currentType == VIEW_TRAN && start > now && start > 0) {
        ViewBox filled = s.bar;
        // With a start of 10 us and a present time of 2.5 us the filling is 120 * 2.5 / 10 = 30
        // units wide. A negative time counts as 0.
        filled.right = static_cast<int16_t>(s.bar.left + 120 * (now > 0 ? now : 0) / start);
        GdiSelectBrush(11);
        GdiFrameBox(s.bar);
        GdiFillFrameBox(filled);
        s.barShown = s.delayShown = 1;
    } else if (mode == 2 && s.currentType == VIEW_TRAN && s.delayShown) {
        s.delayShown = 0;
        LiveRunBanner("... Delayed Transient");
    } else if (mode == 3 && s.barShown) {
        GdiFillBox(s.bar);
        s.barShown = 0;
    }
}

}  // namespace

void ViewHeartbeat(uint32_t now)
{
    ViewState &s = liveView;
    if (!ft_curckt)
        return;
    // Columns 1 to 9 of the status line hold the mark, which is drawn from x = 2.
    ViewBox mark{s.statusLine.top, 1, s.statusLine.bottom, 9};
    if (!ft_curckt->inProgress) {
        if (!idle.firstBatchDone)
            return;
        // A nonzero lastBeat means a run was beating until now, so its mark and bar are removed
        // once.
        if (s.lastBeat) {
            GdiFillBox(mark);
            delayed_bar(3);
        }
        if (s.completeTick && now - s.completeTick > 100) {
            erase_status();
            s.completeTick = 0;
        }
        s.lastBeat = 0;
        return;
    }
    delayed_bar(2);
    // Renewed on each call during a run, so the 100 ticks count from the end of the run.
    s.completeTick = now;
    if (!s.lastBeat) {
        // Zero stands for no beat yet, so a tick of 0 is stored as 1. This first call only starts
        // the clock.
        s.lastBeat = now ? now : 1;
        return;
    }
    // The mark changes between + and - after at least 15 ticks, however often this is called.
    if (now - s.lastBeat >= 15) {
        GdiFillBox(mark);
        char text[2] = {s.beatMark, 0};
        GdiMoveTo(2, s.statusLine.top + 16);
        GdiDrawText(text);
        s.beatMark = s.beatMark == '+' ? '-' : '+';
        s.lastBeat = now;
    }
}

void ViewMarkRemoteDirty()
{
    for (ViewTile *t = liveView.tileList; t; t = t->next) {
        // Only tiles last drawn during a run are marked, and clearing runFlag keeps them from
        // being marked again until redrawn.
        if (t->remote && t->runFlag)
            t->remoteState = -1;
        t->runFlag = 0;
    }
}

uint32_t ViewAddress32(const void *address)
{
    // Keeps the low 32 bits, so the value leads back to the object only where addresses fit in 32
    // bits.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

int ViewShowVector(const char *name)
{
    if (!name || !plot_cur || !ViewFindVector(plot_cur, name))
        return 0;
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        if (t->remote && t->plot == plot_cur && std::strcmp(t->vectorName, name) == 0) {
            // The vector already has a remote tile on this plot, so that tile is marked again
            // instead of adding a second.
            t->remoteState = -1;
            t->runFlag = static_cast<int16_t>(run_in_progress());
            StreamPrintf(ErrorStream, "set dirty to -1 for %s\n", name);
            return 1;
        }
    // ViewTileRealloc looks at the remote flag of a tile, so a temporary record carrying it is
    // needed to get the real record from the shared pools.
    ViewTile shape{};
    shape.remote = 1;
    ViewTile *tile = static_cast<ViewTile *>(ViewTileRealloc(&shape, nullptr, sizeof(ViewTile)));
    if (!tile)
        return 0;
    *tile = shape;
    size_t n = std::strlen(name);
    tile->vectorName = static_cast<char *>(ViewTileRealloc(tile, nullptr, n + 1));
    if (!tile->vectorName) {
        ViewTileFree(tile, tile);
        return 0;
    }
    std::memcpy(tile->vectorName, name, n + 1);
    ViewTile *chainEnd = nullptr;
    // The end of the chain is looked up before the new tile is appended; otherwise the search
    // could find the new tile itself.
    for (ViewTile *t = liveView.tileList; t && !chainEnd; t = t->next)
        if (t->remote && !t->followOn)
            chainEnd = t;
    ViewAppendTile(tile);
    // Only the first remote tile is announced by address; later ones are reached through followOn.
    if (chainEnd)
        chainEnd->followOn = tile;
    else if (viewAnnounceRemoteTile)
        viewAnnounceRemoteTile(ViewAddress32(tile));
    // Type and plot come before ViewAutoscale, which does nothing for another analysis and reads
    // the vector from this plot.
    tile->analysisType = static_cast<int16_t>(liveView.currentType);
    tile->plot = plot_cur;
    // The name is borrowed from the plot, not copied, and must not be freed with the tile.
    tile->plotName = plot_cur->name;
    // The nonzero bottom matters, because trace_point ignores a tile whose bottom is 0.
    tile->box = ViewBox{0, 0, 60, 120};
    float low = tile->yLow, high = tile->yHigh;  // the record's fields are packed
    ViewAutoscale(tile, &low, &high);
    tile->yLow = low;
    tile->yHigh = high;
    ViewRedrawTile(tile);
    tile->remoteState = 1;
    return 1;
}

void ViewDeleteRemoteTiles()
{
    for (ViewTile *t = liveView.tileList, *next; t; t = next) {
        // Taken first because ViewDeleteTile frees the record.
        next = t->next;
        if (t->remote)
            ViewDeleteTile(t);
    }
}

int ViewSetPoints(WordList *words)
{
    if (!words || !words->next)
        return 0;
    ViewTile *tile = tile_of_words(words);
    if (!tile)
        return 0;
    // New points replace the old ones. After the words tran, out the rest is read in pairs, so 1 2
    // 3 gives the point (1, 2) and the 3 is dropped.
    free_points(tile);
    for (WordList *w = words->next->next; w && w->next; w = w->next->next) {
        double x = 0, y = 0;
        ft_scaled_atof(w->word, &x);
        ft_scaled_atof(w->next->word, &y);
        size_t n = static_cast<size_t>(tile->refCount) + 1;
        ViewReal *xs = static_cast<ViewReal *>(ViewTileRealloc(tile, tile->refX, n * sizeof(ViewReal)));
        // Stored at once because growing may have moved the block. The count rises only after both
        // arrays have grown, so it never exceeds either of them.
        if (xs)
            tile->refX = xs;
        ViewReal *ys = xs ? static_cast<ViewReal *>(ViewTileRealloc(tile, tile->refY, n * sizeof(ViewReal))) : nullptr;
        if (!ys)
            break;
        tile->refY = ys;
        tile->refX[n - 1] = x;
        tile->refY[n - 1] = y;
        tile->refCount = static_cast<int16_t>(n);
    }
    return 1;
}

int ViewClearPoints(WordList *words)
{
    bool all = words && words->word && std::strcmp(words->word, "all") == 0;
    for (ViewTile *t = liveView.tileList; t; t = t->next) {
        if (!all && t != tile_of_words(words))
            continue;
        // The points cannot be removed singly, so the inside of the box is cleared and
        // ViewRedrawTraces puts the lines back.
        if (!t->remote && t->box.bottom != 0)
            GdiFillBox(ViewInnerBox(t->box));
        free_points(t);
    }
    ViewRedrawTraces();
    return 0;
}

void LivePointsCommand(WordList *words)
{
    ViewSetPoints(words);
    // ViewDrawPoints uses whichever brush slot is selected. All shown tiles are drawn again, not
    // only the one whose points changed.
    GdiSelectBrush(11);
    for (ViewTile *t = liveView.tileList; t; t = t->next)
        if (t->shown)
            ViewDrawPoints(t);
}

void LiveNopointsCommand(WordList *words)
{
    ViewClearPoints(words);
}
