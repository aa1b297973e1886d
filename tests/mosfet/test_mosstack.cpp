// Stacks of MOSFETs of the levels that share the frame's load, whose inner nodes have no
// capacitance but the gate capacitances of their transistors: the present half of a step's
// capacitances is continuous where the Meyer pieces jump; a three-transistor stack under a large
// PMOS load, and a 3-input NAND without junction capacitances whose inputs rise one after the
// other, run to their ends, and the output crosses half the supply where a run with a small
// maximum step has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "devices/mosfet/mosframe/mosload.h"
#include "tests/mosfet/mos1bench.h"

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

// The present half at terminal vgs and vds (times the polarity) of a step started on `start`:
// the point's own capacitances and piece in states 0, as the load leaves them.
struct Half {
    double gs, gd, gb;
};
Half step_half(int start, double vgs, double vds, double von, double vdsat)
{
    const double phi = 0.7, cox = 1e-14;
    double s0[MOS_NUMSTATES] = {}, s1[MOS_NUMSTATES] = {};
    const int mode = vds >= 0.0 ? 1 : -1;
    const int piece = mode > 0 ? DEVmeyerCaps(vgs, vgs - vds, 0.0, von, vdsat, &s0[MOS_CAPGS], &s0[MOS_CAPGD],
                                              &s0[MOS_CAPGB], phi, cox)
                               : DEVmeyerCaps(vgs - vds, vgs, 0.0, von, vdsat, &s0[MOS_CAPGD], &s0[MOS_CAPGS],
                                              &s0[MOS_CAPGB], phi, cox);
    s0[MOS_MEYER] = mode * piece;
    s1[MOS_MEYER] = start;
    double caps[3] = {s0[MOS_CAPGS], s0[MOS_CAPGD], s0[MOS_CAPGB]};
    if (start != 0) mos_step_caps(s0, s1, 0, vgs, vds, von, vdsat, phi, cox, caps);
    return {caps[0], caps[1], caps[2]};
}

}  // namespace

// Across vds = 0 below the threshold the capacitance changes sides, and across the saturation
// voltage just above it the drain side turns on within millivolts: a step started on the piece
// before the bound keeps a capacitance that moves by next to nothing between the sweep's points.
TEST(MosStacks, StepCapacitanceIsContinuousWhereThePiecesJump)
{
    struct Case {
        const char *what;
        int start;        // the piece of the step's start, signed by its orientation
        double vgs, von;  // vdsat = max(vgs - von, 0)
        double from, to;  // the vds swept
        double rawJump;   // the largest jump of the point's own capacitances over the sweep
    };
    const Case cases[] = {
        {"weak inversion across vds = 0", MEYER_WEAK, 0.4, 0.5, -0.01, 0.01, 1e-15},
        {"reversed weak inversion across vds = 0", -MEYER_WEAK, 0.4, 0.5, 0.01, -0.01, 1e-15},
        {"saturation into the linear piece and across vds = 0", MEYER_SATURATION, 0.502, 0.5, 0.003, -0.003, 0.0},
        {"linear piece across vds = 0", MEYER_LINEAR, 0.6, 0.5, 0.02, -0.02, 0.0},
    };
    for (const Case &k : cases) {
        const double vdsat = std::max(k.vgs - k.von, 0.0);
        const int steps = 2000;
        double raw = 0.0, held = 0.0;
        Half lastRaw = step_half(0, k.vgs, k.from, k.von, vdsat), lastHeld = step_half(k.start, k.vgs, k.from, k.von, vdsat);
        for (int i = 1; i <= steps; i++) {
            const double vds = k.from + (k.to - k.from) * i / steps;
            const Half r = step_half(0, k.vgs, vds, k.von, vdsat), h = step_half(k.start, k.vgs, vds, k.von, vdsat);
            raw = std::max({raw, std::fabs(r.gs - lastRaw.gs), std::fabs(r.gd - lastRaw.gd)});
            held = std::max({held, std::fabs(h.gs - lastHeld.gs), std::fabs(h.gd - lastHeld.gd), std::fabs(h.gb - lastHeld.gb)});
            lastRaw = r;
            lastHeld = h;
        }
        EXPECT_GE(raw, k.rawJump) << k.what;
        EXPECT_LT(held, 1e-17) << k.what;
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
