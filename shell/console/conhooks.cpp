// Console shell: no message loop, no windows. Time slices return at once and the
// window hooks do nothing, so the core runs the same as under the GUI shell.
#include "shell/shellsvc.h"

#include "input/inpaskpart.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

void SimTimeSlice() {}

uint32_t TickCount()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    auto elapsed = duration_cast<microseconds>(steady_clock::now() - start).count();
    return static_cast<uint32_t>(elapsed * 60 / 1000000);
}

int AppFatalExit(int code)
{
    fflush(OutputStream);
    fflush(ErrorStream);
    fflush(stdout);
    fflush(stderr);
    std::exit(code ? code : 1);
}

void MarkRunError() {}
void MeasWinUpdateAll() {}

int AnalysisTypeOfName(const char *name)
{
    if (!name)
        return 0;
    struct Prefix { const char *text; int code; };
    static const Prefix prefixes[] = {
        {"ac", 1}, {"dc", 2}, {"tran", 4}, {"op", 0}, {"noise", 8}, {"disto", 7}, {"sens", 9},
    };
    for (const Prefix &p : prefixes)
        if (std::strncmp(name, p.text, std::strlen(p.text)) == 0)
            return p.code;
    return 0;
}

int SimCtrlAddPlot(const char *) { return 0; }
void SimCtrlSelectCurrentPlot() {}
void SimCtrlCheckAnalysisType(int) {}
int SimCtrlIsAnalysisTask(Task *) { return 0; }
void SimCtrlKeepAnalysisCard(const char *) {}
void SimCtrlNoteAnalysis(int) {}
void SimCtrlRestoreAnalysis() {}

int ViewBeginAnalysis(int, const char *) { return 0; }
int ViewRunBanner(const char *) { return 0; }
void ViewPlotBanner(const char *) {}
WordList *ViewReadDeckCards() { return nullptr; }
void ViewResetTiles() {}
void ViewSetAnalysisType(int) {}
void ViewSyncPlot() {}
void ViewHideExpressionTiles() {}
void ViewEvalExpressionTiles() {}
int ViewHasVector(const char *) { return 0; }
void ViewSetVscale(double) {}
void ViewSetIscale(double) {}
void ViewSetLogscale(double) {}
void ViewUpdatePoint(Plot *, int) {}

// A parameter of the current circuit's instance or model (-1 when there is none).
int AskPartParam(char **name, const char *keyword, ParmValue *result)
{
    return inp_ask_part_param(name, keyword, result);
}
