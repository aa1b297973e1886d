// JFET small-signal routines: the AC gain of a common-source stage, the AC and pole-zero stamps
// with series resistances and gate capacitances, the drain feedback admittance, channel and
// flicker noise densities, and the distortion of the square law against its Taylor coefficients.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "kernel/distoan.h"
#include "kernel/noisedefs.h"
#include "tests/devices/semiconductor/test_jfetbench.h"

using namespace jfetbench;
using smallsig::PlotRecord;
using semibench::C;
using semibench::expect_near_rel;
using semibench::FOUR_KT;

namespace {

// vg (dc 0, ac 1) at the gate, rl 10k from vdd (20 V) to the drain, the source grounded.
struct CommonSource : Bench {
    Instance *j1, *vg;
    CommonSource()
    {
        vg = vsrc("vg", "g", "0", 0.0);
        EXPECT_EQ(set(vg, "acmag", 1.0), OK);
        vsrc("vdd", "vdd", "0", 20.0);
        EXPECT_EQ(set(add("Resistor", "rl", {"vdd", "d"}), "resistance", 1e4), OK);
        j1 = j("j1", "jm", "d", "g", "0");
    }
    C ac_at(double f) { return Bench::ac_at(f, "d"); }
};

}  // namespace

TEST(JfetSmallSignal, CommonSourceGainIsGmTimesTheLoad)
{
    CommonSource c;
    const C a = c.ac_at(1e3);
    const double gm = c.ask(c.j1, "gm"), gds = c.ask(c.j1, "gds"), ggd = c.ask(c.j1, "ggd");
    // saturated at vgst 2: gm close to 2 beta vgst, the output conductance small; the gate-drain
    // junction's gmin bridges gate and drain
    expect_near_rel(gm, 4e-4, 1e-4, "gm");
    EXPECT_LT(gds, 1e-8);
    expect_near_rel(a.real(), -(gm - ggd) * 1e4 / (1.0 + (gds + ggd) * 1e4), 1e-12, "gain");
    expect_near_rel(a.real(), -4.0, 1e-4, "gm RL");
    EXPECT_NEAR(a.imag(), 0.0, 1e-12);
}

TEST(JfetSmallSignal, AcAndPoleZeroStampsWithSeriesResistancesAndCapacitances)
{
    CommonSource c;
    ASSERT_EQ(c.set_model(c.j1, "rd", 100.0), OK);
    ASSERT_EQ(c.set_model(c.j1, "rs", 50.0), OK);
    ASSERT_EQ(c.set_model(c.j1, "cgs", 3e-12), OK);
    ASSERT_EQ(c.set_model(c.j1, "cgd", 1e-12), OK);
    c.ac_at(1e3);
    JFETinstance *h = jfet(c.j1);
    const double *x0 = c.ckt->states[0] + c.j1->stateOffset;
    const double gm = x0[JFET_GM], gds = x0[JFET_GDS], ggs = x0[JFET_GGS], ggd = x0[JFET_GGD];
    const double cgs = x0[JFET_QGS], cgd = x0[JFET_QGD];
    EXPECT_GT(cgs, 2.9e-12);
    EXPECT_GT(cgd, 1e-13);
    double *cells[] = {h->drainDrainPrimePtr,       h->gateDrainPrimePtr,        h->gateSourcePrimePtr,
                       h->sourceSourcePrimePtr,     h->drainPrimeDrainPtr,       h->drainPrimeGatePtr,
                       h->drainPrimeSourcePrimePtr, h->sourcePrimeGatePtr,       h->sourcePrimeSourcePtr,
                       h->sourcePrimeDrainPrimePtr, h->drainDrainPtr,            h->gateGatePtr,
                       h->sourceSourcePtr,          h->drainPrimeDrainPrimePtr,  h->sourcePrimeSourcePrimePtr};
    // expected cells for a junction admittance of (re + j im) per unit capacitance
    auto expected = [&](double gdsx, double gmx, C s, C *e) {
        const double gdpr = 0.01, gspr = 0.02;
        const C ys = ggs + s * cgs, yd = ggd + s * cgd;
        const C v[15] = {-gdpr, -yd, -ys, -gspr, -gdpr, gmx - yd, -(gdsx + gmx), -(ys + gmx), -gspr, -gdsx,
                         gdpr,  ys + yd, gspr, gdpr + yd + gdsx, gspr + ys + gdsx + gmx};
        for (int k = 0; k < 15; k++) e[k] = v[k];
    };
    // the source is ground: its cells all fall on the one ground cell
    auto check = [&](const C *e, const char *what) {
        for (int k = 0; k < 15; k++) {
            if (k == 3 || k == 8 || k == 12) continue;
            EXPECT_NEAR(cells[k][0], e[k].real(), 1e-12 * std::abs(e[k]) + 1e-30) << what << " cell " << k;
            EXPECT_NEAR(cells[k][1], e[k].imag(), 1e-12 * std::abs(e[k]) + 1e-30) << what << " cell " << k;
        }
    };
    auto clear = [&] {
        for (double *cell : cells) cell[0] = cell[1] = 0.0;
    };
    C e[15];
    clear();
    c.ckt->omega = 1e8;
    ASSERT_EQ(JFETacLoad(c.j1->model, c.ckt), OK);
    expected(gds, gm, C(0, 1e8), e);
    check(e, "ac");
    clear();
    ParmComplex s = {-2e7, 5e7};
    ASSERT_EQ(JFETpzLoad(c.j1->model, c.ckt, &s), OK);
    expected(gds, gm, C(-2e7, 5e7), e);
    check(e, "pz");

    // drain feedback: gm (hfgamma - lfgamma) j w tau / (1 + j w tau) between dp and sp; at w tau
    // = 1 it is half of gm (hfgamma - lfgamma) (1 + j)
    JFETmodel *m = jfetmodel(c.j1);
    m->tau = 1e-8;
    m->hfgamma = 0.05;
    clear();
    ASSERT_EQ(JFETacLoad(c.j1->model, c.ckt), OK);
    const C yf = gm * 0.05 * C(0.5, 0.5);
    expected(gds, gm, C(0, 1e8), e);
    e[6] -= yf;
    e[9] -= yf;
    e[13] += yf;
    e[14] += yf;
    check(e, "feedback");
    // the pole-zero load has no feedback admittance
    clear();
    ASSERT_EQ(JFETpzLoad(c.j1->model, c.ckt, &s), OK);
    expected(gds, gm, C(-2e7, 5e7), e);
    check(e, "pz feedback");
}

TEST(JfetSmallSignal, ThermalReductionFollowsTheSignalAboveOneOverTaud)
{
    // delta given: at w taud >> 1 the corrections reach their full size, at taud = 0 none
    CommonSource c;
    ASSERT_EQ(c.set_model(c.j1, "delta", 0.5), OK);
    ASSERT_EQ(c.set_model(c.j1, "taud", 1e-6), OK);
    c.ac_at(1e3);
    JFETinstance *h = jfet(c.j1);
    const double *x0 = c.ckt->states[0] + c.j1->stateOffset;
    const double gm = x0[JFET_GM], gds = x0[JFET_GDS], cd = x0[JFET_CD];
    const double vds = x0[JFET_VGS] - x0[JFET_VGD];
    const double delta = 0.5;
    const double ggd = x0[JFET_GGD];
    h->drainPrimeDrainPrimePtr[0] = h->drainPrimeGatePtr[0] = 0.0;
    c.ckt->omega = 1e12;  // h = wth^2 / (1 + wth^2) = 1 - 1e-12
    ASSERT_EQ(JFETacLoad(c.j1->model, c.ckt), OK);
    const double gmr = gm * (1 + delta * cd * vds), gdsr = gds + delta * cd * (cd * (1 + delta * cd * vds) + gds * vds);
    EXPECT_NEAR(h->drainPrimeGatePtr[0], gmr - ggd, 1e-10 * gmr);
    // gds at DC carries the negative slope of self-heating, which the fast signal does not see
    EXPECT_LT(gds, 0.0);
    EXPECT_NEAR(h->drainPrimeDrainPrimePtr[0], ggd + gdsr, 1e-10 * std::fabs(gds));
    EXPECT_GT(gmr, gm);
    // without taud the reduction acts instantly and the stamps are the stored ones
    jfetmodel(c.j1)->taud = 0.0;
    h->drainPrimeDrainPrimePtr[0] = h->drainPrimeGatePtr[0] = 0.0;
    ASSERT_EQ(JFETacLoad(c.j1->model, c.ckt), OK);
    EXPECT_DOUBLE_EQ(h->drainPrimeGatePtr[0], gm - ggd);
    EXPECT_DOUBLE_EQ(h->drainPrimeDrainPrimePtr[0], ggd + gds);
}

TEST(JfetSmallSignal, ChannelAndFlickerNoiseDensities)
{
    CommonSource c;
    ASSERT_EQ(c.set_model(c.j1, "kf", 1e-16), OK);
    c.noise_decades("d", "vg", 1);
    ASSERT_EQ(c.run(), OK);
    const PlotRecord *dens = nullptr;
    for (const PlotRecord &p : c.plots())
        if (p.title.rfind("Noise Spectral", 0) == 0) dens = &p;
    ASSERT_NE(dens, nullptr);
    const double gm = c.ask(c.j1, "gm"), gds = c.ask(c.j1, "gds"), id = c.ask(c.j1, "id");
    const double z = 1.0 / (1e-4 + gds);  // rl parallel with the output conductance
    for (size_t k = 0; k < dens->refs.size(); k++) {
        const double f = dens->refs[k];
        expect_near_rel(dens->value("onoise.j1.id", k), FOUR_KT * (2.0 / 3.0) * gm * z * z, 1e-6, "channel");
        expect_near_rel(dens->value("onoise.j1.1overf", k), 1e-16 * id / f * z * z, 1e-6, "1/f");
        EXPECT_EQ(dens->value("onoise.j1.rd", k), 0.0);
        EXPECT_EQ(dens->value("onoise.j1.rs", k), 0.0);
        expect_near_rel(dens->value("onoise.j1", k),
                        dens->value("onoise.j1.id", k) + dens->value("onoise.j1.1overf", k), 1e-12, "total");
    }
}

namespace {

// v1 (dc vgs, distof1 amplitude a) at the gate, vd (dc vds) at the drain, the source grounded:
// the drain voltage has no response, and the drain current's distortion flows through vd.
struct DistoStage : Bench {
    Instance *j1, *v1;
    DistoStage(double vgs, double vds, double a, bool swapped = false)
    {
        v1 = vsrc("v1", "g", "0", vgs);
        EXPECT_EQ(set_vector(v1, "distof1", {a, 0.0}), OK);
        vsrc("vd", "d", "0", vds);
        // swapped: the device's drain terminal on ground and its source at the supply
        j1 = swapped ? j("j1", "jm", "0", "g", "d") : j("j1", "jm", "d", "g", "0");
        disto_1k_10k();
    }
    C branch(const char *title, size_t k)
    {
        for (const PlotRecord &p : plots())
            if (p.title == title) return C(p.value("vd#branch", k, 0), p.value("vd#branch", k, 1));
        ADD_FAILURE() << "no plot " << title;
        return 0;
    }
};

}  // namespace

TEST(JfetSmallSignal, SquareLawHarmonicsFollowTheTaylorCoefficients)
{
    // saturated: Id = beta (vgs - vt0)^2 (1 + lambda vds), so the 2nd harmonic of a cos wt is
    // beta (1 + lambda vds) a^2 / 2 and there is no 3rd; in triode with vds held Id is linear in vgs
    const double a = 0.05;
    for (bool swapped : {false, true}) {
        DistoStage c(-0.5, 10.0, a, swapped);
        ASSERT_EQ(c.set_model(c.j1, "lambda", 0.01), OK);
        ASSERT_EQ(c.run(), OK);
        const JFETinstance *h = jfet(c.j1);
        EXPECT_EQ(h->distoMode, swapped ? -1 : 1);
        const double c2 = 1e-4 * (1 + 0.01 * 10.0);
        for (size_t k = 0; k < 2; k++) {
            const C h2 = c.branch("DISTORTION - 2nd harmonic", k), h3 = c.branch("DISTORTION - 3rd harmonic", k);
            expect_near_rel(std::abs(h2), c2 * a * a / 2, 1e-6, swapped ? "2nd swapped" : "2nd");
            EXPECT_NEAR(std::abs(h3), 0.0, 1e-9 * c2 * a * a) << swapped;
        }
    }
    DistoStage t(0.0, 0.5, a);
    ASSERT_EQ(t.run(), OK);
    EXPECT_EQ(jfet(t.j1)->cdr_x2, 0.0);
    EXPECT_NEAR(std::abs(t.branch("DISTORTION - 2nd harmonic", 0)), 0.0, 1e-15);
}

TEST(JfetSmallSignal, DistortionCoefficientsMatchDifferencesOfTheSquareLaw)
{
    // triode coefficients against central differences of beta vds (2 vgst - vds)(1 + lambda vds)
    DistoStage c(0.0, 0.8, 0.01);
    ASSERT_EQ(c.set_model(c.j1, "lambda", 0.05), OK);
    ASSERT_EQ(c.run(), OK);
    const JFETinstance *h = jfet(c.j1);
    auto id = [](double x, double z) { return 1e-4 * z * (2 * (x + 2) - z) * (1 + 0.05 * z); };
    const double x = 0.0, z = 0.8, e = 1e-3;
    const double fzz = (id(x, z + e) - 2 * id(x, z) + id(x, z - e)) / (e * e);
    const double fxz = (id(x + e, z + e) - id(x + e, z - e) - id(x - e, z + e) + id(x - e, z - e)) / (4 * e * e);
    const double fzzz = (id(x, z + 2 * e) - 2 * id(x, z + e) + 2 * id(x, z - e) - id(x, z - 2 * e)) / (2 * e * e * e);
    EXPECT_NEAR(h->cdr_z2, 0.5 * fzz, 1e-6 * std::fabs(fzz));
    EXPECT_NEAR(h->cdr_xz, fxz, 1e-6 * std::fabs(fxz));
    EXPECT_NEAR(h->cdr_z3, fzzz / 6, 1e-4 * std::fabs(fzzz));
    EXPECT_EQ(h->cdr_x2, 0.0);
    EXPECT_EQ(JFETdisto(2, c.j1->model, c.ckt), E_BADPARM);
    EXPECT_EQ(JFETdisto(9, c.j1->model, c.ckt), E_BADPARM);
}

TEST(JfetSmallSignal, GateChargesAddAQuadratureGateCurrentAtTheProduct)
{
    // vgs -0.5, vgd -10.5: the depletion charges' second-order terms C / (4 pb u), u = 1 - v/pb,
    // C = cj / sqrt(u); the gate's 2nd harmonic is 2 w2 (capgs2 + capgd2) (a/2)^2 in quadrature
    const double a = 0.05, cgs = 2e-12, cgd = 1e-12;
    auto term = [](double cj, double v) {
        const double u = 1 - v;
        return cj / std::sqrt(u) / (4 * u);
    };
    {
        DistoStage c(-0.5, 10.0, a);
        ASSERT_EQ(c.set_model(c.j1, "cgs", cgs), OK);
        ASSERT_EQ(c.set_model(c.j1, "cgd", cgd), OK);
        ASSERT_EQ(c.run(), OK);
        const JFETinstance *h = jfet(c.j1);
        expect_near_rel(h->capgs2, term(cgs, -0.5), 1e-9, "capgs2");
        expect_near_rel(h->capgd2, term(cgd, -10.5), 1e-9, "capgd2");
        expect_near_rel(h->capgs3, h->capgs2 / (2 * 1.5), 1e-9, "capgs3");
        for (size_t k = 0; k < 2; k++) {
            const double w2 = 2 * 2 * M_PI * (k == 0 ? 1e3 : 1e4);
            C ig;
            for (const PlotRecord &p : c.plots()) {
                if (p.title == "DISTORTION - 2nd harmonic") ig = C(p.value("v1#branch", k, 0), p.value("v1#branch", k, 1));
            }
            expect_near_rel(std::fabs(ig.imag()), 2 * w2 * (h->capgs2 + h->capgd2) * a * a / 4, 1e-6, "quadrature");
            EXPECT_NEAR(ig.real(), 0.0, 1e-6 * std::fabs(ig.imag()));
        }
    }
    // without capacitances the gate carries no distortion current
    DistoStage c(-0.5, 10.0, a);
    ASSERT_EQ(c.run(), OK);
    for (const PlotRecord &p : c.plots()) {
        if (p.title == "DISTORTION - 2nd harmonic") {
            EXPECT_NEAR(std::abs(C(p.value("v1#branch", 0, 0), p.value("v1#branch", 0, 1))), 0.0, 1e-20);
        }
    }
}
