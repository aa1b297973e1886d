// Level-1 MOSFET distortion: the Taylor coefficient block against finite differences of the
// drain current, the junction capacitance and the Meyer gate capacitance, in normal, reversed and
// p-channel operation, and the second harmonic of a saturated device in a distortion analysis.
#include <gtest/gtest.h>

#include <complex>
#include <functional>

#include "devices/semiconductor/devlimit.h"
#include "kernel/distoan.h"
#include "tests/devices/mosfet/mos1bench.h"

using smallsig::PlotRecord;
using C = std::complex<double>;

namespace {

// One device with tox, lambda, gamma and junction capacitances; terminals at chosen node voltages.
struct Block : mos1test::Bench {
    Instance *m1;
    Model *m;
    // The threshold takes the sign of the polarity, so 1 gives +0.8 V and -1 gives -0.8 V, both
    // enhancement devices. The four sources exist to give every terminal a node. Their zero values
    // hold only for the run in here, since at() later overwrites the node voltages.
    explicit Block(int polarity)
    {
        m = model("dev", polarity,
                  {{"vto", 0.8 * polarity}, {"kp", 60e-6}, {"lambda", 0.04}, {"gamma", 0.45}, {"phi", 0.65},
                   {"tox", 5e-8}, {"cbd", 2e-14}, {"cbs", 3e-14}, {"cjsw", 2e-10}, {"mjsw", 0.33}, {"is", 1e-13}});
        m1 = device(m, "m1", "d", "g", "s", "b", 20e-6, 2e-6);
        vsource("vd", "d", "0", 0.0);
        vsource("vg", "g", "0", 0.0);
        vsource("vs", "s", "0", 0.0);
        vsource("vb", "b", "0", 0.0);
        EXPECT_EQ(set(m1, "pd", 40e-6), OK);
        EXPECT_EQ(set(m1, "ps", 40e-6), OK);
        job(AN_DCOP, "op");
        EXPECT_EQ(run(), OK);  // set-up and temperature pass
    }
    // the coefficient block at circuit voltages vgs, vbs, vds (source at 0)
    const MosDistoCoeffs &at(double vgs, double vbs, double vds)
    {
        Mos1Instance *h = mos1test::mos(m1);
        // The voltages go straight into the solution vector that MOS1distoSetup reads, with no
        // solve in between, so the bias is exactly the one asked for. The node order is drain,
        // gate, source, bulk.
        ckt->rhsOld[m1->nodes[0]] = vds;
        ckt->rhsOld[m1->nodes[1]] = vgs;
        ckt->rhsOld[m1->nodes[2]] = 0.0;
        ckt->rhsOld[m1->nodes[3]] = vbs;
        EXPECT_EQ(MOS1distoSetup(m, ckt), OK);
        // This is a reference into the instance, not a copy. A second call on the same Block
        // changes what an earlier reference shows, so finish the checks at one bias before asking
        // for the next.
        return h->disto;
    }
    // the drain current in circuit orientation, as the load evaluates it
    double current(double vgs, double vbs, double vds) const
    {
        const Mos1Instance *h = mos1test::mos(m1);
        const auto *mod = reinterpret_cast<const Mos1Model *>(m);
        const double p = mod->type;
        const double beta = h->tTransconductance * h->w / h->l;
        // Multiplying by the polarity turns p-channel voltages into those of the equivalent
        // n-channel device, and the same factor on the result turns the current back.
        const double ugs = p * vgs, ubs = p * vbs, uds = p * vds;
        const double vbi = p * h->tVbi;
        if (uds >= 0) return p * mos1_drain_current(ugs, ubs, uds, beta, mod->lambda, h->tPhi, vbi, mod->gamma).cdrain;
        // With vds negative the drain acts as the source, so gate and bulk voltages are taken from
        // the drain and the current changes sign. For vgs 2.5, vbs -1, vds -0.5 the evaluator sees
        // 3.0, -0.5 and 0.5.
        return -p * mos1_drain_current(ugs - uds, ubs - uds, -uds, beta, mod->lambda, h->tPhi, vbi, mod->gamma).cdrain;
    }
};

// D_a D_b ... of f by nested central differences
double nd(const std::function<double(const double (&)[3])> &f, double (&v)[3], const int *vars, int n, double h)
{
    // Each level shifts one variable both ways and recurses on the rest of the list, so order n
    // costs 2^n evaluations. A variable may be repeated: {0, 0} gives (f(v+2h) - 2f(v) + f(v-2h))
    // / 4h^2. The point v is restored before returning.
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

}  // namespace

TEST(Mos1Disto, DrainCurrentCoefficientsMatchFiniteDifferences)
{
    struct Case {
        const char *what;
        int polarity;
        double vgs, vbs, vds;  // circuit voltages against the source terminal
    };
    const Case cases[] = {
        {"saturation", 1, 3.0, -1.0, 4.0},       {"triode", 1, 3.0, -0.5, 0.6},
        {"reversed saturation", 1, -1.0, -5.0, -4.0}, {"reversed triode", 1, 2.5, -1.0, -0.5},
        {"p-channel saturation", -1, -3.0, 1.0, -4.0}, {"p-channel triode", -1, -3.0, 0.5, -0.6},
    };
    for (const Case &c : cases) {
        Block b(c.polarity);
        const MosDistoCoeffs &k = b.at(c.vgs, c.vbs, c.vds);
        // Only the arguments and the device parameters enter current(), not the node voltages, so
        // perturbing v leaves the block behind k untouched.
        auto f = [&](const double (&v)[3]) { return b.current(v[0], v[1], v[2]); };
        double v[3] = {c.vgs, c.vbs, c.vds};
        // A third difference divides by 8h^3 = 6.4e-8, so a much smaller step would drown in
        // rounding. It also reaches 3h = 6 mV from the bias, which must stay within one operating
        // region. The scale is beta, kp times w/l = 6e-4, and makes the tolerances absolute, so
        // coefficients near zero can be compared too.
        const double h = 2e-3, scale = 60e-6 * 10;
        // Index 0 is vgs, 1 is vbs and 2 is vds, matching x, y and z in the coefficient names. The
        // rows must keep the order of the array below.
        const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
        const double second[6] = {k.id_xx, k.id_yy, k.id_zz, k.id_xy, k.id_yz, k.id_xz};
        const double secondScale[6] = {0.5, 0.5, 0.5, 1, 1, 1};
        for (int n = 0; n < 6; n++)
            EXPECT_NEAR(second[n], secondScale[n] * nd(f, v, pairs[n], 2, h), 1e-5 * scale) << c.what << " second " << n;
        const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                                    {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
        const double third[10] = {k.id_xxx, k.id_yyy, k.id_zzz, k.id_xxz, k.id_xxy,
                                  k.id_yyz, k.id_xyy, k.id_xzz, k.id_yzz, k.id_xyz};
        // Taylor weights: 1/3! times the number of orderings of the variables. xxx has one
        // ordering and gets 1/6, xxz has three and gets 1/2, xyz has six and gets 1.
        const double thirdScale[10] = {1.0 / 6, 1.0 / 6, 1.0 / 6, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1};
        for (int n = 0; n < 10; n++)
            EXPECT_NEAR(third[n], thirdScale[n] * nd(f, v, triples[n], 3, h), 1e-4 * scale) << c.what << " third " << n;
    }
}

TEST(Mos1Disto, JunctionAndGateChargeCoefficientsMatchFiniteDifferences)
{
    Block b(1);
    const Mos1Instance *h = mos1test::mos(b.m1);
    // reverse-biased junctions: no current terms; the charge follows C(v) = Cbs s + Cbssw ssw
    const double vgs = 3.0, vbs = -1.5, vds = 0.6;
    const MosDistoCoeffs &k = b.at(vgs, vbs, vds);
    EXPECT_EQ(k.gbs_2, 0.0);
    EXPECT_EQ(k.gbs_3, 0.0);
    EXPECT_EQ(k.gbd_2, 0.0);
    // The sidewall exponent repeats the mjsw given in Block. The bottom exponent of 0.5 is not set
    // there and rests on the model's default.
    auto cap = [&](double c0, double csw, double v) {
        const double a = 1 - v / h->tBulkPot;
        return c0 * std::pow(a, -0.5) + csw * std::pow(a, -0.33);
    };
    const double e = 1e-4;
    auto d1 = [&](double c0, double csw, double v) { return (cap(c0, csw, v + e) - cap(c0, csw, v - e)) / (2 * e); };
    auto d2 = [&](double c0, double csw, double v) {
        return (cap(c0, csw, v + e) - 2 * cap(c0, csw, v) + cap(c0, csw, v - e)) / (e * e);
    };
    // The coefficients belong to the charge, the integral of C, so its second-order term is C'/2
    // and its third-order term C''/6.
    EXPECT_NEAR(k.cbs_2, d1(h->Cbs, h->Cbssw, vbs) / 2, 1e-6 * k.cbs_2);
    EXPECT_NEAR(k.cbs_3, d2(h->Cbs, h->Cbssw, vbs) / 6, 1e-4 * k.cbs_3);
    const double vbd = vbs - vds;
    EXPECT_NEAR(k.cbd_2, d1(h->Cbd, h->Cbdsw, vbd) / 2, 1e-6 * k.cbd_2);
    EXPECT_NEAR(k.cbd_3, d2(h->Cbd, h->Cbdsw, vbd) / 6, 1e-4 * k.cbd_3);

    // triode gate-source charge: the half Meyer capacitance's derivatives in vgs at fixed vds
    const auto *mod = reinterpret_cast<const Mos1Model *>(b.m);
    // von is about 1.10 V at this bulk bias, so vdsat is about 1.90 V and vds = 0.6 lies well
    // inside triode. It does not depend on vgs, beta or lambda, so it is computed once with dummy
    // values for the last two.
    const double cox = mod->oxideCapFactor * h->w * h->l;
    const double von = mos1_drain_current(vgs, vbs, vds, 1.0, 0.0, h->tPhi, h->tVbi, mod->gamma).von;
    auto capgs = [&](double g) {
        double cgs, cgd, cgb;
        DEVmeyerCaps(g, g - vds, g - vbs, von, std::max(g - von, 0.0), &cgs, &cgd, &cgb, h->tPhi, cox);
        return cgs;
    };
    const double dc = (capgs(vgs + e) - capgs(vgs - e)) / (2 * e);
    const double ddc = (capgs(vgs + e) - 2 * capgs(vgs) + capgs(vgs - e)) / (e * e);
    EXPECT_NEAR(k.cgs_2, dc / 2, 1e-6 * std::fabs(k.cgs_2));
    EXPECT_NEAR(k.cgs_3, ddc / 6, 1e-4 * std::fabs(k.cgs_3));
    // In triode the channel screens the bulk from the gate, and the Meyer gate-bulk capacitance is
    // zero.
    EXPECT_EQ(k.cgb_3, 0.0);

    // forward-biased source junction: the exponential's coefficients
    const MosDistoCoeffs &f = b.at(vgs, 0.3, vds);
    // The 1e-13 must match the saturation current given in Block, and 300.15 K the temperature the
    // device ran at. Differentiating is * exp(v/vt) twice and three times, then dividing by 2 and
    // 6, gives the expected values.
    const double vt = CKT_K_OVER_Q * 300.15, is = 1e-13 * std::exp(0.3 / vt);
    EXPECT_NEAR(f.gbs_2, is / (2 * vt * vt), 1e-9 * f.gbs_2);
    EXPECT_NEAR(f.gbs_3, is / (6 * vt * vt * vt), 1e-9 * f.gbs_3);
}

TEST(Mos1Disto, CutoffHasNoDrainCurrentCoefficients)
{
    Block b(1);
    // The gate is below the 0.8 V threshold even before the reverse bulk bias raises it, so the
    // coefficients must be exactly zero, not merely small.
    const MosDistoCoeffs &k = b.at(0.2, -1.0, 3.0);
    const double ids[16] = {k.id_xx,  k.id_yy,  k.id_zz,  k.id_xy,  k.id_yz,  k.id_xz,  k.id_xxx, k.id_yyy,
                            k.id_zzz, k.id_xxz, k.id_xxy, k.id_yyz, k.id_xyy, k.id_xzz, k.id_yzz, k.id_xyz};
    for (double c : ids) EXPECT_EQ(c, 0.0);
    EXPECT_EQ(MOS1disto(3, b.m, b.ckt), E_BADPARM);
}

TEST(Mos1Disto, SecondHarmonicOfASaturatedDevice)
{
    // lambda and gamma 0: i = beta/2 (vgst + a cos wt)^2 has a second harmonic of beta a^2 / 4
    mos1test::Bench c;
    Model *m = c.model("sq", 1, {{"vto", 1.0}, {"kp", 50e-6}});
    Instance *m1 = c.device(m, "m1", "d", "g", "0", "0", 10e-6, 2e-6);
    (void)m1;
    c.vsource("vd", "d", "0", 5.0);
    Instance *vg = c.vsource("vg", "g", "0", 2.0);
    // Squaring the cosine puts half of a^2 at twice the frequency, hence beta/2 * a^2/2. Here that
    // is 2.5e-4 * 1e-4 / 4 = 6.25e-9 A. With vgst = 1 V and vds = 5 V the device stays saturated
    // throughout the swing.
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
    // Without this flag the test would pass with nothing checked if no plot carried the title.
    bool seen = false;
    for (const PlotRecord &p : c.plots()) {
        if (p.title != "DISTORTION - 2nd harmonic") continue;
        seen = true;
        for (size_t k = 0; k < p.points.size(); k++) {
            // The drain source's branch carries the drain current. Taking the magnitude drops its
            // sign and phase, and as the model is given no oxide or junction capacitance, one
            // value is expected at every frequency.
            const C h2(p.value("vd#branch", k, 0), p.value("vd#branch", k, 1));
            mos1test::expect_rel(std::abs(h2), beta * a * a / 4, 1e-6, "2nd harmonic");
        }
    }
    EXPECT_TRUE(seen);
}
