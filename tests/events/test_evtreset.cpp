// A circuit without event instances: the reset leaves the event layer alone, whose set-up
// still accepts such a circuit.
#include <gtest/gtest.h>

#include "events/evtdefs.h"
#include "tests/kernel/cktrun.h"

TEST_F(RunTest, ResetOnlyForEventCircuits)
{
    EXPECT_EQ(ckt_reset(ckt), OK);
    EXPECT_EQ(fake_log.setups, 0);
    EXPECT_EQ(EVTsetup(ckt), OK);
}
