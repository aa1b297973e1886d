// Lossless transmission line: parameters and asks, the z0 refusal, the matched line in DC,
// transient and AC, the reflection at an open end, the step limit and the history across runs.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "devices/elements/tranline/tradefs.h"
#include "tests/devices/elements/linebench.h"

using linebench::Wave;
using simbench::Circuit;
using simbench::record;

namespace {

TRAinstance *tra(Instance *i) { return reinterpret_cast<TRAinstance *>(i); }

// v1 - 50 ohm - node 2 = line end 1; end 2 at node 3, loaded by r2 (none: left open).
struct Line : Circuit {
    Instance *v1, *t1;
    explicit Line(double load = 50.0)
    {
        v1 = add("Vsource", "v1", {"1", "0"});
        EXPECT_EQ(set(add("Resistor", "r1", {"1", "2"}), "resistance", 50.0), OK);
        t1 = add("Tranline", "t1", {"2", "0", "3", "0"});
        EXPECT_EQ(set(t1, "z0", 50.0), OK);
        EXPECT_EQ(set(t1, "td", 10e-9), OK);
        if (load > 0) {
            EXPECT_EQ(set(add("Resistor", "r2", {"3", "0"}), "resistance", load), OK);
        }
    }
};

}  // namespace

TEST(Tranline, ParametersDefaultsAndAsks)
{
    Circuit c;
    EXPECT_EQ(c.set(c.add("Vsource", "v1", {"a", "0"}), "dc", 1.0), OK);
    Instance *only = c.add("Tranline", "t1", {"a", "0", "b", "0"});
    Instance *timed = c.add("Tranline", "t2", {"a", "0", "b", "0"});
    EXPECT_EQ(c.set(only, "z0", 75.0), OK);
    EXPECT_EQ(c.set(timed, "zo", 50.0), OK);
    EXPECT_EQ(c.set(timed, "td", 3e-9), OK);
    EXPECT_EQ(c.set(timed, "nl", 1.0), OK);  // a given td is never replaced by nl / f
    EXPECT_EQ(c.set(timed, "rel", 0.5), OK);  // no set bit, still set through the card parser
    EXPECT_EQ(c.set_vector(only, "ic", {1.0, 2.0}), OK);
    EXPECT_EQ(c.set_vector(timed, "ic", {1, 2, 3, 4, 5}), E_BADPARM);
    ASSERT_EQ(c.op(), OK);

    EXPECT_DOUBLE_EQ(c.ask(only, "td"), 0.25e-9);
    EXPECT_DOUBLE_EQ(c.ask(only, "f"), 1e9);
    EXPECT_DOUBLE_EQ(c.ask(only, "nl"), 0.25);
    EXPECT_DOUBLE_EQ(c.ask(only, "abs"), 1.0);
    EXPECT_DOUBLE_EQ(c.ask(only, "rel"), 0.95);
    EXPECT_DOUBLE_EQ(tra(only)->conductance, 1.0 / 75.0);
    EXPECT_DOUBLE_EQ(c.ask(timed, "td"), 3e-9);
    EXPECT_DOUBLE_EQ(c.ask(timed, "z0"), 50.0);
    EXPECT_DOUBLE_EQ(c.ask(timed, "rel"), 0.5);
    EXPECT_EQ(tra(only)->given & (TRA_GIVEN_V1 | TRA_GIVEN_I1), 0u);  // "ic" sets no given bit
    EXPECT_DOUBLE_EQ(c.ask(only, "v1"), 1.0);
    EXPECT_DOUBLE_EQ(c.ask(only, "i1"), 2.0);
    EXPECT_DOUBLE_EQ(c.ask(only, "v2"), 0.0);
    EXPECT_DOUBLE_EQ(c.ask(only, "i2"), 0.0);

    ParmValue v{};
    ASSERT_EQ(TRAask(c.ckt, only, TRA_POS_NODE2, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, c.node("b")->number);
    EXPECT_EQ(TRAask(c.ckt, only, TRA_IC, &v, nullptr), E_BADPARM);
    EXPECT_EQ(TRAparam(99, &v, only, nullptr), E_BADPARM);
    // a fresh history: historyLast 2, so the time and first wave of the first entry
    ASSERT_EQ(TRAask(c.ckt, only, TRA_DELAY, &v, nullptr), OK);
    EXPECT_EQ(v.v.numValue, 2);
    vtmem_free(&v.v.vec.rVec);
}

TEST(Tranline, LineWithoutZ0RefusesTheRun)
{
    Circuit c;
    EXPECT_EQ(c.set(c.add("Vsource", "v1", {"a", "0"}), "dc", 1.0), OK);
    Instance *t = c.add("Tranline", "tbad", {"a", "0", "b", "0"});
    EXPECT_EQ(c.set(t, "td", 1e-9), OK);
    EXPECT_EQ(c.op(), E_BADPARM);
    ASSERT_FALSE(record().messages.empty());
    EXPECT_EQ(record().messages.front(), "Fatal error: tbad: transmission line z0 must be given");
}

// In DC the line is a through-connection: the matched source and load share the volt equally.
TEST(Tranline, MatchedLineOperatingPoint)
{
    Line c;
    ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("2"), 0.5, 1e-6);
    EXPECT_NEAR(c.value("3"), 0.5, 1e-6);
    // 10 mA in at end 1, the same out at end 2
    EXPECT_NEAR(c.value("t1#i1"), 0.01, 1e-8);
    EXPECT_NEAR(c.value("t1#i2"), -0.01, 1e-8);
}

// A 5 ns pulse enters at half height (50 ohm against 50 ohm) and leaves 10 ns later, unreflected.
TEST(Tranline, MatchedLinePulseArrivesOneDelayLater)
{
    Line c;
    ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 0.1e-9, 0.1e-9, 5e-9, 100e-9}), OK);
    ASSERT_EQ(linebench::tran(c, 0.05e-9, 30e-9), OK);
    Wave near = linebench::wave(c, "2"), far = linebench::wave(c, "3");
    EXPECT_LT(far.worst(0, 9.9e-9, 0.0), 1e-3);
    EXPECT_LT(far.worst(10.3e-9, 15e-9, 0.5), 0.01);
    EXPECT_LT(near.worst(0.2e-9, 5e-9, 0.5), 0.01);
    // nothing comes back from a matched load
    EXPECT_LT(near.worst(5.5e-9, 30e-9, 0.0), 0.01);
    EXPECT_LT(far.worst(15.5e-9, 30e-9, 0.0), 0.01);
    // the edges land on breakpoints one delay after the source's corners
    EXPECT_NEAR(far.at(10.05e-9), 0.25, 0.02);
}

// An open far end reflects the whole wave: the far end sees the full step after td, and the near
// end doubles from 0.5 to 1 after the round trip.
TEST(Tranline, OpenEndDoublesTheStepAfterTheRoundTrip)
{
    Line c(0.0);
    ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 0.1e-9, 0.1e-9, 100e-9, 200e-9}), OK);
    ASSERT_EQ(linebench::tran(c, 0.05e-9, 30e-9), OK);
    Wave near = linebench::wave(c, "2"), far = linebench::wave(c, "3");
    EXPECT_LT(near.worst(0.2e-9, 19.9e-9, 0.5), 0.01);
    EXPECT_LT(near.worst(20.3e-9, 30e-9, 1.0), 0.01);
    EXPECT_LT(far.worst(0, 9.9e-9, 0.0), 1e-3);
    EXPECT_LT(far.worst(10.3e-9, 30e-9, 1.0), 0.01);
}

// v(3)/v(2) of a matched line is the delay's phase factor e^(-j w td).
TEST(Tranline, MatchedLineAcIsAPureDelay)
{
    Line c;
    ASSERT_EQ(c.set_vector(c.v1, "ac", {1.0}), OK);
    ASSERT_EQ(linebench::ac(c, 1e6, 31e6, 3), OK);
    ASSERT_EQ(record().refs.size(), 3u);  // 1, 16 and 31 MHz
    for (size_t k = 0; k < 3; k++) {
        const double w = 2 * M_PI * record().refs[k];
        std::complex<double> ratio = linebench::phasor("3", k) / linebench::phasor("2", k);
        EXPECT_NEAR(std::abs(ratio), 1.0, 1e-9) << record().refs[k];
        EXPECT_NEAR(std::abs(ratio - std::polar(1.0, -w * 10e-9)), 0.0, 1e-9) << record().refs[k];
        // end 1 is matched too: half the source
        EXPECT_NEAR(std::abs(linebench::phasor("2", k)), 0.5, 1e-9);
    }
}

// A step proposal while an edge leaves end 1 is cut to the time the edge reaches end 2.
TEST(Tranline, StepIsCutToTheArrivalOfAnEdge)
{
    Line c;
    ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    TRAinstance *t = tra(c.t1);
    // history: flat waves, then the present solution's wave leaving end 1 jumps to 1 V
    const double h[] = {0, 0, 0, 1e-9, 0, 0, 2e-9, 0, 0};
    for (int k = 0; k < 9; k++) t->history[k] = h[k];
    t->historyLast = 2;
    c.ckt->time = 3e-9;
    c.ckt->oldDelta[1] = c.ckt->oldDelta[2] = 1e-9;
    double step = 1.0;
    ASSERT_EQ(TRAtrunc(c.t1->model, c.ckt, &step), OK);
    EXPECT_DOUBLE_EQ(step, 10e-9 + 2e-9 - 3e-9);
    // the solution's waves: 0 leaving end 2, 1 V leaving end 1; a history rising on the same
    // slope (0.5 V per ns) leaves the step alone
    t->history[3 * 1 + 2] = 0.0;
    t->history[3 * 2 + 2] = 0.5;
    step = 1.0;
    ASSERT_EQ(TRAtrunc(c.t1->model, c.ckt, &step), OK);
    EXPECT_EQ(step, 1.0);
}

// A line whose delay is shorter than the steps of a slow circuit: a step that passed the arrival
// of a turn is taken again up to it, and a turn whose arrival a step has passed sets no
// breakpoint and says nothing. Into 100 ohm from a matched source the far end is 2/3 of the
// source one delay back, exactly for the piece-wise linear pulse.
TEST(Tranline, DelayShorterThanTheStepsOfASlowCircuit)
{
    struct Case {
        bool sine;  // else the pulse below
        double td;
    };
    const Case cases[] = {{true, 1e-9}, {true, 10e-9}, {false, 1e-9}, {false, 0.1e-9}};
    auto pulse = [](double t) {
        t = t > 0 ? std::fmod(t, 1e-6) : -1.0;
        if (t < 0) return 0.0;
        if (t < 100e-9) return t / 100e-9;
        if (t <= 400e-9) return 1.0;
        return t < 500e-9 ? (500e-9 - t) / 100e-9 : 0.0;
    };
    for (const Case &k : cases) {
        Line c(100.0);
        if (k.sine)
            ASSERT_EQ(c.set_vector(c.v1, "sin", {0, 1, 1e6}), OK);
        else
            ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 100e-9, 100e-9, 300e-9, 1e-6}), OK);
        ASSERT_EQ(c.set(c.t1, "td", k.td), OK);
        ASSERT_EQ(linebench::tran(c, 10e-9, 3e-6), OK) << k.sine << " " << k.td;
        EXPECT_TRUE(record().messages.empty()) << record().messages[0];
        if (k.sine) continue;
        Wave far = linebench::wave(c, "3");
        double worst = 0;
        for (size_t j = 0; j < far.t.size(); j++)
            worst = std::fmax(worst, std::fabs(far.v[j] - 2.0 / 3 * pulse(far.t[j] - k.td)));
        EXPECT_LT(worst, 1e-4) << k.td;
    }
}

// A second run starts from a fresh history, and set-up after unsetup makes the same equations.
TEST(Tranline, SecondRunRepeatsTheFirst)
{
    Line c;
    ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 0.1e-9, 0.1e-9, 5e-9, 100e-9}), OK);
    ASSERT_EQ(linebench::tran(c, 0.05e-9, 20e-9), OK);
    Wave first = linebench::wave(c, "3");
    const int equations = c.ckt->eqCount;
    // the history spans a little more than one delay, not the whole run
    ParmValue v{};
    ASSERT_EQ(TRAask(c.ckt, c.t1, TRA_DELAY, &v, nullptr), OK);
    EXPECT_EQ(v.v.numValue, tra(c.t1)->historyLast);
    EXPECT_LE(v.v.vec.rVec[0], 20e-9 - 10e-9);
    vtmem_free(&v.v.vec.rVec);
    ASSERT_EQ(ckt_unsetup(c.ckt), OK);
    EXPECT_EQ(tra(c.t1)->history, nullptr);
    EXPECT_EQ(tra(c.t1)->br1, 0);
    ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
    Wave second = linebench::wave(c, "3");
    EXPECT_EQ(c.ckt->eqCount, equations);
    ASSERT_EQ(first.t.size(), second.t.size());
    for (size_t k = 0; k < first.t.size(); k++) EXPECT_DOUBLE_EQ(first.v[k], second.v[k]) << k;
}
