// The run commands on a loaded circuit: finished, interrupted and resumed runs, refused runs,
// rawfiles, reset and setcirc.
#include "cptest.h"
#include "base/platform/osport.h"
#include "output/graf.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
struct LeakCheckOff {
    LeakCheckOff() { __lsan_disable(); }
    ~LeakCheckOff() { __lsan_enable(); }
};
#else
struct LeakCheckOff {
    LeakCheckOff() {}
    ~LeakCheckOff() {}
};
#endif

namespace {

class Runs : public FrontEnd {
protected:
    std::string values(const char *name)
    {
        take_output();
        cp_evloop((std::string("echo $&") + name).c_str());
        return take_output();
    }
};

TEST_F(Runs, StopAfterThenResume)
{
    load(divider_deck);
    take_errors();
    run({"stop after 3", "dc v1 0 4 1"});
    EXPECT_EQ(values("v(2)"), "0 0.5 1\n");
    std::string errors = take_errors();
    EXPECT_NE(errors.find("condition met: stop after 3\n"), std::string::npos);
    EXPECT_NE(errors.find("dc simulation interrupted\n"), std::string::npos);
    EXPECT_EQ(ft_curckt->inProgress, 1);
    EXPECT_EQ(ft_bpstop, 1);

    run({"dc v1 0 4 1"});  // refused while the first is stopped
    EXPECT_EQ(take_errors(), "Error: can't start when a run is in progress.\n");
    run({"resume"});
    EXPECT_EQ(values("v(2)"), "0 0.5 1 1.5 2\n");
    EXPECT_EQ(take_errors(), "");
    EXPECT_EQ(ft_curckt->inProgress, 0);
    EXPECT_EQ(ft_bpstop, 0);

    // the same command again runs again: the first cleared the flag
    run({"delete all", "dc v1 0 2 1"});
    EXPECT_EQ(values("v(2)"), "0 0.5 1\n");
}

TEST_F(Runs, StopWhenThenStepAndResume)
{
    load(divider_deck);
    run({"stop when v(2) >= 1", "dc v1 0 4 1"});
    EXPECT_EQ(values("v(2)"), "0 0.5 1\n");
    run({"delete all", "step"});
    EXPECT_EQ(values("v(2)"), "0 0.5 1 1.5\n");
    take_errors();
    run({"resume"});
    EXPECT_EQ(values("v(2)"), "0 0.5 1 1.5 2\n");
    run({"resume"});  // nothing in progress: a fresh run of the deck's analyses
    EXPECT_EQ(take_errors(), "Note: run starting\n");
}

TEST_F(Runs, RefusedRuns)
{
    run({"op"});
    EXPECT_EQ(take_errors(), "Error: there aren't any circuits loaded.\n");
    EXPECT_EQ(ft_runfailed, 1);
    ft_runfailed = 0;
    run({"reset"});
    EXPECT_EQ(take_errors(), "Error: there is no circuit loaded.\n");
    run({"setcirc"});
    EXPECT_EQ(take_errors(), "Error: there aren't any circuits loaded.\n");

    load(divider_deck);
    take_errors();
    run({"set filetype = Binary", "op"});
    EXPECT_EQ(take_errors(), "Warning: strange file type Binary\n");
    run({"unset filetype", "dc vnone 0 1 1"});
    std::string errors = take_errors();
    EXPECT_NE(errors.find("dc simulation aborted\n"), std::string::npos);
    EXPECT_EQ(ft_curckt->inProgress, 0);
    EXPECT_EQ(ft_runfailed, 1);
    ft_runfailed = 0;
}

TEST_F(Runs, RunWritesTheNamedRawfile)
{
    load(divider_deck);
    const char *name = "cprun.raw";
    std::remove(name);
    run({"run cprun.raw"});
    std::ifstream raw(name);
    ASSERT_TRUE(raw.good());
    std::stringstream text;
    text << raw.rdbuf();
    EXPECT_NE(text.str().find("No. Points: 5"), std::string::npos);
    EXPECT_NE(text.str().find("V(2)"), std::string::npos);
    EXPECT_EQ(ft_rawfp, nullptr);  // closed after the run
    raw.close();
    std::remove(name);
    run({"run /no/such/dir/x.raw"});
    EXPECT_FALSE(ft_curckt->inProgress);
}

// The rawfile goes with the run command that named it: a stopped run's file is whole up to the
// stop, and resuming the run writes into no closed stream.
TEST_F(Runs, StoppedRunsRawfileIsWholeUpToTheStop)
{
    load(divider_deck);
    const char *name = "cprun_stop.raw";
    std::remove(name);
    take_errors();
    run({"stop after 3", "run cprun_stop.raw"});
    EXPECT_EQ(ft_rawfp, nullptr);
    EXPECT_EQ(ft_curckt->inProgress, 1);
    EXPECT_NE(take_errors().find("Warning: cprun_stop.raw holds the points up to the stop"), std::string::npos);
    auto text = [name] {
        std::ifstream raw(name, std::ios::binary);
        std::stringstream all;
        all << raw.rdbuf();
        return all.str();
    };
    const std::string stopped = text();
    EXPECT_NE(stopped.find("No. Points: 3"), std::string::npos);
    EXPECT_NE(stopped.find("\n2\t"), std::string::npos);
    EXPECT_EQ(stopped.find("\n3\t"), std::string::npos);
    run({"resume"});
    EXPECT_EQ(ft_curckt->inProgress, 0);
    EXPECT_EQ(text(), stopped);
    std::remove(name);
}

// A fatal exit while a run writes its rawfile leaves the file as far as it was written, with
// nothing of the older, longer file that was there before.
TEST_F(Runs, FatalExitCutsTheRawfileBeingWritten)
{
    const char *name = "cprun_exit.raw";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LeakCheckOff off;
            load(divider_deck);
            run({"run cprun_exit.raw"});  // a whole rawfile, longer than what follows
            ft_rawfp = os_open_rewrite(name, true);  // the same bytes on every system
            std::fputs("Title: cut short\n", ft_rawfp);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream raw(name, std::ios::binary);
    std::stringstream text;
    text << raw.rdbuf();
    EXPECT_EQ(text.str(), "Title: cut short\n");
    raw.close();
    std::remove(name);
}

TEST_F(Runs, ResetAndSetcirc)
{
    load(divider_deck);
    load("second circuit\nv1 1 0 dc 3\nr1 1 0 1k\n.op\n.end\n");
    take_output();
    take_errors();
    run({"setcirc"});
    EXPECT_EQ(take_output(), "\tType the number of the desired circuit:\n\n"
                             "Current\t1\tsecond circuit\n\t2\tdivider\n");
    run({"setcirc DIV"});
    EXPECT_EQ(take_output(), "\tdivider\n");
    EXPECT_STREQ(ft_curckt->name, "divider");
    run({"setcirc zzz"});
    EXPECT_EQ(take_errors(), "Warning: no such circuit \"zzz\"\n");
    EXPECT_STREQ(ft_curckt->name, "divider");

}

TEST_F(Runs, ResetRebuildsTheCircuit)
{
    // Deleting a circuit leaves some of the card parser's texts behind (the netlist input's
    // to mend); they are not this test's subject.
    LeakCheckOff off;
    load(divider_deck);
    run({"stop after 2", "dc v1 0 4 1", "delete all"});
    EXPECT_EQ(ft_curckt->inProgress, 1);
    // an altered value that only a circuit built again from the deck forgets (the new record
    // may well take the old one's place in memory)
    run({"alter r1 = 3k"});
    run({"reset"});
    EXPECT_EQ(ft_curckt->inProgress, 0);
    ASSERT_TRUE(ft_curckt->ckt);
    run({"run"});
    EXPECT_EQ(values("v(2)"), "0 0.5 1 1.5 2\n");
}

// A sweep by decades or octaves has a logarithmic scale: its graphs are xlog unless a grid type
// is given. A linear sweep keeps a linear one.
TEST_F(Runs, SweepsByDecadesOrOctavesHaveALogScale)
{
    load("rc\nv1 in 0 dc 0 ac 1\nr1 in out 1k\nc1 out 0 100n\n");
    struct Case {
        const char *line;
        int grid;
    };
    const Case cases[] = {{"ac dec 5 10 1meg", GRID_XLOG}, {"ac oct 2 10 1k", GRID_XLOG}, {"ac lin 5 10 1k", 0}};
    for (const Case &c : cases) {
        run({c.line});
        ASSERT_TRUE(plot_cur && plot_cur->scale) << c.line;
        EXPECT_EQ(plot_cur->scale->gridType, c.grid) << c.line;
    }
    run({"ac dec 5 10 1meg", "set hcopydevtype = postscript", "hardcopy cprun.ps mag(v(out))",
         "hardcopy cprunlin.ps mag(v(out)) lingrid", "unset hcopydevtype"});
    EXPECT_EQ(take_errors(), "");
    std::ifstream ps("cprun.ps"), lin("cprunlin.ps");
    std::stringstream text, linear;
    text << ps.rdbuf();
    linear << lin.rdbuf();
    // a decade axis from 10 Hz to 1 MHz, numbered by its exponents; the given grid type wins
    for (const char *label : {"(e1) show", "(e3) show", "(e6) show"}) {
        EXPECT_NE(text.str().find(label), std::string::npos) << label;
        EXPECT_EQ(linear.str().find(label), std::string::npos) << label;
    }
    ps.close();
    lin.close();
    std::remove("cprun.ps");
    std::remove("cprunlin.ps");
}

}  // namespace
