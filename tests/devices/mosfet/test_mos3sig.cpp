// Level-3 MOSFET small-signal behaviour: a common-source stage in AC sees the gate capacitances of
// its operating point, and gm in AC is the load's.
#include <gtest/gtest.h>

#include <complex>

#include "kernel/noisedefs.h"

#include "tests/devices/mosfet/mos3bench.h"

using mos1test::expect_rel;
using smallsig::PlotRecord;
using C = std::complex<double>;

TEST(Mos3SmallSignal, AcSeesTheOperatingPointsGateCapacitances)
{
    // no transient run before the AC: the Meyer capacitances come from the small-signal pass
    const double W = 20e-6, L = 4e-6, cgso = 1e-10, cgdo = 2e-10, cgbo = 3e-10;
    const double cox = 3.45314379969e-11 / 5e-8 * W * L;
    struct Case {
        const char *what;
        double vgs, vds, cgs, cgd, cgb;  // the half Meyer values stored in the state
    };
    const Case cases[] = {
        {"saturation", 3.0, 4.0, cox / 3, 0.0, 0.0},
        {"accumulation", -1.0, 4.0, 0.0, 0.0, cox / 2},
    };
    for (const Case &c : cases) {
        mos3test::Bench b;
        Model *m = b.model3("nch", 1,
                            {{"vto", 1.0}, {"kp", 50e-6}, {"tox", 5e-8}, {"cgso", cgso}, {"cgdo", cgdo}, {"cgbo", cgbo},
                             {"vmax", 1e5}, {"theta", 0.05}});
        Instance *m1 = b.device(m, "m1", "d", "g", "0", "0", W, L);
        b.vsource("vd", "d", "0", c.vds);
        b.vsource("vg", "g", "0", c.vgs, 1.0);
        auto *ac = reinterpret_cast<ACJob *>(b.job(AN_AC, "ac"));
        const double f = 1e6, w = 2 * M_PI * f;
        ac->stepType = STEP_LINEAR;
        ac->numSteps = 1;
        ac->startFreq = f;
        ac->stopFreq = 2 * f;
        ASSERT_EQ(b.run(), OK);
        C ig, id;
        for (const PlotRecord &p : b.plots())
            if (p.dataType == 8 && !p.points.empty()) {
                ig = C(p.value("vg#branch", 0, 0), p.value("vg#branch", 0, 1));
                id = C(p.value("vd#branch", 0, 0), p.value("vd#branch", 0, 1));
            }
        EXPECT_NEAR(b.ask(m1, "cgs"), c.cgs, 1e-9 * cox) << c.what;
        EXPECT_NEAR(b.ask(m1, "cgd"), c.cgd, 1e-9 * cox) << c.what;
        EXPECT_NEAR(b.ask(m1, "cgb"), c.cgb, 1e-9 * cox) << c.what;
        const double total = 2 * (c.cgs + c.cgd + c.cgb) + (cgso + cgdo) * W + cgbo * L;
        expect_rel(-ig.imag(), w * total, 1e-9, c.what);
        // the drain sees gm of the operating point
        expect_rel(-id.real(), b.ask(m1, "gm"), 1e-9, c.what);
    }
}

TEST(Mos3SmallSignal, SaturatedChannelNoise)
{
    // vdd 5 V through 4 k to the drain, the gate at 3 V: saturated with no length modulation
    const double W = 10e-6, L = 2e-6, beta = 50e-6 * W / L;
    mos3test::Bench c;
    Model *m = c.model3("nch", 1, {{"vto", 1.0}, {"kp", 50e-6}, {"kf", 1e-25}});
    Instance *m1 = c.device(m, "m1", "d", "g", "0", "0", W, L);
    c.vsource("vdd", "vdd", "0", 5.0);
    c.vsource("vg", "g", "0", 3.0, 1.0);
    EXPECT_EQ(c.set(c.add("Resistor", "rl", {"vdd", "d"}), "resistance", 4e3), OK);
    auto *noise = reinterpret_cast<NoiseJob *>(c.job(AN_NOISE, "noise1"));
    noise->output = static_cast<char *>(simbench::intern("d"));
    noise->input = static_cast<char *>(simbench::intern("vg"));
    noise->stepType = STEP_DECADE;
    noise->startFreq = 10;
    noise->stopFreq = 1000;
    noise->numSteps = 1;
    noise->ptsPerSum = 1;
    ASSERT_EQ(c.run(), OK);
    const PlotRecord *dens = nullptr;
    for (const PlotRecord &p : c.plots())
        if (p.title.rfind("Noise Spectral", 0) == 0) dens = &p;
    ASSERT_NE(dens, nullptr);
    const double gm = beta * 2.0, id = beta * 2.0 * 2.0 / 2;
    expect_rel(c.ask(m1, "gm"), gm, 1e-9, "gm");
    const double z = 1.0 / (1.0 / 4e3 + c.ask(m1, "gbd") + c.ask(m1, "gds"));
    const double fourKT = 5.5224904e-23 * 300.15;
    const double cox = 3.45314379969e-4;  // the default oxide, 1e-7 m
    for (size_t k = 0; k < dens->refs.size(); k++) {
        expect_rel(dens->value("onoise.m1.id", k), 8 * (fourKT / 4) * gm / 3 * z * z, 1e-6, "8kT gm/3");
        expect_rel(dens->value("onoise.m1.1overf", k), 1e-25 * id / (dens->refs[k] * W * L * cox * cox) * z * z, 1e-6,
                   "1/f");
    }
}
