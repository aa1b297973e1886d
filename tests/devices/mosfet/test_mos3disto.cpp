// Level-3 MOSFET distortion: the drain-current Taylor coefficients against finite differences of
// the load's evaluator (normal, reversed, p-channel, weak inversion), the saturation field they
// are taken with, the zero blocks, and the second harmonic of a saturated device.
#include <gtest/gtest.h>

#include <complex>
#include <functional>

#include "kernel/distoan.h"
#include "tests/devices/mosfet/mos3bench.h"

using smallsig::PlotRecord;
using C = std::complex<double>;

namespace {

// One device with every effect on and kappa away from 1; terminals at chosen node voltages.
struct Block : mos3test::Bench {
    Instance *m1;
    Model *m;
    explicit Block(int p)
    {
        m = model3("dev", p,
                   {{"vto", 0.8 * p}, {"kp", 4e-5}, {"gamma", 0.4}, {"theta", 0.05}, {"vmax", 1.5e5}, {"eta", 0.5},
                    {"nfs", 1e11}, {"nsub", 1e16}, {"xj", 0.3e-6}, {"delta", 0.5}, {"kappa", 0.4}, {"tox", 5e-8},
                    {"cbd", 2e-14}, {"cbs", 3e-14}, {"is", 1e-13}});
        m1 = device(m, "m1", "d", "g", "s", "b", 20e-6, 4e-6);
        vsource("vd", "d", "0", 0.0);
        vsource("vg", "g", "0", 0.0);
        vsource("vs", "s", "0", 0.0);
        vsource("vb", "b", "0", 0.0);
        job(AN_DCOP, "op");
        EXPECT_EQ(run(), OK);  // set-up and temperature pass
    }
    const MosDistoCoeffs &at(double vgs, double vbs, double vds)
    {
        ckt->rhsOld[m1->nodes[0]] = vds;
        ckt->rhsOld[m1->nodes[1]] = vgs;
        ckt->rhsOld[m1->nodes[2]] = 0.0;
        ckt->rhsOld[m1->nodes[3]] = vbs;
        EXPECT_EQ(MOS3distoSetup(m, ckt), OK);
        return mos3test::mos(m1)->disto;
    }
    // the drain current in circuit orientation with the chosen saturation field
    double current(double vgs, double vbs, double vds, bool kappaInEmax) const
    {
        const auto *mod = reinterpret_cast<const Mos3Model *>(m);
        const Mos3Consts c = mos3_consts(mod, mos3test::mos(m1), kappaInEmax);
        const double p = mod->type, ugs = p * vgs, ubs = p * vbs, uds = p * vds;
        if (uds >= 0) return p * mos3_channel(c, ugs, ubs, uds).cdrain;
        return -p * mos3_channel(c, ugs - uds, ubs - uds, -uds).cdrain;
    }
};

// D_a D_b ... of f by nested central differences
double nd(const std::function<double(const double (&)[3])> &f, double (&v)[3], const int *vars, int n, double h)
{
    if (n == 0) return f(v);
    const int a = vars[0];
    const double keep = v[a];
    v[a] = keep + h;
    const double up = nd(f, v, vars + 1, n - 1, h);
    v[a] = keep - h;
    const double down = nd(f, v, vars + 1, n - 1, h);
    v[a] = keep;
    return (up - down) / (2 * h);
}

const int PAIRS[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
const double SECOND_SCALE[6] = {0.5, 0.5, 0.5, 1, 1, 1};
const int TRIPLES[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                            {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
const double THIRD_SCALE[10] = {1.0 / 6, 1.0 / 6, 1.0 / 6, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1};

struct Orders {
    double second[6], third[10];
};

Orders orders(const MosDistoCoeffs &k)
{
    return {{k.id_xx, k.id_yy, k.id_zz, k.id_xy, k.id_yz, k.id_xz},
            {k.id_xxx, k.id_yyy, k.id_zzz, k.id_xxz, k.id_xxy, k.id_yyz, k.id_xyy, k.id_xzz, k.id_yzz, k.id_xyz}};
}

}  // namespace

TEST(Mos3Disto, DrainCurrentCoefficientsMatchFiniteDifferences)
{
    struct Case {
        const char *what;
        int p;
        double vgs, vbs, vds;  // circuit voltages against the source terminal
        double h;              // the difference step; the exponential tail needs a finer one
    };
    const Case cases[] = {
        {"saturation", 1, 3.0, -1.0, 4.0, 1e-3},
        {"triode", 1, 3.0, -0.5, 0.4, 1e-3},
        {"forward bulk", 1, 2.5, 0.2, 1.5, 1e-3},
        {"weak inversion", 1, 0.9, -1.0, 2.0, 1e-4},
        {"reversed saturation", 1, -1.0, -5.0, -4.0, 1e-3},
        {"reversed triode", 1, 2.5, -1.0, -0.4, 1e-3},
        {"p-channel saturation", -1, -3.0, 1.0, -4.0, 1e-3},
        {"p-channel triode", -1, -3.0, 0.5, -0.4, 1e-3},
    };
    for (const Case &c : cases) {
        Block b(c.p);
        const Orders k = orders(b.at(c.vgs, c.vbs, c.vds));
        // the set-up takes the saturation field without kappa
        auto f = [&](const double (&v)[3]) { return b.current(v[0], v[1], v[2], false); };
        double v[3] = {c.vgs, c.vbs, c.vds};
        double scale2 = 0, scale3 = 0;
        for (double x : k.second) scale2 = std::max(scale2, std::fabs(x));
        for (double x : k.third) scale3 = std::max(scale3, std::fabs(x));
        ASSERT_GT(scale2, 0.0) << c.what;
        for (int n = 0; n < 6; n++)
            EXPECT_NEAR(k.second[n], SECOND_SCALE[n] * nd(f, v, PAIRS[n], 2, c.h), 1e-4 * scale2)
                << c.what << " second " << n;
        for (int n = 0; n < 10; n++)
            EXPECT_NEAR(k.third[n], THIRD_SCALE[n] * nd(f, v, TRIPLES[n], 3, 4 * c.h), 2e-3 * scale3)
                << c.what << " third " << n;
    }
}

TEST(Mos3Disto, CoefficientsBelongToTheSaturationFieldWithoutKappa)
{
    // velocity-limited saturation with alpha: the operating point's field carries kappa, the
    // coefficients' does not, so they are not the derivatives of the operating point's current
    Block b(1);
    const Orders k = orders(b.at(3.0, -1.0, 4.0));
    auto withKappa = [&](const double (&v)[3]) { return b.current(v[0], v[1], v[2], true); };
    double v[3] = {3.0, -1.0, 4.0};
    const double zz = 0.5 * nd(withKappa, v, PAIRS[2], 2, 1e-3);
    EXPECT_GT(std::fabs(k.second[2] - zz), 1e-2 * std::fabs(zz));
}

TEST(Mos3Disto, CutoffAndZeroVdsHaveNoDrainCurrentCoefficients)
{
    Block b(1);
    // nfs 0 for a hard cut-off
    ParmValue zero{};
    Model *m = b.m;
    ASSERT_EQ(ckt_set_model_param("nfs", &zero, b.ckt, m->type, nullptr, &m), OK);
    struct Bias {
        double vgs, vbs, vds;
    };
    for (const Bias &x : {Bias{0.2, -1.0, 3.0}, Bias{3.0, -1.0, 0.0}}) {
        const MosDistoCoeffs &k = b.at(x.vgs, x.vbs, x.vds);
        const Orders o = orders(k);
        for (double c : o.second) EXPECT_EQ(c, 0.0);
        for (double c : o.third) EXPECT_EQ(c, 0.0);
        // the junction charges are still there
        EXPECT_GT(k.cbs_2, 0.0);
        EXPECT_EQ(k.gbs_2, 0.0);
    }
    EXPECT_EQ(MOS3disto(3, b.m, b.ckt), E_BADPARM);
}

TEST(Mos3Disto, PChannelMirrorsSecondOrdersAndKeepsThirdOrders)
{
    Block n(1), p(-1);
    struct Bias {
        double vgs, vbs, vds;
    };
    for (const Bias &x : {Bias{3.0, -1.0, 0.4}, Bias{2.5, 0.3, -0.5}}) {
        const MosDistoCoeffs kn = n.at(x.vgs, x.vbs, x.vds);
        const MosDistoCoeffs kp = p.at(-x.vgs, -x.vbs, -x.vds);
        const Orders on = orders(kn), op = orders(kp);
        for (int i = 0; i < 6; i++) EXPECT_NEAR(op.second[i], -on.second[i], 1e-9 * std::fabs(on.second[i]) + 1e-300);
        for (int i = 0; i < 10; i++) EXPECT_NEAR(op.third[i], on.third[i], 1e-9 * std::fabs(on.third[i]) + 1e-300);
        const double n2[] = {kn.cbs_2, kn.cbd_2, kn.gbs_2, kn.gbd_2, kn.cgs_2, kn.cgd_2, kn.cgb_2};
        const double p2[] = {kp.cbs_2, kp.cbd_2, kp.gbs_2, kp.gbd_2, kp.cgs_2, kp.cgd_2, kp.cgb_2};
        for (int i = 0; i < 7; i++) EXPECT_NEAR(p2[i], -n2[i], 1e-9 * std::fabs(n2[i]) + 1e-300) << i;
        EXPECT_NEAR(kp.cgs_3, kn.cgs_3, 1e-9 * std::fabs(kn.cgs_3) + 1e-300);
        EXPECT_EQ(kn.cgb_3, 0.0);
    }
    // a reversed device exchanges the gate-source and gate-drain entries of the mirrored bias
    const MosDistoCoeffs fwd = n.at(3.0, -1.0, 0.4);
    const MosDistoCoeffs rev = n.at(3.0 - 0.4, -1.0 - 0.4, -0.4);
    EXPECT_DOUBLE_EQ(rev.cgs_2, fwd.cgd_2);
    EXPECT_DOUBLE_EQ(rev.cgd_2, fwd.cgs_2);
    EXPECT_DOUBLE_EQ(rev.cgs_3, fwd.cgd_3);
    EXPECT_DOUBLE_EQ(rev.cgd_3, fwd.cgs_3);
    EXPECT_NE(fwd.cgs_2, 0.0);
}

TEST(Mos3Disto, SecondHarmonicOfASaturatedDevice)
{
    // without nsub no length modulation: i = beta/2 (vgst + a cos wt)^2 has a second harmonic of beta a^2 / 4
    mos3test::Bench c;
    Model *m = c.model3("sq", 1, {{"vto", 1.0}, {"kp", 50e-6}});
    c.device(m, "m1", "d", "g", "0", "0", 10e-6, 2e-6);
    c.vsource("vd", "d", "0", 5.0);
    Instance *vg = c.vsource("vg", "g", "0", 2.0);
    const double a = 0.01, beta = 50e-6 * 5;
    ASSERT_EQ(c.set_vector(vg, "distof1", {a, 0.0}), OK);
    auto *disto = reinterpret_cast<DistoJob *>(c.job(AN_DISTO, "disto1"));
    ParmValue v{};
    v.iValue = 1;
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, STEP_DECADE, &v), OK);
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, 6, &v), OK);
    v.rValue = 1e3;
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, 4, &v), OK);
    v.rValue = 1e4;
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, 5, &v), OK);
    ASSERT_EQ(c.run(), OK);
    bool seen = false;
    for (const PlotRecord &p : c.plots()) {
        if (p.title != "DISTORTION - 2nd harmonic") continue;
        seen = true;
        for (size_t k = 0; k < p.points.size(); k++) {
            const C h2(p.value("vd#branch", k, 0), p.value("vd#branch", k, 1));
            mos1test::expect_rel(std::abs(h2), beta * a * a / 4, 1e-6, "2nd harmonic");
        }
    }
    EXPECT_TRUE(seen);
}
