// AC analysis: the refusals, the frequency points of decade, octave and linear sweeps, magnitude
// and phase of RC and RLC filters against their formulas, the output layout and pause and resume.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "kernel/acan.h"
#include "tests/devices/elements/simbench.h"

using simbench::record;
using cplx = std::complex<double>;

namespace {

// Complex points of the last AC run; the rest of the recording is simbench's.
std::vector<std::vector<cplx>> g_points;

ErrorCode complex_data(void *, ParmValue *ref, ParmValue *values)
{
    // The frequency comes in as the real reference value, while the outputs are complex. Each call
    // appends to refs, g_points and points together, so one index k means the same sweep point in
    // all three.
    record().refs.push_back(ref->rValue);
    std::vector<cplx> row;
    for (int k = 0; k < values->v.numValue; k++)
        row.emplace_back(values->v.vec.cVec[k].real, values->v.vec.cVec[k].imag);
    g_points.push_back(row);
    record().points.emplace_back();  // keeps the stop test's point count
    return OK;
}

FrontEndCallbacks &ac_callbacks()
{
    // Static, because ckt_front_end keeps a pointer to the table after this function returns.
    // Everything but OUTpData is simbench's own callback, so names, begin and end counts and the
    // stop test work as in its other recordings.
    static FrontEndCallbacks table = [] {
        FrontEndCallbacks t = simbench::callbacks();
        t.OUTpData = complex_data;
        return t;
    }();
    return table;
}

// Puts the previous front end back when a test ends, so the complex recorder does not leak into
// later tests. If none was set, simbench's table is installed instead of a null pointer.
struct FrontGuard {
    FrontEndCallbacks *saved = ckt_front_end;
    ~FrontGuard() { ckt_front_end = saved ? saved : &simbench::callbacks(); }
};

// The order of the bases matters: FrontGuard is built before Circuit and destroyed after it, so
// the old pointer is saved first and restored once the circuit is gone. The AC table goes in last,
// in the constructor body.
struct Ac : FrontGuard, simbench::Circuit {
    Ac()
    {
        ckt_front_end = &ac_callbacks();
        // The recorder is a global, and points of an earlier circuit would shift every index used
        // by at().
        g_points.clear();
    }
    ACJob *job(int type, int points, double start, double stop)
    {
        AnalysisJob *j = nullptr;
        EXPECT_EQ(createAnalysis(ckt, AN_AC, simbench::intern("ac"), &j, task), OK);
        // The analysis is created through the generic job type. The cast relies on AN_AC yielding
        // an ACJob that can be reached through that pointer.
        auto *a = reinterpret_cast<ACJob *>(j);
        a->stepType = type;
        a->numSteps = points;
        a->startFreq = start;
        a->stopFreq = stop;
        return a;
    }
    // A restart of 0 continues a paused run instead of starting over.
    ErrorCode run(int restart = 1) { return doAnalyses(ckt, restart, task); }
    void element(const char *type, const char *name, const char *a, const char *b, const char *key, double v)
    {
        Instance *i = add(type, name, {a, b});
        EXPECT_EQ(set(i, key, v), OK);
    }
    // a 1 V AC source at node "in"
    void source()
    {
        Instance *v = add("Vsource", "v1", {"in", "0"});
        EXPECT_EQ(set_vector(v, "ac", {1.0, 0.0}), OK);
    }
    cplx at(const char *name, size_t k) const
    {
        // Output names and the columns of a recorded point share their order, so the position of
        // the name selects the value. An unknown name is reported as a failure and gives 0, so the
        // test goes on; a point k that was not recorded throws from at().
        for (size_t i = 0; i < record().dataNames.size(); i++)
            if (record().dataNames[i] == name) return g_points.at(k).at(i);
        ADD_FAILURE() << "no output " << name;
        return 0.0;
    }
};

}  // namespace

TEST(Ac, RefusalsAndTheirMessages)
{
    struct Case {
        int type, points;
        double start, stop;
        const char *message;
        ErrorCode code;  // a refusal with its message says nothing more after it
    };
    // The numbers behind the last refusals: 2 pi * 1e308 is about 6.3e308, above the largest
    // double of about 1.8e308. 2000000000 points in each of 300 decades make 6e11 points. The
    // smallest denormal times 10^(1/10), about 1.26, rounds back to itself. The last stop
    // frequency is the next double after 1, so a 999th of that distance is lost when added to 1.
    const Case cases[] = {
        {STEP_DECADE, 0, 1, 1e3, "Error: .ac number of steps <= 0 \n", E_REFUSED},
        {STEP_LINEAR, -3, 1, 1e3, "Error: .ac number of steps <= 0 \n", E_REFUSED},
        {STEP_DECADE, 10, 1e3, 1e3, "Error: .ac start freq >= stop freq\n", E_REFUSED},
        {STEP_DECADE, 10, 2e3, 1e3, "Error: .ac start freq >= stop freq\n", E_REFUSED},
        {STEP_DECADE, 10, 0, 1e3, "Error: .ac start freq <= 0 \n", E_REFUSED},
        {0, 10, 1, 1e3, "", E_BADPARM},  // no step type: refused without a message
        // angular frequencies past the largest double, more points than a vector holds, and
        // frequencies that a step leaves where they are
        {STEP_DECADE, 1, 100, 1e308, "Error: .ac frequency sweep out of range\n", E_REFUSED},
        {STEP_DECADE, 2000000000, 1, 1e300, "Error: .ac frequency sweep has more points than a run can count\n",
         E_REFUSED},
        {STEP_DECADE, 10, 4.9e-324, 1e-300,
         "Error: .ac frequency sweep does not advance: a point at 4.94066e-324 and its step round to the same value\n",
         E_REFUSED},
        {STEP_LINEAR, 1000, 1, 1.0000000000000002,
         "Error: .ac frequency sweep does not advance: a point at 1 and its step round to the same value\n", E_REFUSED},
    };
    for (const Case &k : cases) {
        Ac c;
        c.source();
        c.element("Resistor", "r1", "in", "0", "resistance", 1e3);
        c.job(k.type, k.points, k.start, k.stop);
        // The message is caught by pointing ErrorStream at a temporary file for the duration of
        // the run. It is restored before any check, so no later output goes to the closed file.
        FILE *saved = ErrorStream, *file = std::tmpfile();
        ErrorStream = file;
        ErrorCode err = c.run();
        ErrorStream = saved;
        std::rewind(file);
        std::string text;
        // ch is an int so that EOF stays distinct from every character.
        for (int ch; (ch = std::fgetc(file)) != EOF;) text += (char)ch;
        std::fclose(file);
        EXPECT_EQ(err, k.code) << k.message;
        EXPECT_EQ(text, k.message);
        // A refusal must come before the output is opened, so the front end sees no begin call.
        EXPECT_EQ(record().beginCount, 0) << k.message;
    }
}

TEST(Ac, FrequencyPointsOfEachSweep)
{
    struct Case {
        int type, points;
        double start, stop;
        std::vector<double> expected;  // empty: only the count is checked
        size_t count;
    };
    // Ten points per decade over three decades give 3 * 10 + 1 = 31. A linear sweep spaces its
    // points by (stop - start) / (points - 1), here 1.0 / 4 = 0.25, while a single point still
    // yields both ends. In the last case the next step, 2e308, would exceed the largest double.
    const Case cases[] = {
        {STEP_DECADE, 10, 1, 1e3, {}, 31},
        {STEP_OCTAVE, 1, 100, 800, {100, 200, 400, 800}, 4},
        {STEP_LINEAR, 1, 10, 20, {10, 20}, 2},
        {STEP_LINEAR, 5, 0.1, 1.1, {0.1, 0.35, 0.6, 0.85, 1.1}, 5},
        // the top of the range: the step after the last point would overflow
        {STEP_DECADE, 1, 1e305, 1e307, {1e305, 1e306, 1e307}, 3},
        {STEP_DECADE, 1, 2e307, 2.5e307, {2e307}, 1},
    };
    for (const Case &k : cases) {
        Ac c;
        c.source();
        c.element("Resistor", "r1", "in", "0", "resistance", 1e3);
        c.job(k.type, k.points, k.start, k.stop);
        ASSERT_EQ(c.run(), OK);
        const std::vector<double> &f = record().refs;
        // Fatal, because the loops below index f by the expected count.
        ASSERT_EQ(f.size(), k.count) << k.type << " " << k.points;
        for (size_t n = 0; n < k.expected.size(); n++) EXPECT_NEAR(f[n], k.expected[n], 1e-9 * k.expected[n]);
        // Picks the first case, whose points are too many to list: point n must lie at 10^(n /
        // 10).
        if (k.type == STEP_DECADE && k.start == 1) {
            for (size_t n = 0; n < f.size(); n++) EXPECT_NEAR(f[n], std::pow(10.0, n / 10.0), 1e-9 * f[n]);
        }
        EXPECT_EQ(record().refName, "frequency");
        EXPECT_EQ(record().endCount, 1);
    }
}

TEST(Ac, RcLowPassMagnitudeAndPhase)
{
    Ac c;
    c.source();
    c.element("Resistor", "r1", "in", "out", "resistance", 1e3);
    c.element("Capacitor", "c1", "out", "0", "capacitance", 1e-6);
    // The corner frequency 1 / (2 pi R C) with R C = 1e3 * 1e-6 = 1e-3 s, about 159 Hz.
    const double fc = 1.0 / (2 * M_PI * 1e-3);
    c.job(STEP_LINEAR, 3, fc, 19 * fc);  // fc, 10 fc, 19 fc
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(record().refs.size(), 3u);
    for (size_t k = 0; k < 3; k++) {
        // With x = w R C the transfer function is 1 / (1 + jx), so the magnitude is 1 / sqrt(1 +
        // x^2) and the phase -atan(x). At x = 1 that is 0.7071 and -45 degrees.
        double x = record().refs[k] / fc;  // omega R C
        cplx h = c.at("out", k);
        EXPECT_NEAR(std::abs(h), 1.0 / std::sqrt(1 + x * x), 1e-9);
        EXPECT_NEAR(std::arg(h), -std::atan(x), 1e-9);
    }
    EXPECT_NEAR(std::abs(c.at("out", 0)), M_SQRT1_2, 1e-9);
    EXPECT_NEAR(std::arg(c.at("out", 0)) * 180 / M_PI, -45.0, 1e-7);
}

TEST(Ac, SeriesRlcAgainstItsTransferFunction)
{
    // in - r1 - a - l1 - out - c1 - ground: H = 1 / (1 - w^2 L C + j w R C)
    Ac c;
    c.source();
    const double R = 100, L = 1e-3, C = 1e-6;
    c.element("Resistor", "r1", "in", "a", "resistance", R);
    c.element("Inductor", "l1", "a", "out", "inductance", L);
    c.element("Capacitor", "c1", "out", "0", "capacitance", C);
    c.job(STEP_DECADE, 5, 100, 1e5);
    ASSERT_EQ(c.run(), OK);
    // Three decades at five points each, plus the start: 16.
    ASSERT_EQ(record().refs.size(), 16u);
    const double f0 = 1 / (2 * M_PI * std::sqrt(L * C));
    for (size_t k = 0; k < record().refs.size(); k++) {
        double w = 2 * M_PI * record().refs[k];
        cplx h = 1.0 / cplx(1 - w * w * L * C, w * R * C);
        cplx got = c.at("out", k);
        EXPECT_NEAR(std::abs(got), std::abs(h), 1e-9 * std::abs(h) + 1e-12) << record().refs[k];
        // The phases can be subtracted directly: w R C is positive, so the angle of H stays
        // between -pi and 0 and never wraps around.
        EXPECT_NEAR(std::arg(got), std::arg(h), 1e-9) << record().refs[k];
        // the branch current of the inductor is an output too: I = (V(a) - V(out)) / (j w L)
        cplx i = c.at("l1#internal", k);
        // The current is derived from the two node voltages of the same run, so this checks the
        // branch equation on its own. The 1e-15 keeps the tolerance from vanishing with the
        // current.
        cplx expectI = (c.at("a", k) - got) / cplx(0, w * L);
        EXPECT_NEAR(std::abs(i - expectI), 0.0, 1e-9 * std::abs(expectI) + 1e-15);
    }
    (void)f0;
}

TEST(Ac, OutputHoldsEveryEquationAfterGround)
{
    Ac c;
    c.source();
    c.element("Resistor", "r1", "in", "0", "resistance", 1e3);
    c.job(STEP_DECADE, 1, 1, 10);
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(g_points.size(), 2u);
    // Equation 0 is ground and is not output, so a point holds one value less than eqCount, and
    // each value needs a name.
    EXPECT_EQ((int)g_points[0].size(), c.ckt->eqCount - 1);
    EXPECT_EQ(record().dataNames.size(), g_points[0].size());
    EXPECT_NEAR(std::abs(c.at("in", 0) - cplx(1, 0)), 0.0, 1e-12);
    // the source's branch carries -1 mA
    EXPECT_NEAR(std::abs(c.at("v1#branch", 0) - cplx(-1e-3, 0)), 0.0, 1e-12);
}

TEST(Ac, PauseAndResumeContinueAtTheNextFrequency)
{
    Ac c;
    c.source();
    c.element("Resistor", "r1", "in", "out", "resistance", 1e3);
    c.element("Capacitor", "c1", "out", "0", "capacitance", 1e-6);
    c.job(STEP_DECADE, 10, 1, 1e3);
    // Stops the run after three points. The count relies on the empty entries that complex_data
    // adds to points.
    record().stopAfter = 3;
    ASSERT_EQ(c.run(), E_PAUSE);
    ASSERT_EQ(record().refs.size(), 3u);
    // Saved so that the end of the test can show that the resumed run did no further iterations.
    int iterations = c.ckt->stats->totalIter;
    ASSERT_EQ(c.run(0), OK);
    EXPECT_EQ(record().beginCount, 1);
    ASSERT_EQ(record().refs.size(), 31u);
    // Index 3 is the first point after the pause, 10^0.3 or about 1.995 Hz. A repeated point would
    // show 10^0.2 here, a skipped one 10^0.4, and the single begin call shows that the output was
    // continued, not reopened.
    EXPECT_NEAR(record().refs[3], std::pow(10.0, 0.3), 1e-9);
    // no new operating point
    EXPECT_EQ(c.ckt->stats->totalIter, iterations);
}
