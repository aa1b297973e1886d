// Distortion analysis: refusals, plot names and point counts of each sweep, all-zero plots of a
// linear circuit, the products of a fake nonlinearity against hand formulas (every solve frequency,
// response and scale factor), the source inputs, and runs of other analyses after a distortion run.
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "kernel/acan.h"
#include "kernel/distoan.h"
#include "kernel/distokernels.h"
#include "tests/kernel/cktfake.h"
#include "tests/kernel/smallsig_bench.h"

using smallsig::PlotRecord;
using C = std::complex<double>;

namespace {

const double TWO_PI = 6.283185307179586;

// A nonlinearity from its terminal a to ground, current D v^2 + T v^3: it injects the product of
// each mode into node a and records what it saw.
struct DistoLog {
    // Coefficients of the square and cubic terms. They live in the log rather than in an instance,
    // so each fake instance in a circuit shares them, and nonlinearity() sets them before the run.
    double d = 0, t = 0;
    // One entry per call, in step with omegas. Entry 0 belongs to the set-up call, so the calls of
    // the first point start at entry 1; f1 has no set-up entry and is indexed by the point alone.
    std::vector<int> modes;
    std::vector<double> omegas;
    std::vector<C> f1;  // the f1 response at node a, at each mode 4 call
};
// A global because the disto slot is handed only the mode, the models and the circuit, which
// leaves no way to pass a log in.
DistoLog dlog;

C at(const double *re, const double *im, int n) { return C(re[n], im[n]); }

// Reads the responses already solved for this point from the current job, forms the product of the
// requested mode with the disto1 kernels, and adds it to the right-hand side at the terminal.
// Every call is logged first, even one that goes on to be refused.
ErrorCode fake_disto(int mode, Model *models, SimCircuit *ckt)
{
    dlog.modes.push_back(mode);
    dlog.omegas.push_back(ckt->omega);
    auto *job = reinterpret_cast<DistoJob *>(ckt->curJob);
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            const int n = i->nodes[0];
            // The set-up call is only logged: it neither reads the job's response vectors nor
            // touches the right-hand side.
            if (mode == DISTO_SETUP)
                continue;
            const C p1 = at(job->f1Re, job->f1Im, n);
            double re = 0, im = 0;
            switch (mode) {
            case DISTO_2F1:
                // Pushed once per instance, so f1[k] means point k only while the circuit holds a
                // single fake device.
                dlog.f1.push_back(p1);
                re = disto1_2f1_re(dlog.d, p1.real(), p1.imag());
                im = disto1_2f1_im(dlog.d, p1.real(), p1.imag());
                break;
            case DISTO_3F1: {
                // The third harmonic mixes f1 with the second harmonic, so the 2f1 system must
                // have been solved at this same point before this mode is called.
                const C p2 = at(job->twoF1Re, job->twoF1Im, n);
                re = disto1_3f1_re(dlog.d, dlog.t, p1.real(), p1.imag(), p2.real(), p2.imag());
                im = disto1_3f1_im(dlog.d, dlog.t, p1.real(), p1.imag(), p2.real(), p2.imag());
                break;
            }
            case DISTO_F1PLUSF2:
            case DISTO_F1MINUSF2: {
                C p2 = at(job->f2Re, job->f2Im, n);
                // Subtracting f2 means using its component at the negative frequency, which is the
                // complex conjugate of the stored response. The f1+f2 mode takes the response as
                // it is.
                if (mode == DISTO_F1MINUSF2)
                    p2 = std::conj(p2);
                re = disto1_f12_re(dlog.d, p1.real(), p1.imag(), p2.real(), p2.imag());
                im = disto1_f12_im(dlog.d, p1.real(), p1.imag(), p2.real(), p2.imag());
                break;
            }
            case DISTO_2F1MINUSF2: {
                // Three earlier solves of the point feed this product: f2 (conjugated, as it is
                // subtracted), 2f1, and f1-f2. Mode 8 therefore has to come after modes 4 and 7.
                const C p2 = std::conj(at(job->f2Re, job->f2Im, n)), p3 = at(job->twoF1Re, job->twoF1Im, n),
                        p4 = at(job->diffRe, job->diffIm, n);
                re = disto1_2f12_re(dlog.d, dlog.t, p1.real(), p1.imag(), p2.real(), p2.imag(), p3.real(), p3.imag(),
                                    p4.real(), p4.imag());
                im = disto1_2f12_im(dlog.d, dlog.t, p1.real(), p1.imag(), p2.real(), p2.imag(), p3.real(), p3.imag(),
                                    p4.real(), p4.imag());
                break;
            }
            // Reached only when the circuit holds an instance of this type; with no instance the
            // loops are empty and an unknown mode returns OK from here.
            default: return E_BADPARM;
            }
            // Added, not assigned, because the right-hand side is shared by all devices that
            // inject at this node.
            ckt->rhs[n] += re;
            ckt->irhs[n] += im;
        }
    }
    return OK;
}

// Registers the fake type before the bench's circuit is made, so that its model lists cover it.
struct FakeNonlinearity {
    // Both the slot the fake type occupies and the type count to go back to on destruction.
    int saved;
    DeviceType type;
    FrontEndCallbacks *front;
    FakeNonlinearity()
    {
        { simbench::Circuit warm; }  // the built-in types are registered by the first circuit
        // The front end is saved here and put back by the destructor, so a test leaves the global
        // callbacks as it found them.
        front = ckt_front_end;
        ckt_front_end = &simbench::callbacks();
        saved = DEVcount;
        type = make_fake_type("DistoFake");
        type.disto = fake_disto;
        // The global table points into this object, so the slot must be cleared before the object
        // dies; the destructor does that.
        DEVices[DEVcount++] = &type;
        // Both logs are global and would otherwise carry calls and coefficients over from the test
        // before.
        fake_log = FakeLog();
        dlog = DistoLog();
    }
    ~FakeNonlinearity()
    {
        DEVices[saved] = nullptr;
        DEVcount = saved;
        ckt_front_end = front;
    }
};

// The order of the bases matters. They are built left to right, so the type is registered before
// the bench, and destroyed in reverse, so the bench is gone before the type is taken out of the
// table.
struct Disto : FakeNonlinearity, smallsig::Bench {
    // Null until sweep() makes the job; f2overf1() and expect_released() dereference it and must
    // come later.
    DistoJob *disto = nullptr;

    // Makes the job and sets it up through the parameter interface. The step type serves as the id
    // of a flag parameter, which is why it is passed where the other calls pass 6 (steps), 4
    // (start) and 5 (stop).
    DistoJob *sweep(int stepType, int steps, double start, double stop)
    {
        disto = reinterpret_cast<DistoJob *>(job(AN_DISTO, "disto1"));
        ParmValue v{};
        v.iValue = 1;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, stepType, &v), OK);
        v.iValue = steps;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, 6, &v), OK);
        v.rValue = start;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, 4, &v), OK);
        v.rValue = stop;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, 5, &v), OK);
        return disto;
    }
    // Sets f2 as a fraction of the start frequency, which also switches the run from harmonics to
    // intermodulation products. With a start of 1 kHz, 0.9 puts f2 at 900 Hz for the whole sweep.
    void f2overf1(double ratio)
    {
        ParmValue v{};
        v.rValue = ratio;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, 7, &v), OK);
    }
    void nonlinearity(const char *node, double d, double t)
    {
        add("DistoFake", "x1", {node, "0"});
        dlog.d = d;
        dlog.t = t;
    }
    // Returns the first plot of that title, or null, which tests also use to show that a plot was
    // not made. The pointer goes into the recorder's own list, so it must not be kept across a
    // clear or another run.
    const PlotRecord *plot(const std::string &title) const
    {
        for (const PlotRecord &p : smallsig::rec().plots)
            if (p.title == title)
                return &p;
        return nullptr;
    }
    C value(const PlotRecord &p, const char *name, size_t k) const
    {
        return C(p.value(name, k, 0), p.value(name, k, 1));
    }
    // After a run, finished or stopped early, the job must hold neither result tables nor any of
    // the seven pairs of response vectors.
    void expect_released() const
    {
        for (int n = 0; n < 14; n++)
            EXPECT_EQ(disto->results[n], nullptr) << n;
        const double *vectors[] = {disto->f1Re,   disto->f1Im,   disto->twoF1Re,        disto->twoF1Im,
                                   disto->threeF1Re, disto->threeF1Im, disto->f2Re,    disto->f2Im,
                                   disto->sumRe,  disto->sumIm,  disto->diffRe,         disto->diffIm,
                                   disto->twoF1MinusF2Re, disto->twoF1MinusF2Im};
        for (const double *v : vectors)
            EXPECT_EQ(v, nullptr);
    }
};

// in - r1 - a, a - r2 - ground, a - c1 - ground, with the source v1 at in.
struct Network {
    // Seen from a, the resistors make 500 ohm, so with 100 nF the corner lies at 2e4 rad/s, about
    // 3.2 kHz. Sweeps from 1 to 10 kHz cross it, and a solve at a wrong frequency shows in both
    // magnitude and phase.
    double r1 = 1e3, r2 = 1e3, c = 1e-7;
    // Impedance from a to ground with the source shorted: r1, r2 and c in parallel. It turns a
    // current injected at a into the voltage there.
    C z(double omega) const { return 1.0 / C(1 / r1 + 1 / r2, omega * c); }
    // the response at a to an input of magnitude m and phase (degrees) at the source, halved
    C first(double omega, double m, double phase) const
    {
        // A cosine of peak m is two phasors of m/2 at plus and minus its frequency, and the
        // analysis works with one of them. At low frequency 0.8 V gives 0.5 x 0.8 / 1k x 500 = 0.2
        // V at a.
        return 0.5 * std::polar(m, phase * M_PI / 180) / r1 * z(omega);
    }
};

void build(Disto &c, const Network &n, bool withF2)
{
    Instance *v1 = c.add("Vsource", "v1", {"in", "0"});
    EXPECT_EQ(c.set_vector(v1, "distof1", {0.8, 30.0}), OK);
    if (withF2) {
        EXPECT_EQ(c.set_vector(v1, "distof2", {0.5, -45.0}), OK);
    }
    EXPECT_EQ(c.set(c.add("Resistor", "r1", {"in", "a"}), "resistance", n.r1), OK);
    EXPECT_EQ(c.set(c.add("Resistor", "r2", {"a", "0"}), "resistance", n.r2), OK);
    EXPECT_EQ(c.set(c.add("Capacitor", "c1", {"a", "0"}), "capacitance", n.c), OK);
}

void expect_close(C got, C expected, const std::string &what)
{
    // The bound is relative, with a floor of 1e-18 so that an expected value of zero still has a
    // tolerance.
    EXPECT_NEAR(std::abs(got - expected), 0.0, 1e-9 * std::abs(expected) + 1e-18) << what << " " << got << " vs "
                                                                                   << expected;
}

}  // namespace

TEST(Disto, RefusalsAndTheirMessages)
{
    struct Case {
        int type, steps;
        double start, stop;
        const char *message;
        ErrorCode code;  // a refusal with its message says nothing more after it
    };
    const Case cases[] = {
        {1, 0, 1, 1e3, "Error: .disto number of steps <= 0 \n", E_REFUSED},
        {3, -2, 1, 1e3, "Error: .disto number of steps <= 0 \n", E_REFUSED},
        {1, 10, 1e3, 1e3, "Error: .disto start freq >= stop freq\n", E_REFUSED},
        {2, 10, 2e3, 1e3, "Error: .disto start freq >= stop freq\n", E_REFUSED},
        {1, 10, -5, 1e3, "Error: .disto start freq <= 0 \n", E_REFUSED},
        {1, 1, 100, 1e308, "Error: .disto frequency sweep out of range\n", E_REFUSED},
        {0, 10, 1, 1e3, "", E_BADPARM},  // no step type: refused without a message
    };
    for (const Case &k : cases) {
        Disto c;
        c.add("Resistor", "r1", {"in", "0"});
        // Starts from a valid job and then overwrites its fields directly, so the refusal under
        // test is the run's own and not that of the parameter setter.
        c.sweep(1, 1, 1, 2);
        c.disto->stepType = k.type;
        c.disto->numSteps = k.steps;
        c.disto->startFreq = k.start;
        c.disto->stopFreq = k.stop;
        StreamCapture errors(&ErrorStream);
        EXPECT_EQ(c.run(), k.code) << k.message;
        EXPECT_EQ(errors.text(), k.message);
        EXPECT_TRUE(c.plots().empty()) << k.message;  // refused before the operating point
    }
}

TEST(Disto, LinearCircuitGivesZeroHarmonicsAtEveryPlannedPoint)
{
    Disto c;
    Network n;
    build(c, n, false);
    c.sweep(STEP_DECADE, 10, 1, 1e7);
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(c.plots().size(), 3u);
    EXPECT_EQ(c.plots()[0].title, "DISTORTION - operating pt.");
    EXPECT_EQ(c.plots()[1].title, "DISTORTION - 2nd harmonic");
    EXPECT_EQ(c.plots()[2].title, "DISTORTION - 3rd harmonic");
    EXPECT_EQ(static_cast<const char *>(c.disto->head.name), std::string("disto1"));  // name restored
    for (int p = 1; p <= 2; p++) {
        const PlotRecord &plot = c.plots()[p];
        EXPECT_EQ(plot.refName, "frequency");
        EXPECT_EQ(plot.refType, 4);
        EXPECT_EQ(plot.dataType, 8);
        EXPECT_EQ((int)plot.names.size(), c.ckt->eqCount - 1);
        EXPECT_TRUE(plot.ended);
        // Seven decades of ten steps plus the starting point: 7 x 10 + 1 = 71.
        ASSERT_EQ(plot.refs.size(), 71u);
        for (size_t k = 0; k < plot.refs.size(); k++) {
            EXPECT_NEAR(plot.refs[k], std::pow(10.0, k / 10.0), 1e-9 * plot.refs[k]);
            // Each point holds a real and an imaginary part per name; ground has no name, hence
            // eqCount - 1 above.
            ASSERT_EQ(plot.points[k].size(), 2 * plot.names.size());
            for (double v : plot.points[k])
                EXPECT_EQ(v, 0.0) << plot.title << " point " << k;
        }
    }
    c.expect_released();
}

TEST(Disto, LinearSweepStoresOnePointPastItsPlan)
{
    Disto c;
    Network n;
    build(c, n, false);
    c.sweep(STEP_LINEAR, 4, 1e3, 2e3);
    ASSERT_EQ(c.run(), OK);
    // The span is divided by steps + 1: 1000 Hz / 5 = 200 Hz. Both ends are stored, so 4 steps
    // give 6 points.
    EXPECT_DOUBLE_EQ(c.disto->freqDelta, 200.0);
    const PlotRecord *second = c.plot("DISTORTION - 2nd harmonic");
    ASSERT_NE(second, nullptr);
    const std::vector<double> expected = {1000, 1200, 1400, 1600, 1800, 2000};
    ASSERT_EQ(second->refs.size(), expected.size());
    for (size_t k = 0; k < expected.size(); k++)
        EXPECT_NEAR(second->refs[k], expected[k], 1e-9);
    EXPECT_EQ(c.plot("DISTORTION - 3rd harmonic")->refs.size(), expected.size());
}

TEST(Disto, LongSweepsKeepEveryPoint)
{
    Disto c;
    Network n;
    build(c, n, false);
    c.nonlinearity("a", 1e-3, 1e-4);
    c.sweep(STEP_LINEAR, 5000, 1e3, 2e3);
    ASSERT_EQ(c.run(), OK);
    for (const char *title : {"DISTORTION - 2nd harmonic", "DISTORTION - 3rd harmonic"}) {
        const PlotRecord *p = c.plot(title);
        ASSERT_NE(p, nullptr);
        // As in the short linear sweep, the count is steps + 2.
        ASSERT_EQ(p->refs.size(), 5002u) << title;
        EXPECT_NEAR(p->refs.back(), 2e3, 1e-6);
    }
    // the last point is the product of its own frequency
    const PlotRecord &second = *c.plot("DISTORTION - 2nd harmonic");
    const double w = TWO_PI * second.refs.back();
    const C v1 = n.first(w, 0.8, 30.0);
    expect_close(c.value(second, "a", 5001), 2.0 * n.z(2 * w) * 1e-3 * v1 * v1, "last point");
    c.expect_released();
}

TEST(Disto, HarmonicsOfANonlinearityFollowTheirFormulas)
{
    Disto c;
    Network n;
    build(c, n, false);
    // Both coefficients are nonzero, so the third harmonic has a direct cubic part and a part
    // mixed from the second harmonic, and a loss of either would show.
    const double D = 2e-3, T = -5e-4;
    c.nonlinearity("a", D, T);
    c.sweep(STEP_OCTAVE, 1, 1e3, 4e3);
    ASSERT_EQ(c.run(), OK);
    const PlotRecord *second = c.plot("DISTORTION - 2nd harmonic"), *third = c.plot("DISTORTION - 3rd harmonic");
    ASSERT_TRUE(second && third);
    ASSERT_EQ(second->refs.size(), 3u);
    // the set-up once, then modes 4 and 5 at 2 w1 and 3 w1 for each point
    std::vector<int> modes = {1};
    for (int k = 0; k < 3; k++) {
        modes.push_back(4);
        modes.push_back(5);
    }
    EXPECT_EQ(dlog.modes, modes);
    for (size_t k = 0; k < 3; k++) {
        const double w = TWO_PI * second->refs[k];
        // Entry 0 is the set-up and each point adds two calls, so point 2 is found at entries 5
        // and 6.
        EXPECT_DOUBLE_EQ(dlog.omegas[1 + 2 * k], 2 * w);
        EXPECT_DOUBLE_EQ(dlog.omegas[2 + 2 * k], 3 * w);
        const C v1 = n.first(w, 0.8, 30.0);
        expect_close(dlog.f1[k], v1, "f1 response");
        const C v2 = n.z(2 * w) * D * v1 * v1;
        // v2 enters here unscaled, as the kernels see it. The factor 2 belongs only to the plotted
        // values, where it undoes the halving of the inputs.
        const C v3 = n.z(3 * w) * (T * v1 * v1 * v1 + 2.0 * D * v1 * v2);
        expect_close(c.value(*second, "a", k), 2.0 * v2, "2nd harmonic");
        expect_close(c.value(*third, "a", k), 2.0 * v3, "3rd harmonic");
        // the source holds its node at zero for the products
        expect_close(c.value(*second, "in", k), 0.0, "2nd harmonic at the source");
        EXPECT_DOUBLE_EQ(third->refs[k], second->refs[k]);
    }
    c.expect_released();
    // the circuit's previous solution holds a copy of the last point output, ground 0
    const int a = c.node("a")->number;
    // The third harmonic is the last plot written, so its final point is what remains in the
    // circuit.
    expect_close(C(c.ckt->rhsOld[a], c.ckt->irhsOld[a]), c.value(*third, "a", 2), "last point");
    EXPECT_EQ(c.ckt->rhsOld[0], 0.0);
    EXPECT_EQ(c.ckt->irhsOld[0], 0.0);
}

TEST(Disto, IntermodulationProductsWithAFixedSecondFrequency)
{
    Disto c;
    Network n;
    build(c, n, true);
    const double D = 1.5e-3, T = 4e-4;
    c.nonlinearity("a", D, T);
    c.sweep(STEP_DECADE, 2, 1e3, 1e4);
    c.f2overf1(0.9);
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(c.plots().size(), 4u);
    EXPECT_EQ(c.plots()[1].title, "DISTORTION - IM: f1+f2");
    EXPECT_EQ(c.plots()[2].title, "DISTORTION - IM: f1-f2");
    EXPECT_EQ(c.plots()[3].title, "DISTORTION - IM: 2f1-f2");
    EXPECT_EQ(c.plot("DISTORTION - 2nd harmonic"), nullptr);
    // 0.9 times the 1 kHz start, not times the f1 of each point.
    const double w2 = TWO_PI * 900;
    EXPECT_DOUBLE_EQ(c.disto->omega2, w2);
    const size_t points = c.plots()[1].refs.size();
    ASSERT_EQ(points, 3u);
    for (size_t k = 0; k < points; k++) {
        const double w1 = TWO_PI * c.plots()[1].refs[k];
        // mode 4, then 6, 7 and 8 at their sum and difference frequencies
        ASSERT_EQ(dlog.modes[1 + 4 * k], 4);
        EXPECT_DOUBLE_EQ(dlog.omegas[2 + 4 * k], w1 + w2);
        EXPECT_DOUBLE_EQ(dlog.omegas[3 + 4 * k], w1 - w2);
        EXPECT_DOUBLE_EQ(dlog.omegas[4 + 4 * k], 2 * w1 - w2);
        const C v1 = n.first(w1, 0.8, 30.0), vf2 = n.first(w2, 0.5, -45.0);
        const C v2f1 = n.z(2 * w1) * D * v1 * v1;
        const C sum = n.z(w1 + w2) * D * v1 * vf2;
        const C diff = n.z(w1 - w2) * D * v1 * std::conj(vf2);
        // The kernel's product is a third of the full mixing current, and the plot factor 6 is
        // that 3 times the 2 for halved inputs. The 4 before v1 x diff arises because diff is
        // still without its own factor 2 for the two orders of f1 and f2.
        const C im3 = n.z(2 * w1 - w2) *
                      ((3.0 * T * v1 * v1 * std::conj(vf2) + D * (2.0 * std::conj(vf2) * v2f1 + 4.0 * v1 * diff)) / 3.0);
        expect_close(c.value(c.plots()[1], "a", k), 4.0 * sum, "f1+f2");
        expect_close(c.value(c.plots()[2], "a", k), 4.0 * diff, "f1-f2");
        expect_close(c.value(c.plots()[3], "a", k), 6.0 * im3, "2f1-f2");
    }
    // Three points of four calls each and one set-up: 13.
    EXPECT_EQ(dlog.modes.size(), 1 + 4 * points);
    c.expect_released();
}

TEST(Disto, SecondFrequencyWithoutAnF2InputStopsAfterTheFirstSolves)
{
    Disto c;
    Network n;
    build(c, n, false);
    c.nonlinearity("a", 1e-3, 0);
    c.sweep(STEP_DECADE, 10, 1e3, 1e4);
    c.f2overf1(0.9);
    ASSERT_EQ(c.run(), 115);
    ASSERT_NE(ckt_pending_message, nullptr);
    EXPECT_STREQ(ckt_pending_message, "No source with distortion input");
    // The missing input is noticed only when f2 is to be solved, after f1 and 2f1 of the first
    // point; no product with f2 is ever asked for.
    EXPECT_EQ(dlog.modes, (std::vector<int>{1, 4}));
    ASSERT_EQ(c.plots().size(), 1u);  // the operating point's only
    c.expect_released();
}

TEST(Disto, CurrentSourceInputsAddAtTheirNode)
{
    Disto c;
    Instance *i1 = c.add("Isource", "i1", {"a", "0"});
    Instance *i2 = c.add("Isource", "i2", {"a", "0"});
    EXPECT_EQ(c.set_vector(i1, "distof1", {1.0, 90.0}), OK);
    // A vector of one element gives the magnitude alone; the phase is then taken as zero.
    EXPECT_EQ(c.set_vector(i2, "distof1", {2.0}), OK);
    EXPECT_EQ(c.set(c.add("Resistor", "r1", {"a", "0"}), "resistance", 10.0), OK);
    c.nonlinearity("a", 1e-2, 0);
    c.sweep(STEP_LINEAR, 1, 10, 20);
    ASSERT_EQ(c.run(), OK);
    ASSERT_FALSE(dlog.f1.empty());
    // half of each input into I+, through 10 ohm
    const C v1 = 10.0 * (0.5 * C(0, 1) + 0.5 * 2.0);
    expect_close(dlog.f1[0], v1, "f1 response");
    expect_close(c.value(*c.plot("DISTORTION - 2nd harmonic"), "a", 0), 2.0 * 10.0 * 1e-2 * v1 * v1, "2nd harmonic");
}

TEST(Disto, OtherAnalysesRunAfterADistortionRun)
{
    Disto c;
    Network n;
    build(c, n, false);
    // A separate source and node carry the AC input, while the distortion source has none. The AC
    // plot must then show 1 at b and 0 at a, with nothing left over from the distortion solves.
    Instance *v1 = c.add("Vsource", "v2", {"b", "0"});
    EXPECT_EQ(c.set_vector(v1, "ac", {1.0, 0.0}), OK);
    EXPECT_EQ(c.set(c.add("Resistor", "r3", {"b", "0"}), "resistance", 50.0), OK);
    c.nonlinearity("a", 2e-3, 1e-3);
    c.sweep(STEP_LINEAR, 2, 1e3, 3e3);
    ASSERT_EQ(c.run(), OK);
    // A copy, since the recorder's list is cleared before the second run.
    const std::vector<PlotRecord> first = c.plots();

    // the same task with an AC job: AC runs first, then the distortion again
    ACJob *ac = reinterpret_cast<ACJob *>(c.job(AN_AC, "ac1"));
    ac->stepType = STEP_DECADE;
    ac->numSteps = 1;
    ac->startFreq = 100;
    ac->stopFreq = 1e4;
    c.plots().clear();
    ASSERT_EQ(c.run(), OK);
    const PlotRecord *acPlot = nullptr;
    for (const PlotRecord &p : c.plots())
        if (p.title == "ac1")
            acPlot = &p;
    ASSERT_NE(acPlot, nullptr);
    ASSERT_EQ(acPlot->refs.size(), 3u);
    for (size_t k = 0; k < 3; k++) {
        expect_close(C(acPlot->value("a", k, 0), acPlot->value("a", k, 1)), 0.0, "a has no AC input");
        expect_close(C(acPlot->value("b", k, 0), acPlot->value("b", k, 1)), 1.0, "b follows its source");
    }
    // the distortion plots come out as they did the first time
    for (const char *title : {"DISTORTION - 2nd harmonic", "DISTORTION - 3rd harmonic"}) {
        const PlotRecord *again = c.plot(title);
        ASSERT_NE(again, nullptr);
        const PlotRecord *before = nullptr;
        for (const PlotRecord &p : first)
            if (p.title == title)
                before = &p;
        ASSERT_NE(before, nullptr);
        // The frequencies must repeat exactly, whereas the solved values below are allowed a
        // rounding difference.
        EXPECT_EQ(again->refs, before->refs);
        ASSERT_EQ(again->points.size(), before->points.size());
        for (size_t k = 0; k < again->points.size(); k++)
            for (size_t v = 0; v < again->points[k].size(); v++)
                EXPECT_NEAR(again->points[k][v], before->points[k][v], 1e-12 * (1 + std::fabs(before->points[k][v])));
    }
    c.expect_released();

    // and a transient after it all
    AnalysisJob *tran = c.job(AN_TRAN, "tran1");
    ParmValue v{};
    v.rValue = 1e-5;
    EXPECT_EQ(setAnalysisParm(c.ckt, tran, 3, &v), OK);
    v.rValue = 1e-4;
    EXPECT_EQ(setAnalysisParm(c.ckt, tran, 2, &v), OK);
    // The task now holds all three jobs, so this run goes through AC and distortion again as well
    // as the transient.
    EXPECT_EQ(c.run(), OK);
}

TEST(Disto, QueryScaleAndUnknownModes)
{
    Disto c;
    c.add("Resistor", "r1", {"in", "0"});
    DistoJob *job = c.sweep(STEP_OCTAVE, 7, 10, 1e3);
    c.f2overf1(0.75);
    const AnalysisType *an = ckt_analyses[AN_DISTO];
    struct Query {
        int id;
        bool real;
        double expected;
    };
    // The ids 1 to 3 are flags for the step types, of which only the chosen one reads 1.
    const Query queries[] = {{1, false, 0}, {2, false, 1}, {3, false, 0}, {4, true, 10},
                             {5, true, 1e3}, {6, false, 7}, {7, true, 0.75}};
    for (const Query &q : queries) {
        ParmValue v{};
        ASSERT_EQ(an->query(c.ckt, &job->head, q.id, &v), OK) << q.id;
        EXPECT_EQ(q.real ? v.rValue : (double)v.iValue, q.expected) << q.id;
    }
    ParmValue v{};
    EXPECT_EQ(an->query(c.ckt, &job->head, 8, &v), E_BADPARM);

    struct Scale {
        int mode;
        ErrorCode result;
        double factor;
    };
    // Single-tone modes scale by 2, the sum and difference by 4 and 2f1-f2 by 6. A refused mode
    // must leave the data alone, which the factor 1 checks.
    const Scale scales[] = {{2, OK, 2}, {3, OK, 2}, {4, OK, 2}, {5, OK, 2}, {6, OK, 4},
                            {7, OK, 4}, {8, OK, 6}, {1, E_BADPARM, 1}, {9, E_BADPARM, 1}, {0, E_BADPARM, 1}};
    for (const Scale &s : scales) {
        // The entries that are compared start at 1, so after scaling they equal the factor itself.
        // With a size of 2, entry 3 lies past the range and entry 0 is the frequency.
        double re[4] = {5, 1, -2, 3}, im[4] = {0, 0.5, 1, -1};
        EXPECT_EQ(disto_scale(s.mode, re, im, 2, job), s.result) << s.mode;
        EXPECT_EQ(re[0], 5.0);  // the frequency entry stays
        EXPECT_EQ(re[1], s.factor) << s.mode;
        EXPECT_EQ(im[2], s.factor) << s.mode;
        EXPECT_EQ(re[3], 3.0);  // past the size
    }

    c.disto->stepType = STEP_LINEAR;
    // Takes back the ratio set above, so the run needs no f2 input and leaves a circuit ready for
    // the direct calls below.
    c.disto->f2Wanted = 0;
    ASSERT_EQ(c.run(), OK);
    // Device routines find the job through the circuit, so it has to be set before calling
    // disto_devices outside a run.
    c.ckt->curJob = &job->head;
    // Modes 2 and 3 are refused here although disto_scale accepts them: they name the plain f1 and
    // f2 responses, for which devices have no product to inject.
    for (int mode : {0, 2, 3, 11, -1})
        EXPECT_EQ(disto_devices(c.ckt, mode), E_BADPARM) << mode;
}
