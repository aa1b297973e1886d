// Source time functions: values at chosen times per waveform kind, the DC-mode time, the
// supply ramp and the finite value when a default frequency would come from a final time of 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/vtmem.h"
#include "devices/elements/srcwave/srcwave.h"
#include "kernel/cktdefs.h"

namespace {

struct Wave {
    SimCircuit ckt{};
    EnhCktData enh{};
    Wave(double step, double finalTime)
    {
        ckt.mode = MODE_TRAN;
        ckt.step = step;
        ckt.finalTime = finalTime;
        ckt.maxStep = 1e30;
        ckt.enh = &enh;
    }
    double at(int code, const std::vector<double> &c, double t)
    {
        ckt.time = t;
        return SRCwaveformValue(code, (int)c.size(), c.data(), &ckt);
    }
};

struct Case {
    double t;
    double expected;
};

const double kPi = 3.141592653589793;

TEST(SourceWaveform, Pulse)
{
    Wave w(1e-7, 1e-4);
    const std::vector<double> c = {0, 5, 1e-6, 1e-6, 1e-6, 3e-6, 10e-6};
    const Case cases[] = {
        {0.0, 0.0},       {0.5e-6, 0.0},  {1.5e-6, 2.5}, {2e-6, 5.0},   {4e-6, 5.0},
        {5.5e-6, 2.5},    {7e-6, 0.0},    {11.5e-6, 2.5}, {12.5e-6, 5.0}, {15.5e-6, 2.5},
    };
    for (const Case &k : cases) EXPECT_NEAR(w.at(SRC_PULSE, c, k.t), k.expected, 1e-9) << k.t;

    // only V1 and V2: rise and fall take the step, width and period the final time
    const std::vector<double> bare = {0, 1};
    EXPECT_NEAR(w.at(SRC_PULSE, bare, 0.5e-7), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(w.at(SRC_PULSE, bare, 5e-5), 1.0);
    EXPECT_DOUBLE_EQ(w.at(SRC_PULSE, bare, 0.0), 0.0);

    // a phase of 90 degrees moves a 4 us period a quarter (1 us) earlier
    Wave p(1e-9, 1e-5);
    const std::vector<double> plain = {0, 1, 0, 0.5e-6, 0.5e-6, 1e-6, 4e-6};
    std::vector<double> shifted = plain;
    shifted.push_back(90.0);
    for (double t : {0.2e-6, 0.7e-6, 1.3e-6, 2.2e-6, 3.1e-6, 5.6e-6})
        EXPECT_NEAR(p.at(SRC_PULSE, shifted, t), p.at(SRC_PULSE, plain, t + 1e-6), 1e-9) << t;
}

TEST(SourceWaveform, Sine)
{
    Wave w(1e-6, 1e-2);
    const std::vector<double> c = {1, 2, 1000};
    const Case cases[] = {{0.0, 1.0}, {0.25e-3, 3.0}, {0.5e-3, 1.0}, {0.75e-3, -1.0}};
    for (const Case &k : cases) EXPECT_NEAR(w.at(SRC_SINE, c, k.t), k.expected, 1e-12) << k.t;
    EXPECT_DOUBLE_EQ(w.ckt.maxStep, 1.0 / 12000.0);

    // delayed: the offset until the delay has passed
    const std::vector<double> delayed = {0, 1, 1000, 1e-3};
    EXPECT_DOUBLE_EQ(w.at(SRC_SINE, delayed, 0.5e-3), 0.0);
    EXPECT_NEAR(w.at(SRC_SINE, delayed, 1.25e-3), 1.0, 1e-12);
    // damping and phase
    const std::vector<double> damped = {0, 1, 1000, 0, 100, 90};
    EXPECT_NEAR(w.at(SRC_SINE, damped, 0.5e-3), std::cos(kPi) * std::exp(-0.05), 1e-12);
    // no frequency: 1 / final time
    const std::vector<double> slow = {0, 1};
    EXPECT_NEAR(w.at(SRC_SINE, slow, 2.5e-3), 1.0, 1e-12);
}

TEST(SourceWaveform, Exponential)
{
    Wave w(1e-6, 1e-3);
    // only V1 and V2: TD1 = step, TAU1 = step, TD2 = 2 step, TAU2 = step
    const std::vector<double> c = {0, 1};
    const Case cases[] = {
        {0.5e-6, 0.0},
        {1.5e-6, 1.0 - std::exp(-0.5)},
        {3e-6, (1.0 - std::exp(-2.0)) - (1.0 - std::exp(-1.0))},
    };
    for (const Case &k : cases) EXPECT_NEAR(w.at(SRC_EXP, c, k.t), k.expected, 1e-12) << k.t;
    const std::vector<double> full = {1, 3, 1e-3, 1e-3, 4e-3, 2e-3};
    EXPECT_NEAR(w.at(SRC_EXP, full, 2e-3), 1 + 2 * (1 - std::exp(-1.0)), 1e-12);
    EXPECT_NEAR(w.at(SRC_EXP, full, 6e-3), 1 + 2 * (1 - std::exp(-5.0)) - 2 * (1 - std::exp(-1.0)), 1e-12);
}

TEST(SourceWaveform, SingleFrequencyFM)
{
    Wave w(1e-6, 1e-2);
    const std::vector<double> c = {0.5, 2, 1000, 3, 100, 30, 60};
    for (double t : {0.0, 0.2e-3, 1.7e-3}) {
        double expected = 0.5 + 2 * std::sin(2 * kPi * 1000 * t + 30 * kPi / 180 +
                                             3 * std::sin(2 * kPi * 100 * t + 60 * kPi / 180));
        EXPECT_NEAR(w.at(SRC_SFFM, c, t), expected, 1e-12) << t;
    }
}

TEST(SourceWaveform, PiecewiseLinear)
{
    Wave w(1e-6, 10);
    const std::vector<double> c = {0, 0, 1, 2, 2, 2, 3, 0};
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5, 1}, {1, 2}, {1.5, 2}, {2.5, 1}, {3, 0}, {4, 0}};
    for (const Case &k : cases) EXPECT_DOUBLE_EQ(w.at(SRC_PWL, c, k.t), k.expected) << k.t;
    // an odd count takes its last coefficient as the final value
    const std::vector<double> odd = {0, 0, 1, 5, 7};
    EXPECT_DOUBLE_EQ(w.at(SRC_PWL, odd, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(w.at(SRC_PWL, odd, 2), 7);
}

TEST(SourceWaveform, DcModesEvaluateAtTimeZero)
{
    Wave w(1e-6, 10);
    const std::vector<double> c = {0, 0, 1, 2};
    for (uint32_t mode : {MODE_DCOP, MODE_TRANOP, MODE_DCTRANCURVE}) {
        w.ckt.mode = mode;
        EXPECT_DOUBLE_EQ(w.at(SRC_PWL, c, 0.5), 0.0);
    }
}

TEST(SourceWaveform, DefaultFrequencyWithoutFinalTimeStaysFinite)
{
    Wave w(0, 0);  // an operating point outside any transient
    w.ckt.mode = MODE_DCOP | MODE_INITJCT;
    EXPECT_DOUBLE_EQ(w.at(SRC_SINE, {1, 2, 0, 0, 0, 30}, 0), 2.0);
    EXPECT_DOUBLE_EQ(w.ckt.maxStep, 1e30);
    double fm = w.at(SRC_SFFM, {0, 1, 0, 2, 0, 0, 90}, 0);
    EXPECT_TRUE(std::isfinite(fm));
    EXPECT_NEAR(fm, std::sin(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(w.at(SRC_PULSE, {1, 4}, 0), 1.0);
}

TEST(SourceWaveform, RampFactor)
{
    Wave w(1e-6, 1e-2);
    w.enh.rampTime = 1e-3;
    struct RampCase {
        uint32_t mode;
        double time;
        double factor;
    };
    const RampCase cases[] = {
        {MODE_TRANOP | MODE_INITJCT, 0.0, 0.0}, {MODE_TRAN, 0.5e-3, 0.5}, {MODE_TRAN, 1e-3, 1.0},
        {MODE_TRAN, 2e-3, 1.0},                 {MODE_DCOP, 0.0, 1.0},    {MODE_AC, 0.0, 1.0},
    };
    for (const RampCase &k : cases) {
        w.ckt.mode = k.mode;
        w.ckt.time = k.time;
        EXPECT_DOUBLE_EQ(SRCrampFactor(&w.ckt), k.factor);
    }
    w.enh.rampTime = 0;
    w.ckt.mode = MODE_TRAN;
    EXPECT_DOUBLE_EQ(SRCrampFactor(&w.ckt), 1.0);
}

}  // namespace

namespace {

// The breakpoints one accepted point sets, in the order the list holds them.
std::vector<double> breaks_after(int code, const std::vector<double> &c, uint32_t mode, double time, int atBreak,
                                 double minBreak = 0.0)
{
    SimCircuit ckt{};
    ckt.minBreak = minBreak;
    ckt.mode = mode;
    ckt.time = time;
    ckt.atBreak = atBreak;
    ckt.step = 1e-7;
    ckt.finalTime = 1e-3;
    EXPECT_EQ(SRCwaveformBreaks(code, (int)c.size(), c.data(), &ckt), OK);
    std::vector<double> list(ckt.breaks, ckt.breaks + ckt.breakCount);
    vtmem_free(&ckt.breaks);
    return list;
}

}  // namespace

TEST(SourceWaveform, Breakpoints)
{
    struct Case {
        int code;
        std::vector<double> coeffs;
        uint32_t mode;
        double time;
        int atBreak;
        std::vector<double> expected;
    };
    const std::vector<double> pulse = {0, 1, 2e-6, 1e-6, 1e-6, 3e-6, 10e-6};
    const std::vector<double> pwl = {1e-4, 0, 2e-4, 1, 3e-4, 0};
    const Case cases[] = {
        {SRC_PULSE, pulse, MODE_TRANOP, 0.0, 0, {2e-6}},              // the delay, seen at time 0
        {SRC_PULSE, pulse, MODE_TRAN, 2e-6, 0, {3e-6, 6e-6}},         // rising: top and fall
        {SRC_PULSE, pulse, MODE_TRAN, 4e-6, 0, {6e-6, 7e-6}},         // high: fall and bottom
        {SRC_PULSE, pulse, MODE_TRAN, 6.5e-6, 0, {7e-6, 12e-6}},      // falling: bottom, next period
        {SRC_PULSE, pulse, MODE_TRAN, 9e-6, 0, {12e-6, 13e-6}},       // low: next rise and top
        {SRC_PULSE, pulse, MODE_DCOP, 0.0, 0, {}},                    // no breakpoints outside a transient
        {SRC_PWL, pwl, MODE_TRAN, 0.0, 1, {1e-4}},                    // before the first time
        {SRC_PWL, pwl, MODE_TRAN, 2e-4, 1, {3e-4}},                   // on a corner: the next one
        {SRC_PWL, pwl, MODE_TRAN, 2e-4, 0, {}},                       // only at a breakpoint
        {SRC_SINE, {0, 1, 1000}, MODE_TRAN, 1e-4, 1, {}},
    };
    for (const Case &k : cases) {
        std::vector<double> got = breaks_after(k.code, k.coeffs, k.mode, k.time, k.atBreak);
        ASSERT_EQ(got.size(), k.expected.size()) << k.code << " at " << k.time;
        for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], k.expected[i], 1e-15) << k.time;
    }
}

// A corner within the minimum spacing of the present time is the present time: the breakpoints
// set are the corners beyond it.
TEST(SourceWaveform, BreakpointsBeyondTheMinimumSpacing)
{
    struct Case {
        int code;
        double time;
        std::vector<double> expected;
    };
    const std::vector<double> pulse = {0, 1, 0, 100e-9, 100e-9, 50e-6, 100e-6};
    const std::vector<double> pwl = {0, 0, 1e-6, 1, 1e-6 + 1e-16, 1, 2e-6, 0, 3e-6, 1};
    const double spacing = 1e-9;
    const Case cases[] = {
        {SRC_PULSE, std::nextafter(50.1e-6, 0.0), {50.2e-6, 100e-6}},   // just before the fall
        {SRC_PULSE, 50.1e-6 + 0.5e-9, {50.2e-6, 100e-6}},               // just after it
        {SRC_PULSE, std::nextafter(300e-6, 0.0), {300.1e-6, 350.1e-6}},  // just before a period
        {SRC_PWL, 1e-6, {2e-6}},                                        // the close corner is skipped
        {SRC_PWL, 1e-6 + 0.5e-9, {2e-6}},                               // landed near the pair
        {SRC_PWL, 2e-6 - 0.5e-9, {3e-6}},
        {SRC_PWL, 3e-6, {}},                                            // the last corner
        {SRC_PWL, 2.5e-6, {}},                                          // between corners
    };
    for (const Case &k : cases) {
        const std::vector<double> &c = k.code == SRC_PULSE ? pulse : pwl;
        std::vector<double> got = breaks_after(k.code, c, MODE_TRAN, k.time, 1, spacing);
        ASSERT_EQ(got.size(), k.expected.size()) << k.code << " at " << k.time;
        for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], k.expected[i], 1e-15) << k.time;
    }
}

// Landing on every breakpoint of a long pulse train, as the transient does: the breakpoints an
// edge sets from its own time may round to just before it, and must not count as the past.
TEST(SourceWaveform, PulseTrainLandsOnEveryEdge)
{
    struct Case {
        std::vector<double> coeffs;
        double finalTime;
        double minBreak;
        int landings;  // four corners a period, and the final time
    };
    const Case cases[] = {
        {{0, 1, 0, 100e-9, 100e-9, 50e-6, 100e-6}, 0.1, 5e-11, 4000},  // 1,000 periods
        // edges shorter than the spacing: their ends are the present time, two corners a period
        {{0, 1, 0, 100e-9, 100e-9, 50e-6, 100e-6}, 0.1, 1.5e-7, 2000},
        {{0, 1, 0, 1e-9, 1e-9, 0.3e-6, 1e-6}, 1e-3, 1e-12, 4000},
        {{0, 1, 0.3e-6, 10e-9, 10e-9, 0.37e-6, 1.1e-6}, 1.1e-3, 1e-12, 4001},  // delayed
    };
    for (const Case &c : cases) {
        SimCircuit ckt{};
        ckt.mode = MODE_TRAN;
        ckt.step = 1e-6;
        ckt.finalTime = c.finalTime;
        ckt.minBreak = c.minBreak;
        ASSERT_EQ(ckt_set_break(&ckt, 0.0), OK);
        ASSERT_EQ(ckt_set_break(&ckt, c.finalTime), OK);
        int landings = 0;
        // the run ends within the minimum spacing of the final time
        while (std::fabs(ckt.time - c.finalTime) >= c.minBreak && landings <= c.landings) {
            ASSERT_EQ(SRCwaveformBreaks(SRC_PULSE, (int)c.coeffs.size(), c.coeffs.data(), &ckt), OK)
                << "at " << ckt.time;
            while (ckt.breaks[0] <= ckt.time + ckt.minBreak && ckt.breaks[0] < c.finalTime) ckt_clear_break(&ckt);
            ASSERT_GT(ckt.breaks[0], ckt.time);
            ckt.time = ckt.breaks[0];
            landings++;
        }
        EXPECT_EQ(landings, c.landings) << c.finalTime;
        vtmem_free(&ckt.breaks);
    }
}

// A table whose times rise is searched; the search gives the walk's value and breakpoints, bit for
// bit, on corners, between them, within the spacing of them, before the first and past the last.
TEST(SourceWaveform, RisingPwlSearchMatchesTheWalk)
{
    struct Case {
        std::vector<double> coeffs;
        bool rises;
    };
    std::vector<double> ragged;  // 1,000 corners at uneven times
    double t = 1e-9;
    for (int k = 0; k < 1000; k++) {
        ragged.insert(ragged.end(), {t, std::sin(k * 0.37) * 3.0});
        t += (k % 7 == 0 ? 1e-12 : 1e-9 * (1 + k % 5));
    }
    std::vector<double> oddTail = ragged;
    oddTail.push_back(7.5);  // an odd count: the last number is returned past the table
    const Case cases[] = {
        {{0, 1}, true},
        {{1e-9, 2, 2e-9, 5}, true},
        {{0, 0, 1e-9, 1, 3e-9, -1, 4e-9, 0.5, 9e-9, 2}, true},
        {ragged, true},
        {oddTail, true},
        {{0, 0, 1e-9, 1, 1e-9, 2, 3e-9, 0}, false},    // a step at 1 ns
        {{0, 0, 2e-9, 1, 1e-9, 2, 3e-9, 0}, false},    // backward
        {{0, 0, 1e-9, 1, std::nan(""), 2, 3e-9, 0}, false},
    };
    for (const Case &c : cases) {
        const int count = (int)c.coeffs.size();
        ASSERT_EQ(SRCtimesRise(count, c.coeffs.data()), c.rises);
        if (!c.rises) continue;
        std::vector<double> times = {-1.0, 0.0, -0.0, 1e300, std::nan("")};
        for (int i = 0; i + 1 < count; i += 2) {
            double ti = c.coeffs[i];
            times.insert(times.end(), {ti, std::nextafter(ti, -1.0), std::nextafter(ti, 1.0), ti + 1e-14,
                                       ti - 1e-14, ti + 0.3e-9, ti + 0.5e-12});
        }
        SimCircuit ckt{};
        ckt.mode = MODE_TRAN;
        for (double at : times) {
            ckt.time = at;
            const double walked = SRCwaveformValue(SRC_PWL, count, c.coeffs.data(), &ckt, false);
            const double searched = SRCwaveformValue(SRC_PWL, count, c.coeffs.data(), &ckt, true);
            ASSERT_TRUE(std::memcmp(&walked, &searched, sizeof walked) == 0) << "at " << at;
            for (double minBreak : {0.0, 1e-14, 2e-12}) {
                for (int atBreak : {0, 1}) {
                    std::vector<double> lists[2];
                    for (int rising = 0; rising < 2; rising++) {
                        SimCircuit b{};
                        b.mode = MODE_TRAN;
                        b.time = at;
                        b.atBreak = atBreak;
                        b.minBreak = minBreak;
                        b.finalTime = 1.0;
                        ASSERT_EQ(SRCwaveformBreaks(SRC_PWL, count, c.coeffs.data(), &b, rising == 1), OK);
                        lists[rising].assign(b.breaks, b.breaks + b.breakCount);
                        vtmem_free(&b.breaks);
                    }
                    ASSERT_EQ(lists[0], lists[1]) << "at " << at << " spacing " << minBreak;
                }
            }
        }
    }
}
