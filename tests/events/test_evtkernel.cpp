// The event kernel at work: operating points that alternate analog and event solutions, event
// passes in a transient, output cancellation, commitment and roll-back.
#include "tests/frontend/cptest.h"
#include "tests/events/digmodels.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "events/evtkernel.h"
#include "kernel/cktdefs.h"
#include "output/vecdefs.h"

namespace {

class EventKernel : public FrontEnd {
protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        digmodels::register_types(&ft_sim->numDevices);
    }
    EvtCktData *evt() { return ft_curckt->ckt->evt; }
    std::vector<double> vector(const char *name)
    {
        std::vector<double> values;
        DataVector *v = vec_get(name);
        if (v && v->realData)
            values.assign(v->realData, v->realData + v->length);
        return values;
    }
    // Times at which the waveform crosses the level, rising or falling.
    std::vector<double> crossings(const char *name, double level)
    {
        std::vector<double> t = vector("time"), v = vector(name), at;
        for (size_t i = 1; i < t.size() && i < v.size(); i++)
            if ((v[i - 1] - level) * (v[i] - level) < 0)
                at.push_back(t[i - 1] + (level - v[i - 1]) * (t[i] - t[i - 1]) / (v[i] - v[i - 1]));
        return at;
    }
};

const char ring_deck[] = "ring\nr1 n1 0 1k\na1 a b inv\na2 b c inv\na3 c d inv\nad d n1 dac\nab n1 a adc\n"
                         ".model inv dinv\n.model dac dacb\n.model adc adcb delay=1p\n";

// Three 1n inverters close through the bridges: each half period is the three delays, the 1p
// bridge and at most one analog step (0.05n) before the bridge sees the new voltage.
TEST_F(EventKernel, RingThroughBridgesToggles)
{
    load(std::string(ring_deck) + ".options noopalter\n.tran 0.1n 20n 0 0.05n\n.end\n");
    run({"run"});
    std::vector<double> at = crossings("v(n1)", 0.5);
    ASSERT_GE(at.size(), 5u) << take_errors();
    for (size_t i = 1; i < at.size(); i++) {
        EXPECT_GE(at[i] - at[i - 1], 3.0e-9);
        EXPECT_LE(at[i] - at[i - 1], 3.06e-9);
    }
    EXPECT_NEAR((at[4] - at[0]) / 2, 6.05e-9, 0.06e-9);
    EXPECT_EQ(evt()->counters->op_alternations, 1);  // one cycle without alternation
}

TEST_F(EventKernel, UnsettledFeedbackWarnsAtTheOperatingPoint)
{
    load(std::string(ring_deck) + ".end\n");
    testing::internal::CaptureStdout();
    run({"op"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(take_errors().find("Warning: Too many analog/event-driven solution alternations"), std::string::npos);
    EXPECT_EQ(evt()->counters->op_alternations, evt()->alternation_limit);
    EXPECT_EQ(evt()->alternation_limit, 3);  // two hybrid output ports + 1
    EXPECT_NE(out.find("Convergence problems at node (a).  \n    Instance: ab\n    Connection: out\n    Port: 0"),
              std::string::npos)
        << out;
}

// The bridge reads 0 V at the junction-initialised first pass; the second cycle corrects it.
TEST_F(EventKernel, OperatingPointSettlesAfterTwoAlternations)
{
    load("two\nv1 in 0 dc 1\nr1 n1 0 1k\nab in a adc\na1 a b inv\nad b n1 dac\n"
         ".model inv dinv\n.model dac dacb\n.model adc adcb\n.end\n");
    run({"op"});
    EXPECT_EQ(evt()->counters->op_alternations, 2);
    std::vector<double> v = vector("v(n1)");
    ASSERT_EQ(v.size(), 1u) << take_errors();
    EXPECT_EQ(v[0], 0.0);
    // the stored operating point: a is 1s, b 0s
    EvtNodeHistory *h = evt()->node_hist;
    ASSERT_NE(h->first[0], nullptr);
    EXPECT_EQ(h->first[0]->at_op, 1);
    EXPECT_EQ(((digmodels::Digital *)h->first[0]->value)->state, 1);
    EXPECT_EQ(((digmodels::Digital *)h->first[1]->value)->state, 0);
    EXPECT_EQ(h->first[0]->next, nullptr);
}

// A pulse clock through a bridge; the flip-flop's inverted output feeds its input.
TEST_F(EventKernel, FlipFlopDividesTheClock)
{
    load("div\nv1 clk 0 pulse(0 1 1n 0.1n 0.1n 4.9n 10n)\nr1 nq 0 1k\nab clk c adc\n"
         "af qb c q ff\nai q qb inv\nad q nq dac\n"
         ".model inv dinv\n.model dac dacb\n.model adc adcb delay=1p\n.model ff dff\n"
         ".tran 0.1n 60n 0 0.05n\n.end\n");
    run({"run"});
    std::vector<double> clock = crossings("v(clk)", 0.5), q = crossings("v(nq)", 0.5);
    ASSERT_GE(q.size(), 4u) << take_errors();
    // q changes once per clock period: 1n after each rising edge, through the bridge delay
    for (size_t i = 0; i < q.size(); i++) {
        double rise = clock[2 * i];
        EXPECT_GT(q[i] - rise, 1.0e-9) << i;
        EXPECT_LT(q[i] - rise, 1.15e-9) << i;
    }
}

TEST_F(EventKernel, OutputDelayOfZeroIsRefused)
{
    load("zero\nv1 in 0 pulse(0 1 1n 0.1n 0.1n 5n 10n)\nr1 n1 0 1k\nab in a adc\na1 a b inv0\nad b n1 dac\n"
         ".model inv0 dinv delay=0\n.model dac dacb\n.model adc adcb\n.options noopalter\n"
         ".tran 0.1n 5n 0 0.1n\n.end\n");
    testing::internal::CaptureStdout();
    run({"run"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\nERROR - Output delay <= 0 not allowed - output ignored!\n"), std::string::npos);
    std::vector<double> v = vector("v(n1)");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back(), 1.0);  // b keeps its operating-point value
}

}  // namespace
