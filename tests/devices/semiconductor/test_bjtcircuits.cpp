// Bipolar circuits with default options: a common-emitter amplifier, a PNP differential pair
// with its transfer curve, an ECL gate and a two-transistor latch, each through the operating
// point and a transient to its end, with charges, excess phase and series resistances.
#include <algorithm>
#include <cmath>

#include "tests/devices/semiconductor/test_bjtbench.h"

using namespace bjtbench;
using smallsig::PlotRecord;

namespace {

// A transistor model with every charge and resistance in use.
void full_model(Bench &b, Instance *q, double ptf = 0)
{
    struct P {
        const char *key;
        double value;
    };
    const P params[] = {{"is", 1e-16}, {"bf", 120}, {"br", 2},       {"vaf", 80},  {"ikf", 0.05},
                        {"rb", 60},    {"rbm", 20}, {"irb", 1e-3},   {"rc", 8},    {"re", 0.7},
                        {"cje", 6e-13}, {"cjc", 4e-13}, {"xcjc", 0.7}, {"cjs", 8e-13}, {"mjs", 0.4},
                        {"tf", 4e-11}, {"xtf", 2},  {"vtf", 3},      {"itf", 0.05}, {"tr", 2e-9},
                        {"ise", 1e-15}, {"isc", 1e-15}};
    for (const P &p : params) EXPECT_EQ(b.set_model(q, p.key, p.value), OK) << p.key;
    if (ptf) {
        EXPECT_EQ(b.set_model(q, "ptf", ptf), OK);
    }
}

const PlotRecord &last_plot(Bench &b) { return b.plots().back(); }

// Two transistors cross-coupled on 5 V: collectors c1, c2 through 1k, each feeding the other's
// base through a 10k / 10k divider.
void latch(Bench &b, Instance **q1, Instance **q2)
{
    b.vsrc("vcc", "vcc", "0", 5.0);
    b.res("rc1", "vcc", "c1", 1e3);
    b.res("rc2", "vcc", "c2", 1e3);
    b.res("rf1", "c1", "b2", 10e3);
    b.res("rf2", "c2", "b1", 10e3);
    b.res("rb1", "b1", "0", 10e3);
    b.res("rb2", "b2", "0", 10e3);
    *q1 = b.q("q1", "latch", "c1", "b1", "0");
    *q2 = b.q("q2", "latch", "c2", "b2", "0");
}

}  // namespace

TEST(BjtCircuits, CommonEmitterAmplifier)
{
    Bench b;
    b.vsrc("vcc", "vcc", "0", 12.0);
    Instance *vin = b.add("Vsource", "vin", {"in", "0"});
    ASSERT_EQ(b.set_vector(vin, "sin", {0.0, 0.005, 1e4}), OK);
    b.cap("cin", "in", "b", 1e-6);
    b.res("r1", "vcc", "b", 47e3);
    b.res("r2", "b", "0", 10e3);
    b.res("rc", "vcc", "c", 4.7e3);
    b.res("re", "e", "0", 1e3);
    b.cap("ce", "e", "0", 100e-6);
    Instance *q1 = b.q("q1", "ce", "c", "b", "e");
    full_model(b, q1, 20.0);
    ASSERT_EQ(b.op(), OK);
    const PlotRecord &op = last_plot(b);
    const double vc = op.value("c"), ve = op.value("e"), vb = op.value("b");
    const double ic = b.ask(q1, "icc"), ib = b.ask(q1, "ib");
    // the stored currents are those of the last iterate, within the Newton tolerances
    EXPECT_NEAR((12.0 - vc) / 4.7e3, ic, 1e-3 * ic);
    EXPECT_NEAR(ve / 1e3, ic + ib, 1e-3 * ic);
    EXPECT_NEAR((12.0 - vb) / 47e3 - vb / 10e3, ib, 1e-3 * ib);
    EXPECT_GT(ic, 1e-3);
    EXPECT_LT(ic, 1.6e-3);

    b.tran(2e-6, 4e-4);
    ASSERT_EQ(b.run(), OK);
    const PlotRecord &t = last_plot(b);
    EXPECT_DOUBLE_EQ(t.refs.back(), 4e-4);
    double lo = 1e9, hi = -1e9;
    for (size_t k = 0; k < t.refs.size(); k++) {
        if (t.refs[k] < 2e-4) continue;  // past the coupling capacitor's start
        lo = std::min(lo, t.value("c", k));
        hi = std::max(hi, t.value("c", k));
    }
    // gain of order gm rc: far above 20 and below the ideal 4.7k / 19 ohm
    EXPECT_GT((hi - lo) / 0.01, 20.0);
    EXPECT_LT((hi - lo) / 0.01, 300.0);
}

TEST(BjtCircuits, PnpDifferentialPairAndItsTransferCurve)
{
    Bench b;
    b.vsrc("vcc", "vcc", "0", 10.0);
    b.vsrc("vee", "vee", "0", -10.0);
    Instance *vin = b.vsrc("vin", "b1", "0", 0.0);
    b.res("rtail", "vcc", "e", 9.3e3);
    b.res("rc1", "c1", "vee", 5e3);
    b.res("rc2", "c2", "vee", 5e3);
    Instance *q1 = b.q("q1", "pd", "c1", "b1", "e", "vee");
    b.q("q2", "pd", "c2", "0", "e", "vee");
    ASSERT_EQ(b.mflag(q1, "pnp", 1), OK);
    full_model(b, q1);
    ASSERT_EQ(b.op(), OK);
    EXPECT_NEAR(last_plot(b).value("c1"), last_plot(b).value("c2"), 1e-4);
    EXPECT_GT(b.ask(q1, "icc"), 0.0);  // taken in the n-channel sense
    EXPECT_GT(b.ask(q1, "vbe"), 0.5);

    AnalysisJob *dc = b.job(AN_DCTRANSFER, "dc");
    ASSERT_EQ(b.set_job_name(dc, "name1", "vin"), OK);
    ASSERT_EQ(b.set_job(dc, "start1", -0.2), OK);
    ASSERT_EQ(b.set_job(dc, "stop1", 0.2), OK);
    ASSERT_EQ(b.set_job(dc, "step1", 0.01), OK);
    ASSERT_EQ(b.set_vector(vin, "pulse", {0.0, 0.2, 1e-7, 1e-8, 1e-8, 3e-6, 6e-6}), OK);
    b.tran(1e-8, 2e-6);
    ASSERT_EQ(b.run(), OK);
    const PlotRecord *sweep = nullptr, *tran = nullptr;
    for (const PlotRecord &p : b.plots()) {
        if (p.refName == "time") tran = &p;
        if (p.points.size() == 41) sweep = &p;
    }
    ASSERT_NE(sweep, nullptr);
    ASSERT_NE(tran, nullptr);
    // a higher base voltage turns the PNP q1 off: v(c1) falls monotonically
    for (size_t k = 1; k < sweep->points.size(); k++)
        EXPECT_LT(sweep->value("c1", k), sweep->value("c1", k - 1)) << k;
    EXPECT_NEAR(sweep->value("c1", 20), sweep->value("c2", 20), 1e-4);
    EXPECT_LT(sweep->value("c1", 40), -9.5);
    EXPECT_DOUBLE_EQ(tran->refs.back(), 2e-6);
    const size_t end = tran->refs.size() - 1;
    EXPECT_LT(tran->value("c1", end), tran->value("c2", end) - 4.0);
}

TEST(BjtCircuits, EclGateSwitchesComplementaryOutputs)
{
    Bench b;
    b.vsrc("vee", "vee", "0", -5.2);
    b.vsrc("vbb", "bb", "0", -1.29);
    Instance *vin = b.add("Vsource", "vin", {"a", "0"});
    ASSERT_EQ(b.set_vector(vin, "pulse", {-1.75, -0.9, 2e-9, 5e-10, 5e-10, 4e-9, 20e-9}), OK);
    b.res("rcin", "0", "cn", 220.0);
    b.res("rcref", "0", "co", 245.0);
    b.res("rtail", "e", "vee", 779.0);
    b.res("rnor", "nor", "vee", 1.5e3);
    b.res("ror", "or", "vee", 1.5e3);
    b.cap("cl1", "nor", "0", 1e-12);
    b.cap("cl2", "or", "0", 1e-12);
    Instance *qa = b.q("qa", "ecl", "cn", "a", "e", "vee");
    b.q("qr", "ecl", "co", "bb", "e", "vee");
    b.q("qf1", "ecl", "0", "cn", "nor", "vee");
    b.q("qf2", "ecl", "0", "co", "or", "vee");
    full_model(b, qa, 10.0);
    ASSERT_EQ(b.op(), OK);
    // input low: the reference side conducts, NOR high and OR low
    EXPECT_GT(last_plot(b).value("nor") - last_plot(b).value("or"), 0.4);
    b.tran(5e-11, 5e-9);
    ASSERT_EQ(b.run(), OK);
    const PlotRecord &t = last_plot(b);
    EXPECT_DOUBLE_EQ(t.refs.back(), 5e-9);
    const size_t end = t.refs.size() - 1;
    EXPECT_GT(t.value("or", end) - t.value("nor", end), 0.4);
    for (size_t k = 0; k < t.refs.size(); k++) {
        EXPECT_TRUE(std::isfinite(t.value("or", k)));
        EXPECT_GT(t.value("or", k), -2.5);
        EXPECT_LT(t.value("or", k), -0.3);
    }
}

TEST(BjtCircuits, LatchFlipsOnATriggerPulse)
{
    Bench b;
    Instance *q1 = nullptr, *q2 = nullptr;
    latch(b, &q1, &q2);
    full_model(b, q1);
    ASSERT_EQ(b.iflag(q2, "off", 1), OK);
    Instance *trig = b.add("Isource", "it", {"0", "b2"});
    ASSERT_EQ(b.set_vector(trig, "pulse", {0.0, 2e-3, 2e-7, 2e-8, 2e-8, 3e-7, 1.0}), OK);
    ASSERT_EQ(b.op(), OK);
    const double v1 = last_plot(b).value("c1"), v2 = last_plot(b).value("c2");
    // q2 started off, so q1 conducts
    EXPECT_LT(v1, 0.5);
    EXPECT_GT(v2, 3.0);
    b.tran(5e-9, 2e-6);
    ASSERT_EQ(b.run(), OK);
    const PlotRecord &t = last_plot(b);
    EXPECT_DOUBLE_EQ(t.refs.back(), 2e-6);
    const size_t end = t.refs.size() - 1;
    EXPECT_GT(t.value("c1", end), 3.0);
    EXPECT_LT(t.value("c2", end), 0.5);
}

// Junctions between nodes far from ground, where the node test alone passes steps of 0.1 V: the
// operating point's collector current is bf times the base current within reltol, and vbe that
// of the collector current.
TEST(BjtCircuits, OperatingPointCurrentsConvergeBetweenHighNodes)
{
    const double is = 1e-16, bf = 100, ib = 10e-6;
    const double vt = CKT_K_OVER_Q * 300.15;
    for (double offset : {0.0, 100.0, 1000.0}) {
        Bench b;
        Instance *ibase = b.add("Isource", "ib", {"0", "b"});
        EXPECT_EQ(b.set(ibase, "dc", ib), OK);
        b.vsrc("ve", "e", "0", offset);
        b.vsrc("vc", "c", "0", offset + 5.0);
        Instance *q1 = b.q("q1", "plain", "c", "b", "e");
        EXPECT_EQ(b.set_model(q1, "is", is), OK);
        EXPECT_EQ(b.set_model(q1, "bf", bf), OK);
        ASSERT_EQ(b.op(), OK);
        const PlotRecord &op = last_plot(b);
        EXPECT_NEAR(b.ask(q1, "icc"), bf * ib, 1e-3 * bf * ib) << offset;
        EXPECT_NEAR(b.ask(q1, "ib"), ib, 1e-3 * ib) << offset;
        EXPECT_NEAR(op.value("b") - op.value("e"), vt * std::log(bf * ib / is), 1e-3 * vt) << offset;
    }
}

// A latch whose balanced point is an equilibrium too: the transistor given "off" is held off
// through the fix state and stays off, whichever side it is; the conducting one saturates and
// its collector current is the load resistor's to within reltol.
TEST(BjtCircuits, LatchSettlesInTheStateOffSelects)
{
    for (int offSide : {1, 2}) {
        Bench b;
        Instance *q1 = nullptr, *q2 = nullptr;
        latch(b, &q1, &q2);
        Instance *off = offSide == 1 ? q1 : q2, *on = offSide == 1 ? q2 : q1;
        ASSERT_EQ(b.iflag(off, "off", 1), OK);
        ASSERT_EQ(b.op(), OK);
        const PlotRecord &op = last_plot(b);
        const char *offC = offSide == 1 ? "c1" : "c2", *onC = offSide == 1 ? "c2" : "c1";
        // the off collector drives the conducting base through 10k: (50 V + vbe) / 11, about 4.6 V
        EXPECT_GT(op.value(offC), 4.4) << offSide;
        EXPECT_LT(op.value(onC), 0.3) << offSide;
        EXPECT_LT(b.ask(off, "icc"), 1e-9) << offSide;
        const double ic = b.ask(on, "icc"), fed = (5.0 - op.value(onC)) / 1e3 - op.value(onC) / 20e3;
        EXPECT_NEAR(ic, fed, 1e-3 * ic) << offSide;
    }
}
