// Level-1 MOSFET operating points against the square law: saturation and triode, the body effect,
// p-channel symmetry, reversed drain and source, and the evaluator's derivatives against finite
// differences.
#include <gtest/gtest.h>

#include <functional>

#include "tests/devices/mosfet/mos1bench.h"

using mos1test::expect_rel;
using mos1test::SquareLaw;

namespace {

const SquareLaw LAW = {50e-6, 1.0, 0.02, 0.5, 0.6, 10e-6, 2e-6};

// One device with its four terminals held by sources; the source terminal is ground.
struct Biased : mos1test::Bench {
    Instance *m1;
    Biased(int polarity, double vgs, double vds, double vbs)
    {
        Model *m = model(polarity < 0 ? "pch" : "nch", polarity,
                         {{"vto", polarity * LAW.vto}, {"kp", LAW.kp}, {"lambda", LAW.lambda}, {"gamma", LAW.gamma},
                          {"phi", LAW.phi}});
        m1 = device(m, "m1", "d", "g", "0", "b", LAW.w, LAW.l);
        vsource("vd", "d", "0", polarity * vds);
        vsource("vg", "g", "0", polarity * vgs);
        vsource("vb", "b", "0", polarity * vbs);
        job(AN_DCOP, "op");
    }
};

}  // namespace

TEST(Mos1Load, DrainCurrentFollowsTheSquareLaw)
{
    struct Case {
        const char *what;
        double vgs, vds, vbs;
    };
    const Case cases[] = {
        {"saturation", 3.0, 5.0, 0.0},   {"triode", 3.0, 0.5, 0.0},     {"edge of saturation", 3.0, 2.0, 0.0},
        {"body effect, saturated", 3.0, 5.0, -2.0}, {"body effect, triode", 3.0, 0.5, -2.0},
        {"cut-off", 0.8, 5.0, 0.0},      {"cut-off by the body", 1.2, 5.0, -3.0},
    };
    for (const Case &c : cases) {
        Biased n(+1, c.vgs, c.vds, c.vbs);
        ASSERT_EQ(n.run(), OK) << c.what;
        const double expected = LAW.id(c.vgs, c.vds, c.vbs);
        // the drain terminal also carries the reverse bulk-drain junction's current
        const double id = n.ask(n.m1, "id");
        EXPECT_NEAR(id + n.ask(n.m1, "ibd"), expected, 1e-9 * expected + 1e-15) << c.what;
        // gmin across the bulk-drain junction carries gmin vbd besides
        const double branch = n.op_value("vd#branch");
        EXPECT_NEAR(branch, -id + 1e-12 * (c.vbs - c.vds), 1e-9 * std::fabs(id) + 1e-14) << c.what;
        expect_rel(n.ask(n.m1, "von"), LAW.von(c.vbs), 1e-12, c.what);
        const double vgst = c.vgs - LAW.von(c.vbs);
        EXPECT_NEAR(n.ask(n.m1, "vdsat"), std::max(vgst, 0.0), 1e-12) << c.what;
        const double von = n.ask(n.m1, "von"), gm = n.ask(n.m1, "gm");

        // the same bias mirrored on a p-channel device gives the mirrored terminal currents
        Biased p(-1, c.vgs, c.vds, c.vbs);
        ASSERT_EQ(p.run(), OK) << c.what;
        EXPECT_NEAR(p.op_value("vd#branch"), -branch, 1e-9 * std::fabs(id) + 1e-14) << c.what;
        EXPECT_NEAR(p.ask(p.m1, "id"), id, 1e-9 * std::fabs(id) + 1e-14) << c.what;
        EXPECT_NEAR(p.ask(p.m1, "von"), -von, 1e-12) << c.what;
        EXPECT_NEAR(p.ask(p.m1, "gm"), gm, 1e-9 * gm + 1e-15) << c.what;
    }
}

TEST(Mos1Load, BodyEffectRaisesTheThreshold)
{
    // von = vto + gamma (sqrt(phi - vbs) - sqrt(phi)); gmbs = gm gamma / (2 sqrt(phi - vbs))
    for (double vbs : {0.0, -1.0, -4.0}) {
        Biased n(+1, 4.0, 6.0, vbs);
        ASSERT_EQ(n.run(), OK);
        const double von = 1.0 + 0.5 * (std::sqrt(0.6 - vbs) - std::sqrt(0.6));
        expect_rel(n.ask(n.m1, "von"), von, 1e-12);
        const double gm = n.ask(n.m1, "gm");
        expect_rel(gm, LAW.beta() * (1 + 0.02 * 6.0) * (4.0 - von), 1e-9);
        expect_rel(n.ask(n.m1, "gmbs"), gm * 0.5 / (2 * std::sqrt(0.6 - vbs)), 1e-9);
    }
}

TEST(Mos1Load, ReversedDrainAndSourceMirrorTheCurrent)
{
    // vds = -2 with the gate 3 V above the drain: the current of a device with vgs 3, vds 2
    // whose bulk sits 0.5 V below the (now) source terminal, flowing the other way
    Biased r(+1, 1.0, -2.0, -2.5);
    ASSERT_EQ(r.run(), OK);
    const double expected = LAW.id(3.0, 2.0, -0.5);
    const double cbd = r.ask(r.m1, "ibd");
    // the bulk-drain junction (vbd = -0.5) adds its current and gmin's
    EXPECT_NEAR(r.op_value("vd#branch"), expected + cbd - 0.5e-12, 1e-9 * expected + 1e-14);
    // reported drain current: -cdrain - cbd
    EXPECT_NEAR(r.ask(r.m1, "id"), -expected - cbd, 1e-9 * expected + 1e-13);
    const double branch = r.op_value("vd#branch");

    // and the p-channel mirror of it
    Biased p(-1, 1.0, -2.0, -2.5);
    ASSERT_EQ(p.run(), OK);
    EXPECT_NEAR(p.op_value("vd#branch"), -branch, 1e-9 * expected);
}

TEST(Mos1Load, EvaluatorDerivativesMatchFiniteDifferences)
{
    const double beta = 2e-4, lambda = 0.05, phi = 0.7, vbi = 0.4, gamma = 0.6;
    auto current = [&](const double (&v)[3]) {
        return mos1_drain_current(v[0], v[1], v[2], beta, lambda, phi, vbi, gamma).cdrain;
    };
    // D_a D_b ... of the current by nested central differences
    const double h = 2e-3;
    std::function<double(double(&)[3], const int *, int)> nd = [&](double (&v)[3], const int *vars, int n) {
        if (n == 0) return current(v);
        const int a = vars[0];
        const double keep = v[a];
        v[a] = keep + h;
        const double up = nd(v, vars + 1, n - 1);
        v[a] = keep - h;
        const double down = nd(v, vars + 1, n - 1);
        v[a] = keep;
        return (up - down) / (2 * h);
    };
    struct Case {
        double x, y, z;
        bool forward;
    };
    // saturation and triode, reverse and forward bulk bias
    const Case cases[] = {{3.0, -1.0, 4.0, false}, {3.0, -1.0, 0.7, false}, {2.0, 0.2, 3.0, true}, {2.5, 0.3, 0.4, true}};
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                                {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
    for (const Case &c : cases) {
        double v[3] = {c.x, c.y, c.z};
        const Mos1Channel a = mos1_drain_current(c.x, c.y, c.z, beta, lambda, phi, vbi, gamma);
        const int x[1] = {0}, y[1] = {1}, z[1] = {2};
        EXPECT_NEAR(a.gm, nd(v, x, 1), 1e-6 * beta) << "gm";
        EXPECT_NEAR(a.gds, nd(v, z, 1), 1e-6 * beta) << "gds";
        if (c.forward) {
            // forward bulk bias keeps the load's gmbs = gm gamma / (2 sarg) of the continued sarg
            EXPECT_DOUBLE_EQ(a.gmbs, a.gm * gamma / (2 * a.sarg));
        } else {
            EXPECT_NEAR(a.gmbs, nd(v, y, 1), 1e-6 * beta) << "gmbs";
        }
        const Mos1ChannelDerivs d = mos1_channel_derivs(c.x, c.y, c.z, beta, lambda, phi, vbi, gamma);
        for (int k = 0; k < 6; k++)
            EXPECT_NEAR(d.d2[k], nd(v, pairs[k], 2), 1e-5 * beta) << "second " << k << " at " << c.x << "," << c.y << "," << c.z;
        for (int k = 0; k < 10; k++)
            EXPECT_NEAR(d.d3[k], nd(v, triples[k], 3), 1e-4 * beta) << "third " << k << " at " << c.x << "," << c.y << "," << c.z;
    }
}
