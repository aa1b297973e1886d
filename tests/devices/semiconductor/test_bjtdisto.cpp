// Bipolar transistor distortion: harmonics and intermodulation of a transistor whose collector
// current is the bare exponential, against its Taylor coefficients; the series coefficients
// against differences of the load's currents and charges; the base-resistance cases, excess
// phase and refused modes.
#include <cmath>
#include <complex>
#include <string>

#include "kernel/distoan.h"
#include "tests/devices/semiconductor/test_bjtbench.h"

using namespace bjtbench;
using smallsig::PlotRecord;
using semibench::C;
using semibench::expect_near_rel;
using semibench::VT27;

namespace {

// v1 (dc vbe, distof1 a) at the base, the emitter grounded, the collector through rl to vcc
// (rl = 0: held by vcc itself, the collector current's distortion then flows through vcc).
struct DistoCE : Bench {
    Instance *q1, *v1;
    DistoCE(double vbe, double a, double rl)
    {
        v1 = vsrc("v1", "b", "0", vbe);
        EXPECT_EQ(set_vector(v1, "distof1", {a, 0.0}), OK);
        vsrc("vcc", "vcc", "0", 5.0);
        if (rl > 0) {
            res("rl", "vcc", "c", rl);
            q1 = q("q1", "qm", "c", "b", "0");
        } else {
            q1 = q("q1", "qm", "vcc", "b", "0");
        }
        disto_1k_10k();
    }
    C out(const char *title, const char *name, size_t k)
    {
        for (const PlotRecord &p : plots())
            if (p.title == title) return C(p.value(name, k, 0), p.value(name, k, 1));
        ADD_FAILURE() << "no plot " << title;
        return 0;
    }
};

}  // namespace

TEST(BjtDisto, CommonEmitterHarmonicsFollowTheExponential)
{
    // ic = is e^(vbe/vt): a1 = I/vt, a2 = I/(2 vt^2), a3 = I/(6 vt^3); with A the input amplitude
    // HD2 = a2/a1 A/2 = A/(4 vt) and HD3 = a3/a1 A^2/4 = A^2/(24 vt^2) of the fundamental gm RL A
    const double v0 = 0.65, A = 1e-3, rl = 1e3, is = 1e-16;
    DistoCE c(v0, A, rl);
    ASSERT_EQ(c.run(), OK);
    const double I = is * (std::exp(v0 / VT27) - 1.0);
    const double fundamental = I / VT27 * rl * A;
    for (size_t k = 0; k < 2; k++) {
        const double h2 = std::abs(c.out("DISTORTION - 2nd harmonic", "c", k));
        const double h3 = std::abs(c.out("DISTORTION - 3rd harmonic", "c", k));
        expect_near_rel(h2 / fundamental, A / (4 * VT27), 1e-5, "HD2");
        expect_near_rel(h3 / fundamental, A * A / (24 * VT27 * VT27), 1e-5, "HD3");
    }
    // the stored coefficients: x (= vbe) through the delayed voltage z, halved and sixth
    const BJTinstance *h = bjt(c.q1);
    expect_near_rel(h->icc_taylor[2], I / VT27 + 1e-12, 1e-9, "z");  // with gmin
    expect_near_rel(h->icc_taylor[5], I / (2 * VT27 * VT27), 1e-9, "z2");
    expect_near_rel(h->icc_taylor[11], I / (6 * VT27 * VT27 * VT27), 1e-9, "z3");
    EXPECT_EQ(h->icc_taylor[3], 0.0);  // x^2: qb is constant
}

TEST(BjtDisto, IntermodulationOfTwoTones)
{
    // tones a1 at f1 and a2 at 0.9 f1 (phase 90): f1 +- f2 have i'' a1 a2 / 2, 2f1 - f2 has
    // i''' a1^2 a2 / 8, in the collector held by vcc
    const double v0 = 0.65, a1 = 1e-3, a2 = 2e-3, is = 1e-16;
    DistoCE c(v0, a1, 0.0);
    ASSERT_EQ(c.set_vector(c.v1, "distof2", {a2, 90.0}), OK);
    ASSERT_EQ(c.set_f2overf1(0.9), OK);
    ASSERT_EQ(c.run(), OK);
    const double e0 = is * std::exp(v0 / VT27);
    const double d2 = e0 / (VT27 * VT27), d3 = d2 / VT27;
    for (size_t k = 0; k < 2; k++) {
        const C sum = c.out("DISTORTION - IM: f1+f2", "vcc#branch", k);
        const C diff = c.out("DISTORTION - IM: f1-f2", "vcc#branch", k);
        const C im3 = c.out("DISTORTION - IM: 2f1-f2", "vcc#branch", k);
        expect_near_rel(std::abs(sum), d2 * a1 * a2 / 2, 1e-6, "f1+f2");
        expect_near_rel(std::abs(diff), d2 * a1 * a2 / 2, 1e-6, "f1-f2");
        expect_near_rel(std::abs(im3), d3 * a1 * a1 * a2 / 8, 1e-6, "2f1-f2");
    }
}

TEST(BjtDisto, SeriesCoefficientsMatchDifferencesOfTheLoad)
{
    // Early effect, high injection, leakage and a bias-dependent transit time, no series resistances
    DistoCE c(0.7, 1e-3, 0.0);
    struct P {
        const char *key;
        double value;
    };
    const P params[] = {{"is", 1e-16}, {"bf", 120}, {"br", 2},     {"vaf", 60},   {"var", 8},   {"ikf", 0.01},
                        {"ikr", 0.02}, {"ise", 1e-14}, {"isc", 1e-15}, {"tf", 4e-11}, {"xtf", 2}, {"vtf", 3},
                        {"itf", 0.02}, {"cje", 6e-13}, {"cjc", 4e-13}};
    for (const P &p : params) ASSERT_EQ(c.set_model(c.q1, p.key, p.value), OK) << p.key;
    ASSERT_EQ(c.run(), OK);
    const BJTinstance *h = bjt(c.q1);
    const double x = 0.7, y = 0.7 - 5.0;
    double icc[19], ib[9], qbe[9];
    std::copy(h->icc_taylor, h->icc_taylor + 19, icc);
    std::copy(h->ib_taylor, h->ib_taylor + 9, ib);
    std::copy(h->qbe_taylor, h->qbe_taylor + 9, qbe);
    auto at = [&](double dx, double dy) { return evaluate(c.ckt, c.q1, x + dx, y + dy, 0.0, -(5.0 + dy)); };
    const double e = 2e-4;
    const Eval f0 = at(0, 0), fp = at(e, 0), fm = at(-e, 0), fpp = at(2 * e, 0), fmm = at(-2 * e, 0);
    const Eval gp = at(0, e), gm = at(0, -e);
    const Eval pp = at(e, e), pm = at(e, -e), mp = at(-e, e), mm = at(-e, -e);
    auto d1x = [&](double Eval::*v) { return (fp.*v - fm.*v) / (2 * e); };
    auto d2x = [&](double Eval::*v) { return (fp.*v - 2 * f0.*v + fm.*v) / (e * e); };
    auto d3x = [&](double Eval::*v) { return (fpp.*v - 2 * fp.*v + 2 * fm.*v - fmm.*v) / (2 * e * e * e); };
    auto d1y = [&](double Eval::*v) { return (gp.*v - gm.*v) / (2 * e); };
    auto dxy = [&](double Eval::*v) { return (pp.*v - pm.*v - mp.*v + mm.*v) / (4 * e * e); };
    // collector current: vbe enters as x (through qb) and as z; the differences of step e are
    // good to about e^2 / vt^2 = 6e-5
    expect_near_rel(icc[0] + icc[2], d1x(&Eval::icc), 3e-5, "ic x");
    expect_near_rel(icc[1], d1y(&Eval::icc), 3e-5, "ic y");
    expect_near_rel(icc[3] + icc[5] + icc[8], d2x(&Eval::icc) / 2, 3e-5, "ic x2");
    expect_near_rel(icc[6] + icc[7], dxy(&Eval::icc), 1e-4, "ic xy");
    expect_near_rel(icc[9] + icc[11] + icc[12] + icc[16], d3x(&Eval::icc) / 6, 1e-3, "ic x3");
    // base current
    expect_near_rel(ib[0], d1x(&Eval::ib), 3e-5, "ib x");
    expect_near_rel(ib[2], d2x(&Eval::ib) / 2, 3e-5, "ib x2");
    expect_near_rel(ib[5], d3x(&Eval::ib) / 6, 1e-3, "ib x3");
    // base-emitter charge
    expect_near_rel(qbe[0], d1x(&Eval::qbe), 3e-5, "qbe x");
    expect_near_rel(qbe[1], d1y(&Eval::qbe), 1e-4, "qbe y");
    expect_near_rel(qbe[2], d2x(&Eval::qbe) / 2, 3e-5, "qbe x2");
    expect_near_rel(qbe[4], dxy(&Eval::qbe), 1e-4, "qbe xy");
    expect_near_rel(qbe[5], d3x(&Eval::qbe) / 6, 1e-3, "qbe x3");
    // the B-C depletion charge at vbc: cjc (1 - vbc/vjc)^-mjc, halved derivative, times type
    const double arg = 1 - y / 0.75;
    expect_near_rel(h->qbc_taylor[0], 4e-13 * std::pow(arg, -0.33), 1e-9, "qbc");
    expect_near_rel(h->qbc_taylor[1], 0.5 * 4e-13 * 0.33 * std::pow(arg, -0.33) / (0.75 * arg), 1e-9, "qbc2");
}

TEST(BjtDisto, PnpCoefficientsMirrorTheNpn)
{
    // at the mirrored operating point the second-order coefficients change sign, the first and
    // third do not
    // (the benches share one recorder: the npn results are taken before the next bench)
    double npn[19];
    C npnH2;
    {
        DistoCE n(0.65, 1e-3, 0.0);
        ASSERT_EQ(n.run(), OK);
        std::copy(bjt(n.q1)->icc_taylor, bjt(n.q1)->icc_taylor + 19, npn);
        npnH2 = n.out("DISTORTION - 2nd harmonic", "vcc#branch", 0);
    }
    DistoCE p(-0.65, 1e-3, 0.0);
    ASSERT_EQ(p.mflag(p.q1, "pnp", 1), OK);
    Instance *vcc = nullptr;
    int type = ckt_type_index("Vsource");
    ASSERT_EQ(findInstance(p.ckt, &type, &vcc, simbench::intern("vcc"), nullptr, nullptr), OK);
    ASSERT_EQ(p.set(vcc, "dc", -5.0), OK);
    ASSERT_EQ(p.run(), OK);
    const BJTinstance *hp = bjt(p.q1);
    for (int k = 0; k < 19; k++) {
        const double sign = k >= 3 && k <= 8 ? -1.0 : 1.0;
        EXPECT_NEAR(hp->icc_taylor[k], sign * npn[k], 1e-9 * std::fabs(npn[k]) + 1e-30) << k;
    }
    EXPECT_NE(npn[5], 0.0);
    // the harmonic current itself changes sign with the device
    const C pnpH2 = p.out("DISTORTION - 2nd harmonic", "vcc#branch", 0);
    EXPECT_NEAR(std::abs(pnpH2 + npnH2), 0.0, 1e-6 * std::abs(npnH2));
}

TEST(BjtDisto, BaseResistanceCases)
{
    struct Case {
        double rb, rbm, irb;
    };
    const Case cases[] = {{0, 0, 0}, {50, 50, 0}, {200, 20, 0}, {200, 20, 1e-4}};
    for (const Case &k : cases) {
        DistoCE c(0.65, 1e-3, 0.0);
        if (k.rb) {
            ASSERT_EQ(c.set_model(c.q1, "rb", k.rb), OK);
        }
        if (k.rbm) {
            ASSERT_EQ(c.set_model(c.q1, "rbm", k.rbm), OK);
        }
        if (k.irb) {
            ASSERT_EQ(c.set_model(c.q1, "irb", k.irb), OK);
        }
        ASSERT_EQ(c.set_model(c.q1, "vaf", 50.0), OK);
        ASSERT_EQ(c.run(), OK);
        const double *t = bjt(c.q1)->ibb_taylor;
        if (k.rb == 0) {
            for (int j = 0; j < 19; j++) EXPECT_EQ(t[j], 0.0) << j;
        } else if (k.rb == k.rbm) {
            // linear in vbb
            EXPECT_DOUBLE_EQ(t[2], 1.0 / k.rb);
            for (int j = 3; j < 19; j++) EXPECT_EQ(t[j], 0.0) << j;
        } else if (k.irb == 0) {
            // rbb = rbm + (rb - rbm) / qb with qb = 1 / (1 - vbc / vaf), vbc about -4.35: the
            // current depends on vbe and vbc through qb
            expect_near_rel(t[2], 1.0 / (k.rbm + (k.rb - k.rbm) * (1 + 4.35 / 50)), 1e-4, "1/rbb");
            EXPECT_NE(t[1], 0.0);
        } else {
            // in vbb alone, a series reversed from the resistance's fall with current
            EXPECT_GT(t[2], 1.0 / k.rb);
            EXPECT_LT(t[2], 1.0 / k.rbm);
            EXPECT_EQ(t[0], 0.0);
            EXPECT_EQ(t[1], 0.0);
            EXPECT_TRUE(std::isfinite(t[5]) && std::isfinite(t[11]));
            EXPECT_NE(t[5], 0.0);
        }
        EXPECT_TRUE(std::isfinite(std::abs(c.out("DISTORTION - 2nd harmonic", "vcc#branch", 0))));
    }
}

TEST(BjtDisto, ExcessPhaseDelaysTheCollectorTermAndOtherModesAreRefused)
{
    // with the delay the collector current's harmonic turns by the extra phase; its size stays
    // (the benches share one recorder: the plain run's results are taken before the next bench)
    C plainH2[2];
    {
        DistoCE plain(0.65, 1e-3, 0.0);
        ASSERT_EQ(plain.run(), OK);
        for (size_t k = 0; k < 2; k++) plainH2[k] = plain.out("DISTORTION - 2nd harmonic", "vcc#branch", k);
        for (int mode : {2, 3, 9, 10}) EXPECT_EQ(BJTdisto(mode, plain.q1->model, plain.ckt), E_BADPARM) << mode;
        EXPECT_EQ(BJTdisto(DISTO_2F1, nullptr, plain.ckt), OK);
    }
    DistoCE delayed(0.65, 1e-3, 0.0);
    ASSERT_EQ(delayed.set_model(delayed.q1, "tf", 1e-6), OK);
    ASSERT_EQ(delayed.set_model(delayed.q1, "ptf", 30.0), OK);
    ASSERT_EQ(delayed.run(), OK);
    const double td = 30.0 * M_PI / 180.0 * 1e-6;
    EXPECT_NEAR(reinterpret_cast<BJTmodel *>(delayed.q1->model)->excessPhaseFactor, td, 1e-18);
    // the transit time's charge flows base to emitter, so the collector source sees only the
    // delayed vbe squared: the 2nd harmonic turns by -2 w1 td
    for (size_t k = 0; k < 2; k++) {
        const double w1 = 2 * M_PI * (k == 0 ? 1e3 : 1e4);
        const C ratio = delayed.out("DISTORTION - 2nd harmonic", "vcc#branch", k) / plainH2[k];
        EXPECT_NEAR(std::abs(ratio - std::polar(1.0, -2 * w1 * td)), 0.0, 1e-6) << k << " " << ratio;
    }
}

TEST(BjtDisto, CurrentDependentBaseResistanceIsReversedFromItsVoltageSeries)
{
    // with irb the resistance rbm + 3 (rb - rbm) (tan z - z) / (z tan^2 z), z a function of the
    // base current, gives the voltage change a1 w + a2 w^2 + a3 w^3 (a1 = rbb, a2 = rbb',
    // a3 = rbb'' / 2 at the DC base current); the current's series is its reversal:
    // z coefficient 1/a1, z^2 coefficient -a2/a1^3, z^3 coefficient (2 a2^2 - a1 a3)/a1^5
    const double rb = 200, rbm = 20, irb = 1e-6;
    DistoCE c(0.7, 1e-3, 0.0);
    ASSERT_EQ(c.set_model(c.q1, "rb", rb), OK);
    ASSERT_EQ(c.set_model(c.q1, "rbm", rbm), OK);
    ASSERT_EQ(c.set_model(c.q1, "irb", irb), OK);
    ASSERT_EQ(c.run(), OK);
    const double ib = c.ask(c.q1, "ib");
    auto rbb = [&](double i) {
        const double u = i / irb;
        const double z = (std::sqrt(1 + 14.59025 * u) - 1) / (2.4317 * std::sqrt(u));
        const double t = std::tan(z);
        return rbm + 3 * (rb - rbm) * (t - z) / (z * t * t);
    };
    const double h = 1e-3 * ib;
    const double a1 = rbb(ib);
    const double a2 = (rbb(ib + h) - rbb(ib - h)) / (2 * h);
    const double a3 = (rbb(ib + h) - 2 * a1 + rbb(ib - h)) / (h * h) / 2;
    const double *t = bjt(c.q1)->ibb_taylor;
    expect_near_rel(t[2], 1 / a1, 1e-5, "z");
    expect_near_rel(t[5], -a2 / (a1 * a1 * a1), 1e-4, "z2");
    expect_near_rel(t[11], (2 * a2 * a2 - a1 * a3) / std::pow(a1, 5), 1e-3, "z3");
}
