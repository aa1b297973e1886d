// The gate of a level MOSFET in accumulation beside a linear capacitor of the same value, both on
// one voltage ramp: under the trapezoid, with bypass on, the two currents agree at every step. A
// bypass taken before the device was evaluated at a point of the new step would integrate the
// last step's charge, and the first trapezoidal step's error would ring on undamped.
// A BSIM gate on a slower ramp, whose bypass has the same rule, takes one current at every step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/devices/mosfet/mos1bench.h"

TEST(MosGate, AccumulationGateCurrentIsTheCapacitorsAtEveryStep)
{
    for (const char *type : {"Mos1", "Mos2", "Mos3", "Mos6"}) {
        SCOPED_TRACE(type);
        mos1test::Bench c;
        c.ckt->bypass = 1;
        Model *n = c.model_of(type, "n1", 1, {{"vto", 0.7}, {"tox", 20e-9}, {"phi", 0.6}});
        // accumulation: cgb = cox / 2, doubled by the step's two halves, cox w l in all
        const double cap = 3.45314379969e-11 / 20e-9 * 10e-6 * 5e-6;
        for (const char *name : {"vc", "vm"}) {
            Instance *v = c.add("Vsource", name, {name + 1, "0"});
            EXPECT_EQ(c.set_vector(v, "pulse", {-3.0, 3.0, 0.0, 6e-9, 6e-9, 10e-9, 30e-9}), OK);
        }
        EXPECT_EQ(c.set(c.add("Capacitor", "c1", {"c", "0"}), "capacitance", cap), OK);
        c.device(n, "m1", "0", "m", "0", "0", 10e-6, 5e-6);
        auto *t = reinterpret_cast<TranJob *>(c.job(AN_TRAN, "tran"));
        t->step = 0.01e-9;
        t->finalTime = 2e-9;  // the gate stays below von - phi
        t->maxStep = 0.01e-9;
        ASSERT_EQ(c.run(), OK);
        int checked = 0;
        for (const smallsig::PlotRecord &p : c.plots()) {
            if (p.points.size() < 10) continue;
            for (size_t k = 1; k < p.points.size(); k++) {
                const double ic = p.value("vc#branch", k), im = p.value("vm#branch", k);
                EXPECT_NEAR(ic, -cap * 1e9, 1e-9 * cap * 1e9) << "capacitor at point " << k;
                EXPECT_NEAR(im, ic, 1e-6 * std::fabs(ic)) << "gate at point " << k;
                checked++;
            }
        }
        EXPECT_GT(checked, 100);
    }
}

// The same ramp on a BSIM gate in accumulation, whose charge model has no hand value here: the
// gate current takes one value at every step, as with bypass off.
TEST(MosGate, BsimAccumulationGateCurrentIsSteadyAtEveryStep)
{
    for (const char *type : {"BSIM1", "BSIM2"}) {
        SCOPED_TRACE(type);
        mos1test::Bench c;
        c.ckt->bypass = 1;
        // BSIM2's defaults make a device; BSIM1 needs its threshold and mobility rows
        const bool first = std::string(type) == "BSIM1";
        Model *n = first ? c.model_of(type, "n1", 1,
                                      {{"vfb", -0.9}, {"phi", 0.75}, {"k1", 1.1}, {"tox", 0.025}, {"muz", 550},
                                       {"dl", 0.2}, {"dw", 0.2}, {"cgso", 3e-10}, {"cgdo", 3e-10}, {"cgbo", 2e-10}})
                         : c.model_of(type, "n1", 1, {{"cgso", 3e-10}, {"cgdo", 3e-10}, {"cgbo", 2e-10}});
        Instance *v = c.add("Vsource", "vm", {"m", "0"});
        EXPECT_EQ(c.set_vector(v, "pulse", {-3.0, 3.0, 0.0, 600e-9, 600e-9, 1e-6, 3e-6}), OK);
        c.device(n, "m1", "0", "m", "0", "0", 10e-6, 5e-6);
        auto *t = reinterpret_cast<TranJob *>(c.job(AN_TRAN, "tran"));
        t->step = 1e-9;
        t->finalTime = 200e-9;  // the gate stays in accumulation
        t->maxStep = 1e-9;
        ASSERT_EQ(c.run(), OK);
        int checked = 0;
        for (const smallsig::PlotRecord &p : c.plots()) {
            if (p.points.size() < 10) continue;
            const double last = p.value("vm#branch", p.points.size() - 1);
            EXPECT_LT(last, 0.0);
            for (size_t k = 2; k < p.points.size(); k++) {
                EXPECT_NEAR(p.value("vm#branch", k), last, 1e-5 * std::fabs(last)) << "gate at point " << k;
                checked++;
            }
        }
        EXPECT_GT(checked, 100);
    }
}
