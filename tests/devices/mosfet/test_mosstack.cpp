// Stacks of MOSFETs of the levels that share the frame's load, whose inner nodes have no
// capacitance but the gate capacitances of their transistors: the capacitances are continuous
// across vds = 0, where the weak-inversion one changes sides; a three-transistor stack under a large
// PMOS load, and a 3-input NAND without junction capacitances whose inputs rise one after the
// other, run to their ends, and the output crosses half the supply where a run with a small
// maximum step has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "devices/mosfet/mosframe/mosload.h"
#include "tests/devices/mosfet/mos1bench.h"

namespace {

struct Stack : mos1test::Bench {
    // The stack: the three NMOS and the PMOS share the gate "g", driven by one pulse.
    void three_high(const char *type)
    {
        Model *n = model_of(type, "nenh", 1, {{"tox", 225e-10}, {"gamma", 0.639243}, {"cjsw", 1.74e-10}});
        Model *p = model_of(type, "penh", -1, {{"cgdo", 3.35e-10}});
        vsource("vdd", "1", "0", 3.0);
        pulse("vg", "g", 0.0);
        device(p, "mp1", "2", "g", "1", "1", 100e-6, 100e-6);
        device(n, "mn1", "2", "g", "3", "0", 5e-6, 1.25e-6);
        EXPECT_EQ(set(device(n, "mn2", "3", "g", "4", "0", 5e-6, 1.25e-6), "pd", 6e-6), OK);
        device(n, "mn3", "4", "g", "0", "0", 5e-6, 1.25e-6);
    }
    // The NAND: inputs a, b, c rising 3 ns apart, a to the top of the stack.
    void nand3(const char *type)
    {
        Model *n = model_of(type, "nenh", 1, {{"tox", 225e-10}, {"gamma", 0.639243}});
        Model *p = model_of(type, "penh", -1, {{"tox", 225e-10}, {"cgdo", 3.35e-10}});
        vsource("vdd", "1", "0", 3.0);
        const char *in[] = {"a", "b", "c"};
        for (int k = 0; k < 3; k++) {
            pulse((std::string("v") + in[k]).c_str(), in[k], 3e-9 * k);
            device(p, (std::string("mp") + in[k]).c_str(), "2", in[k], "1", "1", 10e-6, 1.25e-6);
        }
        device(n, "mn1", "2", "a", "3", "0", 5e-6, 1.25e-6);
        device(n, "mn2", "3", "b", "4", "0", 5e-6, 1.25e-6);
        device(n, "mn3", "4", "c", "0", "0", 5e-6, 1.25e-6);
    }
    void pulse(const char *name, const char *node, double delay)
    {
        Instance *v = add("Vsource", name, {node, "0"});
        EXPECT_EQ(set_vector(v, "pulse", {0.0, 3.0, delay, 1e-9, 1e-9, 25e-9, 50e-9}), OK);
    }
};

// The times at which v(2) of a transient with this maximum step (0: the default) crosses 1.5 V.
template <class Build> std::vector<double> crossings(Build build, double stop, double maxStep)
{
    Stack c;
    build(c);
    auto *t = reinterpret_cast<TranJob *>(c.job(AN_TRAN, "tran"));
    t->step = 0.1e-9;
    t->finalTime = stop;
    t->maxStep = maxStep;
    const ErrorCode err = c.run();
    EXPECT_EQ(err, OK) << (ckt_pending_message ? ckt_pending_message : "");
    std::vector<double> times;
    for (const smallsig::PlotRecord &p : c.plots()) {
        if (p.points.empty() || std::find(p.names.begin(), p.names.end(), "2") == p.names.end()) continue;
        if (err == OK) {
            EXPECT_DOUBLE_EQ(p.refs.back(), stop);
        }
        for (size_t k = 1; k < p.points.size(); k++) {
            const double a = p.value("2", k - 1) - 1.5, b = p.value("2", k) - 1.5;
            if ((a < 0.0) != (b < 0.0)) times.push_back(p.refs[k - 1] + (p.refs[k] - p.refs[k - 1]) * a / (a - b));
        }
    }
    return times;
}

// The point's half-capacitances at terminal vgs and vds (times the polarity), as the load
// leaves them in states 0: the mode follows the sign of vds.
struct Half {
    double gs, gd, gb;
};
Half point_half(double vgs, double vds, double von, double vdsat)
{
    Half h{};
    mos_meyer_caps(vds >= 0.0 ? 1 : -1, vgs, vgs - vds, 0.0, von, vdsat, 0.7, 1e-14, &h.gs, &h.gd, &h.gb);
    return h;
}

}  // namespace

// Below the threshold the capacitance would change sides at vds = 0: the blend of the two
// orientations moves it over the window, continuously and with a bounded slope, sharing it equally
// at vds = 0, and leaves the values of the mode's own orientation from the window's edge on.
TEST(MosStacks, CapacitancesAreContinuousAcrossVdsZero)
{
    struct Case {
        const char *what;
        double vgs, von;  // vdsat = max(vgs - von, 0)
    };
    const Case cases[] = {
        {"weak inversion", 0.4, 0.5},
        {"depletion", 0.1, 0.5},
        {"linear piece", 0.6, 0.5},
        {"just above the threshold", 0.502, 0.5},
    };
    const double cox = 1e-14, phi = 0.7, window = MOS_MEYER_BLEND;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const double vdsat = std::max(k.vgs - k.von, 0.0);
        const int steps = 4000;
        const double from = -2.0 * window, to = 2.0 * window, dv = (to - from) / steps;
        double slope = 0.0;
        Half last = point_half(k.vgs, from, k.von, vdsat);
        for (int i = 1; i <= steps; i++) {
            const double vds = from + dv * i;
            const Half h = point_half(k.vgs, vds, k.von, vdsat);
            slope = std::max({slope, std::fabs(h.gs - last.gs) / dv, std::fabs(h.gd - last.gd) / dv,
                              std::fabs(h.gb - last.gb) / dv});
            last = h;
        }
        // the linear piece's slope in vds is below cox / vdsat; the blend adds at most
        // 1.5 (cox / 3) / window, where a jump would show as a slope of cox / dv
        EXPECT_LT(slope, cox / window + (vdsat > 0.0 ? cox / vdsat : 0.0)) << k.what;
        const Half zero = point_half(k.vgs, 0.0, k.von, vdsat);
        EXPECT_NEAR(zero.gs, zero.gd, 1e-30);
        for (double vds : {window, 1.5 * window, -window, -1.5 * window}) {
            double gs, gd, gb;
            if (vds > 0.0)
                DEVmeyerCaps(k.vgs, k.vgs - vds, 0.0, k.von, vdsat, &gs, &gd, &gb, phi, cox);
            else
                DEVmeyerCaps(k.vgs - vds, k.vgs, 0.0, k.von, vdsat, &gd, &gs, &gb, phi, cox);
            const Half h = point_half(k.vgs, vds, k.von, vdsat);
            EXPECT_EQ(h.gs, gs) << vds;
            EXPECT_EQ(h.gd, gd) << vds;
            EXPECT_EQ(h.gb, gb) << vds;
        }
    }
}

TEST(MosStacks, RunToTheirEndsAndCrossWhereSmallStepsDo)
{
    struct Case {
        const char *type;
        bool nand;
        int edges;         // crossings of the two periods
        double tolerance;  // s
    };
    // The stack's output falls through a node whose capacitance is the load's channel, which
    // leaves the node as it drops below the supply: the crossing lies within a step of the fall.
    const Case cases[] = {
        {"Mos1", false, 4, 0.1e-9}, {"Mos2", false, 4, 0.5e-9}, {"Mos3", false, 4, 0.5e-9},
        {"Mos1", true, 8, 0.1e-9},  {"Mos2", true, 8, 0.1e-9},  {"Mos3", true, 8, 0.1e-9},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.type) + (k.nand ? " nand3" : " stack"));
        auto build = [&k](Stack &c) {
            if (k.nand)
                c.nand3(k.type);
            else
                c.three_high(k.type);
        };
        const double stop = k.nand ? 200e-9 : 100e-9;
        const std::vector<double> got = crossings(build, stop, 0.0);
        const std::vector<double> fine = crossings(build, stop, 20e-12);
        ASSERT_EQ(fine.size(), (size_t)k.edges);
        ASSERT_EQ(got.size(), fine.size());
        for (size_t e = 0; e < got.size(); e++) EXPECT_NEAR(got[e], fine[e], k.tolerance) << "crossing " << e;
    }
}
