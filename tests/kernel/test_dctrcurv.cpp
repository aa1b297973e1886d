// DC transfer curve: point counts and values, the refusals, nested sweeps with the inner source
// varying fastest, and a paused sweep resumed without a new run.
#include <cstdio>
#include <functional>
#include <vector>
#include <string>

#include "base/shellsvc.h"
#include "devices/elements/vsource/vsrcdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

// v1 at a, i1 into node b; 1k from a to b and 1k from b to ground: v(b) = v1/2 + i1 x 500.
struct Sweep : Circuit {
    Instance *v1, *i1;
    AnalysisJob *job = nullptr;
    Sweep()
    {
        v1 = add("Vsource", "v1", {"a", "0"});
        i1 = add("Isource", "i1", {"0", "b"});
        Instance *r1 = add("Resistor", "r1", {"a", "b"});
        Instance *r2 = add("Resistor", "r2", {"b", "0"});
        set(v1, "dc", 7.0);
        set(i1, "dc", 0.0);
        set(r1, "resistance", 1000.0);
        set(r2, "resistance", 1000.0);
        job = analysis(AN_DCTRANSFER);
    }
    void level(int which, const char *source, double start, double stop, double step)
    {
        const std::string n = std::to_string(which);
        set_job_name(job, ("name" + n).c_str(), source);
        set_job(job, ("start" + n).c_str(), start);
        set_job(job, ("stop" + n).c_str(), stop);
        set_job(job, ("step" + n).c_str(), step);
    }
    ErrorCode run(int restart = 1) { return doAnalyses(ckt, restart, task); }
};

std::string capture_errors(const std::function<void()> &body)
{
    FILE *saved = ErrorStream;
    FILE *f = std::tmpfile();
    ErrorStream = f;
    body();
    ErrorStream = saved;
    std::rewind(f);
    std::string text;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) text.push_back((char)ch);
    std::fclose(f);
    return text;
}

}  // namespace

TEST(DcTransfer, PointsOfOneLevel)
{
    struct Case {
        double start, stop, step;
        std::vector<double> refs;
    };
    const Case cases[] = {
        {0, 1, 0.25, {0, 0.25, 0.5, 0.75, 1}},
        {1, 0, -0.5, {1, 0.5, 0}},
        {0, 1, 0.3, {0, 0.3, 0.6, 0.9}},  // ends at the last value not beyond stop + step/2
    };
    for (const Case &k : cases) {
        Sweep c;
        c.level(1, "v1", k.start, k.stop, k.step);
        ASSERT_EQ(c.run(), OK);
        ASSERT_EQ(record().refs.size(), k.refs.size()) << k.step;
        for (size_t p = 0; p < k.refs.size(); p++) {
            EXPECT_NEAR(record().refs[p], k.refs[p], 1e-12);
            EXPECT_NEAR(c.value("b", p), k.refs[p] / 2, 1e-9);
        }
        EXPECT_EQ(record().refName, "v1");
        EXPECT_EQ(record().endCount, 1);
        // the source gets its own value back
        EXPECT_DOUBLE_EQ(c.ask(c.v1, "dc"), 7.0);
    }
}

TEST(DcTransfer, RefusedSweeps)
{
    struct Case {
        double start, stop, step;
    };
    struct Refusal : Case {
        ErrorCode err;
        const char *text;
    };
    const char *noEnd = "Error:  .dc, can't step to end\n";
    const char *many = "Error: .dc sweep has more points than a run can count\n";
    const Refusal cases[] = {
        {{0, 1, 0}, E_REFUSED, noEnd},
        {{0, 1, -0.1}, E_REFUSED, noEnd},
        {{1, 0, 0.5}, E_REFUSED, noEnd},
        {{0, 1, 1e-308}, E_REFUSED, many},  // more points than a plot counts
        {{1e20, 2e20, 1}, E_REFUSED, many},
        {{-1, 1e20, 1}, E_REFUSED, many},
        {{0, 2.2e9, 1}, E_REFUSED, many},   // past the int range
        // the step vanishes in the rounding of the value, at the start or at the end it sweeps to
        {{1e20, 1.00000000001e20, 1000}, E_REFUSED,
         "Error: .dc sweep does not advance: a point at 1e+20 and its step round to the same value\n"},
        {{-1e20 + 1e9, -1e20, -1000}, E_REFUSED,
         "Error: .dc sweep does not advance: a point at -1e+20 and its step round to the same value\n"},
    };
    for (const Refusal &k : cases) {
        SCOPED_TRACE(k.start);
        Sweep c;
        c.level(1, "v1", k.start, k.stop, k.step);
        ErrorCode err = OK;
        std::string text = capture_errors([&] { err = c.run(); });
        EXPECT_EQ(err, k.err);
        EXPECT_EQ(text, k.text);
        EXPECT_EQ(record().beginCount, 0);
        EXPECT_DOUBLE_EQ(c.ask(c.v1, "dc"), 7.0);  // left as it was found
    }
    Sweep c;
    c.level(1, "nosuch", 0, 1, 0.5);
    EXPECT_EQ(c.run(), E_NODEV);
    ASSERT_FALSE(record().messages.empty());
    EXPECT_EQ(record().messages.back(), "Fatal error: DCtrCurv: source nosuch not in circuit");
}

TEST(DcTransfer, NestedInnerFastest)
{
    Sweep c;
    c.level(1, "v1", 0, 2, 1);        // 3 values, inner
    c.level(2, "i1", 0, 1e-3, 1e-3);  // 2 values, outer
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(record().points.size(), 6u);
    const double v[] = {0, 1, 2, 0, 1, 2};
    const double i[] = {0, 0, 0, 1e-3, 1e-3, 1e-3};
    for (int p = 0; p < 6; p++) {
        EXPECT_NEAR(record().refs[p], v[p], 1e-12);
        EXPECT_NEAR(c.value("b", p), v[p] / 2 + i[p] * 500, 1e-9) << p;
    }
    EXPECT_DOUBLE_EQ(c.ask(c.v1, "dc"), 7.0);
    EXPECT_DOUBLE_EQ(c.ask(c.i1, "dc"), 0.0);
}

TEST(DcTransfer, PauseAndResume)
{
    Sweep c;
    c.level(1, "v1", 0, 1, 0.25);
    record().stopAfter = 2;
    ASSERT_EQ(c.run(), E_PAUSE);
    EXPECT_EQ(record().points.size(), 2u);
    ASSERT_EQ(c.run(0), OK);
    EXPECT_EQ(record().beginCount, 1);
    ASSERT_EQ(record().refs.size(), 5u);
    EXPECT_NEAR(record().refs[2], 0.5, 1e-12);
    EXPECT_NEAR(c.value("b", 4), 0.5, 1e-9);
}

TEST(DcTransfer, SweptSourceWithOnlyAPulseFollowsTheSweep)
{
    // a voltage source over 1 ohm, and a current source (from ground into a) over 1 ohm
    for (const char *type : {"Vsource", "Isource"}) {
        Circuit c;
        bool voltage = type[0] == 'V';
        Instance *s1 = c.add(type, "s1", {voltage ? "a" : "0", voltage ? "0" : "a"});
        Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
        c.set(r1, "resistance", 1.0);
        ASSERT_EQ(c.set_vector(s1, "pulse", {4, 5}), OK);
        AnalysisJob *job = c.analysis(AN_DCTRANSFER);
        c.set_job_name(job, "name1", "s1");
        c.set_job(job, "start1", 1);
        c.set_job(job, "stop1", 2);
        c.set_job(job, "step1", 1);
        ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
        ASSERT_EQ(record().points.size(), 2u) << type;
        EXPECT_NEAR(c.value("a", 0), 1.0, 1e-12) << type;
        EXPECT_NEAR(c.value("a", 1), 2.0, 1e-12) << type;
    }
}
