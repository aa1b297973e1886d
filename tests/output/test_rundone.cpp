// The end of a task's run as the output layer takes it: the current plot gets the run's times.
#include <gtest/gtest.h>

#include "kernel/feback.h"
#include "output/outitf.h"
#include "output/vecdefs.h"
#include "tests/kernel/cktrun.h"

TEST_F(RunTest, CurrentPlotGetsTheRunsTimes)
{
    Plot plot = {};
    Plot *saved = plot_cur;
    plot_cur = &plot;
    // the end of the analysis goes to the output layer's slot, which writes the current plot
    FrontEndCallbacks *savedFront = ckt_front_end;
    FrontEndCallbacks front = savedFront ? *savedFront : FrontEndCallbacks{};
    front.analysisDone = out_callbacks.analysisDone;
    ckt_front_end = &front;
    job(AN_TRAN, "tran");
    ckt->initTime = 1e-9;
    ckt->step = 1e-8;
    ckt->finalTime = 1e-6;
    run_time = 4e-7;  // stopped early
    EXPECT_EQ(doAnalyses(ckt, 0, task), OK);
    EXPECT_EQ(plot.start, 1e-9);
    EXPECT_EQ(plot.step, 1e-8);
    EXPECT_EQ(plot.stop, 4e-7);
    run_time = 2e-6;
    EXPECT_EQ(doAnalyses(ckt, 0, task), OK);
    EXPECT_EQ(plot.stop, 1e-6);
    ckt_front_end = savedFront;
    plot_cur = saved;
}
