// Diode small-signal routines: the AC conductance I/(nVt) and the junction capacitance at reverse
// and forward bias, the AC and pole-zero stamps, shot, thermal and flicker noise densities, and the
// harmonic distortion of a forward-biased junction against the Taylor coefficients of exp.
#include <cmath>
#include <complex>
#include <string>

#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/noisedefs.h"
#include "kernel/smpdefs.h"
#include "tests/devices/semiconductor/semibench.h"

using semibench::Bench;
using semibench::C;
using semibench::expect_near_rel;
using semibench::FOUR_KT;
using semibench::VT27;
using smallsig::PlotRecord;

namespace {

DIOinstance *dio(Instance *i) { return reinterpret_cast<DIOinstance *>(i); }

const double TWO_Q = 3.2043836e-19;

// v1 (dc, ac 1) at in, r1 1 k from in to a, the diode from a to ground.
struct AcSeries : Bench {
    Instance *d1;
    explicit AcSeries(double volts)
    {
        Instance *v1 = add("Vsource", "v1", {"in", "0"});
        EXPECT_EQ(set(v1, "dc", volts), OK);
        EXPECT_EQ(set(v1, "acmag", 1.0), OK);
        EXPECT_EQ(set(add("Resistor", "r1", {"in", "a"}), "resistance", 1e3), OK);
        d1 = add("Diode", "d1", {"a", "0"});
    }
    // one AC point at f: the complex voltage at a
    C ac_at(double f) { return Bench::ac_at(f, "a"); }
};

}  // namespace

TEST(DiodeSmallSignal, AcConductanceIsCurrentOverNVt)
{
    AcSeries c(5.0);
    ASSERT_EQ(c.set_model(c.d1, "n", 2.0), OK);
    const C va = c.ac_at(1e3);
    const double id = c.ask(c.d1, "id"), gd = c.ask(c.d1, "gd");
    expect_near_rel(gd, id / (2.0 * VT27), 1e-6);
    // the divider of r1 and 1/gd, purely real without capacitance
    const double zd = 1.0 / gd;
    expect_near_rel(va.real(), zd / (1e3 + zd), 1e-9);
    EXPECT_NEAR(va.imag(), 0.0, 1e-15);
    // power is refused while the AC analysis runs, and available again after it
    ParmValue v{};
    c.ckt->runningAnalysis = RUN_AC;
    EXPECT_EQ(DIOask(c.ckt, c.d1, DIO_POWER, &v, nullptr), 112);
    EXPECT_STREQ(ckt_pending_message, "Current and power not available for ac analysis");
    EXPECT_STREQ(ckt_pending_routine, "DIOask");
    c.ckt->runningAnalysis = 0;
    ASSERT_EQ(DIOask(c.ckt, c.d1, DIO_POWER, &v, nullptr), OK);
    EXPECT_DOUBLE_EQ(v.rValue, c.ask(c.d1, "vd") * id);
}

TEST(DiodeSmallSignal, JunctionCapacitanceAtReverseAndForwardBias)
{
    {
        // 5 V reverse, cjo 1 pF, vj 1, m 0.5: C = cjo / sqrt(1 + 5)
        AcSeries c(-5.0);
        ASSERT_EQ(c.set_model(c.d1, "cjo", 1e-12), OK);
        ASSERT_EQ(c.set_model(c.d1, "tt", 1e-9), OK);  // nothing to add at no current
        const double f = 1e8, w = 2 * M_PI * f;
        const C va = c.ac_at(f);
        // the small-signal values belong to the stored junction voltage, within the
        // iteration's tolerance of -5 V
        const double vd = c.ask(c.d1, "vd");
        EXPECT_NEAR(vd, -5.0, 5e-3 + 1e-6);
        const double cj = 1e-12 / std::sqrt(1.0 - vd);
        EXPECT_NEAR(cj, 1e-12 / std::sqrt(6.0), 1e-3 * cj);
        expect_near_rel(c.ask(c.d1, "cd"), cj, 1e-6);
        expect_near_rel(c.ckt->states[0][c.d1->stateOffset + DIO_CAPCURRENT], cj, 1e-6);
        const C yd(c.ask(c.d1, "gd"), w * cj);
        const C expected = 1e-3 / (1e-3 + yd);
        EXPECT_NEAR(std::abs(va - expected), 0.0, 1e-6 * std::abs(expected));
    }
    {
        // forward past fc vj: the linear extension plus the diffusion capacitance tt gd
        AcSeries c(5.0);
        ASSERT_EQ(c.set_model(c.d1, "cjo", 1e-12), OK);
        ASSERT_EQ(c.set_model(c.d1, "tt", 1e-9), OK);
        c.ac_at(1e3);
        const double vd = c.ask(c.d1, "vd"), gd = c.ask(c.d1, "gd");
        const double f2 = std::pow(0.5, 1.5), f3 = 1.0 - 0.5 * 1.5;
        expect_near_rel(c.ask(c.d1, "cd"), 1e-9 * gd + 1e-12 / f2 * (f3 + 0.5 * vd), 1e-12);
    }
}

TEST(DiodeSmallSignal, AcAndPoleZeroStamps)
{
    // d1 from a to b, rs 100 and area 2 (gspr 0.02 S); a and b held by resistors to ground
    Bench c;
    Instance *d1 = c.add("Diode", "d1", {"a", "b"});
    EXPECT_EQ(c.set(c.add("Resistor", "ra", {"a", "0"}), "resistance", 1e3), OK);
    EXPECT_EQ(c.set(c.add("Resistor", "rb", {"b", "0"}), "resistance", 1e3), OK);
    Instance *i1 = c.add("Isource", "i1", {"0", "a"});
    EXPECT_EQ(c.set(i1, "dc", 1e-3), OK);
    ASSERT_EQ(c.set_model(d1, "rs", 100.0), OK);
    ASSERT_EQ(c.set_model(d1, "cjo", 1e-12), OK);
    ASSERT_EQ(c.set(d1, "area", 2.0), OK);
    c.job(AN_DCOP, "op");
    ASSERT_EQ(c.run(), OK);
    DIOinstance *here = dio(d1);
    const int q = d1->stateOffset;
    const double gd = c.ckt->states[0][q + DIO_CONDUCT], cap = c.ckt->states[0][q + DIO_CAPCURRENT];
    EXPECT_GT(cap, 2e-12);
    double *cells[] = {here->posPosPrimePtr, here->negPosPrimePtr, here->posPrimePosPtr, here->posPrimeNegPtr,
                       here->posPosPtr,      here->negNegPtr,      here->posPrimePosPrimePtr};
    auto clear = [&] {
        for (double *cell : cells) cell[0] = cell[1] = 0.0;
    };
    struct Expect {
        double re, im;
    };
    auto check = [&](const Expect (&e)[7], const char *what) {
        for (int k = 0; k < 7; k++) {
            EXPECT_NEAR(cells[k][0], e[k].re, 1e-12 * std::fabs(e[k].re) + 1e-30) << what << " cell " << k;
            EXPECT_NEAR(cells[k][1], e[k].im, 1e-12 * std::fabs(e[k].im) + 1e-30) << what << " cell " << k;
        }
    };
    const double gspr = 0.02;
    clear();
    c.ckt->omega = 1e6;
    ASSERT_EQ(DIOacLoad(d1->model, c.ckt), OK);
    const double b = cap * 1e6;
    const Expect ac[7] = {{-gspr, 0}, {-gd, -b}, {-gspr, 0}, {-gd, -b}, {gspr, 0}, {gd, b}, {gd + gspr, b}};
    check(ac, "ac");
    clear();
    ParmComplex s = {3e5, 4e5};
    ASSERT_EQ(DIOpzLoad(d1->model, c.ckt, &s), OK);
    const double gr = gd + cap * 3e5, bi = cap * 4e5;
    const Expect pz[7] = {{-gspr, 0}, {-gr, -bi}, {-gspr, 0}, {-gr, -bi}, {gspr, 0}, {gr, bi}, {gr + gspr, bi}};
    check(pz, "pz");
}

namespace {

// i1 (dc 1 mA, ac 1) into a; the diode from a to ground with rs 10 and kf: the only path.
struct NoiseBench : Bench {
    Instance *d1;
    NoiseJob *noise;
    explicit NoiseBench(int ptsPerSum)
    {
        Instance *i1 = add("Isource", "i1", {"0", "a"});
        EXPECT_EQ(set(i1, "dc", 1e-3), OK);
        EXPECT_EQ(set(i1, "acmag", 1.0), OK);
        d1 = add("Diode", "d1", {"a", "0"});
        EXPECT_EQ(set_model(d1, "rs", 10.0), OK);
        EXPECT_EQ(set_model(d1, "kf", 1e-14), OK);
        noise = noise_decades("a", "i1", ptsPerSum);
    }
};

}  // namespace

TEST(DiodeSmallSignal, ShotThermalAndFlickerNoiseDensities)
{
    NoiseBench c(1);
    ASSERT_EQ(c.run(), OK);
    const double id = c.ask(c.d1, "id"), gd = c.ask(c.d1, "gd");
    const PlotRecord *dens = nullptr, *total = nullptr;
    for (const PlotRecord &p : c.plots()) {
        if (p.title.rfind("Noise Spectral", 0) == 0) dens = &p;
        if (p.title.rfind("Integrated Noise", 0) == 0) total = &p;
    }
    ASSERT_NE(dens, nullptr);
    ASSERT_NE(total, nullptr);
    const std::vector<std::string> names = {"onoise.d1.rs", "onoise.d1.id", "onoise.d1.1overf", "onoise.d1", "onoise",
                                            "inoise"};
    EXPECT_EQ(dens->names, names);
    ASSERT_EQ(dens->refs.size(), 3u);
    // rs: its own 4kT/rs through itself (nothing else carries current at a) gives 4kT rs;
    // the junction's 2qI and kf I / f through 1/gd
    const double thermal = FOUR_KT * 10.0, shot = TWO_Q * id / (gd * gd);
    for (size_t k = 0; k < 3; k++) {
        const double f = dens->refs[k];
        const double flicker = 1e-14 * id / f / (gd * gd);
        expect_near_rel(dens->value("onoise.d1.rs", k), thermal, 1e-6, "rs");
        expect_near_rel(dens->value("onoise.d1.id", k), shot, 1e-6, "id");
        expect_near_rel(dens->value("onoise.d1.1overf", k), flicker, 1e-6, "1/f");
        expect_near_rel(dens->value("onoise.d1", k), thermal + shot + flicker, 1e-6, "total");
        expect_near_rel(dens->value("onoise", k), thermal + shot + flicker, 1e-6, "onoise");
        const double z = 10.0 + 1.0 / gd;
        expect_near_rel(dens->value("inoise", k), (thermal + shot + flicker) / (z * z), 1e-6, "inoise");
    }
    // flat densities integrate to density x bandwidth; 1/f to kf I ln(100) / gd^2
    const std::vector<std::string> totalNames = {"onoise_total.d1.rs", "inoise_total.d1.rs", "onoise_total.d1.id",
                                                 "inoise_total.d1.id", "onoise_total.d1.1overf",
                                                 "inoise_total.d1.1overf", "onoise_total.d1", "inoise_total.d1",
                                                 "onoise_total", "inoise_total"};
    EXPECT_EQ(total->names, totalNames);
    const double flickerTotal = 1e-14 * id * std::log(100.0) / (gd * gd);
    expect_near_rel(total->value("onoise_total.d1.rs"), thermal * 990, 1e-6, "rs total");
    expect_near_rel(total->value("onoise_total.d1.id"), shot * 990, 1e-6, "id total");
    expect_near_rel(total->value("onoise_total.d1.1overf"), flickerTotal, 1e-6, "1/f total");
    expect_near_rel(total->value("onoise_total.d1"), (thermal + shot) * 990 + flickerTotal, 1e-6, "sum");
    expect_near_rel(total->value("onoise_total"), total->value("onoise_total.d1"), 1e-12, "circuit");
}

TEST(DiodeSmallSignal, NoCurrentGivesAFlickerDensityFromTheFloor)
{
    // a junction current of exactly 0 takes its flicker density from 1e-38, not from ln 0
    NoiseBench c(1);
    ASSERT_EQ(c.run(), OK);  // leaves the adjoint solution of the last frequency in place
    const int q = c.d1->stateOffset;
    c.ckt->states[0][q + DIO_CURRENT] = 0.0;
    double gain = 0;
    noise_eval_source(&gain, nullptr, c.ckt, N_GAIN, dio(c.d1)->posPrimeNode, 0, 0.0);
    ASSERT_GT(gain, 0.0);
    double values[8] = {};
    NoiseData data{};
    data.freq = 100.0;
    data.last_freq = 100.0;
    data.print_summary = 1;
    data.out_vector = values;
    data.plot_count = 8;
    double sum = 0;
    ASSERT_EQ(DIOnoise(N_DENS, N_CALC, c.d1->model, c.ckt, &data, &sum), OK);
    EXPECT_EQ(data.out_number, 4);
    EXPECT_NEAR(values[DIO_FLNOIZ], 1e-14 * 1e-38 / 100.0 * gain, 1e-12 * 1e-14 * 1e-38 / 100.0 * gain);
    EXPECT_EQ(values[DIO_IDNOIZ], 0.0);
    EXPECT_TRUE(std::isfinite(dio(c.d1)->noiseVar[DIO_LNLSTDENS][DIO_FLNOIZ]));
    EXPECT_NEAR(sum, values[DIO_TOTNOIZ], 1e-30);
}

namespace {

// v1 (dc v0, distof1 amplitude a) at in, the diode from in to m, vs (0 V) from m to ground: the
// diode's voltage is the source's, and its distortion current flows through vs.
struct DistoBench : Bench {
    Instance *d1;
    explicit DistoBench(double v0, double a)
    {
        Instance *v1 = add("Vsource", "v1", {"in", "0"});
        EXPECT_EQ(set(v1, "dc", v0), OK);
        EXPECT_EQ(set_vector(v1, "distof1", {a, 0.0}), OK);
        d1 = add("Diode", "d1", {"in", "m"});
        EXPECT_EQ(set(add("Vsource", "vs", {"m", "0"}), "dc", 0.0), OK);
        disto_1k_10k();
    }
    C branch(const char *title, size_t k)
    {
        for (const PlotRecord &p : plots())
            if (p.title == title) return C(p.value("vs#branch", k, 0), p.value("vs#branch", k, 1));
        ADD_FAILURE() << "no plot " << title;
        return 0;
    }
};

}  // namespace

TEST(DiodeSmallSignal, HarmonicsFollowTheTaylorCoefficientsOfTheExponential)
{
    // i(v0 + a cos wt): the 2nd harmonic's amplitude is i'' a^2 / 4, the 3rd's i''' a^3 / 24,
    // with i'' = is e^(v0/vt) / vt^2 and i''' = i'' / vt
    const double v0 = 0.6, a = 0.01, is = 1e-14;
    DistoBench c(v0, a);
    ASSERT_EQ(c.run(), OK);
    const double e0 = is * std::exp(v0 / VT27);
    const double second = e0 / (VT27 * VT27) * a * a / 4, third = e0 / (VT27 * VT27 * VT27) * a * a * a / 24;
    EXPECT_NEAR(dio(c.d1)->id_x2, e0 / (2 * VT27 * VT27), 1e-9 * e0 / (VT27 * VT27));
    EXPECT_NEAR(dio(c.d1)->id_x3, e0 / (6 * VT27 * VT27 * VT27), 1e-9 * e0 / (VT27 * VT27 * VT27));
    for (size_t k = 0; k < 2; k++) {
        const C h2 = c.branch("DISTORTION - 2nd harmonic", k), h3 = c.branch("DISTORTION - 3rd harmonic", k);
        expect_near_rel(std::abs(h2), second, 1e-6, "2nd");
        EXPECT_NEAR(h2.imag(), 0.0, 1e-9 * second);  // no charge: in phase
        expect_near_rel(std::abs(h3), third, 1e-6, "3rd");
    }
}

TEST(DiodeSmallSignal, JunctionChargeAddsAQuadratureTermAtTheProductFrequency)
{
    // at 0.3 V (below fc vj) with cjo 1 pF: k2 = m cjo (1 - v/vj)^-m / (2 vj (1 - v/vj))
    const double v0 = 0.3, a = 0.01, is = 1e-14, cjo = 1e-12;
    DistoBench c(v0, a);
    ASSERT_EQ(c.set_model(c.d1, "cjo", cjo), OK);
    ASSERT_EQ(c.run(), OK);
    const double arg = 1 - v0;
    const double k2 = 0.5 * 0.5 * cjo * std::pow(arg, -0.5) / arg;
    EXPECT_NEAR(dio(c.d1)->cjnc_x2, k2, 1e-9 * k2);
    EXPECT_NEAR(dio(c.d1)->cjnc_x3, k2 * 1.5 / arg / 3, 1e-9 * k2);
    const double c2 = is * std::exp(v0 / VT27) / (2 * VT27 * VT27);
    for (size_t k = 0; k < 2; k++) {
        const double f = k == 0 ? 1e3 : 1e4;
        const double w2 = 2 * 2 * M_PI * f;  // the product's angular frequency
        const C h2 = c.branch("DISTORTION - 2nd harmonic", k);
        // 2 (c2 + j w k2) (a/2)^2, up to the sign of the branch
        expect_near_rel(std::fabs(h2.real()), 2 * c2 * a * a / 4, 1e-6, "in phase");
        expect_near_rel(std::fabs(h2.imag()), 2 * w2 * k2 * a * a / 4, 1e-6, "quadrature");
    }
}

TEST(DiodeSmallSignal, IntermodulationProductsFollowTheTaylorCoefficients)
{
    // inputs a1 at f1 (phase 0) and a2 at f2 = 0.9 f1 (phase 90): the sum and difference products
    // have amplitude d2 a1 a2 / 2 and opposite quadrature (the difference takes the conjugate of
    // the f2 response); 2f1 - f2 has amplitude d3 a1^2 a2 / 8, with d2, d3 the second and third
    // derivatives of the junction current
    const double v0 = 0.6, a1 = 0.01, a2 = 0.02, is = 1e-14;
    DistoBench c(v0, a1);
    Instance *v1 = nullptr;
    int type = ckt_type_index("Vsource");
    ASSERT_EQ(findInstance(c.ckt, &type, &v1, simbench::intern("v1"), nullptr, nullptr), OK);
    ASSERT_EQ(c.set_vector(v1, "distof2", {a2, 90.0}), OK);
    ASSERT_EQ(c.set_f2overf1(0.9), OK);
    ASSERT_EQ(c.run(), OK);
    const double e0 = is * std::exp(v0 / VT27);
    const double d2 = e0 / (VT27 * VT27), d3 = d2 / VT27;
    for (size_t k = 0; k < 2; k++) {
        const C sum = c.branch("DISTORTION - IM: f1+f2", k), diff = c.branch("DISTORTION - IM: f1-f2", k);
        const C im3 = c.branch("DISTORTION - IM: 2f1-f2", k);
        expect_near_rel(std::abs(sum), d2 * a1 * a2 / 2, 1e-6, "f1+f2");
        expect_near_rel(std::abs(diff), d2 * a1 * a2 / 2, 1e-6, "f1-f2");
        EXPECT_NEAR(std::abs(sum + diff), 0.0, 1e-6 * std::abs(sum));
        EXPECT_NEAR(sum.real(), 0.0, 1e-6 * std::abs(sum));
        expect_near_rel(std::abs(im3), d3 * a1 * a1 * a2 / 8, 1e-6, "2f1-f2");
        // 2f1 - f2 is in phase with f1 - f2 (both carry the conjugate of the f2 input)
        EXPECT_GT((im3 / diff).real(), 0.0);
        EXPECT_NEAR((im3 / diff).imag(), 0.0, 1e-6);
    }
}

TEST(DiodeSmallSignal, ReverseBiasAboveBreakdownGivesNoJunctionDistortion)
{
    // -2 V lies between -tBV and -5 vte: no current coefficients, hence no harmonics
    DistoBench c(-2.0, 0.01);
    ASSERT_EQ(c.set_model(c.d1, "bv", 5.0), OK);
    ASSERT_EQ(c.run(), OK);
    const DIOinstance *here = dio(c.d1);
    EXPECT_EQ(here->id_x2, 0.0);
    EXPECT_EQ(here->id_x3, 0.0);
    EXPECT_EQ(here->cdif_x2, 0.0);
    EXPECT_EQ(std::abs(c.branch("DISTORTION - 2nd harmonic", 0)), 0.0);
    EXPECT_EQ(std::abs(c.branch("DISTORTION - 3rd harmonic", 1)), 0.0);
}

TEST(DiodeSmallSignal, DistoModesOutsideTheProductsAreRefused)
{
    DistoBench c(0.6, 0.01);
    c.job(AN_DCOP, "op");
    EXPECT_EQ(DIOdisto(2, c.d1->model, c.ckt), E_BADPARM);
    EXPECT_EQ(DIOdisto(9, c.d1->model, c.ckt), E_BADPARM);
}
