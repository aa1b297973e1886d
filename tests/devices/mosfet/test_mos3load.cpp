// Level-3 MOSFET drain current: gm, gds and gmbs against finite differences of the same evaluator
// in every region, hand-derived currents at the edges the model singles out, and the operating
// point of mirrored n- and p-channel devices.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/devices/mosfet/mos3bench.h"

using mos1test::expect_rel;
using mos3test::plain_consts;

namespace {

// Every effect of the model switched on: short channel (xj, xd), narrow width, static feedback,
// mobility reduction, velocity saturation, length modulation (alpha of nsub 1e16) and weak inversion.
Mos3Consts full_consts()
{
    Mos3Consts c = plain_consts();
    c.gamma = 0.5;
    c.alpha = 2.0718862798139998e-10 / (1e16 * 1.6021918000000002e-13);
    c.xd = std::sqrt(c.alpha);
    c.xj = 0.3e-6;
    c.ld = 0.1e-6;
    c.narrowFactor = 1.0 * 1.627255678934287e-10 / c.cox;
    c.eta = 0.3;
    c.theta = 0.06;
    c.vmax = 1.5e5;
    c.kappa = 0.5;
    c.nfs = 1e11;
    return c;
}

double current(const Mos3Consts &c, double vgs, double vbs, double vds) { return mos3_channel(c, vgs, vbs, vds).cdrain; }

}  // namespace

TEST(Mos3Load, ConductancesAreTheDerivativesOfTheCurrentInEveryRegion)
{
    struct Case {
        const char *what;
        Mos3Consts c;
        double vgs, vbs, vds;
    };
    Mos3Consts noVmax = full_consts();
    noVmax.vmax = 0.0;
    Mos3Consts noAlpha = full_consts();
    noAlpha.alpha = 0.0;
    Mos3Consts limited = full_consts();  // a short channel where the shortening is limited
    limited.vmax = 0.0;
    limited.kappa = 20.0;
    limited.leff = 0.4e-6;
    Mos3Consts old = full_consts();
    old.kappaInEmax = false;
    const Case cases[] = {
        {"plain triode", plain_consts(), 3.0, -1.0, 0.5},
        {"plain saturation", plain_consts(), 3.0, -1.0, 4.0},
        {"triode", full_consts(), 3.0, -1.0, 0.3},
        {"saturation, velocity limited", full_consts(), 3.0, -1.0, 4.0},
        {"saturation, old saturation field", old, 3.0, -1.0, 4.0},
        {"saturation without vmax", noVmax, 3.0, -1.0, 4.0},
        {"shortening limited to half the channel", limited, 3.0, -1.0, 4.0},
        {"forward-biased bulk", full_consts(), 2.5, 0.3, 2.0},
        {"weak inversion, triode", full_consts(), 0.9, -1.0, 0.02},
        {"weak inversion, saturation", full_consts(), 0.9, -1.0, 3.0},
        {"weak inversion, saturation, vmax without alpha", noAlpha, 0.9, -1.0, 3.0},
        {"strong inversion, vmax without alpha", noAlpha, 3.0, -1.0, 4.0},
    };
    for (const Case &k : cases) {
        const Mos3Channel ch = mos3_channel(k.c, k.vgs, k.vbs, k.vds);
        ASSERT_GT(ch.cdrain, 0.0) << k.what;
        const double h = 1e-6;
        const double gm = (current(k.c, k.vgs + h, k.vbs, k.vds) - current(k.c, k.vgs - h, k.vbs, k.vds)) / (2 * h);
        const double gmbs = (current(k.c, k.vgs, k.vbs + h, k.vds) - current(k.c, k.vgs, k.vbs - h, k.vds)) / (2 * h);
        const double gds = (current(k.c, k.vgs, k.vbs, k.vds + h) - current(k.c, k.vgs, k.vbs, k.vds - h)) / (2 * h);
        const double scale = std::fabs(gm) + std::fabs(gds) + std::fabs(gmbs);
        EXPECT_NEAR(ch.gm, gm, 1e-6 * scale) << k.what;
        EXPECT_NEAR(ch.gmbs, gmbs, 1e-6 * scale) << k.what;
        EXPECT_NEAR(ch.gds, gds, 1e-6 * scale) << k.what;
    }
}

TEST(Mos3Load, HandValuesAtTheEdges)
{
    const Mos3Consts c = plain_consts();
    const double beta = c.beta, vth = c.vbi;
    // cut off without nfs, exactly at the threshold
    {
        const Mos3Channel ch = mos3_channel(c, vth, 0.0, 2.0);
        EXPECT_EQ(ch.cdrain, 0.0);
        EXPECT_EQ(ch.gm, 0.0);
        EXPECT_EQ(ch.gds, 0.0);
        EXPECT_EQ(ch.gmbs, 0.0);
        EXPECT_EQ(ch.vdsat, 0.0);
        EXPECT_DOUBLE_EQ(ch.von, vth);
    }
    // the square law: triode, saturation, and no length modulation without alpha
    expect_rel(current(c, 3.0, 0.0, 0.5), beta * (3.0 - vth - 0.25) * 0.5, 1e-12, "triode");
    expect_rel(current(c, 3.0, 0.0, 4.0), beta * 0.5 * (3.0 - vth) * (3.0 - vth), 1e-12, "saturation");
    EXPECT_DOUBLE_EQ(current(c, 3.0, 0.0, 4.0), current(c, 3.0, 0.0, 5.0));
    // vds exactly 0: only the output conductance
    {
        const Mos3Channel ch = mos3_channel(c, 3.0, 0.0, 0.0);
        EXPECT_EQ(ch.cdrain, 0.0);
        EXPECT_EQ(ch.gm, 0.0);
        EXPECT_EQ(ch.gmbs, 0.0);
        expect_rel(ch.gds, beta * (3.0 - vth), 1e-12, "gds at vds = 0");
    }
    // velocity saturation lowers vdsat below vgs - vth and divides the current by 1 + vds/vdsc
    {
        Mos3Consts v = c;
        v.vmax = 1e5;
        const double vdsc = v.leff * v.vmax / (v.surfMob * 1e-4);
        const double a = 3.0 - vth;
        const Mos3Channel ch = mos3_channel(v, 3.0, 0.0, 0.5);
        expect_rel(ch.vdsat, a + vdsc - std::sqrt(a * a + vdsc * vdsc), 1e-12, "vdsat with vmax");
        EXPECT_LT(ch.vdsat, a);
        expect_rel(ch.cdrain, beta * (a - 0.25) * 0.5 / (1 + 0.5 / vdsc), 1e-12, "velocity-limited triode");
        EXPECT_DOUBLE_EQ(mos3_channel(c, 3.0, 0.0, 0.5).vdsat, a);
    }
    // with vmax 0, saturation shortens the channel by sqrt(kappa alpha (vds - vdsat))
    {
        Mos3Consts m = c;
        m.alpha = 1.3e-13;
        const double delxl = std::sqrt(m.kappa * m.alpha * (4.0 - 2.2));
        expect_rel(current(m, 3.0, 0.0, 4.0), beta * 0.5 * 2.2 * 2.2 / (1 - delxl / m.leff), 1e-12, "modulation");
        // exactly at vdsat: none
        expect_rel(current(m, 3.0, 0.0, 2.2), beta * 0.5 * 2.2 * 2.2, 1e-12, "at vdsat");
    }
}

TEST(Mos3Load, OldSaturationFieldChangesOnlyVelocityLimitedModulation)
{
    struct Case {
        const char *what;
        double vmax, alpha;
        bool differs;
    };
    const Case cases[] = {
        {"vmax and alpha", 1.5e5, 1.3e-13, true},
        {"vmax without alpha", 1.5e5, 0.0, false},
        {"alpha without vmax", 0.0, 1.3e-13, false},
    };
    for (const Case &k : cases) {
        Mos3Consts c = plain_consts();
        c.vmax = k.vmax;
        c.alpha = k.alpha;
        c.kappa = 0.5;
        Mos3Consts old = c;
        old.kappaInEmax = false;
        const double now = current(c, 3.0, 0.0, 4.0), before = current(old, 3.0, 0.0, 4.0);
        if (k.differs)
            EXPECT_GT(std::fabs(now - before), 1e-6 * now) << k.what;
        else
            EXPECT_EQ(now, before) << k.what;
        // kappa 1 makes the two fields one
        c.kappa = old.kappa = 1.0;
        EXPECT_DOUBLE_EQ(current(c, 3.0, 0.0, 4.0), current(old, 3.0, 0.0, 4.0)) << k.what;
    }
}

TEST(Mos3Load, WeakInversionFallsOffExponentiallyBelowVon)
{
    Mos3Consts c = plain_consts();
    c.nfs = 1e11;
    const Mos3Channel at = mos3_channel(c, 0.0, 0.0, 3.0);
    const double von = at.von;
    const double xn = (von - c.vbi) / c.vt;
    const Mos3Channel on = mos3_channel(c, von, 0.0, 3.0);
    const Mos3Channel below = mos3_channel(c, von - 0.1, 0.0, 3.0);
    ASSERT_GT(on.cdrain, 0.0);
    expect_rel(below.cdrain, on.cdrain * std::exp(-0.1 / (c.vt * xn)), 1e-12, "exponential tail");
    // above von the square law of the overdrive over vth
    expect_rel(current(c, 3.0, 0.0, 4.0), c.beta * 0.5 * (3.0 - c.vbi) * (3.0 - c.vbi), 1e-12, "strong inversion");
}

namespace {

// An n- or p-channel level-3 device with drain at vdd and gate at vg, source and bulk grounded.
struct Stage : mos3test::Bench {
    Instance *m1;
    Stage(int p, double vg, double vdd, std::initializer_list<std::pair<const char *, double>> parms)
    {
        Model *m = model3("m", p, parms);
        m1 = device(m, "m1", "d", "g", "0", "0", 20e-6, 10e-6);
        vsource("vdd", "d", "0", vdd);
        vsource("vg", "g", "0", vg);
        job(AN_DCOP, "op");
    }
};

}  // namespace

TEST(Mos3Load, MirroredChannelsCarryMirroredCurrents)
{
    // every effect on, and a p-channel device as the mirror image of the n-channel one
    // every effect on; the p-channel device is the mirror image of the n-channel one. The plots
    // are recorded per bench, so one runs after the other.
    const auto run = [](int p, double *current, double *von, double *vdsat, double *gm, double *gds) {
        Stage s(p, 2.5 * p, 3.0 * p,
                {{"vto", 0.8 * p}, {"kp", 4e-5}, {"gamma", 0.4}, {"theta", 0.05}, {"vmax", 1.5e5}, {"eta", 0.5},
                 {"nfs", 1e11}, {"nsub", 1e16}, {"xj", 0.3e-6}, {"delta", 0.5}, {"kappa", 0.4}, {"tox", 5e-8}});
        ASSERT_EQ(s.run(), OK);
        *current = s.op_value("vdd#branch");
        *von = s.ask(s.m1, "von");
        *vdsat = s.ask(s.m1, "vdsat");
        *gm = s.ask(s.m1, "gm");
        *gds = s.ask(s.m1, "gds");
        if (p > 0) {
            // the operating point's conductances are the evaluator's
            const Mos3Consts c = mos3_consts(reinterpret_cast<Mos3Model *>(s.m1->model), mos3test::mos(s.m1), true);
            const Mos3Channel ch = mos3_channel(c, 2.5, 0.0, 3.0);
            expect_rel(*gm, ch.gm, 1e-9, "gm from the evaluator");
            expect_rel(*gds, ch.gds, 1e-9, "gds from the evaluator");
            // plus the reverse drain junction and gmin, a few pA
            EXPECT_NEAR(-*current, ch.cdrain, 1e-11) << "current from the evaluator";
        }
    };
    double in, vonN, vdsatN, gmN, gdsN, ip, vonP, vdsatP, gmP, gdsP;
    run(1, &in, &vonN, &vdsatN, &gmN, &gdsN);
    run(-1, &ip, &vonP, &vdsatP, &gmP, &gdsP);
    ASSERT_LT(in, -1e-6);
    expect_rel(ip, -in, 1e-9, "mirrored current");
    expect_rel(vonP, -vonN, 1e-9, "von with polarity");
    expect_rel(vdsatP, -vdsatN, 1e-9, "vdsat with polarity");
    expect_rel(gmP, gmN, 1e-9, "gm");
    expect_rel(gdsP, gdsN, 1e-9, "gds");
}

TEST(Mos3Load, BadMos3OptionReachesTheLoad)
{
    // velocity-limited saturation with alpha from nsub: the option drops kappa from the field
    const auto current = [](bool option) {
        Stage s(1, 2.5, 3.0, {{"vto", 0.8}, {"vmax", 1.5e5}, {"nsub", 1e16}, {"kappa", 0.4}, {"tox", 5e-8}});
        if (option) s.task->optBits2 |= TOPT2_BADMOS3;
        EXPECT_EQ(s.run(), OK);
        const Mos3Consts c = mos3_consts(reinterpret_cast<Mos3Model *>(s.m1->model), mos3test::mos(s.m1), !option);
        EXPECT_NEAR(-s.op_value("vdd#branch"), mos3_channel(c, 2.5, 0.0, 3.0).cdrain, 1e-11) << option;
        return s.op_value("vdd#branch");
    };
    const double now = current(false), before = current(true);
    EXPECT_GT(std::fabs(now - before), 1e-4 * std::fabs(now));
}
