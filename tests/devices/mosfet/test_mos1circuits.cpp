// Level-1 MOSFET circuits run to their end with default options: a CMOS inverter's transfer curve,
// a 17-stage ring oscillator, a differential pair in OP, AC and transient, and the Newton
// iterations of an inverter chain's transient.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/devices/mosfet/mos1bench.h"

using mos1test::expect_rel;
using smallsig::PlotRecord;

namespace {

// Matched CMOS: kp and w in inverse ratio, thresholds and lambda mirrored, with gate oxide and
// overlap and junction capacitances.
struct Cmos : mos1test::Bench {
    Model *n, *p;
    Cmos()
    {
        n = model("nch", 1, {{"vto", 0.7}, {"kp", 50e-6}, {"lambda", 0.02}, {"tox", 1e-7}, {"cgso", 2e-10},
                             {"cgdo", 2e-10}, {"cj", 1e-4}, {"cjsw", 1e-10}});
        p = model("pch", -1, {{"vto", -0.7}, {"kp", 20e-6}, {"lambda", 0.02}, {"tox", 1e-7}, {"cgso", 2e-10},
                              {"cgdo", 2e-10}, {"cj", 1e-4}, {"cjsw", 1e-10}});
    }
    // Gives the n-channel transistor.
    Instance *inverter(const std::string &name, const std::string &in, const std::string &out)
    {
        Instance *mn = device(n, ("mn" + name).c_str(), out.c_str(), in.c_str(), "0", "0", 10e-6, 2e-6);
        Instance *mp = device(p, ("mp" + name).c_str(), out.c_str(), in.c_str(), "vdd", "vdd", 25e-6, 2e-6);
        for (Instance *m : {mn, mp}) {
            EXPECT_EQ(set(m, "ad", 50e-12), OK);
            EXPECT_EQ(set(m, "as", 50e-12), OK);
            EXPECT_EQ(set(m, "pd", 30e-6), OK);
            EXPECT_EQ(set(m, "ps", 30e-6), OK);
        }
        return mn;
    }
    // A ring of 17 inverters n0 -> n1 -> ... -> n0 on a 5 V supply, 0.2 pF on every node; with
    // alternating initial conditions when asked. Gives the node names.
    std::vector<std::string> ring(bool alternating)
    {
        vsource("vdd", "vdd", "0", 5.0);
        const int stages = 17;
        std::vector<std::string> nodes;
        for (int k = 0; k < stages; k++) nodes.push_back(std::string("n") + std::to_string(k));
        for (int k = 0; k < stages; k++) {
            const std::string &out = nodes[(k + 1) % stages];
            inverter(std::to_string(k), nodes[k], out);
            Instance *cap = add("Capacitor", (std::string("c") + std::to_string(k)).c_str(), {out.c_str(), "0"});
            EXPECT_EQ(set(cap, "capacitance", 0.2e-12), OK);
            if (alternating) {
                EXPECT_EQ(set(cap, "ic", k % 2 ? 0.0 : 5.0), OK);
            }
        }
        return nodes;
    }
    const PlotRecord *plot_with(const char *name)
    {
        for (const PlotRecord &p : plots())
            if (!p.points.empty() && std::find(p.names.begin(), p.names.end(), name) != p.names.end()) return &p;
        ADD_FAILURE() << "no plot with " << name;
        return nullptr;
    }
    ErrorCode tran(double step, double stop, bool uic = false)
    {
        auto *t = reinterpret_cast<TranJob *>(job(AN_TRAN, "tran"));
        t->step = step;
        t->finalTime = stop;
        if (uic) t->modeBits |= MODE_UIC;
        return run();
    }
};

}  // namespace

TEST(Mos1Circuits, InverterTransferCurve)
{
    Cmos c;
    c.vsource("vdd", "vdd", "0", 5.0);
    c.vsource("vin", "in", "0", 0.0);
    c.inverter("1", "in", "out");
    AnalysisJob *j = c.job(AN_DCTRANSFER, "dc");
    ASSERT_EQ(c.set_job_name(j, "name1", "vin"), OK);
    ASSERT_EQ(c.set_job(j, "start1", 0.0), OK);
    ASSERT_EQ(c.set_job(j, "stop1", 5.0), OK);
    ASSERT_EQ(c.set_job(j, "step1", 0.05), OK);
    ASSERT_EQ(c.run(), OK);
    const PlotRecord *p = c.plot_with("out");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->points.size(), 101u);
    // each point is as good as the Newton tolerance on the 5 V output
    const double tol = 1e-3 * 5.0 + 1e-6;
    EXPECT_NEAR(p->value("out", 0), 5.0, tol);
    EXPECT_NEAR(p->value("out", 100), 0.0, tol);
    for (size_t k = 1; k < p->points.size(); k++) EXPECT_LE(p->value("out", k), p->value("out", k - 1) + tol) << k;
    // matched halves switch at half the supply
    EXPECT_NEAR(p->value("out", 50), 2.5, 1e-3);
    // well past the threshold of one side the other is in triode with no static current
    EXPECT_GT(p->value("out", 20), 4.9);
    EXPECT_LT(p->value("out", 80), 0.1);
}

TEST(Mos1Circuits, SeventeenStageRingOscillatorRuns)
{
    Cmos c;
    // alternate levels around the ring; an odd ring cannot hold them, so it starts to run
    c.ring(true);
    // the balanced operating point is an unstable equilibrium: start from the initial conditions,
    // as rings are started
    const ErrorCode err = c.tran(0.2e-9, 200e-9, true);
    ASSERT_EQ(err, OK) << (ckt_pending_message ? ckt_pending_message : "");
    const PlotRecord *p = c.plot_with("n0");
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->refs.back(), 200e-9);
    // it swings rail to rail at a steady period in the second half of the run
    std::vector<double> rises;
    double lo = 5.0, hi = 0.0;
    for (size_t k = 1; k < p->points.size(); k++) {
        const double a = p->value("n0", k - 1), b = p->value("n0", k);
        if (p->refs[k] > 100e-9) {
            lo = std::min(lo, b);
            hi = std::max(hi, b);
        }
        if (a < 2.5 && b >= 2.5) rises.push_back(p->refs[k - 1] + (2.5 - a) / (b - a) * (p->refs[k] - p->refs[k - 1]));
    }
    EXPECT_LT(lo, 0.3);
    EXPECT_GT(hi, 4.7);
    ASSERT_GE(rises.size(), 4u);
    const size_t m = rises.size();
    const double t1 = rises[m - 1] - rises[m - 2], t2 = rises[m - 2] - rises[m - 3];
    EXPECT_NEAR(t1, t2, 0.05 * t1);
}

// Without initial conditions the ring's operating point has every node where the matched halves
// of an inverter carry equal currents, half the supply; the transient from it runs to its end.
TEST(Mos1Circuits, SeventeenStageRingFindsItsBalancedOperatingPoint)
{
    Cmos c;
    const std::vector<std::string> nodes = c.ring(false);
    c.job(AN_DCOP, "op");
    ASSERT_EQ(c.tran(0.2e-9, 20e-9), OK) << (ckt_pending_message ? ckt_pending_message : "");
    for (const std::string &node : nodes) EXPECT_NEAR(c.op_value(node.c_str()), 2.5, 1e-6) << node;
    const PlotRecord *tran = nullptr;
    for (const PlotRecord &p : c.plots())
        if (p.points.size() > 1) tran = &p;
    ASSERT_NE(tran, nullptr);
    EXPECT_DOUBLE_EQ(tran->refs.back(), 20e-9);
}

namespace {

// Two matched n-channel devices on a 100 uA tail, 10 k drain resistors from 5 V.
struct DiffPair : Cmos {
    Instance *m1, *m2;
    explicit DiffPair(double acmag)
    {
        vsource("vdd", "vdd", "0", 5.0);
        Instance *v1 = vsource("vp", "inp", "0", 2.5, acmag);
        (void)v1;
        vsource("vm", "inm", "0", 2.5);
        Model *m = model("dp", 1, {{"vto", 0.7}, {"kp", 50e-6}, {"tox", 1e-7}, {"cgso", 2e-10}, {"cgdo", 2e-10}});
        m1 = device(m, "m1", "d1", "inp", "tail", "0", 20e-6, 2e-6);
        m2 = device(m, "m2", "d2", "inm", "tail", "0", 20e-6, 2e-6);
        EXPECT_EQ(set(add("Resistor", "r1", {"vdd", "d1"}), "resistance", 10e3), OK);
        EXPECT_EQ(set(add("Resistor", "r2", {"vdd", "d2"}), "resistance", 10e3), OK);
        EXPECT_EQ(set(add("Isource", "itail", {"tail", "0"}), "dc", 100e-6), OK);
    }
};

}  // namespace

TEST(Mos1Circuits, DifferentialPairBalancesAndAmplifies)
{
    const double beta = 50e-6 * 20e-6 / 2e-6, half = 50e-6;
    const double gm = std::sqrt(2 * beta * half), gain = gm * 10e3 / 2;
    {
        DiffPair c(1.0);
        auto *ac = reinterpret_cast<ACJob *>(c.job(AN_AC, "ac"));
        ac->stepType = STEP_LINEAR;
        ac->numSteps = 1;
        ac->startFreq = 1e3;
        ac->stopFreq = 2e3;
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        // the tail splits evenly; the junction leakage to the grounded bulk is far below the tolerance
        expect_rel(c.op_value("d1"), 5.0 - 10e3 * half, 1e-6, "d1");
        expect_rel(c.op_value("d2"), 5.0 - 10e3 * half, 1e-6, "d2");
        expect_rel(c.ask(c.m1, "gm"), gm, 1e-5, "gm");
        for (const PlotRecord &p : c.plots()) {
            if (p.dataType != 8) continue;
            expect_rel(p.value("d1", 0, 0), -gain, 1e-5, "inverting output");
            expect_rel(p.value("d2", 0, 0), gain, 1e-5, "non-inverting output");
        }
    }
    {
        DiffPair c(0.0);
        Instance *vp = nullptr;
        int type = ckt_type_index("Vsource");
        (void)type;
        for (Model *m = c.ckt->modelLists[ckt_type_index("Vsource")]; m; m = m->next)
            for (Instance *i = m->instances; i; i = i->next)
                if (std::string(static_cast<const char *>(i->name)) == "vp") vp = i;
        ASSERT_NE(vp, nullptr);
        ASSERT_EQ(c.set_vector(vp, "sin", {2.5, 0.01, 1e6}), OK);
        ASSERT_EQ(c.tran(10e-9, 3e-6), OK);
        const PlotRecord *p = c.plot_with("d1");
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->refs.back(), 3e-6);
        double lo = 5.0, hi = 0.0;
        for (size_t k = 0; k < p->points.size(); k++) {
            if (p->refs[k] < 1e-6) continue;
            lo = std::min(lo, p->value("d1", k));
            hi = std::max(hi, p->value("d1", k));
        }
        // a 10 mV swing comes out gain times larger, around the balanced 4.5 V
        EXPECT_NEAR((hi - lo) / 2, gain * 0.01, 0.03 * gain * 0.01);
        EXPECT_NEAR((hi + lo) / 2, 4.5, 0.01);
    }
}

// A diode-connected transistor fed 1 mA with its source far from ground: the node test alone
// passes steps of 0.1 V at 100 V, some 60 % of the overdrive, so the device test must hold the
// iteration until the drain current has converged. Hand value: vgs = vto + sqrt(2 id / beta).
TEST(Mos1Circuits, OperatingPointCurrentConvergesBetweenHighNodes)
{
    const double id = 1e-3, kp = 2e-5, w = 1000e-6, l = 1e-6, vto = 1.0;
    for (double offset : {0.0, 100.0, 1000.0}) {
        mos1test::Bench b;
        Model *n = b.model("n", 1, {{"vto", vto}, {"kp", kp}});
        Instance *m1 = b.device(n, "m1", "g", "g", "s", "s", w, l);
        Instance *i1 = b.add("Isource", "i1", {"0", "g"});
        EXPECT_EQ(b.set(i1, "dc", id), OK);
        b.vsource("vs", "s", "0", offset);
        b.job(AN_DCOP, "op");
        ASSERT_EQ(b.run(), OK);
        const double vgs = vto + std::sqrt(2 * id / (kp * w / l));
        expect_rel(b.ask(m1, "id"), id, 1e-3, "drain current");
        EXPECT_NEAR(b.op_value("g") - b.op_value("s"), vgs, 1e-3 * (vgs - vto) / 2) << offset;
    }
}

// Two cross-coupled inverters, whose balanced point at half the supply is an equilibrium too.
// The n-channel transistor given "off" is held off through the fix state, and the iteration
// must still leave that state: the plain Newton iteration ends at the rails, not stepping in
// the balanced point. Each choice of side gives the mirror of the other.
TEST(Mos1Circuits, LatchWithAnOffTransistorSettlesAtTheRails)
{
    double first[2] = {};
    for (int offSide : {1, 2}) {
        Cmos c;
        c.vsource("vdd", "vdd", "0", 5.0);
        Instance *mn1 = c.inverter("1", "a", "b");
        Instance *mn2 = c.inverter("2", "b", "a");
        ParmValue flag{};
        flag.iValue = 1;
        Instance *off = offSide == 1 ? mn1 : mn2;
        ASSERT_EQ(ckt_set_inst_param("off", &flag, c.ckt, off->model->type, nullptr, &off), OK);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        EXPECT_LT(c.ckt->stats->totalIter, c.ckt->dcMaxIter) << offSide;  // no stepping
        const double a = c.op_value("a"), b = c.op_value("b");
        // static CMOS: one rail each, to within the node tolerance
        EXPECT_NEAR(std::fabs(a - b), 5.0, 5e-3) << offSide;
        if (offSide == 1) {
            first[0] = a;
            first[1] = b;
        } else {
            EXPECT_NEAR(a, first[1], 5e-3);
            EXPECT_NEAR(b, first[0], 5e-3);
        }
    }
}

// A chain of inverters driven by a pulse: each turning-off transistor sits at its rail while its
// drain is kicked past the rail through the gate, where the Meyer capacitances move steeply with
// vds. With the gate charges' slopes in vds in the Jacobian those steps converge at their first
// try; without them an edge can cost a failed Newton iteration and a cut step.
TEST(Mos1Circuits, InverterChainEdgesConvergeWithoutCutSteps)
{
    Cmos c;
    c.vsource("vdd", "vdd", "0", 5.0);
    Instance *vin = c.vsource("vin", "in", "0", 0.0);
    ASSERT_EQ(c.set_vector(vin, "pulse", {0, 5, 0, 1e-9, 1e-9, 20e-9, 50e-9}), OK);
    const int stages = 20;
    std::string in = "in";
    for (int k = 0; k < stages; k++) {
        const std::string out = "n" + std::to_string(k);
        c.inverter(std::to_string(k), in, out);
        in = out;
    }
    ASSERT_EQ(c.tran(0.5e-9, 50e-9), OK) << (ckt_pending_message ? ckt_pending_message : "");
    // 879 iterations over 230 points; 1,016 over 243 without the slopes
    EXPECT_LE(c.ckt->stats->tranIter, 940);
}
