// Console shell: no message loop, no windows. Time slices return at once, so the core runs the
// same as under the GUI shell.
#include "base/shellsvc.h"

#include "frontend/ftrun.h"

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

// The process ends here with the code; quitting (code 0) after a failed run still reports the
// failure, as the end of the typed input does.
int AppFatalExit(int code)
{
    fflush(OutputStream);
    fflush(ErrorStream);
    fflush(stdout);
    fflush(stderr);
    std::exit(code ? code : ft_runfailed ? 1 : 0);
}

void MarkRunError() {}
void ShellInitErrorBox(const char *text) { StreamPrintf(ErrorStream, "%s\n", text); }
void MeasWinUpdateAll() {}
void MeasWinUpdateVectors() {}

// No Simulation Control in the console program: its window's hooks do nothing.
int SimCtrlAddPlot(const char *) { return 0; }
void SimCtrlSelectCurrentPlot() {}
void SimCtrlCheckAnalysisType(int) {}
void SimCtrlNoteAnalysis(int) {}
void SimCtrlRestoreAnalysis() {}
