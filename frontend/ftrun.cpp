// The run commands: every analysis command, run, resume, reset and setcirc go through the
// current circuit's state checks here before the simulator glue runs them.
#include "frontend/ftrun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/platform/osport.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/ftmain.h"
#include "frontend/ifsim.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "kernel/fileclose.h"
#include "kernel/simiface.h"
#include "output/outitf.h"
#include "output/vecdefs.h"

FILE *ft_rawfp = nullptr;
int ft_rawbinary = 0;
static bool rawfile_taken = false;  // a run of this command wrote into ft_rawfp

// A fatal exit in the middle of a run leaves the rawfile as far as it was written, with nothing
// of an older file behind it.
static void cut_rawfile_at_exit()
{
    if (ft_rawfp)
        os_cut_rewritten(ft_rawfp);
}

void ft_runsim(const char *name, WordList *words)
{
    bool rawMode = std::strcmp(name, "run") == 0 && words;
    WordList *analysis = nullptr;
    if (!rawMode) {
        analysis = cp_wlinsert(nullptr, dup_string(name));
        analysis->next = cp_wlcopy(words);
        if (analysis->next)
            analysis->next->previous = analysis;
    }

    bool binary = false;
    char filetype[512] = "";
    if (cp_getvar("filetype", VAR_STRING, filetype, sizeof filetype)) {
        if (std::strcmp(filetype, "binary") == 0)
            binary = true;
        else if (std::strcmp(filetype, "ascii") != 0)
            StreamPrintf(ErrorStream, "Warning: strange file type %s\n", filetype);
    }

    LoadedCircuit *circuit = ft_curckt;
    // a run refused for want of a circuit is a failed run too
    if (!circuit) {
        StreamPrintf(ErrorStream, "Error: there aren't any circuits loaded.\n");
        cp_wlfree(analysis);
        ft_runfailed = 1;
        return;
    }
    if (!circuit->ckt) {
        StreamPrintf(ErrorStream, "Error: circuit not parsed.\n");
        cp_wlfree(analysis);
        ft_runfailed = 1;
        return;
    }
    for (LoadedCircuit *other = ft_circuits; other; other = other->next) {
        if (other != circuit && other->inProgress) {
            StreamPrintf(ErrorStream, "Warning: losing old state for circuit '%s'\n", other->name);
            other->inProgress = 0;
        }
    }
    // a paused run whose data were destroyed can never be resumed: it is no longer in the way
    if (circuit->inProgress && OUTopenRunLost())
        circuit->inProgress = 0;
    if (circuit->inProgress) {
        StreamPrintf(ErrorStream, "Error: can't start when a run is in progress.\n");
        cp_wlfree(analysis);
        return;
    }
    stopRequest = 0;

    if (rawMode) {
        static const bool cutAtExit = std::atexit(cut_rawfile_at_exit) == 0;
        (void)cutAtExit;
        // a binary rawfile is opened in binary mode, or its bytes change on the way out
        FILE *file = os_open_rewrite(words->word, binary);
        if (!file) {
            // nothing ran, and nothing reached the file asked for
            StreamPrintf(stderr, "%s: %s\n", words->word, std::strerror(errno));
            ft_runfailed = 1;
            return;
        }
        ft_rawfp = file;
        ft_rawbinary = binary;
        rawfile_taken = false;
    } else {
        ft_rawfp = nullptr;
    }
    if (replacePlots == 0 || sens_get_mode())
        plot_num++;

    OUTcloseRuns();
    circuit->inProgress = 1;
    int result = if_run(circuit->ckt, name, rawMode ? nullptr : analysis, circuit->symbols);
    if (result == 1) {
        StreamPrintf(ErrorStream, "%s simulation interrupted\n", name);
    } else if (result == 2) {
        StreamPrintf(ErrorStream, "%s simulation aborted\n", name);
        circuit->inProgress = 0;
        ft_runfailed = 1;
    } else {
        circuit->inProgress = 0;
    }
    if (ft_rawfp) {
        // a rawfile that did not reach its file fails the run
        FILE *file = ft_rawfp;
        ft_rawfp = nullptr;
        // the file goes with this command: a resumed run must not write into a closed stream
        if (OUTreleaseFile(file))
            StreamPrintf(ErrorStream,
                         "Warning: %s holds the points up to the stop: a resumed run writes no more to it\n",
                         words->word);
        if (close_rewritten_file(file, words->word))
            ft_runfailed = 1;
        // no analysis ran: an empty file would pass for results
        if (!rawfile_taken) {
            std::remove(words->word);
            StreamPrintf(ErrorStream, "Warning: no analysis to run: %s not written\n", words->word);
        }
    }
    circuit->runOnce = 1;
    cp_wlfree(analysis);
}

void ft_runraw(const char *file)
{
    static WordList word;
    word = {};
    word.word = const_cast<char *>(file);
    ft_runsim("run", file ? &word : nullptr);
}

int ft_getrawfile(FILE **file, void *, int *binary, const char *, const char *)
{
    if (!ft_rawfp)
        return 0;
    rawfile_taken = true;
    if (file)
        *file = ft_rawfp;
    if (binary)
        *binary = ft_rawbinary;
    return 1;
}

void ft_freecurckt()
{
    if (ft_curckt && ft_curckt->ckt) {
        SimulatorInterface *s = ft_sim ? ft_sim : &ckt_simulator;
        s->deleteCircuit(ft_curckt->ckt);
        ft_curckt->ckt = nullptr;
    }
}

void com_op(WordList *args) { ft_runsim("op", args); }
void com_dc(WordList *args) { ft_runsim("dc", args); }
void com_ac(WordList *args) { ft_runsim("ac", args); }
void com_tf(WordList *args) { ft_runsim("tf", args); }
void com_tran(WordList *args) { ft_runsim("tran", args); }
void com_sens(WordList *args) { ft_runsim("sens", args); }
void com_disto(WordList *args) { ft_runsim("disto", args); }
void com_noise(WordList *args) { ft_runsim("noise", args); }
void com_pz(WordList *args) { ft_runsim("pz", args); }

void com_run(WordList *args)
{
    if (args && args->word && ft_cmd_seams.simctrlRunWord && ft_cmd_seams.simctrlRunWord(args->word))
        return;
    ft_runsim("run", args);
}

void com_resume(WordList *)
{
    LoadedCircuit *circuit = ft_curckt;
    if (!circuit || !circuit->inProgress) {
        StreamPrintf(ErrorStream, "Note: run starting\n");
        com_run(nullptr);
        return;
    }
    // its plot or vectors were destroyed while it was paused: there is nothing to fill
    if (OUTopenRunLost()) {
        StreamPrintf(ErrorStream, "Error: the paused run's data were destroyed: nothing to resume\n");
        circuit->inProgress = 0;
        ft_steps_left = 0;
        return;
    }
    circuit->inProgress = 1;
    ft_bpstop = 0;
    int result = if_run(circuit->ckt, "resume", nullptr, circuit->symbols);
    if (result == 1) {
        StreamPrintf(ErrorStream, "simulation interrupted\n");
    } else if (result == 2) {
        StreamPrintf(ErrorStream, "simulation aborted\n");
        circuit->inProgress = 0;
        ft_runfailed = 1;
    } else {
        circuit->inProgress = 0;
    }
}

void com_reset(WordList *)
{
    LoadedCircuit *circuit = ft_curckt;
    if (!circuit) {
        StreamPrintf(ErrorStream, "Error: there is no circuit loaded.\n");
        return;
    }
    // the tasks go with the circuit they were made for
    SimulatorInterface *s = ft_sim ? ft_sim : &ckt_simulator;
    if (circuit->ckt) {
        if (circuit->specialTask)
            s->deleteTask(circuit->ckt, circuit->specialTask);
        if (circuit->defaultTask)
            s->deleteTask(circuit->ckt, circuit->defaultTask);
    }
    if_destroyckt(circuit->ckt, circuit->symbols);
    circuit->ckt = nullptr;
    circuit->symbols = nullptr;
    circuit->defaultTask = circuit->specialTask = circuit->currentTask = nullptr;
    circuit->defaultOptions = circuit->specialOptions = circuit->currentOptions = nullptr;
    cp_freevars(circuit->optionVars);
    circuit->optionVars = nullptr;
    // the deck's own output cards stay with it
    inp_load_circuit(circuit->deck, circuit->name, circuit->commands, 1, circuit->optionCards,
                     circuit->fileName);
}

void com_setcirc(WordList *args)
{
    if (!ft_circuits) {
        StreamPrintf(ErrorStream, "Error: there aren't any circuits loaded.\n");
        return;
    }
    if (!args || !args->word) {
        StreamPrintf(OutputStream, "\tType the number of the desired circuit:\n\n");
        int position = 1;
        for (LoadedCircuit *c = ft_circuits; c; c = c->next, position++)
            StreamPrintf(OutputStream, "%s\t%d\t%s\n", c == ft_curckt ? "Current" : "", position,
                         c->name ? c->name : "");
        return;
    }
    LoadedCircuit *found = nullptr;
    for (LoadedCircuit *c = ft_circuits; c && !found; c = c->next)
        if (c->name && prefix_nocase(args->word, c->name))
            found = c;
    if (!found) {
        StreamPrintf(ErrorStream, "Warning: no such circuit \"%s\"\n", args->word);
        return;
    }
    StreamPrintf(OutputStream, "\t%s\n", found->name);
    if (ft_curckt && ft_curckt != found) {
        ft_curckt->deviceKeywords = cp_kwswap(KW_DEVICES, found->deviceKeywords);
        ft_curckt->nodeKeywords = cp_kwswap(KW_NODES, found->nodeKeywords);
    }
    ft_curckt = found;
}
