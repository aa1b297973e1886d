// Diode transients with default options: a half-wave rectifier into 1 k and 1 uF, a four-diode
// bridge, a clamp, and junction charge in a reverse-recovery step, each run to its end.
#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/semiconductor/diode/diodefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

struct Tran : Circuit {
    Instance *element(const char *type, const char *name, const char *a, const char *b, const char *key, double v)
    {
        Instance *i = add(type, name, {a, b});
        EXPECT_EQ(set(i, key, v), OK);
        return i;
    }
    Instance *sine(const char *name, const char *a, const char *b, double amplitude, double f)
    {
        Instance *v = add("Vsource", name, {a, b});
        EXPECT_EQ(set_vector(v, "sin", {0.0, amplitude, f}), OK);
        return v;
    }
    ErrorCode run(double step, double stop)
    {
        AnalysisJob *j = nullptr;
        EXPECT_EQ(createAnalysis(ckt, AN_TRAN, simbench::intern("tran"), &j, task), OK);
        reinterpret_cast<TranJob *>(j)->step = step;
        reinterpret_cast<TranJob *>(j)->finalTime = stop;
        return doAnalyses(ckt, 1, task);
    }
    std::vector<double> trace(const char *name) const
    {
        std::vector<double> v;
        for (size_t k = 0; k < record().points.size(); k++) v.push_back(value(name, k));
        return v;
    }
    // the trace over the points at or after t0
    std::vector<double> trace_from(const char *name, double t0) const
    {
        std::vector<double> v;
        for (size_t k = 0; k < record().points.size(); k++)
            if (record().refs[k] >= t0) v.push_back(value(name, k));
        return v;
    }
};

double max_of(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }
double min_of(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

TEST(DiodeTransient, HalfWaveRectifierRunsToTheEnd)
{
    // 10 V, 50 Hz through the diode into 1 k parallel 1 uF (tau 1 ms: deep ripple)
    Tran c;
    c.sine("v1", "in", "0", 10.0, 50.0);
    c.add("Diode", "d1", {"in", "out"});
    c.element("Resistor", "r1", "out", "0", "resistance", 1e3);
    c.element("Capacitor", "c1", "out", "0", "capacitance", 1e-6);
    ASSERT_EQ(c.run(1e-4, 60e-3), OK);
    ASSERT_FALSE(record().refs.empty());
    EXPECT_DOUBLE_EQ(record().refs.back(), 60e-3);
    const std::vector<double> out = c.trace("out"), in = c.trace("in");
    // the peak lies a forward drop below the input's
    EXPECT_GT(max_of(out), 10.0 - 1.0);
    EXPECT_LT(max_of(out), 10.0 - 0.5);
    // the diode blocks: the output never goes negative, and never above the input's peak so far
    EXPECT_GT(min_of(out), -1e-6);
    double peak = 0;
    for (size_t k = 0; k < out.size(); k++) {
        peak = std::max(peak, in[k]);
        EXPECT_LT(out[k], peak + 1e-9) << record().refs[k];
    }
    // in the negative half wave the capacitor discharges through 1 k towards 0
    EXPECT_LT(min_of(c.trace_from("out", 20e-3)), 0.1);
}

TEST(DiodeTransient, BridgeRectifierRunsToTheEnd)
{
    // floating 10 V, 1 kHz between p and n; four diodes to the rails pos and ground; 1 k load
    Tran c;
    c.sine("v1", "p", "n", 10.0, 1e3);
    c.add("Diode", "d1", {"p", "pos"});
    c.add("Diode", "d2", {"n", "pos"});
    c.add("Diode", "d3", {"0", "p"});
    c.add("Diode", "d4", {"0", "n"});
    c.element("Resistor", "rl", "pos", "0", "resistance", 1e3);
    ASSERT_EQ(c.run(5e-6, 3e-3), OK);
    EXPECT_DOUBLE_EQ(record().refs.back(), 3e-3);
    const std::vector<double> pos = c.trace("pos"), p = c.trace("p"), n = c.trace("n");
    // full-wave: |v| less two forward drops, on both half waves
    double peakPos = 0, peakNeg = 0;
    for (size_t k = 0; k < pos.size(); k++) {
        const double v = p[k] - n[k];
        EXPECT_GT(pos[k], -1e-6);
        EXPECT_LT(pos[k], std::fabs(v) + 1e-3);
        if (v > 9.9) peakPos = std::max(peakPos, pos[k]);
        if (v < -9.9) peakNeg = std::max(peakNeg, pos[k]);
    }
    EXPECT_GT(peakPos, 10.0 - 2.0);
    EXPECT_LT(peakPos, 10.0 - 1.0);
    EXPECT_NEAR(peakNeg, peakPos, 0.05);
}

TEST(DiodeTransient, ClampRunsToTheEnd)
{
    // 5 V, 1 kHz through 1 uF into a diode to ground (anode at ground) and 100 k: the output
    // is lifted so that its minimum sits a forward drop below ground
    Tran c;
    c.sine("v1", "in", "0", 5.0, 1e3);
    c.element("Capacitor", "c1", "in", "out", "capacitance", 1e-6);
    c.add("Diode", "d1", {"0", "out"});
    c.element("Resistor", "r1", "out", "0", "resistance", 1e5);
    ASSERT_EQ(c.run(1e-5, 5e-3), OK);
    EXPECT_DOUBLE_EQ(record().refs.back(), 5e-3);
    const std::vector<double> late = c.trace_from("out", 2e-3);
    EXPECT_GT(min_of(late), -0.8);
    EXPECT_LT(min_of(late), -0.3);
    EXPECT_GT(max_of(late), 10.0 - 0.8);
    EXPECT_LT(max_of(late), 10.0);
}

TEST(DiodeTransient, JunctionChargeDelaysTheTurnOff)
{
    // a forward-biased diode with transit time 1 us switched to reverse: it keeps conducting
    // backwards while its stored charge tt I goes; without tt it stops at once
    double reverse[2] = {};
    for (int withCharge = 0; withCharge < 2; withCharge++) {
        Tran c;
        Instance *v = c.add("Vsource", "v1", {"in", "0"});
        ASSERT_EQ(c.set_vector(v, "pulse", {5.0, -5.0, 1e-6, 1e-9, 1e-9, 1.0, 2.0}), OK);
        c.element("Resistor", "r1", "in", "a", "resistance", 1e3);
        Instance *d = c.add("Diode", "d1", {"a", "0"});
        if (withCharge) {
            ASSERT_EQ(c.set_model(d, "tt", 1e-6), OK);
            ASSERT_EQ(c.set_model(d, "cjo", 2e-12), OK);
        }
        ASSERT_EQ(c.run(1e-8, 2e-6), OK);
        EXPECT_DOUBLE_EQ(record().refs.back(), 2e-6);
        // current through r1 just after the switch
        for (size_t k = 0; k < record().refs.size(); k++) {
            const double t = record().refs[k];
            if (t > 1.1e-6 && t < 1.2e-6) reverse[withCharge] = std::min(reverse[withCharge], (c.value("in", k) - c.value("a", k)) / 1e3);
        }
    }
    EXPECT_GT(reverse[0], -1e-6);  // blocked at once
    EXPECT_LT(reverse[1], -4e-3);  // about -(5 + vd) / 1 k while the charge lasts
}
