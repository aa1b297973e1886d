// Transient analysis: set-up refusals and derived values, step responses against the exact
// exponentials for both integration methods, an LC tank's period, initial-condition starts,
// source breakpoints, the maximum step, pause and resume, and the time-step-too-small abort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "kernel/dctran.h"
#include "kernel/smpdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::record;

namespace {

// Makes the simulator report to the recording table for the life of a test circuit.
struct FrontGuard {
    // Read while the base is constructed, before the Tran constructor body installs the recording
    // table.
    FrontEndCallbacks *saved = ckt_front_end;
    // If no table was installed before, the recording one stays, so the pointer is not put back to
    // null.
    ~FrontGuard() { ckt_front_end = saved ? saved : &simbench::callbacks(); }
};

// The base order matters: FrontGuard is built first and destroyed last, so the circuit is torn
// down while the recording table is still installed.
struct Tran : FrontGuard, simbench::Circuit {
    Tran() { ckt_front_end = &simbench::callbacks(); }

    // A tmax of 0 means not given, and the set-up then derives the limit itself. The returned job
    // can be changed further before run().
    TranJob *job(double step, double stop, double tmax = 0.0, bool uic = false, double tstart = 0.0)
    {
        AnalysisJob *j = nullptr;
        EXPECT_EQ(createAnalysis(ckt, AN_TRAN, simbench::intern("tran"), &j, task), OK);
        auto *t = reinterpret_cast<TranJob *>(j);
        t->step = step;
        t->finalTime = stop;
        t->maxStep = tmax;
        t->initTime = tstart;
        // Or-ing the flag in keeps whatever mode bits the new job already carries.
        if (uic) t->modeBits |= MODE_UIC;
        return t;
    }
    // A restart of 1 begins the analysis afresh; 0 continues a run that was paused.
    ErrorCode run(int restart = 1) { return doAnalyses(ckt, restart, task); }

    // A 1 V step (1 ns edges) into r1 = 1 kohm to node "out".
    Instance *step_source(const char *node = "in")
    {
        Instance *v = add("Vsource", "v1", {node, "0"});
        // In order: low, high, delay, rise, fall, width and period. The width of 1 s outlasts
        // every run here, the longest being 2 ms, so the pulse never falls and acts as a single
        // step.
        EXPECT_EQ(set_vector(v, "pulse", {0.0, 1.0, 0.0, 1e-9, 1e-9, 1.0, 2.0}), OK);
        return v;
    }
    void resistor(const char *name, const char *a, const char *b, double ohms)
    {
        Instance *r = add("Resistor", name, {a, b});
        EXPECT_EQ(set(r, "resistance", ohms), OK);
    }
    Instance *capacitor(const char *name, const char *a, const char *b, double farad)
    {
        Instance *c = add("Capacitor", name, {a, b});
        EXPECT_EQ(set(c, "capacitance", farad), OK);
        return c;
    }
    Instance *inductor(const char *name, const char *a, const char *b, double henry)
    {
        Instance *l = add("Inductor", name, {a, b});
        EXPECT_EQ(set(l, "inductance", henry), OK);
        return l;
    }
    // Gives one vector's values over all recorded points, index for index with record().refs, so
    // both can be walked together.
    std::vector<double> series(const char *name) const
    {
        std::vector<double> v;
        for (size_t k = 0; k < record().points.size(); k++) v.push_back(value(name, k));
        return v;
    }
};

// Error-stream text written while the object lives.
struct ErrorCapture {
    // Member initialisers run before the constructor body, so this keeps the original stream and
    // not the temporary file.
    FILE *saved = ErrorStream;
    FILE *file = std::tmpfile();
    ErrorCapture() { ErrorStream = file; }
    ~ErrorCapture()
    {
        // The stream is put back before the file is closed; otherwise ErrorStream would point at a
        // closed file.
        ErrorStream = saved;
        std::fclose(file);
    }
    std::string text()
    {
        // Text still in the buffer must reach the file before it is read from the start. Reading
        // runs to the end of the file, so text written afterwards is appended.
        std::fflush(file);
        std::rewind(file);
        std::string s;
        for (int c; (c = std::fgetc(file)) != EOF;) s += (char)c;
        return s;
    }
};

// The relative slack of 1e-12 absorbs rounding in the subtraction of two times. A failure ends
// only this helper, so at most the first gap that is too wide is reported.
void expect_spacing_within(const std::vector<double> &t, double tmax)
{
    for (size_t k = 1; k < t.size(); k++) ASSERT_LE(t[k] - t[k - 1], tmax * (1 + 1e-12)) << "point " << k;
}

}  // namespace

TEST(TranSetup, RefusalsAndTheirMessages)
{
    struct Case {
        // The order differs from that of job(), which takes the step first and the start time
        // last; the call below rearranges them.
        double tstart, tstop, tstep, tmax;
        const char *message;
    };
    const Case cases[] = {
        {1e-3, 1e-3, 1e-6, 0, "Error: .TRAN initial time >= final time\n"},
        {0, 1e-3, -1e-6, 0, "Error: .TRAN step < 0\n"},
        {-2, -1, 1e-6, 0, "Error: .TRAN final time < 0\n"},
        {-1, 1e-3, 1e-6, 0, "Error: .TRAN initial time < 0\n"},
        {0, 1e-3, 1e-6, -1, "Error: .TRAN max step time < 0\n"},
        {0, 1e-3, 1e-6, 2e-3, "Error: .TRAN tmax is too big\n"},
        // these two are recorded and the set-up goes on
        {0, 1e-3, 0, 0, "Error: .TRAN step time less than or equal to zero\n"},
        {0, 1e-3, 2e-3, 0, "Error: .TRAN step too big\n"},
    };
    for (const Case &k : cases) {
        Tran c;
        TranJob *job = c.job(k.tstep, k.tstop, k.tmax, false, k.tstart);
        ErrorCapture err;
        // The set-up is called directly, without doAnalyses, so the captured text is that of this
        // one function. Comparing the whole text also proves that one message is written and no
        // second one follows, as with -2 and -1, where the start time is negative too.
        EXPECT_EQ(tran_setup(c.ckt, &job->head), E_REFUSED) << k.message;
        EXPECT_EQ(err.text(), k.message);
    }
}

TEST(TranSetup, DerivedStepLimitsAndTheFirstStep)
{
    Tran c;
    c.resistor("r1", "a", "0", 1e3);
    c.capacitor("c1", "a", "0", 1e-6);
    Instance *i1 = c.add("Isource", "i1", {"0", "a"});
    ASSERT_EQ(c.set(i1, "dc", 1e-3), OK);
    c.job(1e-6, 1e-3);
    ASSERT_EQ(c.run(), OK);
    // With no tmax given the limit is the span over 50: 1e-3 / 50 = 2e-5. The next two follow from
    // it: 2e-5 x 1e-9 = 2e-14 and 2e-5 x 5e-5 = 1e-9.
    EXPECT_DOUBLE_EQ(c.ckt->maxStep, 2e-5);
    EXPECT_DOUBLE_EQ(c.ckt->delMin, 2e-14);
    EXPECT_DOUBLE_EQ(c.ckt->minBreak, 1e-9);
    EXPECT_EQ(c.ckt->timePointCapacity, 1000);
    ASSERT_GE(record().refs.size(), 2u);
    // delta0 = 1e-7, cut to a tenth of the breakpoint spacing rule, then by ten for the first step
    EXPECT_DOUBLE_EQ(record().refs[0], 0.0);
    EXPECT_NEAR(record().refs[1], 1e-8, 1e-20);
    // A finished run clears this field, while a paused or aborted one leaves RUN_TRAN in it, as
    // later tests check.
    EXPECT_EQ(c.ckt->runningAnalysis, 0u);
    EXPECT_EQ(record().endCount, 1);
    EXPECT_EQ(record().refName, "time");
}

TEST(Tran, RcStepResponseBothMethods)
{
    struct Case {
        int method;
        const char *name;
    };
    const Case cases[] = {{1, "trapezoidal"}, {2, "gear"}};
    for (const Case &k : cases) {
        Tran c;
        c.task->method = k.method;
        c.task->maxOrder = 2;
        c.step_source();
        c.resistor("r1", "in", "out", 1e3);
        c.capacitor("c1", "out", "0", 1e-6);
        c.job(1e-5, 1e-3);
        ASSERT_EQ(c.run(), OK) << k.name;
        const std::vector<double> &t = record().refs;
        std::vector<double> v = c.series("out");
        ASSERT_GT(t.size(), 10u);
        // Exact equality is meant: the last step has to land on the stop time itself, not merely
        // near it.
        EXPECT_EQ(t.back(), 1e-3) << k.name;
        // r1 x c1 = 1 ms, so the run covers one time constant and ends near 1 - 1/e = 0.632 V.
        EXPECT_NEAR(v.back(), 1.0 - std::exp(-1.0), 3e-3) << k.name;
        for (size_t n = 0; n < t.size(); n++) {
            // The 1 ns ramp is replaced by an ideal step at its midpoint, 0.5 ns. Against a time
            // constant of 1 ms the difference is far below the 3e-3 tolerance.
            double exact = t[n] <= 1e-9 ? 0.0 : 1.0 - std::exp(-(t[n] - 0.5e-9) / 1e-3);
            ASSERT_NEAR(v[n], exact, 3e-3) << k.name << " at " << t[n];
        }
        expect_spacing_within(t, c.ckt->maxStep);
        EXPECT_GT(c.ckt->stats->acceptedPoints, 0);
    }
}

TEST(Tran, RlStepResponse)
{
    Tran c;
    c.step_source();
    c.resistor("r1", "in", "mid", 1e3);
    // L / R = 1 H / 1 kohm = 1 ms, so the run lasts two time constants, and the current heads for
    // 1 V / 1 kohm = 1 mA.
    c.inductor("l1", "mid", "0", 1.0);
    c.job(1e-5, 2e-3);
    ASSERT_EQ(c.run(), OK);
    const std::vector<double> &t = record().refs;
    std::vector<double> i = c.series("l1#internal");
    EXPECT_EQ(t.back(), 2e-3);
    for (size_t n = 0; n < t.size(); n++) {
        double exact = t[n] <= 1e-9 ? 0.0 : 1e-3 * (1.0 - std::exp(-(t[n] - 0.5e-9) / 1e-3));
        // 3e-6 A is 0.3 % of the final 1 mA, the same relative margin as in the RC test.
        ASSERT_NEAR(i[n], exact, 3e-6) << "at " << t[n];
    }
}

TEST(Tran, LcTankPeriodFromInitialConditions)
{
    Tran c;
    Instance *cap = c.capacitor("c1", "a", "0", 1e-6);
    ASSERT_EQ(c.set(cap, "ic", 1.0), OK);
    c.inductor("l1", "a", "0", 1e-3);
    // About 1.99e-4 s, so the tmax of period / 40 below is roughly 5 us.
    const double period = 2 * M_PI * std::sqrt(1e-3 * 1e-6);
    // the truncation estimate alone would allow steps near a seventh of the period
    c.job(period / 100, 5 * period, period / 40, true);
    ASSERT_EQ(c.run(), OK);
    const std::vector<double> &t = record().refs;
    std::vector<double> v = c.series("a");
    EXPECT_NEAR(v[0], 1.0, 1e-9);
    // downward zero crossings, interpolated
    std::vector<double> down;
    double peak = 0;
    for (size_t n = 1; n < t.size(); n++) {
        peak = std::fmax(peak, std::fabs(v[n]));
        // The strict test on one side and the loose one on the other count a sample of exactly
        // zero once. The crossing lies where the straight line between the two points meets zero.
        if (v[n - 1] > 0 && v[n] <= 0) down.push_back(t[n - 1] + (t[n] - t[n - 1]) * v[n - 1] / (v[n - 1] - v[n]));
    }
    // Starting from the peak, downward crossings fall at 0.25, 1.25 and so on up to 4.25 periods:
    // five in all, of which four are required.
    ASSERT_GE(down.size(), 4u);
    // Crossings are one period apart, so n of them span n - 1 periods.
    double measured = (down.back() - down.front()) / (down.size() - 1);
    EXPECT_NEAR(measured, period, period * 5e-3);
    // The tank has no loss and no drive, so a peak growing past its initial 1 V would mean that
    // the integration adds energy.
    EXPECT_LT(peak, 1.01);
}

TEST(Tran, UicStartsFromTheGivenConditions)
{
    // c1 charged to 2 V, l1 carrying 1 mA, each discharging through its own resistor
    Tran c;
    Instance *cap = c.capacitor("c1", "a", "0", 1e-6);
    ASSERT_EQ(c.set(cap, "ic", 2.0), OK);
    c.resistor("r1", "a", "0", 1e3);
    Instance *l = c.inductor("l1", "b", "0", 1.0);
    ASSERT_EQ(c.set(l, "ic", 1e-3), OK);
    c.resistor("r2", "b", "0", 1e3);
    // Without the initial-condition flag the start would be an operating point, where both
    // undriven circuits rest at zero.
    c.job(1e-5, 1e-3, 0, true);
    ASSERT_EQ(c.run(), OK);
    const std::vector<double> &t = record().refs;
    std::vector<double> v = c.series("a"), i = c.series("l1#internal");
    EXPECT_NEAR(v[0], 2.0, 1e-9);
    EXPECT_NEAR(i[0], 1e-3, 1e-12);
    for (size_t n = 0; n < t.size(); n++) {
        // Both time constants are 1 ms: 1 kohm x 1 uF here and 1 H / 1 kohm for the current. Each
        // tolerance is 0.3 % of its starting value.
        ASSERT_NEAR(v[n], 2.0 * std::exp(-t[n] / 1e-3), 6e-3) << t[n];
        ASSERT_NEAR(i[n], 1e-3 * std::exp(-t[n] / 1e-3), 3e-6) << t[n];
    }
}

TEST(Tran, UicTakesCapacitorVoltageFromNodeInitialCondition)
{
    Tran c;
    c.capacitor("c1", "a", "0", 1e-6);
    c.resistor("r1", "a", "0", 1e3);
    CircuitNode *a = c.node("a");
    // The capacitor gets no ic of its own, so its 1.5 V can only come from the node. The value and
    // the flag that marks it as given are set together.
    a->ic = 1.5;
    a->flags |= NODEF_IC;
    c.job(1e-5, 1e-4, 0, true);
    ASSERT_EQ(c.run(), OK);
    EXPECT_NEAR(c.value("a", 0), 1.5, 1e-9);
    // The run lasts a tenth of the 1 ms time constant, so the node ends near 1.5 x 0.905 = 1.357
    // V.
    EXPECT_NEAR(record().points.back()[0], 1.5 * std::exp(-0.1), 5e-3);
}

TEST(Tran, PulseBreakpointsAreHit)
{
    Tran c;
    Instance *v = c.add("Vsource", "v1", {"in", "0"});
    ASSERT_EQ(c.set_vector(v, "pulse", {0.0, 1.0, 1e-4, 5e-5, 5e-5, 2e-4, 1e-3}), OK);
    c.resistor("r1", "in", "out", 1e3);
    c.capacitor("c1", "out", "0", 1e-7);
    c.job(1e-5, 1.2e-3);
    ASSERT_EQ(c.run(), OK);
    const std::vector<double> &t = record().refs;
    // Delay 1e-4, plus rise 5e-5, plus width 2e-4, plus fall 5e-5 gives the first four corners.
    // The period of 1e-3 repeats the first two; the next would be 1.35e-3, past the stop time.
    const double corners[] = {1e-4, 1.5e-4, 3.5e-4, 4e-4, 1.1e-3, 1.15e-3};
    for (double corner : corners) {
        bool hit = false;
        // The corners are sums of rounded numbers, so a point counts as a hit within 1e-12 of the
        // corner's own size.
        for (double x : t) hit = hit || std::fabs(x - corner) <= 1e-12 * corner;
        EXPECT_TRUE(hit) << "corner " << corner;
    }
    EXPECT_EQ(t.back(), 1.2e-3);
    expect_spacing_within(t, c.ckt->maxStep);
}

TEST(Tran, OutputStartsAtInitialTimeAndTimeListKeepsEveryPoint)
{
    Tran c;
    c.step_source();
    c.resistor("r1", "in", "out", 1e3);
    c.capacitor("c1", "out", "0", 1e-6);
    c.job(1e-5, 1e-3, 0, false, 2e-4);
    ASSERT_EQ(c.run(), OK);
    const std::vector<double> &t = record().refs;
    ASSERT_FALSE(t.empty());
    EXPECT_GE(t.front(), 2e-4);
    // timeIndex is the index of the last entry, so one more is the count. It must exceed the
    // number of output points because the steps before 2e-4 are computed and listed, though not
    // output.
    EXPECT_GT(c.ckt->timeIndex + 1, (int)t.size());
    EXPECT_EQ(c.ckt->timePoints[c.ckt->timeIndex], 1e-3);
    // tstart 2e-4 gives tmax (1e-3 - 2e-4) / 50
    expect_spacing_within(t, 1.6e-5);
}

TEST(Tran, PauseAndResumeContinueTheSameRun)
{
    auto build = [](Tran &c) {
        c.step_source();
        c.resistor("r1", "in", "out", 1e3);
        c.capacitor("c1", "out", "0", 1e-6);
        c.job(1e-5, 1e-3);
    };
    std::vector<double> fullT, fullV;
    {
        Tran c;
        build(c);
        ASSERT_EQ(c.run(), OK);
        // Copied out because the second circuit reports to the same recording table.
        fullT = record().refs;
        fullV = c.series("out");
    }
    Tran c;
    build(c);
    // Makes the recording front end ask for a pause once seven points have been output.
    record().stopAfter = 7;
    ASSERT_EQ(c.run(), E_PAUSE);
    // The field still names the transient, which marks the run as unfinished so that it can be
    // resumed.
    EXPECT_EQ(c.ckt->runningAnalysis, (uint32_t)RUN_TRAN);
    ASSERT_EQ(record().points.size(), 7u);
    ASSERT_EQ(c.run(0), OK);
    // A resumed run must go on in the plot already open and not begin a second one.
    EXPECT_EQ(record().beginCount, 1);
    // The comparison is exact: a pause must leave no trace in the step sizes or the solution, down
    // to the last bit.
    ASSERT_EQ(record().refs, fullT);
    EXPECT_EQ(c.series("out"), fullV);
}

namespace {

// A conductance whose transient loads never converge: every step is cut until the run gives up.
struct Stubborn {
    Instance head;
};
int stubborn_terminals = 2;
const char *stubborn_names[] = {"a", "b"};
int stubborn_size = sizeof(Stubborn);
int stubborn_model_size = sizeof(Model);
// Setup stores the matrix element here and load writes through it. There is one pointer for the
// whole type, so only a single device of this type can be used at a time.
double *stubborn_cell = nullptr;

ErrorCode stubborn_setup(SparseMatrix *matrix, Model *models, SimCircuit *, int *)
{
    // Reserves the diagonal element of the first terminal, and only for the first instance of the
    // first model; the other terminal must therefore be ground.
    stubborn_cell = smp_element(matrix, models->instances->nodes[0], models->instances->nodes[0]);
    return stubborn_cell ? OK : E_NOMEM;
}
ErrorCode stubborn_load(Model *, SimCircuit *ckt)
{
    *stubborn_cell += 1e-3;
    // The operating point converges normally, so the run gets as far as time stepping; after that
    // every load reports failure, whatever the step size.
    return (ckt->mode & MODE_TRAN) ? E_ITERLIM : OK;
}

}  // namespace

TEST(Tran, TimestepTooSmallEndsTheRun)
{
    // Static because the global type table keeps its address. The empty braces zero the remaining
    // fields, so hooks that are not set are null.
    static DeviceType stubborn = [] {
        DeviceType t{};
        t.name = "stubborn";
        t.description = "never converges in the transient";
        t.terminalCount = t.terminalNameCount = &stubborn_terminals;
        t.terminalNames = stubborn_names;
        t.load = stubborn_load;
        t.setup = stubborn_setup;
        t.instanceSize = &stubborn_size;
        t.modelSize = &stubborn_model_size;
        return t;
    }();
    {
        simbench::Circuit init;  // registers the built-in types first
    }
    // Holds on a repeated run too, since the guard below takes the type out again.
    ASSERT_LT(ckt_type_index("stubborn"), 0);
    DEVices[DEVcount++] = &stubborn;
    // Declared before the circuit, so it is destroyed after it: the type stays registered while
    // the circuit is torn down. It removes the last slot, so no other type may be added after this
    // one.
    struct Unregister {
        ~Unregister() { DEVices[--DEVcount] = nullptr; }
    } unregister;
    Tran c;
    c.add("stubborn", "x1", {"a", "0"});
    c.resistor("r1", "a", "0", 1e3);
    c.job(1e-6, 1e-3);
    EXPECT_EQ(c.run(), E_TIMESTEP);
    // Fatal, because the next line builds a string from this pointer.
    ASSERT_NE(ckt_pending_message, nullptr);
    EXPECT_NE(std::string(ckt_pending_message).find("Error, Timestep too small"), std::string::npos);
    // An abort, unlike a normal end, leaves the field set.
    EXPECT_EQ(c.ckt->runningAnalysis, (uint32_t)RUN_TRAN);
    EXPECT_GE(c.ckt->stats->rejectedPoints, 2);
    // only the point at time 0 was accepted
    EXPECT_EQ(record().points.size(), 1u);
}

TEST(Tran, AlternateInitialisationWithInitialConditions)
{
    Tran c;
    c.task->altInit = 1;
    Instance *cap = c.capacitor("c1", "a", "0", 1e-6);
    ASSERT_EQ(c.set(cap, "ic", 2.0), OK);
    c.resistor("r1", "a", "0", 1e3);
    c.job(1e-5, 1e-3, 0, true);
    // Created just before the run, so only text written during it is searched; the message may
    // have other text around it.
    ErrorCapture err;
    ASSERT_EQ(c.run(), OK);
    EXPECT_NE(err.text().find("\tTrying alternate initialization\n"), std::string::npos);
    // the point at time 0 is not output; the step limits are back to normal at the end
    ASSERT_FALSE(record().refs.empty());
    EXPECT_GT(record().refs.front(), 0.0);
    // The usual ratio of 1e-9 between smallest and largest step, as in the set-up test, so nothing
    // from the special start remains.
    EXPECT_DOUBLE_EQ(c.ckt->delMin, c.ckt->maxStep * 1e-9);
    // the operating point with the initial condition holds the capacitor at 2 V
    EXPECT_NEAR(c.value("a", 0), 2.0 * std::exp(-record().refs.front() / 1e-3), 1e-2);
    EXPECT_EQ(record().refs.back(), 1e-3);
}

TEST(Tran, MinimumBreakFlagKeepsTheTimeListEmpty)
{
    Tran c;
    c.task->minBreak = -1;
    c.step_source();
    c.resistor("r1", "in", "out", 1e3);
    c.capacitor("c1", "out", "0", 1e-6);
    c.job(1e-5, 1e-3);
    ASSERT_EQ(c.run(), OK);
    // An index of -1 means that not even the point at time 0 was entered.
    EXPECT_EQ(c.ckt->timeIndex, -1);
    // The negative setting acts as a switch and is not taken as a spacing: the field gets the
    // normal derived value.
    EXPECT_DOUBLE_EQ(c.ckt->minBreak, c.ckt->maxStep * 5e-5);
    EXPECT_EQ(record().refs.back(), 1e-3);
}

TEST(Tran, MinimumOutputSpacingThinsTheOutputOnly)
{
    Tran c;
    c.task->minStep = 1e-4;
    c.step_source();
    c.resistor("r1", "in", "out", 1e3);
    c.capacitor("c1", "out", "0", 1e-6);
    c.job(1e-5, 1e-3);
    ASSERT_EQ(c.run(), OK);
    const std::vector<double> &t = record().refs;
    // Within 1 ms a spacing of 1e-4 leaves room for at most 11 output points.
    for (size_t k = 1; k < t.size(); k++) EXPECT_GE(t[k] - t[k - 1], 1e-4 * (1 - 1e-12)) << k;
    // With maxStep at 1e-3 / 50 = 2e-5 the run needs at least 50 steps. The time list holds them
    // all, well over twice the number of output points.
    EXPECT_GT(c.ckt->timeIndex + 1, 2 * (int)t.size());
}
