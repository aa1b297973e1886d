// Resource usage and the small commands.
#include "cptest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frontend/ftcmds.h"

namespace {

// Saves and restores g_option_t around each test, since tests switch it to pick between fixed and
// real resource figures and a value left behind would change what later tests read.
class SmallCommands : public FrontEnd {
protected:
    void TearDown() override
    {
        g_option_t = savedOptionT;
        FrontEnd::TearDown();
    }
    // Initialised when the fixture object is built, before SetUp and the test body, so it holds
    // the value from before any change; googletest builds a new fixture for each test.
    int32_t savedOptionT = g_option_t;
};

TEST_F(SmallCommands, SuppressedFiguresUnderOptionT)
{
    // Any run would give different figures, so the fixed text printed under this option is what
    // lets whole outputs be compared.
    g_option_t = 1;
    cp_evloop("rusage space");
    EXPECT_EQ(take_output(), "Memory remaining = <-t Command line option suppresses this output>\n"
                             "Memory Used      = <-t Command line option suppresses this output>\n");
    cp_evloop("rusage totaltime");
    EXPECT_EQ(take_output(), "Total run time: <-t Command line option suppresses this output>\n");
    // Without an argument the total time appears twice, each with a blank line after it, and the
    // two memory lines follow.
    cp_evloop("rusage");
    EXPECT_EQ(take_output(), "Total run time: <-t Command line option suppresses this output>\n\n"
                             "Total run time: <-t Command line option suppresses this output>\n\n"
                             "Memory remaining = <-t Command line option suppresses this output>\n"
                             "Memory Used      = <-t Command line option suppresses this output>\n");
    EXPECT_EQ(take_errors(), "");
}

// The system's own figures: what is available, and what the process holds; no fixed placeholder.
TEST_F(SmallCommands, MemoryFiguresAreTheSystems)
{
    g_option_t = 0;
    cp_evloop("rusage space");
    std::string text = take_output();
    unsigned long long remaining = 0, used = 0;
    // A result of 2 means both labels matched and both numbers were read. A blank in the format
    // accepts any run of whitespace, so the padding of the labels is not checked here.
    ASSERT_EQ(std::sscanf(text.c_str(), "Memory remaining = %llu Kbytes\nMemory Used      = %llu Kbytes\n", &remaining,
                          &used),
              2)
        << text;
    EXPECT_GT(used, 100u);  // this test program holds more than 100 kB
    // The upper bound catches a wrong unit: 100 MB printed in bytes would read as about 100000000,
    // far over 4000000.
    EXPECT_LT(used, 4000000u);
    EXPECT_NE(remaining, 2147483u);
    EXPECT_EQ(take_errors(), "");
}

TEST_F(SmallCommands, RusageItemsAndCircuitStatistics)
{
    cp_evloop("rusage faults");
    EXPECT_EQ(take_errors(), "Note: no resource usage information for 'faults',\n"
                             "\tor no active circuit available\n");
    load(divider_deck);
    cp_evloop("op");
    take_output();
    cp_evloop("rusage equations");
    EXPECT_EQ(take_output(), "Circuit Equations = 4\n");  // ground, two nodes and the source's branch
    // Asked again with a circuit loaded, so the note is shown to come from the unknown item and
    // not just from the lack of a circuit.
    cp_evloop("rusage faults");
    EXPECT_NE(take_errors().find("Note: no resource usage information for 'faults'"), std::string::npos);
    g_option_t = 1;
    cp_evloop("rusage all");
    std::string all = take_output();
    // rfind with position 0 looks only at the start of the text, so this is a "begins with" check.
    EXPECT_EQ(all.rfind("Total run time: <-t", 0), 0u) << all;
    EXPECT_NE(all.find("\nCircuit Equations = 4\n"), std::string::npos) << all;
}

TEST_F(SmallCommands, VersionStateDumpAndJobs)
{
    cp_evloop("version");
    // one blank after each colon, though the texts bring blanks of their own
    std::string version = ft_sim->version;
    // An all-blank version also works: the first erase empties the string, then find_last_not_of
    // gives npos, which plus one wraps to 0, a valid position in an empty string.
    version.erase(0, version.find_first_not_of(' '));
    version.erase(version.find_last_not_of(' ') + 1);
    std::string expected = std::string("Program: ") + ft_sim->name + ", version: " + version +
                           "\nDate built: 8/4/95\n";
    EXPECT_EQ(take_output(), expected);
    // Naming the running version as the argument gives silence instead of the listing.
    cp_evloop((std::string("version ") + ft_sim->version).c_str());
    EXPECT_EQ(take_output(), "");

    // The three errors are read together, so their number and order are checked as well as their
    // text.
    cp_evloop("state");
    cp_evloop("dump");
    cp_evloop("where");
    EXPECT_EQ(take_errors(), "Error: no circuit loaded.\nError: no circuit loaded.\nError: no circuit loaded.\n");
    load(divider_deck);
    take_output();
    cp_evloop("state");
    EXPECT_EQ(take_output(), "Current circuit: divider\nNo run in progress.\n");
    cp_evloop("dump");
    EXPECT_EQ(take_output(), "diagnostic output dump unavailable.\n");

    cp_evloop("jobs");
    cp_evloop("aspice deck.cir");
    EXPECT_EQ(take_errors(), "Asynchronous spice jobs are not available.\n"
                             "Asynchronous spice jobs are not available.\n");
    // No name and two names are refused with the same message: the command wants exactly one deck.
    cp_evloop("rspice");
    cp_evloop("rspice a b");
    EXPECT_EQ(take_errors(), "Error: you must supply the input deck name.\n"
                             "Error: you must supply the input deck name.\n");
}

TEST_F(SmallCommands, QuitWarnsOfUnsavedPlots)
{
    load(divider_deck);
    cp_evloop("dc v1 0 1 1");
    cp_evloop("dc v1 0 2 1");
    take_output();
    // The silent call must not count as having warned: once the variable is unset, the same plot
    // is still reported.
    cp_evloop("set noaskquit");
    ft_quitwarnings();
    EXPECT_EQ(take_output(), "");
    cp_evloop("unset noaskquit");
    ft_quitwarnings();
    // One plot, dc1, is expected although two sweeps ran, so the wording is the singular one.
    EXPECT_EQ(take_output(), "Warning: the following plot hasn't been saved:\n"
                             "dc1\tdivider, DCtransferCurve\n");
    cp_evloop("op");
    take_output();
    // The operating point adds a second unsaved plot and the heading turns plural. The lines are
    // searched for separately, which leaves their order and the new plot's name open.
    ft_quitwarnings();
    std::string warning = take_output();
    EXPECT_EQ(warning.rfind("Warning: the following plots haven't been saved:\n", 0), 0u) << warning;
    EXPECT_NE(warning.find("dc1\tdivider, DCtransferCurve\n"), std::string::npos) << warning;
    EXPECT_NE(warning.find("\tdivider, operating point\n"), std::string::npos) << warning;
    // the clean runs leave no nonconvergence to report
    cp_evloop("where");
    EXPECT_EQ(take_errors(), "No nonconvergence recorded.\n");
}

#if !defined(_WIN32)
// The remote program gets the deck, output and rawfile names; its output is copied and its
// temporary files go with the command.
TEST_F(SmallCommands, RspiceRunsTheProgramAndCleansUp)
{
    std::filesystem::path script = std::filesystem::temp_directory_path() / "vx_rspice_test.sh";
    {
        // The inner block closes the stream before the script is run; a file still open for
        // writing can be refused for execution as busy.
        std::ofstream out(script);
        // The script writes its answer to the output file, $2, and that file's own path to
        // "$2.seen". The command knows nothing of the second file, so it outlives the cleanup and
        // tells the test which name was used.
        out << "#!/bin/sh\necho \"ran $1\" > \"$2\"\necho \"$2\" > \"$2.seen\"\n";
    }
    // A file made by a stream has no execute bit, so it is set here before the command runs the
    // script.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    cp_evloop((std::string("set rspicepath = ") + script.string()).c_str());
    cp_evloop("rspice mydeck.cir");
    cp_evloop("unset rspicepath");
    EXPECT_EQ(take_output(), "Running job, please wait. done.\n\nran mydeck.cir\n");
    // the output file lived in the temporary folder, and it is gone
    std::filesystem::path seenFile;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (entry.path().extension() == ".seen" && entry.path().string().find("out") != std::string::npos)
            seenFile = entry.path();
    ASSERT_FALSE(seenFile.empty());
    std::ifstream seen(seenFile);
    std::string outName;
    // getline drops the newline echo added, which leaves a path that can be tested as it is.
    std::getline(seen, outName);
    seen.close();
    EXPECT_FALSE(std::filesystem::exists(outName));
    // equivalent compares the folders themselves, not their spelling, so a trailing slash or a
    // symbolic link in the temporary path does no harm.
    EXPECT_EQ(std::filesystem::equivalent(std::filesystem::path(outName).parent_path(),
                                          std::filesystem::temp_directory_path()), true);
    std::filesystem::remove(seenFile);
    std::filesystem::remove(script);
}
#endif

}  // namespace
