// The shell services' table with the console program's routines: no message loop and no
// windows, so time slices return at once and the windows' hooks do nothing.
#include "base/shellsvc.h"

#include <chrono>
#include <cstdlib>

#include "base/chanconsole.h"
#include "base/sharedconsole.h"

static uint32_t console_ticks()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    auto elapsed = duration_cast<microseconds>(steady_clock::now() - start).count();
    return static_cast<uint32_t>(elapsed * 60 / 1000000);
}

// The process ends here with the code; quitting (code 0) after a failed run still reports the
// failure, as the end of the typed input does.
static int console_fatal_exit(int code)
{
    fflush(OutputStream);
    fflush(ErrorStream);
    fflush(stdout);
    fflush(stderr);
    std::exit(code ? code : ft_runfailed ? 1 : 0);
}

ShellServices shell_services = {
    .fatalExit = console_fatal_exit,
    .timeSlice = [] {},
    .outputWindowText = ConsoleOutputText,
    .errorWindowText = ConsoleErrorText,
    .sharedObjectMap = ConsoleSharedMap,
    .tickCount = console_ticks,
    .markRunError = [] {},
    .initErrorBox = [](const char *text) { StreamPrintf(ErrorStream, "%s\n", text); },
    .measUpdateAll = [] {},
    .measUpdateVectors = [] {},
    .simCtrlAddPlot = [](const char *) { return 0; },
    .simCtrlSelectCurrentPlot = [] {},
    .simCtrlCheckAnalysisType = [](int) {},
    .simCtrlNoteAnalysis = [](int) {},
    .simCtrlRestoreAnalysis = [] {},
    .viewBeginAnalysis = [](int, const char *) { return 0; },
    .viewRunBanner = [](const char *) { return 0; },
    .viewPlotBanner = [](const char *) {},
    .viewReadDeckCards = []() -> WordList * { return nullptr; },
    .viewResetTiles = [] {},
    .viewSetAnalysisType = [](int) {},
    .viewSyncPlot = [] {},
    .viewHideExpressionTiles = [] {},
    .viewEvalExpressionTiles = [] {},
    .viewHasVector = [](const char *) { return 0; },
    .viewSetVscale = [](double) {},
    .viewSetIscale = [](double) {},
    .viewSetLogscale = [](double) {},
    .viewUpdatePoint = [](Plot *, int) {},
    .comView = [](WordList *) {},
    .comPoints = [](WordList *) {},
    .comNopoints = [](WordList *) {},
};
