// The console program: the Windows program's start-up and idle step without windows. It reads
// the command line as that program does, calls the front end's main, performs the deck's batch
// run once, and then (unless in batch mode) runs command lines from standard input.
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/chanlogic.h"
#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "frontend/cpcommands.h"
#include "frontend/ftmain.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "kernel/simiface.h"
#include "output/outitf.h"
#include "shell/batchrun.h"
#include "shell/console/conargs.h"
#include "shell/siblingcmds.h"

namespace {

// Nothing on the console can press Resume: a pause or an abort request ends at the next wait.
void end_pauses()
{
    pauseState = 0;
}

// The idle step's batch run; a program that leaves after it has nothing to resume a run with.
void batch_run(bool leave)
{
    replacePlots = 0;
    BatchRunAnalyses(!leave);
    OUTfreezeRuns(0);
    windowRouting = 1;
    // the files are complete; the process's own standard streams are never closed here
    CloseProgramStreams();
    replacePlots = 1;
}

// The Command window's stand-in: lines typed on standard input until its end, which quits as
// the quit command does, with its warnings and closing line ("quit" ends the program from inside
// the command).
void command_loop()
{
    std::string line;
    for (;;) {
        std::fprintf(stdout, "%s %d -> ", ckt_simulator.name, cp_event);
        std::fflush(stdout);
        line.clear();
        int c;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        if (c == EOF && line.empty()) {
            std::fputc('\n', stdout);
            ft_eofquit();
            return;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        cp_evloop_typed(line.c_str());
        std::fflush(stdout);
        std::fflush(stderr);
        if (c == EOF) {
            ft_eofquit();
            return;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    StreamWaitHook = end_pauses;
    SiblingInstallCommands();
    ckt_simulator.version = " ver. 4f3.6";
    startFreeMemory = GetFreeMemory();
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    ConsoleArgs args;
    if (!ParseCommandLine(line, &args)) {
        std::fprintf(stderr, "No Circuit to Simulate\n");
        return 1;
    }
    g_option_t = args.suppressMemoryFigures;

    std::vector<char *> frontArgs;
    for (std::string &word : args.argv)
        frontArgs.push_back(&word[0]);
    frontArgs.push_back(nullptr);
    ft_program_dir = std::filesystem::path(argv[0]).parent_path().string();
    int status = ft_main(static_cast<int>(args.argv.size()), frontArgs.data());
    if (!ft_curckt) {
        FlushProgramStreams();
        std::fprintf(stderr, "No Circuit to Simulate\n");
        return 1;
    }

    // "/n" has no windows to stay for; "/x" stays interactive unless "a" follows the letter
    bool leave = args.runMode == 'n' || (args.runMode == 'x' && args.runOptionText[0] == 'a');
    batch_run(leave);
    if (!leave)
        command_loop();

    ft_freecurckt();
    std::fflush(stdout);
    std::fflush(stderr);
    return status != 0 || ft_runfailed ? 1 : 0;
}
