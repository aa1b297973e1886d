// The breakpoint list (insertion, merging within the minimum spacing, the past, clearing) and the
// acceptance of a time point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cktfake.h"

namespace {

struct BreakTest : ::testing::Test {
    FakeTypes types;
    SimCircuit ckt = {};
    std::vector<Model *> lists;

    void SetUp() override
    {
        lists.assign(DEVcount + 1, nullptr);
        ckt.modelLists = lists.data();
        ckt.typeCount = DEVcount;
    }
    void TearDown() override { ckt_release(ckt.breaks); }
    void list(std::vector<double> times)
    {
        ckt_release(ckt.breaks);
        ckt.breakCount = 0;
        for (double t : times)
            ASSERT_EQ(ckt_set_break(&ckt, t), OK);
    }
    std::vector<double> now() const { return std::vector<double>(ckt.breaks, ckt.breaks + ckt.breakCount); }
};

TEST_F(BreakTest, InsertionAndMerging)
{
    struct Case {
        const char *what;
        double spacing;
        double time;
        std::vector<double> after;
    } const cases[] = {
        {"between", 0.1, 5, {0, 5, 10}},
        {"within the spacing before an entry replaces it", 0.1, 9.95, {0, 9.95}},
        {"within the spacing after an entry is dropped", 0.1, 0.05, {0, 10}},
        {"at the spacing exactly before replaces", 0.5, 9.5, {0, 9.5}},
        {"after the last", 0.1, 12, {0, 10, 12}},
        {"within the spacing after the last is dropped", 0.1, 10.05, {0, 10}},
        {"an existing time", 0.1, 10, {0, 10}},
        {"no spacing", 0, 9.999, {0, 9.999, 10}},
    };
    for (const Case &c : cases) {
        ckt.minBreak = 0;
        list({0, 10});
        ckt.minBreak = c.spacing;
        EXPECT_EQ(ckt_set_break(&ckt, c.time), OK) << c.what;
        EXPECT_EQ(now(), c.after) << c.what;
    }
}

TEST_F(BreakTest, MergingAtTheMinimumBreak)
{
    ckt.minBreak = 1e-9;
    list({0, 1e-6});
    ckt_set_break(&ckt, 5e-7);
    ckt_set_break(&ckt, 5e-7 + 5e-10);  // dropped: too close after 5e-7
    ckt_set_break(&ckt, 3e-7 - 5e-10);
    ckt_set_break(&ckt, 3e-7);          // dropped
    ckt_set_break(&ckt, 8e-7);
    ckt_set_break(&ckt, 8e-7 - 5e-10);  // replaces 8e-7
    EXPECT_EQ(now(), (std::vector<double>{0, 3e-7 - 5e-10, 5e-7, 8e-7 - 5e-10, 1e-6}));
}

// A breakpoint just before the final time leaves the final time in the list as it is, so that the
// last step lands on it exactly (a source corner computed as 2 x 50n lies a rounding off 100n).
TEST_F(BreakTest, TheFinalTimeStays)
{
    ckt.minBreak = 0.1;
    ckt.finalTime = 10;
    list({0, 10});
    EXPECT_EQ(ckt_set_break(&ckt, std::nextafter(10.0, 0.0)), OK);
    EXPECT_EQ(ckt_set_break(&ckt, 9.95), OK);
    EXPECT_EQ(now(), (std::vector<double>{0, 10}));
    EXPECT_EQ(ckt_set_break(&ckt, 9.8), OK);  // beyond the spacing: a breakpoint of its own
    EXPECT_EQ(now(), (std::vector<double>{0, 9.8, 10}));
}

TEST_F(BreakTest, BreakpointInThePast)
{
    list({0, 10});
    ckt.time = 3;
    EXPECT_EQ(ckt_set_break(&ckt, 2.5), E_PANIC);
    ASSERT_EQ(front_log.errors.size(), 1u);
    EXPECT_EQ(front_log.errors[0], "4:breakpoint in the past - HELP!");
    EXPECT_EQ(now(), (std::vector<double>{0, 10}));
    EXPECT_EQ(ckt_set_break(&ckt, 3), OK);  // the present time is not the past
    EXPECT_EQ(now(), (std::vector<double>{0, 3, 10}));
}

// A breakpoint computed from the present time can round to just before it; within the minimum
// spacing it is the present time, beyond it the past.
TEST_F(BreakTest, RoundingBeforeThePresent)
{
    ckt.minBreak = 1e-9;
    list({0, 1e-3});
    ckt.time = 9.501e-4;
    double rounded = std::nextafter(ckt.time, 0.0);
    EXPECT_EQ(ckt_set_break(&ckt, rounded), OK);
    EXPECT_EQ(now(), (std::vector<double>{0, 9.501e-4, 1e-3}));
    EXPECT_EQ(ckt_set_break(&ckt, ckt.time - 0.5e-9), OK);  // the same present time again
    EXPECT_EQ(now(), (std::vector<double>{0, 9.501e-4, 1e-3}));
    EXPECT_TRUE(front_log.errors.empty());
    EXPECT_EQ(ckt_set_break(&ckt, ckt.time - 2e-9), E_PANIC);
    EXPECT_EQ(front_log.errors.size(), 1u);
}

TEST_F(BreakTest, Clearing)
{
    ckt.finalTime = 10;
    list({0, 2, 5, 10});
    EXPECT_EQ(ckt_clear_break(&ckt), OK);
    EXPECT_EQ(now(), (std::vector<double>{2, 5, 10}));
    list({0, 5});
    EXPECT_EQ(ckt_clear_break(&ckt), OK);
    EXPECT_EQ(now(), (std::vector<double>{5, 10}));
    // a list too short to shift does not read past its end
    list({});
    EXPECT_EQ(ckt_clear_break(&ckt), OK);
    EXPECT_EQ(now(), (std::vector<double>{10, 10}));
}

TEST_F(BreakTest, AcceptRotatesTheSavedSolutions)
{
    FakeModel model = {};
    model.head.type = types.index[0];
    lists[types.index[0]] = &model.head;
    std::vector<std::vector<double>> saved(8, std::vector<double>(3, -1));
    double *arrays[8];
    for (int i = 0; i < 8; i++)
        arrays[i] = ckt.savedSol[i] = saved[i].data();
    std::vector<double> rhs = {0, 1.5, 2.5};
    ckt.rhs = rhs.data();
    ckt.eqCount = 3;
    ASSERT_EQ(ckt_accept(&ckt), OK);
    EXPECT_EQ(fake_log.accepts, 1);
    EXPECT_EQ(ckt.savedSol[0], arrays[7]);
    for (int i = 1; i < 8; i++)
        EXPECT_EQ(ckt.savedSol[i], arrays[i - 1]);
    EXPECT_EQ(std::vector<double>(ckt.savedSol[0], ckt.savedSol[0] + 3), rhs);
    EXPECT_EQ(saved[0][1], -1);

    // trapezoidal: the two a prediction reads turn, the other six stay where they are
    ckt.method = 1;
    double *before[8];
    for (int i = 0; i < 8; i++)
        before[i] = ckt.savedSol[i];
    rhs = {0, 3.5, 4.5};
    ASSERT_EQ(ckt_accept(&ckt), OK);
    EXPECT_EQ(ckt.savedSol[0], before[1]);
    EXPECT_EQ(ckt.savedSol[1], before[0]);
    for (int i = 2; i < 8; i++)
        EXPECT_EQ(ckt.savedSol[i], before[i]);
    EXPECT_EQ(std::vector<double>(ckt.savedSol[0], ckt.savedSol[0] + 3), rhs);
    EXPECT_EQ(ckt.savedSol[1][1], 1.5);
}

}  // namespace
