// Truncation-error control: the step of a known charge history, the collected step limit of the
// device types, the random step variation and its generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "cktfake.h"
#include "kernel/cktinteg.h"

namespace {

// A circuit record without matrix: enough for the time-step routines.
struct BareCircuit {
    SimCircuit ckt = {};
    std::vector<Model *> lists;
    std::vector<std::vector<double>> states = std::vector<std::vector<double>>(CKT_MAX_STATES, std::vector<double>(2));
    FakeModel model = {};

    BareCircuit()
    {
        lists.assign(DEVcount + 1, nullptr);
        ckt.modelLists = lists.data();
        ckt.typeCount = DEVcount;
        for (int i = 0; i < CKT_MAX_STATES; i++)
            ckt.states[i] = states[i].data();
        ckt.reltol = 1e-3;
        ckt.abstol = 1e-12;
        ckt.chgtol = 1e-14;
        ckt.trtol = 7;
    }
    void addModel(int type)
    {
        model.head.type = type;
        lists[type] = &model.head;
    }
};

struct TruncTest : ::testing::Test {
    FakeTypes types;
    BareCircuit bare;
    SimCircuit &ckt = bare.ckt;

    // Charges 3, 2, 0.5 and 0 pC at steps of 1 ns; currents 1 and 2 mA.
    void history()
    {
        const double q[] = {3e-12, 2e-12, 0.5e-12, 0};
        for (int i = 0; i < 4; i++)
            bare.states[i][0] = q[i];
        bare.states[0][1] = 1e-3;
        bare.states[1][1] = 2e-3;
        ckt.delta = 1e-9;
        for (double &d : ckt.oldDelta)
            d = 1e-9;
    }

    // Method and order, and uneven past steps of 0.2 to 3 ns, the present step the last of them.
    void uneven_steps(int method, int order, std::mt19937 &rng)
    {
        std::uniform_real_distribution<double> span(0.2e-9, 3e-9);
        ckt.method = method;
        ckt.order = order;
        for (double &d : ckt.oldDelta)
            d = span(rng);
        ckt.delta = ckt.oldDelta[0];
    }
};

TEST_F(TruncTest, StepOfAKnownChargeHistory)
{
    history();
    // tolerance: max(1e-3 * 2 mA + 1e-12, 1e-3 * 3 pC / 1 ns) = 3e-6
    struct Case {
        int method, order;
        double step;
    } const cases[] = {
        // divided differences 1e-3 and 1.5e-3 A, then -2.5e5 A/s: 7 * 3e-6 / (2.5e5 * 0.5)
        {1, 1, 1.68e-10},
        {2, 1, 1.68e-10},
        // third divided difference -2.5e14: sqrt(7 * 3e-6 / (2.5e14 * error constant))
        {1, 2, std::sqrt(2.1e-5 / (2.5e14 * 0.08333333333))},
        {2, 2, std::sqrt(2.1e-5 / (2.5e14 * 0.2222222222))},
    };
    for (const Case &c : cases) {
        ckt.method = c.method;
        ckt.order = c.order;
        double step = 1e-6;
        EXPECT_EQ(ckt_trunc_error(0, &ckt, &step), OK);
        EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.method << "/" << c.order;
    }
    EXPECT_NEAR(std::sqrt(2.1e-5 / (2.5e14 * 0.08333333333)), 1.004e-9, 1e-12);
}

TEST_F(TruncTest, TruncErrorOnlyLowersTheStep)
{
    history();
    ckt.method = 1;
    ckt.order = 1;
    double step = 1e-11;
    ckt_trunc_error(0, &ckt, &step);
    EXPECT_EQ(step, 1e-11);
    ckt.order = 3;
    EXPECT_EQ(ckt_trunc_error(0, &ckt, &step), E_ORDER);
    EXPECT_EQ(step, 1e-11);
}

TEST_F(TruncTest, RandomVariationOfTheChargeStep)
{
    history();
    ckt.method = 1;
    ckt.order = 1;
    ckt.ranTime = 0.5;
    ckt.atBreak = 1;
    double step = 1e-6;
    ckt_trunc_error(0, &ckt, &step);
    EXPECT_NEAR(step, 1.68e-10, 1e-19);
    ckt.atBreak = 0;
    for (int i = 0; i < 50; i++) {
        step = 1e-6;
        ckt_trunc_error(0, &ckt, &step);
        EXPECT_GE(step, 1.68e-10 * 0.5 * (1 - 1e-12));
        EXPECT_LE(step, 1.68e-10 * (1 + 1e-12));
    }
}

TEST_F(TruncTest, TruncCollectsTheDeviceLimit)
{
    bare.addModel(types.index[0]);
    struct Case {
        double limit, step;
        ErrorCode code;
        double result;
    } const cases[] = {
        {3e-10, 1e-9, OK, 3e-10},
        {5e-9, 1e-9, OK, 2e-9},  // never more than double
        {1e30, 1e-9, OK, 2e-9},
        {std::numeric_limits<double>::quiet_NaN(), 1e-9, E_NAN, 1e-9},
        {-1e-12, 1e-9, E_TIMESTEP, 1e-9},  // a negative step is never a success
        {1e-9, std::numeric_limits<double>::quiet_NaN(), E_NAN, 0},
    };
    for (const Case &c : cases) {
        fake_log.truncLimit = c.limit;
        double step = c.step;
        EXPECT_EQ(ckt_trunc(&ckt, &step), c.code) << c.limit;
        if (c.code == OK || !std::isnan(c.step)) {
            EXPECT_EQ(step, c.code == OK ? c.result : c.step) << c.limit;
        }
    }
}

// A trunc slot that limits the step by the local error of charge state 0, as the devices do.
static ErrorCode charge_trunc(Model *, SimCircuit *ckt, double *step)
{
    return ckt_trunc_error(0, ckt, step);
}

// The weights made once for the truncation pass give a charge the very step its own weights give,
// at every order of both methods on uneven steps; after the pass the steps as they then stand count.
TEST_F(TruncTest, WeightsOfThePassGiveEachChargeItsOwnStep)
{
    bare.addModel(types.index[0]);
    DeviceType *type = DEVices[types.index[0]];
    auto saved = type->trunc;
    type->trunc = charge_trunc;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> span(0.2e-9, 3e-9), charge(-5e-12, 5e-12);
    const int orders[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}};
    for (auto [method, order] : orders)
        for (int k = 0; k < 50; k++) {
            ckt.method = method;
            ckt.order = order;
            for (int i = 0; i < CKT_MAX_STATES; i++) {
                bare.states[i][0] = charge(rng);
                bare.states[i][1] = 1e3 * charge(rng);
            }
            for (double &d : ckt.oldDelta)
                d = span(rng);
            ckt.delta = ckt.oldDelta[0];
            double alone = 1.0, pass = 1.0;
            ASSERT_EQ(ckt_trunc_error(0, &ckt, &alone), OK);
            ASSERT_EQ(ckt_trunc(&ckt, &pass), OK);
            ASSERT_EQ(pass, alone) << method << "/" << order << " history " << k;
        }
    type->trunc = saved;
    // the known history with a 2 ns step before the last and a third charge of -1 pC: divided
    // differences 1e-3 and 1.5e-3 A, then -0.5e-3 / 3 ns; 7 * 3e-6 / (1.6667e5 * 0.5)
    history();
    bare.states[2][0] = -1e-12;
    ckt.oldDelta[1] = 2e-9;
    ckt.method = 1;
    ckt.order = 1;
    double step = 1e-6;
    EXPECT_EQ(ckt_trunc_error(0, &ckt, &step), OK);
    EXPECT_NEAR(step, 2.52e-10, 2.52e-10 * 1e-9);
}

// The local-error step as the divided differences give it, division by division.
static double reference_step(const SimCircuit &ckt, const std::vector<std::vector<double>> &st,
                             double step)
{
    static const double trap[] = {0.5, 0.08333333333};
    static const double gear[] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};
    int order = ckt.order;
    double tol = std::fmax(ckt.reltol * std::fmax(std::fabs(st[0][1]), std::fabs(st[1][1])) + ckt.abstol,
                           ckt.reltol * std::fmax(std::fmax(std::fabs(st[0][0]), std::fabs(st[1][0])), ckt.chgtol) /
                               ckt.delta);
    double dd[CKT_MAX_STATES], w[CKT_MAX_STATES];
    for (int i = 0; i <= order + 1; i++)
        dd[i] = st[i][0];
    for (int i = 0; i <= order; i++)
        w[i] = ckt.oldDelta[i];
    for (int j = order; j >= 0; j--) {
        for (int i = 0; i <= j; i++)
            dd[i] = (dd[i] - dd[i + 1]) / w[i];
        for (int i = 0; i < j; i++)
            w[i] = ckt.oldDelta[i] + w[i + 1];
    }
    double del = ckt.trtol * tol /
                 std::fmax(std::fabs(dd[0]) * (ckt.method == 1 ? trap : gear)[order - 1], ckt.abstol);
    if (order == 2)
        del = std::sqrt(del);
    else if (order > 2)
        del = std::exp(std::log(del) / order);
    return std::fmin(step, del);
}

// Charges whose step is surely longer than the one given leave it without the full computation;
// the result is that of the full computation to the bit, also for steps a rounding away from the
// charge's own, on smooth, rough and empty histories.
TEST_F(TruncTest, StepEqualsTheFullComputationToTheBit)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const int orders[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}};
    int shortened = 0, kept = 0;
    for (auto [method, order] : orders)
        for (int k = 0; k < 400; k++) {
            uneven_steps(method, order, rng);
            // a slow ramp with a little noise, noise alone, or no charge at all
            double slope = k % 2 ? 1e-3 * unit(rng) : 0.0, t = 0;
            for (int i = 0; i < CKT_MAX_STATES; i++) {
                bare.states[i][0] = slope * t + 1e-12 * unit(rng) * (k % 3 ? 1e-3 : 1.0);
                if (k % 5 == 0)
                    bare.states[i][0] = i % 2 ? -0.0 : 0.0;
                bare.states[i][1] = 1e-3 * unit(rng);
                t -= i < 7 ? ckt.oldDelta[i] : 1e-9;
            }
            double own = reference_step(ckt, bare.states, 1e30);
            for (double given : {own, std::nextafter(own, 0.0), std::nextafter(own, 1.0),
                                 own * (1 + 1e-11), own * (1 - 1e-11), own * 2, own / 2, 1e30}) {
                double step = given;
                ASSERT_EQ(ckt_trunc_error(0, &ckt, &step), OK);
                double want = reference_step(ckt, bare.states, given);
                ASSERT_EQ(step, want) << method << "/" << order << " history " << k << " given " << given;
                (step < given ? shortened : kept)++;
            }
        }
    EXPECT_GT(shortened, 1000);
    EXPECT_GT(kept, 1000);
}

// Charges in slots 0, 2, 4, ... of the bare circuit's states, all in one trunc slot, through
// the inline entry and the routine by turns.
static int pass_charges;
static ErrorCode many_trunc(Model *, SimCircuit *ckt, double *step)
{
    for (int k = 0; k < pass_charges; k++)
        (k % 2 ? ckt_trunc_error : ckt_trunc_charge)(2 * k, ckt, step);
    return OK;
}

// A whole pass over many charges, the most of them far from any activity (all zero, or tails of
// a few hundred femtocoulombs down to nothing), ends at the step the full computation of every
// charge gives to the bit: charges that surely allow twice the step or more, and charges with no
// history at all, are not computed in full, and the result does not show it.
TEST_F(TruncTest, PassOverManyChargesEqualsTheFullComputationToTheBit)
{
    bare.addModel(types.index[0]);
    DeviceType *type = DEVices[types.index[0]];
    auto saved = type->trunc;
    type->trunc = many_trunc;
    const int count = 64;
    std::vector<std::vector<double>> states(CKT_MAX_STATES, std::vector<double>(2 * count));
    for (int i = 0; i < CKT_MAX_STATES; i++)
        ckt.states[i] = states[i].data();
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const int orders[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}};
    for (auto [method, order] : orders)
        for (int k = 0; k < 60; k++) {
            uneven_steps(method, order, rng);
            ckt.atBreak = k % 4 == 0;
            // charge c decays along the ladder; past a point everything is zero
            const int active = k % 3 ? k % 7 : 0, tail = k % 3 ? active + k % 23 : 0;
            for (int c = 0; c < count; c++) {
                const double scale = c < active ? 1e-12 : (c < tail ? 1e-13 * std::pow(1e-3, c - active) : 0.0);
                for (int i = 0; i < CKT_MAX_STATES; i++) {
                    states[i][2 * c] = scale * (1.0 + 0.1 * unit(rng));
                    states[i][2 * c + 1] = scale * 1e9 * unit(rng);
                }
            }
            // the long steps let an empty history's own limit show when nothing else is active
            for (double given : {1e-12, 1e-10, 1e-9, 1e-6, 1e4, 1e6}) {
                double want = std::numeric_limits<double>::infinity();
                for (int c = 0; c < count; c++) {
                    std::vector<std::vector<double>> one(CKT_MAX_STATES, std::vector<double>(2));
                    for (int i = 0; i < CKT_MAX_STATES; i++) {
                        one[i][0] = states[i][2 * c];
                        one[i][1] = states[i][2 * c + 1];
                    }
                    want = reference_step(ckt, one, want);
                }
                want = want < 2 * given ? want : 2 * given;
                double step = given;
                pass_charges = count;
                ASSERT_EQ(ckt_trunc(&ckt, &step), OK);
                ASSERT_EQ(step, want) << method << "/" << order << " history " << k << " given " << given;
            }
        }
    type->trunc = saved;
}

TEST_F(TruncTest, TruncWithoutDevicesDoubles)
{
    double step = 1e-9;
    EXPECT_EQ(ckt_trunc(&ckt, &step), OK);
    EXPECT_EQ(step, 2e-9);
}

TEST_F(TruncTest, TruncRandomVariationStaysInItsBand)
{
    bare.addModel(types.index[0]);
    fake_log.truncLimit = 1e-9;
    ckt.ranTime = 0.5;  // factor between 1 - 0.4 r = 0.8 and 1
    double lowest = 1, highest = 0;
    for (int i = 0; i < 200; i++) {
        double step = 1e-6;
        ASSERT_EQ(ckt_trunc(&ckt, &step), OK);
        lowest = std::min(lowest, step / 1e-9);
        highest = std::max(highest, step / 1e-9);
    }
    EXPECT_GE(lowest, 0.8);
    EXPECT_LE(highest, 1.0);
    EXPECT_LT(lowest, highest);
    ckt.atBreak = 1;
    double step = 1e-6;
    ckt_trunc(&ckt, &step);
    EXPECT_EQ(step, 1e-9);
}

TEST(TruncJitter, BoundsAndTheNoVariationCase)
{
    EXPECT_EQ(ckt_trunc_jitter(1.0, 1.0, 0.0), 1.0);
    for (int i = 0; i < 100; i++) {
        double f = ckt_trunc_jitter(1.0, 0.6, 0.1);
        EXPECT_GE(f, 0.6);
        EXPECT_LE(f, 1.0);
    }
    EXPECT_DOUBLE_EQ(ckt_trunc_jitter(1.0, 0.5, 0.0), 0.75);
}

TEST(RandomGenerator, FifteenBitsAndTheSameSequenceEverywhere)
{
    ckt_srand(17);
    const int expected[] = {24107, 16552, 12125, 9427, 13152};
    for (int value : expected)
        EXPECT_EQ(ckt_rand(), value);
    for (int i = 0; i < 10000; i++) {
        int r = ckt_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, CKT_RAND_MAX);
    }
}

}  // namespace
