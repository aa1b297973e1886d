// The lossy line's mathematics against tables and closed forms: Bessel functions, the error
// function, interpolation weights, segment integrals, the response tail, the straight-line test
// and the first coefficients of the RC and RLC series.
#include <cmath>

#include <gtest/gtest.h>

#include "devices/elements/ltra/ltramath.h"

TEST(LtraMath, BesselFunctionsAgainstTables)
{
    struct Case {
        double x, i0, i1;
    };
    // tabulated values of I0 and I1
    const Case cases[] = {
        {0.0, 1.0, 0.0},
        {0.5, 1.0634834, 0.2578943},
        {1.0, 1.2660659, 0.5651591},
        {2.0, 2.2795853, 1.5906369},
        {3.0, 4.8807926, 3.9533702},
        {5.0, 27.239872, 24.335642},
        {10.0, 2815.7166, 2670.9883},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(LTRAbessI0(c.x), c.i0, 2e-7 * c.i0 + 2e-7) << c.x;
        EXPECT_NEAR(LTRAbessI1(c.x), c.i1, 2e-7 * c.i1 + 2e-7) << c.x;
        EXPECT_DOUBLE_EQ(LTRAbessI1(-c.x), -LTRAbessI1(c.x));  // odd
        EXPECT_DOUBLE_EQ(LTRAbessI0(-c.x), LTRAbessI0(c.x));   // even
        if (c.x > 0) {
            EXPECT_NEAR(LTRAbessI1xOverX(c.x), c.i1 / c.x, 2e-7 * c.i1 / c.x + 2e-7) << c.x;
        }
    }
    EXPECT_EQ(LTRAbessI0(0.0), 1.0);
    EXPECT_EQ(LTRAbessI1xOverX(0.0), 0.5);
}

TEST(LtraMath, ErrorFunctionAgainstTables)
{
    EXPECT_EQ(LTRAerf(0.0), 0.0);
    struct Case {
        double x, erf;
    };
    const Case cases[] = {{0.5, 0.5204998778}, {1.0, 0.8427007929}, {2.0, 0.9953222650}, {3.0, 0.9999779095}};
    for (const Case &c : cases) EXPECT_NEAR(LTRAerf(c.x), c.erf, 3e-7) << c.x;
}

TEST(LtraMath, InterpolationWeights)
{
    // exact on a parabola, at, between and beyond the abscissae
    auto f = [](double t) { return 3 * t * t - 2 * t + 1; };
    for (double t : {0.0, 1.5, 3.0, 5.0}) {
        double w1, w2, w3;
        ASSERT_EQ(LTRAquadInterp(t, 1.0, 2.0, 4.0, &w1, &w2, &w3), 0);
        EXPECT_NEAR(w1 * f(1) + w2 * f(2) + w3 * f(4), f(t), 1e-12) << t;
    }
    // the middle abscissa is matched before the spacing is looked at
    double w1 = -1, w2 = -1, w3 = -1;
    EXPECT_EQ(LTRAquadInterp(2.0, 1.0, 2.0, 2.0, &w1, &w2, &w3), 0);
    EXPECT_EQ(w1, 0.0);
    EXPECT_EQ(w2, 1.0);
    EXPECT_EQ(w3, 0.0);
    w1 = w2 = w3 = -1;
    EXPECT_EQ(LTRAquadInterp(3.0, 1.0, 2.0, 2.0, &w1, &w2, &w3), 1);
    EXPECT_EQ(w1, -1.0);  // untouched
    double l1 = -1, l2 = -1;
    EXPECT_EQ(LTRAlinInterp(3.0, 2.0, 2.0, &l1, &l2), 1);
    EXPECT_EQ(l1, -1.0);
    ASSERT_EQ(LTRAlinInterp(2.5, 2.0, 4.0, &l1, &l2), 0);
    EXPECT_DOUBLE_EQ(l1, 0.75);
    EXPECT_DOUBLE_EQ(l2, 0.25);
}

TEST(LtraMath, SegmentIntegrals)
{
    // the line y = 2 + 3 (x - 1) through (1, 2) and (3, 8)
    auto y = [](double x) { return 2 + 3 * (x - 1); };
    auto integral = [&](double lo, double hi) { return (hi - lo) * (2 - 3) + 1.5 * (hi * hi - lo * lo); };
    EXPECT_NEAR(LTRAintegLinear(0.5, 4.0, y(1), y(3), 1.0, 3.0), integral(0.5, 4.0), 1e-12);
    EXPECT_EQ(LTRAintegLinear(0.5, 4.0, 1, 2, 3.0, 3.0), 0.0);
    // the integral over tau of the integral from a to tau: F(tau) = integral(a, tau)
    const double a = 0.25, lo = 1.0, hi = 2.5;
    auto F = [&](double tau) { return integral(a, tau); };
    double simpson = 0;  // exact for the cubic F
    simpson = (hi - lo) / 6 * (F(lo) + 4 * F((lo + hi) / 2) + F(hi));
    EXPECT_NEAR(LTRAintegQuadratic(lo, hi, a, y(1), y(3), 1.0, 3.0), simpson, 1e-12);
    EXPECT_EQ(LTRAintegQuadratic(lo, hi, a, 1, 2, 3.0, 3.0), 0.0);
}

TEST(LtraMath, ResponseTailAndStraightLines)
{
    const double T = 5e-9, alpha = 1e7;
    EXPECT_EQ(LTRArlcTail(T * 0.99, T, alpha, alpha), 0.0);
    EXPECT_EQ(LTRArlcTail(2 * T, T, 0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(LTRArlcTail(T, T, alpha, alpha), alpha * alpha * T * std::exp(-alpha * T) * 0.5);
    const double x = 3 * T, u = alpha * std::sqrt(x * x - T * T);
    EXPECT_NEAR(LTRArlcTail(x, T, alpha, alpha), alpha * alpha * T * std::exp(-alpha * x) * LTRAbessI1(u) / u,
                1e-9 * LTRArlcTail(x, T, alpha, alpha));

    EXPECT_EQ(LTRAlineCheck(0, 1, 1, 2, 3, 4, 1e-3, 1e-12), 1);
    EXPECT_EQ(LTRAlineCheck(0, 1, 1, 3, 3, 4, 1e-3, 1e-12), 0);
    EXPECT_EQ(LTRAlineCheck(0, 1, 1, 2, 3, 4, 0.0, 0.0), 0);  // 0 < 0 fails
}

// The first coefficients are the ramp functions over the present step: for an RC line
// h1First = sqrt(4 (c/r) h / pi) / h; for an RLC line without loss (beta = 0) h1First = 1 and,
// before the delay has passed, the delayed series start at 0.
TEST(LtraMath, FirstCoefficientsOfThePresentStep)
{
    const double t[] = {0.0, 1e-9, 2e-9};
    double h1[3] = {}, h2[3] = {}, h3[3] = {}, f1, f2, f3;
    const double k = 1e-15, a = 1e-7, time = 3e-9, h = 1e-9;
    LTRArcCoeffs(&f1, &f2, &f3, h1, h2, h3, 3, k, a, time, t, 2, 0.0);
    EXPECT_NEAR(f1, std::sqrt(4 * k * h / M_PI) / h, 1e-12 * f1);
    // a/(4h) = 25: erfc(5) is next to nothing, and so is the far end's response
    EXPECT_NEAR(f2, 0.0, 1e-9);
    int aux = -1;
    LTRArlcCoeffs(&f1, &f2, &f3, h1, h2, h3, 3, 5e-9, 0.0, 0.0, time, t, 2, 0.0, &aux);
    EXPECT_EQ(aux, 0);
    EXPECT_DOUBLE_EQ(f1, 1.0);
    EXPECT_EQ(f2, 0.0);
    EXPECT_EQ(f3, 0.0);
    // one point exactly a delay back moves the index one point further back
    LTRArlcCoeffs(&f1, &f2, &f3, h1, h2, h3, 3, 2e-9, 1e6, 1e6, time, t, 2, 0.0, &aux);
    EXPECT_EQ(aux, 0);  // time - t[1] = 2 ns = T
    LTRArlcCoeffs(&f1, &f2, &f3, h1, h2, h3, 3, 1.5e-9, 1e6, 1e6, time, t, 2, 0.0, &aux);
    EXPECT_EQ(aux, 1);
}
