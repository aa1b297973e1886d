// The shell services' table with the console program's routines: no message loop and no
// windows, so time slices return at once and the windows' hooks do nothing.
#include "base/shellsvc.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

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

// Programs run through the C run time's command processor, sharing this console.
static int console_run_command(const char *command)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (!command)
        return std::system(nullptr);
    int status = std::system(command);
    if (status == -1)
        return -1;
#if defined(_WIN32)
    return status;
#else
    // a wait status: the program's own exit code, or -1 when it did not end by itself
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

int ShellRunCommand(const char *command)
{
    if (shell_services.refuseProgram())
        return command ? -1 : 0;
    return shell_services.runCommand(command);
}

ShellServices shell_services = {
    .fatalExit = console_fatal_exit,
    .timeSlice = [] {},
    .outputWindowText = ConsoleOutputText,
    .errorWindowText = ConsoleErrorText,
    .sharedObjectMap = ConsoleSharedMap,
    .tickCount = console_ticks,
    .runCommand = console_run_command,
    .refuseProgram = [] { return 0; },
    .markRunError = [] {},
    .initErrorBox = [](const char *text) { StreamPrintf(ErrorStream, "%s\n", text); },
    .jobBegins = [](int) {},
    .jobPoint = [](int, const char *) {},
    .jobEnds = [](int, int) {},
    .measUpdateVectors = [] {},
    .simCtrlAddPlot = [](const char *) { return 0; },
    .simCtrlSelectCurrentPlot = [] {},
    .simCtrlCheckAnalysisType = [](int) {},
    .simCtrlHoldsTask = [](Task *) { return 0; },
    .simCtrlKeepAnalysisCard = [](const char *) {},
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
