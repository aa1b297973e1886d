// Level-6 MOSFET: set-up defaults and temperature pass, the n-th power law against hand values
// and its derivatives against finite differences, and its absence from the AC analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "devices/mosfet/mos6/mos6defs.h"
#include "tests/devices/mosfet/mos1bench.h"
#include "tests/devices/mosfet/moslevels.h"

using mos1test::expect_rel;

namespace {

struct Common : mostest::Common {
    Common(mostest::Parms parms, double vg, double vdd) : mostest::Common("Mos6", parms, vg, vdd) {}
    Mos6Model *model6() { return reinterpret_cast<Mos6Model *>(m); }
    double mask(int id)
    {
        ParmValue v{};
        EXPECT_EQ(MOS6mAsk(ckt, m, id, &v), OK);
        return v.rValue;
    }
};

}  // namespace

TEST(Mos6Load, DefaultLawGivesTheHandValues)
{
    struct Case {
        int polarity;
        double vg, vdd, branch, vdsat;
    };
    // beta = kc w / l = 1e-4; vdsat = kv sqrt(vgst); in triode h = x (2 - x) with x = vds / vdsat.
    const Case cases[] = {
        {1, 2.0, 5.0, -1.0e-4, 2.0},
        {1, 3.0, 5.0, -2.0e-4, 2.82843},
        {1, 3.0, 1.0, -1.164214e-4, 2.82843},
        {-1, -2.0, -5.0, 1.0e-4, -2.0},
    };
    for (const Case &k : cases) {
        mostest::Common c("Mos6", {{"vto", k.polarity * 1.0}}, k.vg, k.vdd, k.polarity);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        expect_rel(c.op_value("vdd#branch"), k.branch, 5e-4, "i(vdd)");
        expect_rel(c.ask(c.m1, "vdsat"), k.vdsat, 1e-5, "vdsat");
    }
    // a drain below the source exchanges the roles: vgst = (3 + 1) - 1 over 1 V, and the channel current
    // reverses; the forward bulk-drain junction's current is apart from it
    mostest::Common r("Mos6", {{"vto", 1.0}}, 3.0, -1.0);
    r.job(AN_DCOP, "op");
    ASSERT_EQ(r.run(), OK);
    const double x = 1 / std::sqrt(12.0);
    expect_rel(r.ask(r.m1, "id") + r.ask(r.m1, "ibd"), -3e-4 * x * (2 - x), 1e-9, "reversed channel");
    expect_rel(r.ask(r.m1, "vdsat"), 2.0 * std::sqrt(3.0), 1e-9, "reversed vdsat");
}

TEST(Mos6Load, DerivativesMatchFiniteDifferences)
{
    Mos6Model model{};
    model.type = 1;
    model.kv = 1.5;
    model.nv = 0.7;
    model.nc = 1.3;
    model.gamma = 0.4;
    model.gamma1 = 0.05;
    model.sigma = 0.02;
    model.lambda0 = 0.03;
    model.lambda1 = 0.01;
    const double phi = 0.7, vbi = 0.8, beta = 2e-4;
    struct Case {
        const char *what;
        double vgs, vbs, vds;
    };
    const Case cases[] = {
        {"saturation", 3.0, 0.0, 4.0},           {"triode", 3.0, -1.0, 0.5},
        {"deep triode", 2.0, -2.0, 0.05},        {"forward bulk bias", 2.5, 0.2, 3.0},
        {"forward bulk, triode", 2.5, 0.3, 0.4}, {"cut-off", 0.5, -1.0, 2.0},
    };
    const double h = 1e-6;
    for (const Case &k : cases) {
        const MosChannel c = mos6_drain_current(&model, phi, vbi, beta, k.vgs, k.vbs, k.vds);
        auto at = [&](double g, double b, double d) {
            return mos6_drain_current(&model, phi, vbi, beta, g, b, d).cdrain;
        };
        const double gm = (at(k.vgs + h, k.vbs, k.vds) - at(k.vgs - h, k.vbs, k.vds)) / (2 * h);
        const double gds = (at(k.vgs, k.vbs, k.vds + h) - at(k.vgs, k.vbs, k.vds - h)) / (2 * h);
        const double gmbs = (at(k.vgs, k.vbs + h, k.vds) - at(k.vgs, k.vbs - h, k.vds)) / (2 * h);
        const double scale = std::fabs(c.cdrain) + 1e-12;
        EXPECT_NEAR(c.gm, gm, 1e-6 * scale) << k.what;
        EXPECT_NEAR(c.gds, gds, 1e-6 * scale) << k.what;
        EXPECT_NEAR(c.gmbs, gmbs, 1e-6 * scale) << k.what;
    }
    // continuity at the saturation voltage, and the reduced law nv = nc = 1
    const MosChannel sat = mos6_drain_current(&model, phi, vbi, beta, 3.0, 0.0, 4.0);
    const MosChannel edge = mos6_drain_current(&model, phi, vbi, beta, 3.0, 0.0, sat.vdsat);
    const MosChannel below = mos6_drain_current(&model, phi, vbi, beta, 3.0, 0.0, sat.vdsat * (1 - 1e-9));
    EXPECT_NEAR(below.cdrain, edge.cdrain, 1e-8 * edge.cdrain);
    Mos6Model linear{};
    linear.kv = 2.0;
    linear.nv = linear.nc = 1.0;
    const MosChannel lin = mos6_drain_current(&linear, phi, 1.0, beta, 3.0, 0.0, 10.0);
    EXPECT_DOUBLE_EQ(lin.cdrain, beta * 2.0);
    EXPECT_DOUBLE_EQ(lin.vdsat, 4.0);
}

TEST(Mos6Param, SetupDefaultsAndTemperaturePass)
{
    {
        Common c({{"lambda", 0.03}}, 2.0, 5.0);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        const struct {
            int id;
            double value;
        } defaults[] = {{MOS6_MOD_KV, 2.0},       {MOS6_MOD_NV, 0.5},  {MOS6_MOD_KC, 5e-5}, {MOS6_MOD_NC, 1.0},
                        {MOS6_MOD_LAMBDA0, 0.03}, {MOS6_MOD_VTO, 0.0}, {MOS6_MOD_PHI, 0.6}, {MOS6_MOD_MJSW, 0.5}};
        for (const auto &d : defaults) EXPECT_DOUBLE_EQ(c.mask(d.id), d.value) << d.id;
        EXPECT_DOUBLE_EQ(c.mask(MOS6_MOD_TNOM), c.ckt->nominalTemp);
    }
    // only tox: kc from u0 = 600 and Cox; no nsub leaves vto at 0; tnom and temp in Celsius
    {
        Common c({{"tox", 1e-7}, {"tnom", 27.0}}, 2.0, 5.0);
        ASSERT_EQ(c.set(c.m1, "temp", 127.0), OK);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        const double cox = 3.45314379969e-11 / 1e-7;
        expect_rel(c.mask(MOS6_MOD_KC), 600 * cox * 5e-5, 1e-14);
        EXPECT_DOUBLE_EQ(c.mask(MOS6_MOD_U0), 600.0);
        EXPECT_DOUBLE_EQ(c.mask(MOS6_MOD_VTO), 0.0);
        EXPECT_DOUBLE_EQ(c.mask(MOS6_MOD_TNOM), 300.15);
        EXPECT_NEAR(c.ask(c.m1, "temp"), 127.0, 1e-12);
        const double ratio = 400.15 / 300.15;
        auto *h = reinterpret_cast<Mos6Instance *>(c.m1);
        expect_rel(h->tKc, 600 * cox * 5e-5 / (ratio * std::sqrt(ratio)), 1e-14);
    }
    // a sheet resistance without nrd makes no internal drain; the conductance of one square lands
    // on the drain node itself, where its stamps cancel
    {
        Common c({{"vto", 1.0}, {"rsh", 10.0}}, 2.0, 5.0);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        auto *h = reinterpret_cast<Mos6Instance *>(c.m1);
        EXPECT_EQ(h->dNodePrime, c.m1->nodes[0]);
        EXPECT_DOUBLE_EQ(h->drainConductance, 0.1);
        EXPECT_EQ(c.ask(c.m1, "rd"), 0.0);
        expect_rel(-c.op_value("vdd#branch"), 1e-4, 1e-6, "no drain resistance in effect");
    }
    // a doping below the intrinsic density stops the pass
    {
        Common c({{"tox", 1e-7}, {"nsub", 1e10}}, 2.0, 5.0);
        simbench::record().messages.clear();
        EXPECT_EQ(MOS6temp(c.m, c.ckt), E_BADPARM);
        ASSERT_FALSE(simbench::record().messages.empty());
        EXPECT_EQ(simbench::record().messages.back(), "Fatal error: mod: Nsub < Ni");
        EXPECT_EQ(c.model6()->substrateDoping, 0.0);
    }
}

TEST(Mos6Circuits, NothingInAcAndARingRuns)
{
    // the level-1 AC-gain deck: RL 10k from a 5 V supply, the gate at 2 V with ac 1
    EXPECT_EQ(mostest::ac_gain("Mos6", {{"vto", 1.0}}), 0.0);

    mostest::ring_runs("Mos6", {{"vto", 0.7}, {"tox", 1e-7}, {"cgso", 2e-10}, {"cgdo", 2e-10}, {"cj", 1e-4}},
                       {{"vto", -0.7}, {"kc", 2e-5}, {"tox", 1e-7}, {"cgso", 2e-10}, {"cgdo", 2e-10}, {"cj", 1e-4}}, 5,
                       100e-9);
}
