// Integration coefficients (trapezoidal and Gear), the companion model of a charge, the predictor
// and the extrapolation of a state value, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/cktdefs.h"
#include "kernel/cktinteg.h"

namespace {

// Each row of states is one time point, 0 for the step being solved and higher numbers further
// back, and holds four state values. The tests write history straight into the rows and read
// results from row 0, because SetUp points ckt.states at the same memory.
struct IntegTest : ::testing::Test {
    SimCircuit ckt = {};
    std::vector<std::vector<double>> states = std::vector<std::vector<double>>(CKT_MAX_STATES, std::vector<double>(4));

    void SetUp() override
    {
        for (int i = 0; i < CKT_MAX_STATES; i++)
            ckt.states[i] = states[i].data();
    }
    // The pending message is global, so one left behind by a refused call would still be there
    // when the next test looks at it.
    void TearDown() override { ckt_set_pending_message(nullptr); }
    // Fills oldDelta from the front, so oldDelta[0] is the present step and oldDelta[1] the one
    // before. Entries past the end of the list keep what they had, and the list must fit in
    // oldDelta.
    void steps(double h, std::initializer_list<double> history)
    {
        ckt.delta = h;
        int i = 0;
        for (double d : history)
            ckt.oldDelta[i++] = d;
    }
};

// With h = 1 ns, order 1 gives 1/h and -1/h, and order 2 gives 2/h with a weight of 1 in slot 1.
// The earlier step is 2 ns, so the predictor weight is 1 + 1/4 = 1.25, and the two weights add up
// to 1. Orders on either side of 1 and 2 are refused.
TEST_F(IntegTest, TrapezoidalCoefficients)
{
    ckt.method = 1;
    ckt.order = 1;
    steps(1e-9, {1e-9, 2e-9});
    ASSERT_EQ(ckt_integration_coeffs(&ckt), OK);
    EXPECT_DOUBLE_EQ(ckt.integCoeff[0], 1e9);
    EXPECT_DOUBLE_EQ(ckt.integCoeff[1], -1e9);
    EXPECT_DOUBLE_EQ(ckt.predCoeff[0], 1.25);   // 1 + h / (2 h1)
    EXPECT_DOUBLE_EQ(ckt.predCoeff[1], -0.25);
    ckt.order = 2;
    ASSERT_EQ(ckt_integration_coeffs(&ckt), OK);
    EXPECT_DOUBLE_EQ(ckt.integCoeff[0], 2e9);
    EXPECT_DOUBLE_EQ(ckt.integCoeff[1], 1.0);
    ckt.order = 3;
    EXPECT_EQ(ckt_integration_coeffs(&ckt), E_ORDER);
    ckt.order = 0;
    EXPECT_EQ(ckt_integration_coeffs(&ckt), E_ORDER);
}

// The expected weights are the slope at time 0 of the polynomial through the present point and the
// past ones. For points at 0, -1 and -3 the first weight is 1/1 + 1/3 = 4/3, and the three add up
// to 0, since a constant charge carries no current.
TEST_F(IntegTest, GearCoefficientsMatchBackwardDifferences)
{
    struct Case {
        int order;
        double h0, h1, h2;
        double a[4];  // times h
    } const cases[] = {
        {1, 1, 1, 1, {1, -1, 0, 0}},                       // backward Euler
        {2, 1, 1, 1, {1.5, -2, 0.5, 0}},                   // equal steps
        {2, 1, 2, 1, {4.0 / 3, -1.5, 1.0 / 6, 0}},         // points at 0, -1, -3
        {3, 1, 1, 1, {11.0 / 6, -3, 1.5, -1.0 / 3}},       // equal steps
    };
    for (const Case &c : cases) {
        // A realistic step size; multiplying each coefficient by h brings it back to the unit-step
        // numbers in the table.
        const double h = 2e-9;
        ckt.method = 2;
        ckt.order = c.order;
        steps(h * c.h0, {h * c.h0, h * c.h1, h * c.h2, h});
        ASSERT_EQ(ckt_integration_coeffs(&ckt), OK) << c.order;
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(ckt.integCoeff[i] * h, c.a[i], 1e-12) << "order " << c.order << " a" << i;
        // Slots beyond the order must be zero, up to the last one that order 6 would use.
        for (int i = c.order + 1; i < 7; i++)
            EXPECT_EQ(ckt.integCoeff[i], 0.0);
    }
}

// The weights carry the polynomial through the past points forward to time 0. With points at -1
// and -4 the line gives 4/3 and -1/3. Each set adds up to 1, so a constant solution is predicted
// unchanged.
TEST_F(IntegTest, GearPredictorExtrapolatesThePastPoints)
{
    struct Case {
        int order;
        double h0, h1, h2;
        double p[3];
    } const cases[] = {
        {1, 1, 1, 1, {2, -1, 0}},      // line through -1 and -2
        {1, 1, 3, 1, {4.0 / 3, -1.0 / 3, 0}},  // line through -1 and -4
        {2, 1, 1, 1, {3, -3, 1}},      // parabola through -1, -2, -3
    };
    for (const Case &c : cases) {
        ckt.method = 2;
        ckt.order = c.order;
        steps(c.h0, {c.h0, c.h1, c.h2});
        ASSERT_EQ(ckt_integration_coeffs(&ckt), OK);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(ckt.predCoeff[i], c.p[i], 1e-12) << "order " << c.order << " p" << i;
    }
}

// Gear accepts orders up to 6.
TEST_F(IntegTest, OrderAndMethodOutOfRange)
{
    ckt.delta = ckt.oldDelta[0] = ckt.oldDelta[1] = 1;
    ckt.method = 2;
    ckt.order = 7;
    EXPECT_EQ(ckt_integration_coeffs(&ckt), E_ORDER);
    ckt.order = 6;
    // Order 6 reaches back over six steps. The fixture starts them at zero, which would put
    // several points at the same time and leave no finite coefficients, so each is set first.
    for (int i = 0; i < 7; i++)
        ckt.oldDelta[i] = 1;
    EXPECT_EQ(ckt_integration_coeffs(&ckt), OK);
    EXPECT_TRUE(std::isfinite(ckt.integCoeff[6]));
    ckt.method = 3;
    EXPECT_EQ(ckt_integration_coeffs(&ckt), E_METHOD);
}

// The charge sits in slot 0 and its current is written to the next slot. The conductance is the
// first coefficient times the capacitance, and the source is the current less that coefficient
// times the charge: 2 mA - 3 mA = -1 mA at order 1.
TEST_F(IntegTest, IntegrateStepGivesCurrentAndCompanionModel)
{
    const double h = 1e-9, cap = 1e-12;
    states[0][0] = 3e-12;  // charge now
    states[1][0] = 1e-12;  // charge at the last point
    states[2][0] = 0.5e-12;
    states[1][1] = 4e-3;   // current at the last point
    double geq = 0, ceq = 0;

    ckt.method = 1;
    ckt.order = 1;
    steps(h, {h, h});
    ckt_integration_coeffs(&ckt);
    ASSERT_EQ(ni_integrate_step(&ckt, &geq, &ceq, cap, 0), OK);
    EXPECT_NEAR(states[0][1], 2e-3, 1e-15);  // (3 - 1) pC / 1 ns
    EXPECT_NEAR(geq, 1e-3, 1e-18);
    EXPECT_NEAR(ceq, 2e-3 - 1e9 * 3e-12, 1e-15);

    // The coefficients are computed again after each change of method or order, before the next
    // integration. Trapezoidal order 2 also brings in the last current, which cancels here: 4 mA -
    // 4 mA.
    ckt.order = 2;
    ckt_integration_coeffs(&ckt);
    ASSERT_EQ(ni_integrate_step(&ckt, &geq, &ceq, cap, 0), OK);
    EXPECT_NEAR(states[0][1], 2e9 * 2e-12 - 4e-3, 1e-15);  // 0
    EXPECT_NEAR(geq, 2e-3, 1e-18);

    // Gear order 2 uses the charge two points back and not the old current: (4.5 - 2 + 0.25) pC
    // over 1 ns is 2.75 mA.
    ckt.method = 2;
    ckt.order = 2;
    ckt_integration_coeffs(&ckt);
    ASSERT_EQ(ni_integrate_step(&ckt, &geq, &ceq, cap, 0), OK);
    EXPECT_NEAR(states[0][1], (1.5 * 3e-12 - 2 * 1e-12 + 0.5 * 0.5e-12) / h, 1e-15);
    EXPECT_NEAR(geq, 1.5e-3, 1e-18);
}

// A bad trapezoidal order and an unknown method leave a message, but a bad Gear order returns its
// code alone. The message is cleared in between so that the null check shows this.
TEST_F(IntegTest, IntegrateStepRefusals)
{
    double geq = 0, ceq = 0;
    ckt.method = 1;
    ckt.order = 3;
    EXPECT_EQ(ni_integrate_step(&ckt, &geq, &ceq, 1, 0), E_ORDER);
    ASSERT_NE(ckt_pending_message, nullptr);
    EXPECT_STREQ(ckt_pending_message, "Illegal integration order");
    ckt_set_pending_message(nullptr);
    ckt.method = 2;
    ckt.order = 7;
    EXPECT_EQ(ni_integrate_step(&ckt, &geq, &ceq, 1, 0), E_ORDER);
    EXPECT_EQ(ckt_pending_message, nullptr);
    ckt.method = 4;
    EXPECT_EQ(ni_integrate_step(&ckt, &geq, &ceq, 1, 0), E_METHOD);
    EXPECT_STREQ(ckt_pending_message, "Unknown integration method");
}

// Every unknown follows a straight line, so Gear order 2 must land exactly on its next value: 3 *
// 10 - 3 * 9 + 8 = 11 times i. The result goes to both rhs and predicted.
TEST_F(IntegTest, PredictAndExtrapolate)
{
    std::vector<std::vector<double>> saved(8, std::vector<double>(3));
    std::vector<double> rhs(3), predicted(3);
    for (int j = 0; j < 8; j++) {
        ckt.savedSol[j] = saved[j].data();
        // a line in time: value i * (10 - j) at the j-th point back
        for (int i = 0; i < 3; i++)
            saved[j][i] = i * (10.0 - j);
    }
    ckt.rhs = rhs.data();
    ckt.predicted = predicted.data();
    ckt.eqCount = 3;
    ckt.method = 2;
    ckt.order = 2;
    steps(1, {1, 1, 1});
    ckt_integration_coeffs(&ckt);
    ASSERT_EQ(ckt_predict(&ckt), OK);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(rhs[i], i * 11.0, 1e-12);
        EXPECT_NEAR(predicted[i], i * 11.0, 1e-12);
    }
    // With equal steps the trapezoidal weights are 1.5 and -0.5, so unknown 2 becomes 30 - 9 = 21,
    // short of the 22 on the line.
    ckt.method = 1;
    ckt.order = 2;
    ckt_integration_coeffs(&ckt);
    ASSERT_EQ(ckt_predict(&ckt), OK);
    EXPECT_NEAR(rhs[2], 1.5 * 20 - 0.5 * 18, 1e-12);  // the trapezoidal half step
    ckt.order = 3;
    EXPECT_EQ(ckt_predict(&ckt), E_ORDER);
    ckt.method = 0;
    EXPECT_EQ(ckt_predict(&ckt), E_METHOD);

    // The step ratio is 2 / 1, so the weights are 1 + 2 = 3 and -2, giving 10.
    states[1][2] = 4;
    states[2][2] = 1;
    ckt.delta = 2;
    ckt.oldDelta[1] = 1;
    EXPECT_DOUBLE_EQ(ckt_extrapolate(&ckt, 2), 3 * 4 - 2 * 1);

    // the pass over every state gives each the value ckt_extrapolate gives it, to the bit
    ckt.stateCount = 4;
    // A step ratio of 0.7 / 1.3 has no exact binary form, so a pass that rounded in a different
    // order could show up in the last digits.
    ckt.delta = 0.7e-9;
    ckt.oldDelta[1] = 1.3e-9;
    const double last[] = {1e-12, -3.5e-13, 0.0, 7.25e-3}, before[] = {0.9e-12, 2e-13, -0.0, 7.5e-3};
    for (int i = 0; i < 4; i++) {
        states[1][i] = last[i];
        states[2][i] = before[i];
    }
    double one[4];
    for (int i = 0; i < 4; i++)
        one[i] = ckt_extrapolate(&ckt, i);
    ckt_extrapolate_states(&ckt);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(states[0][i], one[i]) << i;
}

}  // namespace
