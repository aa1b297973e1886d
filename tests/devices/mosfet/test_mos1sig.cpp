// Level-1 MOSFET small-signal behaviour: gm and gds in AC against the square law's derivatives,
// the Meyer and overlap gate capacitances at an operating point, and the channel's thermal and
// flicker noise densities.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>

#include "kernel/noisedefs.h"
#include "tests/devices/mosfet/mos1bench.h"
#include "tests/devices/mosfet/moslevels.h"

using mos1test::expect_rel;
using smallsig::PlotRecord;
using C = std::complex<double>;

namespace {

const double KP = 50e-6, VTO = 1.0, LAMBDA = 0.02, W = 10e-6, L = 2e-6;
const double BETA = KP * W / L;
const double FOUR_KT = 5.5224904e-23 * 300.15;

// Gate and drain held by sources (either may carry the AC drive); source and bulk grounded.
struct AcBench : mos1test::Bench {
    Instance *m1;
    AcBench(double vgs, double vds, bool driveGate, std::initializer_list<std::pair<const char *, double>> extra = {})
    {
        Model *m = model("nch", 1, {{"vto", VTO}, {"kp", KP}, {"lambda", LAMBDA}});
        for (const auto &p : extra) {
            ParmValue v{};
            v.rValue = p.second;
            EXPECT_EQ(ckt_set_model_param(p.first, &v, ckt, m->type, nullptr, &m), OK);
        }
        m1 = device(m, "m1", "d", "g", "0", "0", W, L);
        vsource("vd", "d", "0", vds, driveGate ? 0.0 : 1.0);
        vsource("vg", "g", "0", vgs, driveGate ? 1.0 : 0.0);
    }
    C branch_at(const char *name, double f)
    {
        auto *ac = reinterpret_cast<ACJob *>(job(AN_AC, "ac"));
        ac->stepType = STEP_LINEAR;
        ac->numSteps = 1;
        ac->startFreq = f;
        ac->stopFreq = 2 * f;
        EXPECT_EQ(run(), OK);
        for (const PlotRecord &p : plots())
            if (p.dataType == 8 && !p.points.empty()) return C(p.value(name, 0, 0), p.value(name, 0, 1));
        ADD_FAILURE() << "no AC plot";
        return 0;
    }
};

}  // namespace

TEST(Mos1SmallSignal, GmAndGdsInAcAreTheAnalyticDerivatives)
{
    struct Case {
        const char *what;
        double vgs, vds, gm, gds;
    };
    const double vgst = 2.0;
    const Case cases[] = {
        {"saturation", 3.0, 4.0, BETA * (1 + LAMBDA * 4.0) * vgst, LAMBDA * BETA * vgst * vgst / 2},
        {"triode", 3.0, 0.5, BETA * (1 + LAMBDA * 0.5) * 0.5,
         BETA * (1 + LAMBDA * 0.5) * (vgst - 0.5) + LAMBDA * BETA * 0.5 * (vgst - 0.25)},
    };
    for (const Case &c : cases) {
        {
            AcBench b(c.vgs, c.vds, true);
            const C i = b.branch_at("vd#branch", 1e3);
            expect_rel(-i.real(), c.gm, 1e-9, c.what);
            EXPECT_NEAR(i.imag(), 0.0, 1e-15) << c.what;
            expect_rel(b.ask(b.m1, "gm"), c.gm, 1e-9, c.what);
        }
        {
            AcBench b(c.vgs, c.vds, false);
            const C i = b.branch_at("vd#branch", 1e3);
            const double gbd = b.ask(b.m1, "gbd");
            expect_rel(-i.real(), c.gds + gbd, 1e-9, c.what);
            expect_rel(b.ask(b.m1, "gds"), c.gds, 1e-9, c.what);
        }
    }
}

TEST(Mos1SmallSignal, GateCapacitancesAtAnOperatingPoint)
{
    // tox 1e-7 m: cox = 3.45314379969e-4 F/m^2 over w l; overlaps per width and per length
    const double cox = 3.45314379969e-11 / 1e-7 * W * L;
    const double cgso = 1e-10, cgdo = 2e-10, cgbo = 3e-10;
    struct Case {
        const char *what;
        double vgs, vds, cgs, cgd, cgb;  // the half Meyer values stored in the state
    };
    const double vdsat = 2.0, vds = 0.5, vddif = 2 * vdsat - vds;
    const Case cases[] = {
        {"saturation", 3.0, 4.0, cox / 3, 0.0, 0.0},
        {"triode", 3.0, vds, cox * (1 - (vdsat - vds) * (vdsat - vds) / (vddif * vddif)) / 3,
         cox * (1 - vdsat * vdsat / (vddif * vddif)) / 3, 0.0},
        {"accumulation", -1.0, 4.0, 0.0, 0.0, cox / 2},
    };
    for (const Case &c : cases) {
        AcBench b(c.vgs, c.vds, true, {{"tox", 1e-7}, {"cgso", cgso}, {"cgdo", cgdo}, {"cgbo", cgbo}});
        const double f = 1e6, w = 2 * M_PI * f;
        const C ig = b.branch_at("vg#branch", f);
        expect_rel(b.ask(b.m1, "cgs"), c.cgs, 1e-9, c.what);
        EXPECT_NEAR(b.ask(b.m1, "cgd"), c.cgd, 1e-9 * cox) << c.what;
        EXPECT_NEAR(b.ask(b.m1, "cgb"), c.cgb, 1e-9 * cox) << c.what;
        // the gate sees twice the half values plus the overlaps, all to AC ground
        const double total = 2 * (c.cgs + c.cgd + c.cgb) + (cgso + cgdo) * W + cgbo * L;
        expect_rel(-ig.imag(), w * total, 1e-9, c.what);
        EXPECT_NEAR(ig.real(), 0.0, 1e-15) << c.what;
    }
}

namespace {

struct NoiseBench : mostest::NoiseBench {
    explicit NoiseBench(std::initializer_list<std::pair<const char *, double>> extra)
        : mostest::NoiseBench("Mos1", {{"vto", VTO}, {"kp", KP}}, extra, W, L)
    {
    }
};

}  // namespace

TEST(Mos1SmallSignal, SaturatedChannelNoiseIsEightKTGmOverThree)
{
    NoiseBench c({{"kf", 1e-25}});
    ASSERT_EQ(c.run(), OK);
    const PlotRecord *dens = c.densities();
    ASSERT_NE(dens, nullptr);
    for (const char *n : {"onoise.m1.rd", "onoise.m1.rs", "onoise.m1.id", "onoise.m1.1overf", "onoise.m1"})
        EXPECT_NE(std::find(dens->names.begin(), dens->names.end(), n), dens->names.end()) << n;
    const double gm = BETA * 2.0, id = BETA * 2.0 * 2.0 / 2;
    expect_rel(c.ask(c.m1, "gm"), gm, 1e-9);
    // the drain node sees rl parallel to the (reverse) bulk-drain junction's conductance
    const double z = 1.0 / (1.0 / 4e3 + c.ask(c.m1, "gbd") + c.ask(c.m1, "gds"));
    const double cox = 3.45314379969e-4;  // the stand-in of a model without tox
    for (size_t k = 0; k < dens->refs.size(); k++) {
        const double f = dens->refs[k];
        expect_rel(dens->value("onoise.m1.id", k), 8 * (FOUR_KT / 4) * gm / 3 * z * z, 1e-6, "8kT gm/3");
        const double flicker = 1e-25 * id / (f * W * L * cox * cox) * z * z;
        expect_rel(dens->value("onoise.m1.1overf", k), flicker, 1e-6, "1/f");
        // no series resistance: zero density, and the log floor keeps the integration finite
        EXPECT_EQ(dens->value("onoise.m1.rd", k), 0.0);
        EXPECT_EQ(dens->value("onoise.m1.rs", k), 0.0);
        expect_rel(dens->value("onoise.m1", k), 8 * (FOUR_KT / 4) * gm / 3 * z * z + flicker, 1e-6, "total");
    }
    EXPECT_TRUE(std::isfinite(mos1test::mos(c.m1)->noiseVar[MOS_LNLSTDENS][MOS_RDNOIZ]));

    // a model with tox 1e-7 m has the same oxide capacitance as the stand-in
    NoiseBench t({{"kf", 1e-25}, {"tox", 1e-7}});
    ASSERT_EQ(t.run(), OK);
    const PlotRecord *dt = t.densities();
    ASSERT_NE(dt, nullptr);
    expect_rel(dt->value("onoise.m1.1overf", 0), 1e-25 * id / (dt->refs[0] * W * L * cox * cox) * z * z, 1e-6, "tox");
}
