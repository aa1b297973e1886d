// The event kernel at work: operating points that alternate analog and event solutions, event
// passes in a transient, output cancellation, commitment and roll-back.
#include "tests/frontend/cptest.h"
#include "tests/events/digmodels.h"
#include "tests/events/evtpost.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/vtmem.h"
#include "events/evtkernel.h"
#include "kernel/cktdefs.h"
#include "output/vecdefs.h"

extern UdnInfo UDNd_info;

namespace {

class EventKernel : public FrontEnd {
protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        digmodels::register_types(&ft_sim->numDevices);
    }
    EvtCktData *evt() { return evt_of(ft_curckt->ckt); }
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
    // the alternation runs on its own, as the operating-point driver calls it
    load(std::string(ring_deck) + ".options noopalter\n.end\n");
    run({"op"});
    SimCircuit *ckt = ft_curckt->ckt;
    evt()->alternate_at_op = 1;
    ASSERT_EQ(EVTsetup(ckt), OK);
    take_errors();
    testing::internal::CaptureStdout();
    EXPECT_EQ(EVTop_alternation(ckt, MODE_DCOP | MODE_INITJCT, MODE_DCOP | MODE_INITFLOAT, ckt->dcMaxIter, 1),
              E_ITERLIM);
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
    EXPECT_EQ(((DigitalValue *)h->first[0]->value)->state, 1);
    EXPECT_EQ(((DigitalValue *)h->first[1]->value)->state, 0);
    EXPECT_EQ(h->first[0]->next, nullptr);
}

// A sweep through the threshold of the bridge: the inverted digital value comes back as 1 V,
// then 0 V above 0.5 V.
TEST_F(EventKernel, DcSweepFollowsTheThreshold)
{
    load("sweep\nv1 in 0 dc 0\nr1 n1 0 1k\nab in a adc\na1 a b inv\nad b n1 dac\n"
         ".model inv dinv\n.model dac dacb\n.model adc adcb\n.dc v1 0 1 0.25\n.end\n");
    run({"run"});
    EXPECT_EQ(vector("v(n1)"), (std::vector<double>{1.0, 1.0, 1.0, 0.0, 0.0})) << take_errors();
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

// The comparator's output changes one delay after each crossing of a sine with its level, at the
// analog time of the crossing although the steps are 0.5n long.
TEST_F(EventKernel, ComparatorChangesAtTheCrossing)
{
    load("cmp\nv1 in 0 sin(0 1 100meg)\nr1 in 0 1k\nac in q cmp\n.model cmp dcmp delay=1p\n"
         ".tran 0.1n 40n 0 0.5n\n.end\n");
    run({"run"});
    int q = 0;
    while (q < evt()->node_count && std::strcmp(evt()->node_by_index[q]->name, "q") != 0)
        q++;
    ASSERT_LT(q, evt()->node_count) << take_errors();
    // the first record holds the value the transient starts from
    EvtNodeValue *start = evt()->node_hist->first[q];
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->step, 0.0);
    EXPECT_EQ(((DigitalValue *)start->value)->state, DIGITAL_ZERO);
    std::vector<double> changes;
    for (EvtNodeValue *r = start->next; r; r = r->next) {
        EXPECT_EQ(((DigitalValue *)r->value)->state, changes.size() % 2 ? DIGITAL_ZERO : DIGITAL_ONE) << r->step;
        changes.push_back(r->step);
    }
    // sin(2 pi f t) = 0.5 rising at 1/12 of the period, falling at 5/12
    ASSERT_EQ(changes.size(), 8u);
    for (size_t i = 0; i < changes.size(); i++) {
        double crossing = double(i / 2) * 10e-9 + (i % 2 ? 5.0 : 1.0) / 12 * 10e-9;
        EXPECT_NEAR(changes[i], crossing + 1e-12, 2 * digmodels::crossing_tolerance) << i;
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

// A delay shorter than the minimum time step is refused as a call that close is: the run stops
// with the instance named, and the output is not posted.
TEST_F(EventKernel, OutputDelayBelowTheMinimumStepStopsTheRun)
{
    load("short\nv1 in 0 pulse(0 1 1n 0.1n 0.1n 5n 10n)\nr1 n1 0 1k\nab in a adc\na1 a b invs\nad b n1 dac\n"
         ".model invs dinv delay=1e-20\n.model dac dacb\n.model adc adcb\n.options noopalter\n"
         ".tran 0.1n 5n 0 0.1n\n.end\n");
    run({"run"});
    std::string errors = take_errors();
    EXPECT_NE(errors.find("Error: instance a1 gives an output delay of 1e-20, less than the minimum time step 1e-19"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("run simulation aborted"), std::string::npos) << errors;
}

// Two inverters in a loop, set up afresh after an operating point; node b is 0, node a 1; output
// 0 drives a, output 1 drives b.
class EventQueues : public EventKernel {
protected:
    void SetUp() override
    {
        EventKernel::SetUp();
        load("q\nv1 x 0 dc 1\nr1 x 0 1k\na0 b a inv\na1 a b inv\n.model inv dinv\n.end\n");
        run({"op"});
        ckt = ft_curckt->ckt;
        ASSERT_EQ(evt_begin_transient(ckt, 0.0), OK);
    }
    void TearDown() override
    {
        g_mif_info.analysisKind = 0;
        EventKernel::TearDown();
    }
    std::vector<double> calls(int inst)
    {
        std::vector<double> times;
        for (EvtCallEvent *r = evt()->call_queue.first[inst]; r; r = r->next)
            times.push_back(r->event_time);
        return times;
    }
    EvtOutputEvent *post(int output, int state, double posted, double at)
    {
        return evt_post(ckt, output, state, posted, at);
    }
    int settled_state(int node) { return ((DigitalValue *)evt()->node_hist->settled[node].value)->state; }
    SimCircuit *ckt = nullptr;
};

TEST_F(EventQueues, CallRequestsKeepTimeOrderOnce)
{
    EXPECT_EQ(EVTnext_event_time(ckt), 1e30);
    EVTqueue_inst_call(ckt, 0, 0.0, 1e-9);
    EVTqueue_inst_call(ckt, 0, 0.0, 5e-10);
    EVTqueue_inst_call(ckt, 0, 0.0, 1e-9);
    EXPECT_EQ(calls(0), (std::vector<double>{5e-10, 1e-9}));
    EXPECT_EQ(EVTnext_event_time(ckt), 5e-10);
    EVTdequeue_due(ckt, 5e-10);
    EXPECT_EQ(evt()->call_queue.call_count, 1);
    EXPECT_EQ(EVTnext_event_time(ckt), 1e-9);
}

TEST_F(EventQueues, EarlierPostingCancelsLaterChange)
{
    EvtOutputEvent *late = post(0, 1, 0.0, 2e-9);
    EvtOutputEvent *early = post(0, 0, 0.5e-9, 1e-9);
    EXPECT_EQ(late->removed, 1);
    EXPECT_EQ(late->removed_time, 0.5e-9);
    EXPECT_EQ(early->removed, 0);
    EXPECT_EQ(EVTnext_event_time(ckt), 1e-9);
    EVTdequeue_due(ckt, 1e-9);
    EXPECT_EQ(settled_state(1), 0);
    EXPECT_EQ(EVTnext_event_time(ckt), 1e30);  // the cancelled change is passed over
    EXPECT_EQ(evt()->output_queue.pending_count, 0);
}

TEST_F(EventQueues, EqualChangeMarksNothing)
{
    DigitalValue same = {0, 3};  // the initial 0u
    EVTapply_output(ckt, 0, &same);
    EXPECT_EQ(evt()->output_queue.changed_count, 0);
    DigitalValue one = {1, 0};
    EVTapply_output(ckt, 0, &one);
    EXPECT_EQ(evt()->output_queue.changed_count, 1);
}

TEST_F(EventQueues, RollbackReturnsAppliedEventToPending)
{
    EVTsave_point(ckt, 0, 0.0);
    post(0, 1, 0.5e-9, 1e-9);
    EVTcommit_time(ckt, 0.5e-9);
    g_mif_info.evalPoint = 1e-9;
    EVTdequeue_due(ckt, 1e-9);
    ASSERT_EQ(EVTevent_pass(ckt), OK);
    EXPECT_EQ(settled_state(1), 1);
    // a1 read a and posted b = 0 for 2n, at 1n
    EXPECT_EQ(EVTnext_event_time(ckt), 2e-9);
    ASSERT_NE(evt()->node_hist->first[1]->next, nullptr);
    EXPECT_EQ(evt()->node_hist->first[1]->next->step, 1e-9);

    EVTrollback_time(ckt, 0.8e-9);
    EXPECT_EQ(settled_state(1), 0);  // the initial 0u again
    EXPECT_EQ(((DigitalValue *)evt()->node_hist->work[1].value)->strength, 3);
    EXPECT_EQ(evt()->node_hist->first[1]->next, nullptr);
    EXPECT_EQ(EVTnext_event_time(ckt), 1e-9);  // pending again; the 2n change posted later is gone
    EXPECT_EQ(evt()->output_queue.first[1], nullptr);
    EXPECT_EQ(evt()->counters->tran_rollbacks, 1);
}

// Node q has two drivers: a weak zero against the initial 0u still resolves to 0u.
TEST_F(EventKernel, UnchangedResolutionCallsNoReaderButKeepsHistory)
{
    load("two\nv1 x 0 dc 1\nr1 x 0 1k\na0 p q inv\na1 p q inv\na2 q r inv\n.model inv dinv\n.end\n");
    run({"op"});
    SimCircuit *ckt = ft_curckt->ckt;
    ASSERT_EQ(evt_begin_transient(ckt, 2e-9), OK);
    DigitalValue weak = {0, 2};
    EVTapply_output(ckt, 0, &weak);
    ASSERT_EQ(evt()->output_queue.changed_count, 1);
    EXPECT_EQ(EVTevent_pass(ckt), OK);
    EXPECT_EQ(evt()->counters->tran_calls, 0);
    EvtNodeValue *record = evt()->node_hist->first[1];
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->step, 2e-9);
    EXPECT_EQ(((DigitalValue *)record->value)->strength, 3);
    EXPECT_EQ(((DigitalValue *)record->output_values[0])->strength, 2);
    g_mif_info.analysisKind = 0;
}

// The same ring with an RC load: cut steps after applied events roll back and the waveform
// matches a run held to small fixed steps, up to the sampling of the bridge.
TEST_F(EventKernel, RolledBackRunMatchesSmallSteps)
{
    const char *rc = "ring\nr1 n1 0 1k\nc1 n1 0 0.5p\na1 a b inv\na2 b c inv\na3 c d inv\nad d n0 dac\n"
                     "r0 n0 n1 1k\nab n1 a adc\n.model inv dinv\n.model dac dacb\n.model adc adcb delay=1p level=0.25\n"
                     ".options noopalter\n";
    load(std::string(rc) + ".tran 0.1n 20n 0 0.05n\n.end\n");
    run({"run"});
    int rollbacks = evt()->counters->tran_rollbacks;
    std::vector<double> coarse = crossings("v(n1)", 0.25);
    load(std::string(rc) + ".tran 0.01n 20n 0 0.01n\n.end\n");
    run({"run"});
    std::vector<double> fine = crossings("v(n1)", 0.25);
    EXPECT_GT(rollbacks, 0);
    ASSERT_GE(fine.size(), 4u) << take_errors();
    ASSERT_EQ(coarse.size(), fine.size());
    // a lost or repeated event would move a half period by a gate delay (1n); the bridge's
    // sampling of the analog node may lag by one step (0.05n)
    for (size_t i = 1; i < fine.size(); i++)
        EXPECT_NEAR(coarse[i] - coarse[i - 1], fine[i] - fine[i - 1], 0.05e-9) << i;
}

}  // namespace

// The clock source (2n, 1p out) drives a divider whose output also goes out through a bridge:
// every time point of the digital vectors holds the value valid at that time, events at the
// point itself made.
TEST_F(EventKernel, DigitalNodesBecomeVectorsOfTheTransient)
{
    load("vec\na1 clk clock\na2 qb clk q ff\na3 q qb inv\na4 q vq dac\nr1 vq 0 1k\n"
         ".model clock dclk\n.model ff dff\n.model inv dinv delay=0.5n\n.model dac dacb\n"
         ".tran 0.1n 20n 0 0.05n\n.end\n");
    run({"run"});
    std::vector<double> t = vector("time"), clk = vector("clk"), q = vector("q"), vq = vector("v(vq)");
    ASSERT_GT(t.size(), 400u) << take_errors();
    ASSERT_EQ(clk.size(), t.size());
    ASSERT_EQ(q.size(), t.size());
    // the clock rises at 1n, 3n, ... out 1p later; q follows each rise 1n later, high first
    auto level = [](double time, double first, double half) {
        return time < first ? 0.0 : double(int(std::floor((time - first) / half + 1e-9)) % 2 == 0);
    };
    // at a point on an edge the event may lie a rounding error either side of it
    auto check = [&](double value, double time, double first, double half) {
        double before = level(time - 1e-15, first, half), after = level(time + 1e-15, first, half);
        if (before == after) {
            EXPECT_EQ(value, after) << time;
        }
    };
    int highs = 0;
    for (size_t i = 0; i < t.size(); i++) {
        check(clk[i], t[i], 1.001e-9, 1e-9);
        check(q[i], t[i], 2.001e-9, 2e-9);
        EXPECT_EQ(vq[i], q[i]) << t[i];
        highs += q[i] == 1.0;
    }
    EXPECT_GT(highs, 100);
}

// A save list picks digital nodes like analog ones; the operating point's plot holds them all.
TEST_F(EventKernel, DigitalNodesAreSavedLikeAnalogOnes)
{
    const std::string deck = "op\nv1 in 0 dc 1\nr1 n1 0 1k\nab in a adc\na1 a b inv\nad b n1 dac\n"
                             ".model inv dinv\n.model dac dacb\n.model adc adcb\n";
    load(deck + ".end\n");
    run({"save v(n1) b", "dc v1 0 1 0.5"});
    EXPECT_EQ(vector("b"), (std::vector<double>{1.0, 1.0, 0.0}));
    EXPECT_EQ(vec_get("in"), nullptr);
    EXPECT_EQ(vec_get("a"), nullptr);
    EXPECT_EQ(take_errors().find("cannot be found"), std::string::npos);
    run({"delete all", "op"});
    EXPECT_EQ(vector("a"), std::vector<double>{1.0});
    EXPECT_EQ(vector("b"), std::vector<double>{0.0});
}
