// Bipolar transistor small signal and noise: gm = Ic/Vt in AC, the excess-phase rotation, the
// pole-zero stamps against the AC ones at s = jω, and the shot, base-spreading and flicker noise.
#include <cmath>
#include <algorithm>
#include <complex>

#include "kernel/noisedefs.h"
#include "tests/devices/semiconductor/test_bjtbench.h"

using namespace bjtbench;

namespace {

// Runs the analyses on small one-transistor circuits and compares the results with closed formulas
// fed by the currents and conductances read back from the same run. The AC test reads a source
// current from the plot. The pole-zero test needs a run only to set up the state vector and matrix
// pointers, then calls the load functions directly on cleared cells. The noise tests share one
// stage whose constructor prepares the job but leaves the run to the test, so that a test can
// still alter the job.
const double VTH = 300.15 * 8.617086918058125e-05;

// Fills in the job without running it, so the caller still has to call run. Results at point index
// 0 then belong to f.
void ac_sweep(Bench &b, double f)
{
    auto *ac = reinterpret_cast<ACJob *>(b.job(AN_AC, "ac"));
    ac->stepType = STEP_LINEAR;
    ac->numSteps = 1;
    ac->startFreq = f;
    ac->stopFreq = 2 * f;  // the first point is at f
}

// Every matrix cell of the transistor.
std::vector<double *> cells(Instance *q)
{
    BJTinstance *h = bjt(q);
    // Each pointer leads to a pair, real part at [0] and imaginary part at [1]. The pointers have
    // to be read after a run has set up the matrix.
    return {h->colColPrimePtr,        h->baseBasePrimePtr,      h->emitEmitPrimePtr,     h->colPrimeColPtr,
            h->colPrimeBasePrimePtr,  h->colPrimeEmitPrimePtr,  h->basePrimeBasePtr,     h->basePrimeColPrimePtr,
            h->basePrimeEmitPrimePtr, h->emitPrimeEmitPtr,      h->emitPrimeColPrimePtr, h->emitPrimeBasePrimePtr,
            h->colColPtr,             h->baseBasePtr,           h->emitEmitPtr,          h->colPrimeColPrimePtr,
            h->basePrimeBasePrimePtr, h->emitPrimeEmitPrimePtr, h->substSubstPtr,        h->colPrimeSubstPtr,
            h->substColPrimePtr,      h->baseColPrimePtr,       h->colPrimeBasePtr};
}

}  // namespace

TEST(BjtAc, TransconductanceIsIcOverVt)
{
    struct Case {
        double vbe, ptf, tf;
    };
    // The first two cases change only the bias. The third adds a delay: 30 degrees is 0.5236 rad,
    // times tf * 2 pi f = 0.628 at 1e8 Hz, which turns the current by about 0.329 rad.
    const Case cases[] = {{0.62, 0, 0}, {0.7, 0, 0}, {0.66, 30.0, 1e-9}};
    for (const Case &k : cases) {
        Bench b;
        Instance *q1 = b.q("q1", "m", "c", "b", "0");
        b.vsrc("vc", "c", "0", 5.0);
        Instance *vb = b.vsrc("vb", "b", "0", k.vbe);
        ASSERT_EQ(b.set(vb, "acmag", 1.0), OK);
        if (k.ptf) {
            ASSERT_EQ(b.set_model(q1, "ptf", k.ptf), OK);
            ASSERT_EQ(b.set_model(q1, "tf", k.tf), OK);
        }
        const double f = 1e8;
        ac_sweep(b, f);
        ASSERT_EQ(b.run(), OK);
        const double ic = b.ask(q1, "icc"), gm = b.ask(q1, "gm"), go = b.ask(q1, "go"), gmu = b.ask(q1, "gmu");
        // within the gmin currents of the two junctions (a few pA)
        EXPECT_NEAR(gm, ic / VTH, 1e-5 * ic / VTH);
        const smallsig::PlotRecord &p = b.plots().back();
        ASSERT_EQ(p.dataType, 8);
        // the collector source takes the collector's small-signal current
        std::complex<double> y(gm - gmu, 0.0);
        // Only gm + go is turned by the angle; go is then taken off unturned. At a = 0 this falls
        // back to gm - gmu, the plain case above.
        if (k.ptf) {
            const double a = k.ptf * M_PI / 180 * k.tf * 2 * M_PI * f;
            y = std::complex<double>((gm + go) * std::cos(a) - go - gmu, -(gm + go) * std::sin(a));
        }
        const std::complex<double> got(p.value("vc#branch", 0, 0), p.value("vc#branch", 0, 1));
        // The drive is 1 V, so the current equals the admittance in size. The branch current has
        // the opposite sign to the collector's, hence the sum, not the difference, has to vanish.
        EXPECT_NEAR(std::abs(got + y), 0.0, 1e-9 * std::abs(y)) << k.vbe;
    }
}

TEST(BjtAc, PoleZeroStampsEqualAcStampsAtJOmega)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "e", "s");
    b.vsrc("vc", "c", "0", 5.0);
    Instance *vb = b.vsrc("vb", "b", "0", 0.7);
    ASSERT_EQ(b.set(vb, "acmag", 1.0), OK);
    b.res("re1", "e", "0", 10.0);
    b.vsrc("vs", "s", "0", -1.0);
    struct P {
        const char *key;
        double value;
    };
    // Nonzero series resistances separate the inner nodes from the terminals, and the capacitances
    // and transit time give the cells imaginary parts to compare.
    const P params[] = {{"rb", 50},    {"rc", 20},   {"re", 2},    {"cje", 1e-12}, {"cjc", 5e-13},
                        {"xcjc", 0.5}, {"cjs", 1e-12}, {"tf", 3e-10}, {"xtf", 2},     {"vtf", 3},
                        {"vaf", 60}};
    for (const P &p : params) ASSERT_EQ(b.set_model(q1, p.key, p.value), OK) << p.key;
    ac_sweep(b, 1e7);
    ASSERT_EQ(b.run(), OK);
    const double *x0 = b.ckt->states[0] + q1->stateOffset;
    ASSERT_NE(x0[BJT_CEXBC], 0.0);  // the transcapacitance takes part
    const double w = 2 * M_PI * 3e8;
    std::vector<double *> all = cells(q1);
    // The loads add to what the cells hold, so every load below needs cleared cells first.
    auto clear = [&] {
        for (double *c : all) c[0] = c[1] = 0.0;
    };
    // Real parts land at even indices and imaginary parts at odd ones: a failure at k = 7 is the
    // imaginary part of cell 3.
    auto snapshot = [&] {
        std::vector<double> v;
        for (double *c : all) {
            v.push_back(c[0]);
            v.push_back(c[1]);
        }
        return v;
    };
    clear();
    // The AC load takes its frequency from the circuit, the pole-zero load from s. Both must use
    // the same w, which need not be the frequency of the run before.
    b.ckt->omega = w;
    ASSERT_EQ(BJTacLoad(q1->model, b.ckt), OK);
    std::vector<double> ac = snapshot();
    clear();
    ParmComplex s{0.0, w};
    ASSERT_EQ(BJTpzLoad(q1->model, b.ckt, &s), OK);
    std::vector<double> pz = snapshot();
    // The absolute 1e-18 leaves room where the AC value is zero and the relative part vanishes.
    for (size_t k = 0; k < ac.size(); k++) EXPECT_NEAR(pz[k], ac[k], 1e-12 * std::fabs(ac[k]) + 1e-18) << k;
    // a real frequency adds sigma C to the real parts
    clear();
    s = {w, 0.0};
    ASSERT_EQ(BJTpzLoad(q1->model, b.ckt, &s), OK);
    const double expected = x0[BJT_GPI] + bjtmodel(q1)->emitterConduct + x0[BJT_GM] + x0[BJT_GO] + w * x0[BJT_CQBE];
    EXPECT_NEAR(bjt(q1)->emitPrimeEmitPrimePtr[0], expected, 1e-12 * expected);
    EXPECT_EQ(bjt(q1)->emitPrimeEmitPrimePtr[1], 0.0);
}

namespace {

// vb (ac 1) drives the base through rb; the collector is the output, loaded by rl to vcc.
struct NoiseStage : Bench {
    Instance *q1;
    NoiseJob *noise;
    static constexpr double RL = 5000.0;
    // With kf = 0 the flicker parameters stay unset and af is ignored. The checks are EXPECT
    // because the ASSERT macros return from the function, which a constructor does not allow.
    NoiseStage(double kf, double af)
    {
        q1 = q("q1", "m", "out", "b", "0");
        Instance *vb = vsrc("vb", "b", "0", 0.62);
        EXPECT_EQ(set(vb, "acmag", 1.0), OK);
        vsrc("vcc", "vcc", "0", 10.0);
        res("rl", "vcc", "out", RL);
        EXPECT_EQ(set_model(q1, "rb", 100.0), OK);
        if (kf) {
            EXPECT_EQ(set_model(q1, "kf", kf), OK);
            EXPECT_EQ(set_model(q1, "af", af), OK);
        }
        noise = reinterpret_cast<NoiseJob *>(job(AN_NOISE, "noise1"));
        noise->output = (char *)intern("out");
        noise->input = (char *)intern("vb");
        noise->stepType = STEP_DECADE;
        noise->startFreq = 100;
        noise->stopFreq = 1000;
        noise->numSteps = 1;
        noise->ptsPerSum = 1;
    }
};

}  // namespace

TEST(BjtNoise, ShotAndBaseSpreadingDensities)
{
    NoiseStage n(0, 0);
    ASSERT_EQ(n.run(), OK);
    const smallsig::PlotRecord *dens = nullptr;
    for (const smallsig::PlotRecord &p : n.plots())
        for (const std::string &name : p.names)
            if (name == "onoise.q1.ic") dens = &p;
    ASSERT_NE(dens, nullptr);
    for (const char *name : {"onoise.q1.rc", "onoise.q1.rb", "onoise.q1.re", "onoise.q1.ic", "onoise.q1.ib",
                             "onoise.q1.1overf", "onoise.q1"})
        EXPECT_NE(std::find(dens->names.begin(), dens->names.end(), name), dens->names.end()) << name;

    const double ic = n.ask(n.q1, "icc"), ib = n.ask(n.q1, "ib");
    const double gm = n.ask(n.q1, "gm"), gpi = n.ask(n.q1, "gpi"), gx = n.ask(n.q1, "gx");
    EXPECT_NEAR(gx, 0.01, 1e-12);
    const double z = NoiseStage::RL;                    // go and gmu are picosiemens
    // An ampere into B' raises it by 1 / (gx + gpi), since vb is a short for the signal, and gm z
    // carries that to the output. With gm = 1e-4 S and gx = 0.01 S this is about 50 V/A.
    const double base = gm * z / (gx + gpi);            // output volts per ampere into B'
    const double fourKT = NOISE_FOUR_K * 300.15;
    struct Case {
        const char *name;
        double expected;
    };
    // Each density is the source's current density times its squared transfer to the output, the
    // same at every frequency. Where zero is expected the tolerance is zero too, so the match must
    // be exact.
    const Case cases[] = {
        {"onoise.q1.ic", NOISE_TWO_Q * ic * z * z},
        {"onoise.q1.ib", NOISE_TWO_Q * ib * base * base},
        {"onoise.q1.rb", fourKT * gx * base * base},
        {"onoise.q1.rc", 0.0},
        {"onoise.q1.re", 0.0},
        {"onoise.q1.1overf", 0.0},
    };
    double sum = 0;
    for (const Case &k : cases) {
        for (size_t p = 0; p < dens->points.size(); p++) {
            EXPECT_NEAR(dens->value(k.name, p), k.expected, 1e-6 * k.expected) << k.name;
        }
        // The sources are uncorrelated, so their densities add up to the device's total.
        sum += k.expected;
    }
    EXPECT_NEAR(dens->value("onoise.q1"), sum, 1e-6 * sum);
}

TEST(BjtNoise, FlickerFollowsTheBaseCurrentPowerLaw)
{
    NoiseStage n(1e-16, 1.2);
    ASSERT_EQ(n.run(), OK);
    const smallsig::PlotRecord *dens = nullptr;
    for (const smallsig::PlotRecord &p : n.plots())
        for (const std::string &name : p.names)
            if (name == "onoise.q1.1overf") dens = &p;
    ASSERT_NE(dens, nullptr);
    const double ib = n.ask(n.q1, "ib");
    const double gm = n.ask(n.q1, "gm"), gpi = n.ask(n.q1, "gpi"), gx = n.ask(n.q1, "gx");
    const double base = gm * NoiseStage::RL / (gx + gpi);
    for (size_t p = 0; p < dens->points.size(); p++) {
        const double f = dens->refs[p];
        // The 1e-16 and 1.2 repeat the kf and af given to the constructor and must change with
        // them. The 1/f factor makes the density at 1 kHz a tenth of that at 100 Hz.
        const double expected = base * base * 1e-16 * std::pow(ib, 1.2) / f;
        EXPECT_NEAR(dens->value("onoise.q1.1overf", p), expected, 1e-6 * expected) << f;
    }
}

TEST(BjtNoise, NoNamesWithoutPointsPerSummary)
{
    NoiseStage n(0, 0);
    // Has to be set before the run, which reads the job.
    n.noise->ptsPerSum = 0;
    ASSERT_EQ(n.run(), OK);
    for (const smallsig::PlotRecord &p : n.plots())
        for (const std::string &name : p.names) EXPECT_EQ(name.find("q1"), std::string::npos) << name;
    // the circuit totals still hold the transistor's noise: clearly more than the load's 4kT RL
    bool seen = false;
    for (const smallsig::PlotRecord &p : n.plots()) {
        if (std::find(p.names.begin(), p.names.end(), "onoise") == p.names.end()) continue;
        seen = true;
        // Collector shot noise relative to the load's is ic RL / (2 Vt), so it alone gives the 10
        // % margin once ic is above about 1 uA.
        EXPECT_GT(p.value("onoise"), 1.1 * NOISE_FOUR_K * 300.15 * NoiseStage::RL);
    }
    // Without this, a run that left no onoise plot would pass with nothing compared.
    EXPECT_TRUE(seen);
}
