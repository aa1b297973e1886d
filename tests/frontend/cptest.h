// Fixture for the command-interpreter tests that need the simulator: the device types and the
// two tables exchanged once, the start-up seams filled, the streams caught, and a deck loaded
// from text as the current circuit.
#pragma once
#include <string>
#include <vector>

#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "events/evtstart.h"
#include "frontend/cpcommands.h"
#include "frontend/ftmain.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "input/inpfront.h"
#include "kernel/devdefs.h"
#include "kernel/simiface.h"
#include "output/outhooks.h"
#include "output/outitf.h"
#include "output/vecdefs.h"
#include "tests/base/fetest.h"

class FrontEnd : public StreamCapture {
protected:
    void SetUp() override
    {
        StreamCapture::SetUp();
        static bool ready = false;
        if (!ready) {
            DEVinit();
            SIMinit(&out_callbacks, &ft_sim);
            ft_sim->numDevices = DEVcount;
            ready = true;
        }
        savedSeams = cp_seams;
        savedInput = inp_front;
        savedHooks = g_output_hooks;
        ft_install_seams();
        cp_std_err = nullptr;
        ft_circuits = ft_curckt = nullptr;
    }
    void TearDown() override
    {
        cp_resetcontrol();
        // circuits live as long as the program; the tests keep them out of the next test's way
        static auto *kept = new std::vector<LoadedCircuit *>;
        for (LoadedCircuit *c = ft_circuits; c; c = c->next)
            kept->push_back(c);
        WordList *all = cp_wlsingle("all");
        com_delete(all);
        cp_wlfree(all);
        ft_circuits = ft_curckt = nullptr;
        // the words the circuits and the debug list entered go with them
        for (int kwClass : {KW_CIRCUITS, KW_DEBUGNUMS, KW_DEVICES, KW_NODES, KW_LABELS})
            cp_kwfree(cp_kwswap(kwClass, nullptr));
        // the plots keep their own vector trees; the installed one is only put aside
        static auto *aside = new std::vector<KeywordNode *>;
        aside->push_back(cp_kwswap(KW_VECTORS, nullptr));
        cp_seams = savedSeams;
        inp_front = savedInput;
        g_output_hooks = savedHooks;
        StreamCapture::TearDown();
    }
    // Reads a deck (its control lines run) into the current circuit.
    void load(const std::string &deck)
    {
        FILE *file = std::tmpfile();
        std::fputs(deck.c_str(), file);
        std::rewind(file);
        inp_source_deck(file, 0, nullptr);
    }
    // Runs each line through the command loop, as the Command window does.
    void run(std::initializer_list<const char *> lines)
    {
        for (const char *line : lines)
            cp_evloop(line);
    }

    FrontEndSeams savedSeams = {};
    InpFrontEnd savedInput = {};
    OutputHooks savedHooks = {};
};

inline const char *divider_deck =
    "divider\n"
    "v1 1 0 dc 0\n"
    "r1 1 2 1k\n"
    "r2 2 0 1k\n"
    ".dc v1 0 4 1\n"
    ".end\n";
