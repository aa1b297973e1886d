// The front end's main: its option errors and usage lines, a missing or unreadable deck, and
// the listing file that begins with the deck.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/shellsvc.h"
#include "events/udninfo.h"
#include "frontend/ftmain.h"
#include "input/inpckt.h"
#include "input/inpfront.h"
#include "kernel/devdefs.h"
#include "output/outhooks.h"

namespace {

// Calls the front end's main inside the test process and checks its result, its printed text and
// the circuit it leaves behind. SetUp saves the global streams, counts and hook tables. The run
// helper then puts the error stream on a file of the test's own, calls ft_main, closes the files
// main left open and reads the text back. TearDown restores the globals and empties the circuit
// list and keyword tables, so that another test in the same process can call main again.
class Main : public ::testing::Test {
protected:
    void SetUp() override
    {
        // tests may run at the same time in one folder: each has files of its own
        std::string base = std::string("cpmain_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        errorName = base + ".err";
        listName = base + ".out";
        // These pointers look into the two strings above, which must not change while a test uses
        // them.
        errorFile = errorName.c_str();
        listFile = listName.c_str();
        savedStreams[0] = InputStream;
        savedStreams[1] = OutputStream;
        savedStreams[2] = ErrorStream;
        savedDevices = DEVcount;
        savedNodeTypes = g_evt_udn_count;
        savedSeams = cp_seams;
        savedInput = inp_front;
        savedHooks = g_output_hooks;
    }
    void TearDown() override
    {
        InputStream = savedStreams[0];
        OutputStream = savedStreams[1];
        ErrorStream = savedStreams[2];
        DEVcount = savedDevices;  // main registers the device types again each time
        g_evt_udn_count = savedNodeTypes;
        ft_main_entered = 0;
        // the circuit read stays reachable; its completion words leave with the test
        static auto *kept = new std::vector<LoadedCircuit *>;
        for (LoadedCircuit *c = ft_circuits; c; c = c->next)
            kept->push_back(c);
        ft_circuits = ft_curckt = nullptr;
        // The swap puts an empty table in place and hands back the old one, which is freed here.
        for (int kwClass : {KW_CIRCUITS, KW_DEVICES, KW_NODES})
            cp_kwfree(cp_kwswap(kwClass, nullptr));
        cp_seams = savedSeams;
        inp_front = savedInput;
        g_output_hooks = savedHooks;
        std::remove(errorFile);
        std::remove(listFile);
    }
    // Runs main with the error stream on a file first; the result and what it printed there.
    int run(std::vector<std::string> words, std::string *errors)
    {
        std::vector<std::string> all = {"raved3.exe", "-e", errorFile};
        all.insert(all.end(), words.begin(), words.end());
        // argv points into the strings of all, so all must not grow from here on.
        std::vector<char *> argv;
        for (std::string &w : all)
            argv.push_back(&w[0]);
        // OptionErrors calls main several times in one test, so the mark is cleared before each
        // call and not just in TearDown.
        ft_main_entered = 0;
        int result = ft_main(static_cast<int>(argv.size()), argv.data());
        // Closing writes out what is still buffered; without it the read below could miss text.
        // stderr itself stays open for the test program.
        if (ErrorStream && ErrorStream != stderr)
            std::fclose(ErrorStream);
        if (OutputStream && OutputStream != stdout)
            std::fclose(OutputStream);
        // The closed files must not stay in the globals, where a later write would reach them.
        ErrorStream = stderr;
        OutputStream = stdout;
        *errors = read(errorFile);
        return result;
    }
    static std::string read(const char *name)
    {
        // A file that can't be opened gives an empty string, the same as an empty file.
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string errorName;
    std::string listName;
    const char *errorFile = nullptr;
    const char *listFile = nullptr;
    FILE *savedStreams[3] = {};
    int savedDevices = 0;
    int savedNodeTypes = 0;
    FrontEndSeams savedSeams = {};
    InpFrontEnd savedInput = {};
    OutputHooks savedHooks = {};
};

TEST_F(Main, OptionErrors)
{
    struct Case {
        std::vector<std::string> words;
        const char *errors;
    };
    const Case cases[] = {
        {{"-o"}, "Usage: raved3.exe [ - ] [ -r rawfile ] [ file ... ]\n"},
        {{"-r"}, "Usage: Voltrax4 [ - ] [ -r rawfile ] [ file ... ]\n"},
        {{"-x", "deck.cir"}, "Error: bad option -x\nUsage: Voltrax4 [ - ] [ -r rawfile ] [ file ... ]\n"},
        {{"-"}, "Error: bad option -\nUsage: Voltrax4 [ - ] [ -r rawfile ] [ file ... ]\n"},
        {{}, "Can't open file for input\n"},
        {{"-r", "x.raw"}, "Can't open file for input\n"},  // the rawfile name is no deck
    };
    // The texts are compared whole, so an extra line from main fails the case as well.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.errors);
        std::string errors;
        EXPECT_EQ(run(c.words, &errors), 1);
        EXPECT_EQ(errors, c.errors);
    }
    std::string errors;
    EXPECT_EQ(run({"cpnosuchdeck.cir"}, &errors), 1);
    // The file's name and the closing line are looked for separately, which leaves the words
    // between them open.
    EXPECT_NE(errors.find("cpnosuchdeck.cir: "), std::string::npos);
    EXPECT_NE(errors.find("Can't open file for input\n"), std::string::npos);
}

TEST_F(Main, ListingBeginsWithTheDeck)
{
    const char *deckFile = "cpmain_ListingBeginsWithTheDeck.cir";
    const char *deck = "main deck\nv1 1 0 dc 1\nr1 1 0 1k\n.end\n";
    {
        // The inner block closes the deck, so it is complete on disk before main reads it.
        std::ofstream out(deckFile);
        out << deck;
    }
    std::string errors;
    EXPECT_EQ(run({"-o", listFile, deckFile}, &errors), 0);
    std::string listing = read(listFile);
    // The deck has 37 characters and "\n.END \n" has 7, so the first 44 of the listing are
    // compared and what follows is left open.
    EXPECT_EQ(listing.substr(0, std::string(deck).size() + 7), std::string(deck) + "\n.END \n");
    // TearDown knows nothing of the deck file. It is removed before the ASSERT, which would leave
    // the test on failure.
    std::remove(deckFile);
    ASSERT_TRUE(ft_curckt);
    EXPECT_STREQ(ft_curckt->name, "main deck");
    EXPECT_STREQ(ft_curckt->fileName, deckFile);
}

}  // namespace
