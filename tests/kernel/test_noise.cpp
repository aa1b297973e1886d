// Noise analysis: thermal noise of a divider against hand values (output and input referred,
// integrated over a flat band), the sweep's points, the per-source summaries, and pause and resume.
#include <cmath>

#include "kernel/noisedefs.h"
#include "tests/kernel/smallsig_bench.h"

using simbench::intern;
using smallsig::Bench;
using smallsig::PlotRecord;

namespace {

// Four times Boltzmann's constant times 300.15 K, about 1.6576e-20 J. The expected densities are
// this times a resistance for a voltage, or divided by one for a current: 500 ohm gives about
// 8.29e-18 V^2/Hz.
const double FOUR_KT = 5.5224904e-23 * 300.15;

// v1 (ac 1) at in; r1 from in to out, r2 from out to ground; equal resistors halve the input.
struct Divider : Bench {
    // Kept so that a test can change the reference node or ptsPerSum between construction and the
    // run.
    NoiseJob *noise;
    // The gain is r2 / (r1 + r2) and the output sees r1 parallel to r2: 1000 and 3000 give 3/4 and
    // 750 ohm. No reference node is set here, so a test that needs one fills in outputRef itself.
    explicit Divider(double r1 = 1000, double r2 = 1000)
    {
        Instance *v1 = add("Vsource", "v1", {"in", "0"});
        set(v1, "acmag", 1.0);
        set(add("Resistor", "r1", {"in", "out"}), "resistance", r1);
        set(add("Resistor", "r2", {"out", "0"}), "resistance", r2);
        noise = (NoiseJob *)job(AN_NOISE, "noise1");
        noise->output = (char *)intern("out");
        noise->input = (char *)intern("v1");
        sweep(STEP_DECADE, 10, 1000, 1);
    }
    // The meaning of n follows the type. For decades and octaves it is the points in each one, so
    // 10 to 1000 with n = 1 gives 10, 100, 1000. For a linear sweep it is the points strictly
    // between the ends, so 0 to 100 with n = 4 steps by 100 / 5 = 20.
    void sweep(int type, double start, double stop, int n)
    {
        noise->stepType = type;
        noise->startFreq = start;
        noise->stopFreq = stop;
        noise->numSteps = n;
    }
};

// The tolerance scales with the expected value because the densities lie near 1e-17, where a fixed
// 1e-9 would accept nearly anything. An expected value of 0 leaves no tolerance at all.
void expect_near_rel(double actual, double expected, double rel = 1e-9)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << "expected " << expected;
}

}  // namespace

TEST(Noise, DividerDensityAndIntegral)
{
    Divider c;
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(c.plots().size(), 2u);
    const PlotRecord &dens = c.plots()[0];
    EXPECT_EQ(dens.title, "Noise Spectral Density Curves - (V^2 or A^2)/Hz");
    EXPECT_EQ(dens.refName, "frequency");
    EXPECT_EQ(dens.names, (std::vector<std::string>{"onoise", "inoise"}));
    ASSERT_EQ(dens.refs.size(), 3u);
    // both resistors' 4kTG through the parallel 500 ohm: 4kT x 500; the gain is 1/2
    for (size_t k = 0; k < 3; k++) {
        expect_near_rel(dens.refs[k], 10 * std::pow(10.0, (double)k));
        expect_near_rel(dens.value("onoise", k), FOUR_KT * 500);
        // Referring noise to the input divides by the gain squared, and 1 / (1/2)^2 = 4.
        expect_near_rel(dens.value("inoise", k), FOUR_KT * 500 * 4);
    }
    EXPECT_TRUE(dens.ended);

    const PlotRecord &total = c.plots()[1];
    EXPECT_EQ(total.title, "Integrated Noise - V^2 or A^2");
    EXPECT_EQ(total.refName, "");
    EXPECT_EQ(total.names, (std::vector<std::string>{"onoise_total", "inoise_total"}));
    // The integrals are single numbers over the whole band, hence one point and an empty reference
    // name.
    ASSERT_EQ(total.points.size(), 1u);
    // a flat density over 10 Hz .. 1 kHz; the first point adds nothing
    expect_near_rel(total.value("onoise_total"), FOUR_KT * 500 * 990, 1e-6);
    expect_near_rel(total.value("inoise_total"), FOUR_KT * 500 * 4 * 990, 1e-6);
    EXPECT_TRUE(total.ended);
}

TEST(Noise, CurrentSourceInput)
{
    // i1 (ac 1) into out, r from out to ground: the gain is 1k ohm
    Bench c;
    Instance *i1 = c.add("Isource", "i1", {"0", "out"});
    c.set(i1, "acmag", 1.0);
    c.set(c.add("Resistor", "r", {"out", "0"}), "resistance", 1000.0);
    NoiseJob *noise = (NoiseJob *)c.job(AN_NOISE, "noise1");
    noise->output = (char *)intern("out");
    noise->input = (char *)intern("i1");
    noise->stepType = STEP_OCTAVE;
    noise->startFreq = 100;
    noise->stopFreq = 400;
    noise->numSteps = 1;
    ASSERT_EQ(c.run(), OK);
    const PlotRecord &dens = c.plots().at(0);
    ASSERT_EQ(dens.refs, (std::vector<double>{100, 200, 400}));
    // Index 1 is 200 Hz. The output density is 4kT x 1000; divided by the squared gain of 1e6 it
    // becomes 4kT / 1000, a current density at the input.
    expect_near_rel(dens.value("onoise", 1), FOUR_KT * 1000);
    expect_near_rel(dens.value("inoise", 1), FOUR_KT / 1000);
}

TEST(Noise, SweepPoints)
{
    struct Case {
        int type;
        double start, stop;
        int n;
        std::vector<double> refs;
        // False where start equals stop: one frequency spans no band, so the run yields the
        // density plot alone.
        bool integrated;
    };
    const Case cases[] = {
        {STEP_LINEAR, 0, 100, 4, {0, 20, 40, 60, 80, 100}, true},
        {STEP_LINEAR, 50, 50, 4, {50}, false},
        {STEP_DECADE, 50, 50, 4, {50}, false},
        {STEP_OCTAVE, 50, 50, 4, {50}, false},
    };
    for (const Case &k : cases) {
        Divider c;
        c.sweep(k.type, k.start, k.stop, k.n);
        ASSERT_EQ(c.run(), OK);
        ASSERT_EQ(c.plots().size(), k.integrated ? 2u : 1u) << k.type;
        ASSERT_EQ(c.plots()[0].refs.size(), k.refs.size());
        for (size_t p = 0; p < k.refs.size(); p++)
            EXPECT_NEAR(c.plots()[0].refs[p], k.refs[p], 1e-9);
        if (k.integrated)
            expect_near_rel(c.plots()[1].value("onoise_total"), FOUR_KT * 500 * 100, 1e-6);
    }
}

TEST(Noise, SweepAtTheTopOfTheRange)
{
    Divider c;
    // The stop is close to the limit but still fits: 2 pi x 1e307 is about 6.3e307, below the
    // largest double of about 1.8e308. One decade further, the product overflows.
    c.sweep(STEP_DECADE, 1e305, 1e307, 1);
    ASSERT_EQ(c.run(), OK);
    const std::vector<double> &refs = c.plots().at(0).refs;
    ASSERT_EQ(refs.size(), 3u);
    for (size_t k = 0; k < refs.size(); k++)
        expect_near_rel(refs[k], 1e305 * std::pow(10.0, (double)k));
    // the angular frequency of the stop is past the largest double
    Divider d;
    d.sweep(STEP_DECADE, 100, 1e308, 1);
    EXPECT_EQ(d.run(), E_REFUSED);
    // The sweep is refused as a whole, although its first frequency of 100 Hz would be harmless;
    // no half-filled plot may remain.
    EXPECT_TRUE(d.plots().empty());
}

TEST(Noise, PerSourceSummaries)
{
    Divider c(1000, 3000);
    c.sweep(STEP_LINEAR, 0, 700, 6);  // 0, 100, ... 700
    c.noise->ptsPerSum = 3;
    ASSERT_EQ(c.run(), OK);
    const PlotRecord &dens = c.plots().at(0);
    // per-source vectors in the circuit's instance order, totals last
    EXPECT_EQ(dens.names, (std::vector<std::string>{"onoise.r2", "onoise.r1", "onoise", "inoise"}));
    // One point in three is written out. The sweep still visits 700, and the totals below count
    // the band up to it.
    EXPECT_EQ(dens.refs, (std::vector<double>{0, 300, 600}));
    // each resistor's 4kTG through the parallel 750 ohm
    expect_near_rel(dens.value("onoise.r1", 1), FOUR_KT / 1000 * 750 * 750);
    expect_near_rel(dens.value("onoise.r2", 1), FOUR_KT / 3000 * 750 * 750);
    // The two shares add up: 750^2 / 1000 = 562.5 and 750^2 / 3000 = 187.5, together 750.
    expect_near_rel(dens.value("onoise", 1), FOUR_KT * 750);

    const PlotRecord &total = c.plots().at(1);
    EXPECT_EQ(total.names, (std::vector<std::string>{"onoise_total.r2", "inoise_total.r2", "onoise_total.r1",
                                                     "inoise_total.r1", "onoise_total", "inoise_total"}));
    // every interval counts, output or not; the input side divides by the gain 3/4 squared
    expect_near_rel(total.value("onoise_total.r1"), FOUR_KT / 1000 * 750 * 750 * 700, 1e-6);
    expect_near_rel(total.value("inoise_total.r2"), FOUR_KT / 3000 * 750 * 750 * 700 * 16 / 9, 1e-6);
    expect_near_rel(total.value("onoise_total"), FOUR_KT * 750 * 700, 1e-6);

    // a second run starts its per-source totals afresh
    ASSERT_EQ(c.run(), OK);
    // Each run adds a density plot and a totals plot, so index 3 is the second run's totals. Sums
    // carried over from the first run would come out doubled here.
    expect_near_rel(c.plots().at(3).value("inoise_total.r2"), FOUR_KT / 3000 * 750 * 750 * 700 * 16 / 9, 1e-6);
}

TEST(Noise, PauseAndResumeGiveTheSamePlots)
{
    Divider whole(1000, 3000);
    whole.sweep(STEP_DECADE, 1, 1e4, 3);
    whole.noise->ptsPerSum = 2;
    ASSERT_EQ(whole.run(), OK);
    // Held by value, so the reference stays as it is whatever the later runs record.
    const std::vector<PlotRecord> expected = whole.plots();

    // Four decades of three points and the end point make 13 frequencies, 0 to 12 when counted
    // from zero, which is the span of these stop values.
    for (int stopAt : {0, 4, 12}) {
        Divider c(1000, 3000);
        c.sweep(STEP_DECADE, 1, 1e4, 3);
        c.noise->ptsPerSum = 2;
        smallsig::rec().stopAt = stopAt;
        ASSERT_EQ(c.run(), E_PAUSE);
        // The argument 0 continues the paused analysis instead of starting it again. The plot
        // count must match the unbroken run, so resuming may not open a second set of plots.
        ASSERT_EQ(c.run(0), OK) << stopAt;
        ASSERT_EQ(c.plots().size(), expected.size()) << stopAt;
        for (size_t p = 0; p < expected.size(); p++) {
            EXPECT_EQ(c.plots()[p].names, expected[p].names);
            EXPECT_EQ(c.plots()[p].refs, expected[p].refs) << stopAt;
            // Compared for exact equality, not nearness: the integrals and the previous point's
            // values must survive the pause unchanged to the last bit.
            EXPECT_EQ(c.plots()[p].points, expected[p].points) << stopAt;
        }
    }
}

TEST(Noise, ShortedOutputIsLimited)
{
    Divider c;
    // Output and reference are now the same node, so the gain is 0 and its inverse square has no
    // finite value. The expected factor of 1e20 is what a squared gain of 1e-20 would give.
    c.noise->outputRef = (char *)intern("out");
    ASSERT_EQ(c.run(), OK);
    // no gain: the input-referred density is limited to 1e20 times the output's
    const double onoise = c.plots().at(0).value("onoise");
    expect_near_rel(onoise, FOUR_KT * 500);
    expect_near_rel(c.plots().at(0).value("inoise"), onoise * 1e20);
}

TEST(Noise, IntegrateFollowsThePowerLaw)
{
    // The fields are filled by hand for one interval, 10 to 100 Hz. The logarithms and differences
    // have to agree with the two frequencies, since the integration is given the interval in both
    // forms.
    NoiseData d{};
    d.last_freq = 10;
    d.freq = 100;
    d.delta_freq = 90;
    d.ln_freq = std::log(100.0);
    d.ln_last_freq = std::log(10.0);
    d.delta_ln_freq = d.ln_freq - d.ln_last_freq;
    struct Case {
        double density, previous;  // at freq and at last_freq
        double expected;
    };
    // Between two points the density is taken as a f^n. Falling from 1 to 0.1 over the decade
    // gives n = -1, where the usual f^(n+1) / (n+1) divides by zero and the integral is a
    // logarithm: 10 ln 10, about 23.03. Rising from 1e-4 to 1e-2 gives n = 2 and a = 1e-6, so the
    // result is about 0.333.
    const Case cases[] = {
        {2.0, 2.0, 2.0 * 90},                    // flat
        {0.1, 1.0, 1.0 * 10 * std::log(10.0)},   // 1/f: 10/f over a decade
        {1e-2, 1e-4, 1e-6 / 3 * (1e6 - 1e3)},    // f^2
    };
    for (const Case &k : cases)
        expect_near_rel(noise_integrate(k.density, std::log(k.density), std::log(k.previous), &d), k.expected, 1e-9);
}

TEST(Noise, Query)
{
    Divider c;
    c.noise->outputRef = (char *)intern("in");
    c.noise->ptsPerSum = 5;
    struct Case {
        int id;
        double expected;  // for the names: 0
    };
    // The sweep set by the constructor is by decade, so id 8 answers 1 while 9 and 10 answer 0.
    const Case cases[] = {{4, 10}, {5, 1000}, {6, 1}, {7, 5}, {8, 1}, {9, 0}, {10, 0}};
    ParmValue v{};
    for (const Case &k : cases) {
        ASSERT_EQ(askAnalysisParm(c.ckt, &c.noise->head, k.id, &v), OK) << k.id;
        // Ids 4 and 5 are real and the later ones integer, so the member to read depends on the
        // id.
        EXPECT_EQ(k.id <= 5 ? v.rValue : (double)v.iValue, k.expected) << k.id;
    }
    ASSERT_EQ(askAnalysisParm(c.ckt, &c.noise->head, 1, &v), OK);
    EXPECT_STREQ(v.sValue, "out");
    ASSERT_EQ(askAnalysisParm(c.ckt, &c.noise->head, 2, &v), OK);
    EXPECT_STREQ(v.sValue, "in");
    ASSERT_EQ(askAnalysisParm(c.ckt, &c.noise->head, 3, &v), OK);
    EXPECT_STREQ(v.sValue, "v1");
    // Ids 1 to 10 are answered above; 11 is the first one past them.
    EXPECT_EQ(askAnalysisParm(c.ckt, &c.noise->head, 11, &v), E_BADPARM);
}
