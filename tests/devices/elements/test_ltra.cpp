// Lossy transmission line: set-up messages and refusals, the DC resistance and the static RG
// two-port, the LC line against the lossless line, the RC line against the distributed RC step
// response, the RLC line's attenuation and AC two-port, the too-long first step, and compaction
// of the time-point list with both line types in one circuit.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "devices/elements/ltra/ltradefs.h"
#include "tests/devices/elements/linebench.h"

using linebench::Wave;
using simbench::Circuit;
using simbench::intern;
using simbench::record;

namespace {

LTRAinstance *ltra(Instance *i) { return reinterpret_cast<LTRAinstance *>(i); }
LTRAmodel *model_of(Instance *i) { return reinterpret_cast<LTRAmodel *>(i->model); }

struct Constants {
    double r, l, g, c, len;  // a negative value is left out
};

// The source v1 at node 1, r1 from 1 to 2 (none: the source drives the line directly), the line
// from 2 to 3, and r2 from 3 to ground (none: end 2 open).
struct LossyLine : Circuit {
    Instance *v1, *o1;
    LossyLine(const Constants &k, double source, double load, const char *model = "lmod")
    {
        v1 = add("Vsource", "v1", {"1", "0"});
        const char *near = source > 0 ? "2" : "1";
        if (source > 0) {
            EXPECT_EQ(set(add("Resistor", "r1", {"1", "2"}), "resistance", source), OK);
        }
        o1 = add_of_model("LTRA", model, "o1", {near, "0", "3", "0"});
        const char *keys[] = {"r", "l", "g", "c", "len"};
        const double values[] = {k.r, k.l, k.g, k.c, k.len};
        for (int j = 0; j < 5; j++)
            if (values[j] >= 0) {
                EXPECT_EQ(set_model(o1, keys[j], values[j]), OK);
            }
        if (load > 0) {
            EXPECT_EQ(set(add("Resistor", "r2", {"3", "0"}), "resistance", load), OK);
        }
    }
    void flag(const char *keyword) { EXPECT_EQ(set_model(o1, keyword, 1.0), OK); }
    int mask(int id)
    {
        ParmValue v{};
        EXPECT_EQ(LTRAmAsk(ckt, o1->model, id, &v), OK);
        return v.iValue;
    }
};

const Constants LC50 = {-1, 250e-9, -1, 100e-12, 1.0};  // z0 = 50 ohm, td = 5 ns

// A 1 V pulse of 0.1 ns edges, `width` high from 0.1 ns, through 50 ohm into end 1 (node 2) of
// the LC line of 50 ohm and 5 ns, or of the lossless line of the same z0 and td; end 2 (node 3)
// into the load; a transient of 0.05 ns steps to `stop`.
void pulsed_line(Circuit &c, bool lossy, double width, double load, double stop)
{
    Instance *v1 = c.add("Vsource", "v1", {"1", "0"});
    EXPECT_EQ(c.set_vector(v1, "pulse", {0, 1, 0, 0.1e-9, 0.1e-9, width, 100e-9}), OK);
    EXPECT_EQ(c.set(c.add("Resistor", "r1", {"1", "2"}), "resistance", 50.0), OK);
    if (lossy) {
        Instance *o = c.add_of_model("LTRA", "llc", "o1", {"2", "0", "3", "0"});
        EXPECT_EQ(c.set_model(o, "l", 250e-9), OK);
        EXPECT_EQ(c.set_model(o, "c", 100e-12), OK);
        EXPECT_EQ(c.set_model(o, "len", 1.0), OK);
    } else {
        Instance *t = c.add("Tranline", "t1", {"2", "0", "3", "0"});
        EXPECT_EQ(c.set(t, "z0", 50.0), OK);
        EXPECT_EQ(c.set(t, "td", 5e-9), OK);
    }
    EXPECT_EQ(c.set(c.add("Resistor", "r2", {"3", "0"}), "resistance", load), OK);
    EXPECT_EQ(linebench::tran(c, 0.05e-9, stop), OK);
}

}  // namespace

TEST(Ltra, ResistiveLineInDc)
{
    LossyLine c({10, -1, -1, 1e-12, 10}, 0, 100, "lrc");
    ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    // r len = 100 ohm in series with the 100 ohm load
    EXPECT_NEAR(c.value("3"), 0.5, 1e-6);
    ASSERT_EQ(record().messages.size(), 1u);
    EXPECT_EQ(record().messages[0], "Warning: lrc: lossy line series inductance not given, assumed zero");
    EXPECT_EQ(model_of(c.o1)->lineCase, LTRA_CASE_RC);
}

TEST(Ltra, SetupRefusesTheLinesItCannotRun)
{
    struct Case {
        Constants k;
        ErrorCode code;
        const char *message;  // the last one reported
    };
    const Case cases[] = {
        {{10, 1e-6, -1, -1, 1}, E_BADPARM, "Fatal error: lmod: RL line not supported yet"},
        {{-1, -1, 1e-3, 1e-12, 1}, E_BADPARM, "Fatal error: lmod: Nonzero G (except RG) line not supported yet"},
        {{10, 1e-6, 1e-3, 1e-12, 1}, E_BADPARM, "Fatal error: lmod: Nonzero G (except RG) line not supported yet"},
        {{10, -1, -1, -1, 1}, E_BADPARM, "Fatal error: lmod: At least two of R,L,G,C must be specified and nonzero"},
        {{10, -1, -1, 1e-12, -1}, E_BADPARM, "Fatal error: lmod: lossy line length must be given"},
        // a missing c is a fatal-severity message, yet the RG line runs
        {{10, -1, 1e-3, -1, 1}, OK, "Fatal error: lmod: lossy line parallel capacitance not given, assumed zero"},
    };
    for (const Case &k : cases) {
        LossyLine c(k.k, 0, 100);
        ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);
        EXPECT_EQ(c.op(), k.code) << k.message;
        ASSERT_FALSE(record().messages.empty());
        EXPECT_EQ(record().messages.back(), k.message);
    }
}

// An RG line is its exact static two-port: with x = sqrt(r g) len and end 2 loaded by R,
// V2 / V1 = R / (R cosh x + sqrt(r/g) sinh x).
TEST(Ltra, ResistiveLeakyLineIsItsStaticTwoPort)
{
    const double r = 10, g = 1e-3, len = 3, R = 50;
    LossyLine c({r, -1, g, 0, len}, 0, R);
    ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    const double x = std::sqrt(r * g) * len;
    const double want = R / (R * std::cosh(x) + std::sqrt(r / g) * std::sinh(x));
    EXPECT_NEAR(c.value("3"), want, 1e-9);
    // the same through a transient from initial conditions, on the terms of its DC load
    LossyLine u({r, -1, g, 0, len}, 0, R);
    ASSERT_EQ(u.set(u.v1, "dc", 1.0), OK);
    ASSERT_EQ(linebench::tran(u, 1e-9, 10e-9, 0, true), OK);
    Wave end2 = linebench::wave(u, "3");
    EXPECT_LT(end2.worst(1e-9, 10e-9, want), 1e-9);
}

TEST(Ltra, InterpolationAndStepLimitFlags)
{
    {
        LossyLine c(LC50, 50, 50);
        c.task->optBits |= TOPT_TRYTOCOMPACT;
        ASSERT_EQ(c.op(), OK);
        EXPECT_EQ(c.mask(LTRA_MOD_QUADINTERP), LTRA_MOD_LININTERP);
        EXPECT_EQ(c.mask(LTRA_MOD_STEPLIMIT), LTRA_MOD_STEPLIMIT);
        EXPECT_EQ(c.mask(LTRA_MOD_NOCONTROL), LTRA_MOD_NOCONTROL);
        EXPECT_EQ(record().messages.back(), "Warning: lmod: using linear interpolation because trytocompact option specified");
    }
    {
        LossyLine c(LC50, 50, 50);
        c.task->optBits |= TOPT_TRYTOCOMPACT;
        c.flag("quadinterp");
        c.flag("nosteplimit");
        c.flag("truncdontcut");
        c.flag("truncnr");
        ASSERT_EQ(c.op(), OK);
        EXPECT_EQ(c.mask(LTRA_MOD_MIXEDINTERP), LTRA_MOD_QUADINTERP);
        EXPECT_EQ(c.mask(LTRA_MOD_STEPLIMIT), LTRA_MOD_NOSTEPLIMIT);
        EXPECT_EQ(c.mask(LTRA_MOD_TRUNCDONTCUT), 1);
        EXPECT_EQ(c.mask(LTRA_MOD_TRUNCNR), 0);
        for (const std::string &m : record().messages) EXPECT_EQ(m.find("trytocompact"), std::string::npos);
    }
    LossyLine c(LC50, 50, 50);
    ASSERT_EQ(c.op(), OK);
    EXPECT_EQ(c.mask(LTRA_MOD_LININTERP), LTRA_MOD_QUADINTERP);
    EXPECT_NEAR(model_of(c.o1)->z0, 50.0, 1e-9);
    EXPECT_NEAR(model_of(c.o1)->td, 5e-9, 1e-18);
    ParmValue v{};
    EXPECT_EQ(LTRAask(c.ckt, c.o1, LTRA_IC, &v, nullptr), E_BADPARM);
    EXPECT_EQ(LTRAmParam(99, &v, c.o1->model), E_BADPARM);
}

// The LC line of 50 ohm and 5 ns in the matched circuit: the pulse arrives at half height one
// delay later, as it does through the lossless line of the same z0 and td.
TEST(Ltra, LosslessLcLineMatchesTheLosslessLine)
{
    auto run = [](bool lossy) {
        Circuit c;
        pulsed_line(c, lossy, 5e-9, 50.0, 20e-9);
        return linebench::wave(c, "3");
    };
    Wave lossy = run(true), lossless = run(false);
    EXPECT_LT(lossy.worst(0, 4.9e-9, 0.0), 1e-3);
    EXPECT_LT(lossy.worst(5.3e-9, 10e-9, 0.5), 0.02);
    EXPECT_LT(lossy.worst(10.5e-9, 20e-9, 0.0), 0.02);
    // the same waveform, its edges included
    double worst = 0, at = 0;
    for (size_t k = 0; k < lossless.t.size(); k++) {
        const double t = lossless.t[k];
        double d = std::fabs(lossy.at(t) - lossless.v[k]);
        if (d > worst) worst = d, at = t;
    }
    EXPECT_LT(worst, 0.02) << at;
}

// The LC line of 50 ohm and 5 ns from a matched source into 100 ohm, against the lossless line
// of the same z0 and td run alone, edges and the reflection included: with the source pulse
// p(t) (0.1 ns edges at 0 and 8.1 ns) the far end is 2/3 p(t - 5n) and the near end
// p(t) / 2 + p(t - 10n) / 6 (a third of the wave comes back). Each waveform, drawn through its
// own points, lies within 2% of the other's and of these.
TEST(Ltra, LcLineMatchesTheLosslessLineAtItsEdges)
{
    struct Run {
        Wave near, far;
    };
    auto run = [](bool lossy) {
        Circuit c;
        pulsed_line(c, lossy, 8e-9, 100.0, 30e-9);
        return Run{linebench::wave(c, "2"), linebench::wave(c, "3")};
    };
    auto pulse = [](double t) {
        if (t <= 0.0 || t >= 8.2e-9) return 0.0;
        if (t < 0.1e-9) return t / 0.1e-9;
        return t <= 8.1e-9 ? 1.0 : (8.2e-9 - t) / 0.1e-9;
    };
    const Run lossy = run(true), lossless = run(false);
    std::vector<double> times = lossy.far.t;
    times.insert(times.end(), lossless.far.t.begin(), lossless.far.t.end());
    for (double t = 0.0; t <= 30e-9; t += 0.01e-9) times.push_back(t);
    double worst = 0, at = 0;
    for (double t : times) {
        const double near = pulse(t) / 2 + pulse(t - 10e-9) / 6, far = 2.0 / 3 * pulse(t - 5e-9);
        for (double d : {lossy.near.at(t) - lossless.near.at(t), lossy.far.at(t) - lossless.far.at(t),
                         lossy.near.at(t) - near, lossy.far.at(t) - far}) {
            if (std::fabs(d) > worst) worst = std::fabs(d), at = t;
        }
    }
    EXPECT_LT(worst, 0.02) << at;
}

// An RC line driven by a 1 V step with its far end open: by images, with tau = r c len^2,
// v(len, t) = 2 sum_k (-1)^k erfc((2k + 1) / (2 sqrt(t / tau))).
TEST(Ltra, RcLineFollowsTheDiffusionStepResponse)
{
    const double r = 1e3, cp = 1e-12, len = 10, tau = r * cp * len * len;  // 100 ns
    LossyLine c({r, -1, -1, cp, len}, 0, 0);
    ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 1e-12, 1e-12, 1, 2}), OK);
    ASSERT_EQ(linebench::tran(c, 1e-9, 400e-9, 1e-9), OK);
    Wave far = linebench::wave(c, "3");
    auto exact = [&](double t) {
        double sum = 0;
        for (int k = 0; k < 50; k++) sum += 2 * (k % 2 ? -1 : 1) * std::erfc((2 * k + 1) / (2 * std::sqrt(t / tau)));
        return sum;
    };
    for (double t : {20e-9, 50e-9, 100e-9, 200e-9, 400e-9})
        EXPECT_NEAR(far.at(t), exact(t), 0.01) << t;
}

// The RLC line between a source and a load of z0 = sqrt(l/c): in DC a divider of r len and the
// load; at high frequency the wave is attenuated by exp(-r len / 2 z0); at every frequency the
// exact two-port V2/V1 = Z / (Z cosh(gamma len) + zc sinh(gamma len)).
TEST(Ltra, RlcLineAttenuationAndTwoPort)
{
    const double r = 5, l = 250e-9, cp = 100e-12, len = 1, z = 50;
    LossyLine c({r, l, -1, cp, len}, 0, z);
    ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("3"), z / (z + r * len), 1e-6);
    EXPECT_NEAR(model_of(c.o1)->attenuation, std::exp(-r / (2 * l) * std::sqrt(l * cp) * len), 1e-12);

    LossyLine a({r, l, -1, cp, len}, 0, z);
    ASSERT_EQ(a.set_vector(a.v1, "ac", {1.0}), OK);
    ASSERT_EQ(linebench::ac(a, 1e3, 10e9 + 1e3, 4), OK);
    using cplx = std::complex<double>;
    ASSERT_EQ(record().refs.size(), 4u);
    for (size_t k = 0; k < 4; k++) {
        const double w = 2 * M_PI * record().refs[k];
        const cplx zs(r, w * l), ys(0, w * cp);
        const cplx gamma = std::sqrt(zs * ys), zc = std::sqrt(zs / ys);
        const cplx want = z / (z * std::cosh(gamma * len) + zc * std::sinh(gamma * len));
        const cplx got = linebench::phasor("3", k) / linebench::phasor("1", k);
        EXPECT_NEAR(std::abs(got - want), 0.0, 1e-6 * std::abs(want)) << record().refs[k];
    }
    // the two limits: 1 kHz sees the DC divider, 10 GHz the attenuated wave
    EXPECT_NEAR(std::abs(linebench::phasor("3", 0)), z / (z + r * len), 1e-4);
    EXPECT_NEAR(std::abs(linebench::phasor("3", 3)), std::exp(-r * len / (2 * z)), 1e-3);
}

// A lossy transient: the far end of the matched RLC line steps to the attenuated half wave and
// then creeps toward the DC divider.
TEST(Ltra, RlcLineStepSettlesToTheDivider)
{
    const double r = 5, l = 250e-9, cp = 100e-12;
    LossyLine c({r, l, -1, cp, 1}, 50, 50);
    ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 0.1e-9, 0.1e-9, 1, 2}), OK);
    ASSERT_EQ(linebench::tran(c, 0.05e-9, 200e-9), OK);
    Wave far = linebench::wave(c, "3");
    EXPECT_LT(far.worst(0, 4.9e-9, 0.0), 1e-3);
    EXPECT_NEAR(far.at(5.5e-9), 0.5 * std::exp(-r / (2 * l) * 5e-9), 0.02);
    EXPECT_NEAR(far.at(200e-9), 50.0 / (100.0 + r), 0.01);
    // every step was at most the delay
    for (size_t k = 1; k < far.t.size(); k++) EXPECT_LE(far.t[k] - far.t[k - 1], 5e-9 * (1 + 1e-9));
}

// A first step longer than the delay leaves no time point a delay back: the run ends with the
// message instead of reading before the list.
TEST(Ltra, FirstStepLongerThanTheDelayEndsTheRun)
{
    LossyLine c(LC50, 50, 50);
    ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);  // no source corner cuts the first step
    testing::internal::CaptureStderr();
    ErrorCode err = linebench::tran(c, 1e-6, 50e-6);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, E_TIMESTEP);
    EXPECT_NE(errors.find("Error LTRAload: cannot find delayed timepoint\n\t Timestep may be too long\n"),
              std::string::npos);
}

// With "trytocompact" the middle of three points on a straight line is dropped from the list and
// from every line's history; a lossless line in the same circuit keeps its waveform.
TEST(Ltra, CompactionDropsStraightPointsFromBothLineTypes)
{
    auto run = [](bool compact, int *points, Wave *lossy, Wave *lossless) {
        Circuit c;
        Instance *v1 = c.add("Vsource", "v1", {"1", "0"});
        EXPECT_EQ(c.set_vector(v1, "pulse", {0, 1, 0, 2e-9, 2e-9, 20e-9, 60e-9}), OK);
        EXPECT_EQ(c.set(c.add("Resistor", "r1", {"1", "2"}), "resistance", 50.0), OK);
        Instance *o = c.add_of_model("LTRA", "llc", "o1", {"2", "0", "3", "0"});
        EXPECT_EQ(c.set_model(o, "l", 250e-9), OK);
        EXPECT_EQ(c.set_model(o, "c", 100e-12), OK);
        EXPECT_EQ(c.set_model(o, "len", 1.0), OK);
        EXPECT_EQ(c.set(c.add("Resistor", "r2", {"3", "0"}), "resistance", 50.0), OK);
        EXPECT_EQ(c.set(c.add("Resistor", "r3", {"1", "4"}), "resistance", 50.0), OK);
        Instance *t = c.add("Tranline", "t1", {"4", "0", "5", "0"});
        EXPECT_EQ(c.set(t, "z0", 50.0), OK);
        EXPECT_EQ(c.set(t, "td", 5e-9), OK);
        EXPECT_EQ(c.set(c.add("Resistor", "r5", {"5", "0"}), "resistance", 50.0), OK);
        if (compact) c.task->optBits |= TOPT_TRYTOCOMPACT;
        EXPECT_EQ(linebench::tran(c, 0.1e-9, 300e-9), OK);
        *points = c.ckt->timeIndex + 1;
        *lossy = linebench::wave(c, "3");
        *lossless = linebench::wave(c, "5");
        EXPECT_EQ((int)record().refs.size() >= *points, true);
    };
    int full = 0, compacted = 0;
    Wave lossyFull, losslessFull, lossyCompact, losslessCompact;
    run(false, &full, &lossyFull, &losslessFull);
    run(true, &compacted, &lossyCompact, &losslessCompact);
    EXPECT_LT(compacted, full / 2);
    for (const Wave *w : {&lossyCompact, &losslessCompact}) {
        const Wave &ref = w == &lossyCompact ? lossyFull : losslessFull;
        double worst = 0;
        for (size_t k = 0; k < ref.t.size(); k++) worst = std::fmax(worst, std::fabs(w->at(ref.t[k]) - ref.v[k]));
        EXPECT_LT(worst, 0.02);
    }
    EXPECT_LT(lossyCompact.worst(7.5e-9, 25e-9, 0.5), 0.02);
    EXPECT_LT(losslessCompact.worst(7.5e-9, 25e-9, 0.5), 0.02);
}

// Unsetup gives back the branch rows and the arrays; a second run repeats the first.
TEST(Ltra, SecondRunRepeatsTheFirst)
{
    LossyLine c({1e3, -1, -1, 1e-12, 10}, 0, 1e3);
    ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 1e-9, 1e-9, 1, 2}), OK);
    ASSERT_EQ(linebench::tran(c, 1e-9, 100e-9), OK);
    Wave first = linebench::wave(c, "3");
    EXPECT_NE(ltra(c.o1)->v1Hist, nullptr);
    ASSERT_EQ(ckt_unsetup(c.ckt), OK);
    EXPECT_EQ(ltra(c.o1)->v1Hist, nullptr);
    EXPECT_EQ(model_of(c.o1)->h1Coeffs, nullptr);
    EXPECT_EQ(ltra(c.o1)->br1, 0);
    ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
    Wave second = linebench::wave(c, "3");
    ASSERT_EQ(first.t.size(), second.t.size());
    for (size_t k = 0; k < first.t.size(); k++) EXPECT_DOUBLE_EQ(first.v[k], second.v[k]) << k;
}

// The RC and LC lines' AC two-ports against V2/V1 = Z / (Z cosh(gamma len) + zc sinh(gamma len)),
// with gamma = sqrt((r + j w l)(g + j w c)) and zc = sqrt((r + j w l)/(g + j w c)).
TEST(Ltra, RcAndLcTwoPortsAgainstTheClosedForm)
{
    using cplx = std::complex<double>;
    struct Case {
        Constants k;
        double start, stop;
    };
    const Case cases[] = {
        {{1e3, -1, -1, 1e-12, 10}, 1e5, 30e6},  // RC: tau = 100 ns
        {{-1, 250e-9, -1, 100e-12, 1}, 1e6, 300e6},  // LC: 50 ohm, 5 ns
    };
    const double z = 75;
    for (const Case &k : cases) {
        LossyLine c(k.k, 0, z);
        ASSERT_EQ(c.set_vector(c.v1, "ac", {1.0}), OK);
        ASSERT_EQ(linebench::ac(c, k.start, k.stop, 4), OK);
        ASSERT_EQ(record().refs.size(), 4u);
        const double r = std::fmax(k.k.r, 0), l = std::fmax(k.k.l, 0), cp = k.k.c, len = k.k.len;
        for (size_t p = 0; p < 4; p++) {
            const double w = 2 * M_PI * record().refs[p];
            const cplx zs(r, w * l), ys(0, w * cp);
            const cplx gamma = std::sqrt(zs * ys), zc = std::sqrt(zs / ys);
            const cplx want = z / (z * std::cosh(gamma * len) + zc * std::sinh(gamma * len));
            EXPECT_NEAR(std::abs(linebench::phasor("3", p) - want), 0.0, 1e-6 * std::abs(want)) << record().refs[p];
        }
    }
}

// Every interpolation of the delayed wave, and the slope-driven step limit, carry the pulse of the
// matched LC line through unchanged.
TEST(Ltra, InterpolationModesCarryThePulse)
{
    const char *flags[][2] = {{"lininterp", nullptr}, {"quadinterp", nullptr}, {"mixedinterp", nullptr},
                              {"quadinterp", "nosteplimit"}};
    for (const auto &f : flags) {
        LossyLine c(LC50, 50, 50);
        for (const char *flag : f)
            if (flag) c.flag(flag);
        ASSERT_EQ(c.set_vector(c.v1, "pulse", {0, 1, 0, 0.1e-9, 0.1e-9, 5e-9, 100e-9}), OK);
        ASSERT_EQ(linebench::tran(c, 0.05e-9, 20e-9), OK);
        Wave far = linebench::wave(c, "3");
        EXPECT_LT(far.worst(0, 4.9e-9, 0.0), 1e-3) << f[0];
        EXPECT_LT(far.worst(5.3e-9, 10e-9, 0.5), 0.02) << f[0];
        EXPECT_LT(far.worst(10.5e-9, 20e-9, 0.0), 0.02) << f[0];
    }
}

// A lossy RLC line (r = 50 ohm/m: the wave arrives at exp(-0.5) of its height) against a ladder of 200
// lumped r, l, c sections driven the same way: once the ladder's own ringing after the edge has died
// down they agree closely; the line also on the attenuated arrival (0.5 exp(-0.5)) and on the
// climb to the DC divider (1/3).
TEST(Ltra, HeavilyLossyLineAgreesWithALumpedLadder)
{
    const int sections = 200;
    const double r = 50, l = 250e-9, cp = 100e-12;
    Circuit c;
    Instance *v1 = c.add("Vsource", "v1", {"1", "0"});
    ASSERT_EQ(c.set_vector(v1, "pulse", {0, 1, 0, 0.1e-9, 0.1e-9, 1, 2}), OK);
    auto element = [&](const char *type, const std::string &name, const std::string &a, const std::string &b,
                       const char *key, double value) {
        ASSERT_EQ(c.set(c.add(type, name.c_str(), {a.c_str(), b.c_str()}), key, value), OK);
    };
    element("Resistor", "r1", "1", "2", "resistance", 50.0);
    Instance *o = c.add_of_model("LTRA", "lrlc", "o1", {"2", "0", "3", "0"});
    ASSERT_EQ(c.set_model(o, "r", r), OK);
    ASSERT_EQ(c.set_model(o, "l", l), OK);
    ASSERT_EQ(c.set_model(o, "c", cp), OK);
    ASSERT_EQ(c.set_model(o, "len", 1.0), OK);
    element("Resistor", "r2", "3", "0", "resistance", 50.0);
    element("Resistor", "r11", "1", "a0", "resistance", 50.0);
    for (int k = 0; k < sections; k++) {
        const std::string n = std::to_string(k), next = "a" + std::to_string(k + 1);
        element("Resistor", "rs" + n, "a" + n, "b" + n, "resistance", r / sections);
        element("Inductor", "ls" + n, "b" + n, next, "inductance", l / sections);
        element("Capacitor", "cs" + n, next, "0", "capacitance", cp / sections);
    }
    element("Resistor", "rl", "a" + std::to_string(sections), "0", "resistance", 50.0);
    ASSERT_EQ(linebench::tran(c, 0.02e-9, 40e-9, 0.02e-9), OK);
    Wave line = linebench::wave(c, "3"), ladder = linebench::wave(c, ("a" + std::to_string(sections)).c_str());
    double worst = 0, at = 0;
    for (size_t k = 0; k < line.t.size(); k++)
        if (line.t[k] >= 8e-9 && std::fabs(line.v[k] - ladder.v[k]) > worst)
            worst = std::fabs(line.v[k] - ladder.v[k]), at = line.t[k];
    EXPECT_LT(worst, 0.005) << at << " line " << line.at(at) << " ladder " << ladder.at(at);
    EXPECT_NEAR(line.at(5.6e-9), 0.5 * std::exp(-0.5), 0.01);
    EXPECT_NEAR(line.at(40e-9), 1.0 / 3.0, 1e-3);
}
