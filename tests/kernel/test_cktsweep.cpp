// Counting a sweep's points before it runs: stand-still steps and uncountable sweeps are told apart.
#include <gtest/gtest.h>

#include <cfloat>

#include "kernel/cktsweep.h"

TEST(SweepCount, PointsStallsAndCounts)
{
    struct Case {
        bool geometric;
        double start, last, step;
        SweepFault fault;
        double count;  // on SWEEP_SOUND
        double stall;  // on SWEEP_STALLS
    };
    const double tiny = 4.9e-324;
    const Case cases[] = {
        {true, 1, 1000.01, 10, SWEEP_SOUND, 4, 0},
        {true, 1, 1000.0001, 1.2589254117941673, SWEEP_SOUND, 31, 0},
        {false, 0, 1, 0.25, SWEEP_SOUND, 5, 0},
        {false, 1, 0, -0.5, SWEEP_SOUND, 3, 0},
        {false, 5, 5, 0, SWEEP_SOUND, 1, 0},   // a step of nothing stops after one point
        {true, 5, 5, 1, SWEEP_SOUND, 1, 0},
        {true, tiny, 1e-300, 10, SWEEP_SOUND, 24, 0},  // ten times the smallest number moves
        {true, tiny, 1e-300, 1.2589254117941673, SWEEP_STALLS, 0, tiny},
        {true, 0, 1, 10, SWEEP_STALLS, 0, 0},
        {false, 1, 1.0000000000000002, 2.2e-19, SWEEP_STALLS, 0, 1.0000000000000002},
        {false, 1e20, 1.00000000001e20, 1000, SWEEP_STALLS, 0, 1.00000000001e20},
        {false, 0, 1, 1e-308, SWEEP_TOO_MANY, 0, 0},
        {true, 1e-300, 1e300, 1.0000000010722679, SWEEP_TOO_MANY, 0, 0},
        {false, 0, DBL_MAX, DBL_MIN, SWEEP_TOO_MANY, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.start << " " << k.last << " " << k.step);
        double count = -1, stall = -1;
        EXPECT_EQ(ckt_sweep_count(k.geometric, k.start, k.last, k.step, &count, &stall), k.fault);
        if (k.fault == SWEEP_SOUND) {
            EXPECT_EQ(count, k.count);
        } else if (k.fault == SWEEP_STALLS) {
            EXPECT_EQ(stall, k.stall);
        }
    }
}
