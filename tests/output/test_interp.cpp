// Polynomial fitting and sliding-window interpolation: exact reproduction of polynomials of the
// window's degree, the edges of the old scale, falling scales, degree lowering and refusals.
#include "output/cmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "errcapture.h"

namespace {

// Adds nothing of its own to ErrorCapture; it names the suite and gives the tests messages(),
// which returns the reported text.
class InterpTest : public ErrorCapture {};

// The coefficients run from the constant term upwards, and p carries the current power of x. For
// {1, 1, 1} at 2 the sum goes 1, 3, 7.
double poly(const std::vector<double> &c, double x)
{
    double y = 0, p = 1;
    for (double ck : c) {
        y += ck * p;
        p *= x;
    }
    return y;
}

std::vector<double> samples(const std::vector<double> &c, const std::vector<double> &x)
{
    std::vector<double> y;
    for (double xi : x)
        y.push_back(poly(c, xi));
    return y;
}

// The number of steps is rounded, not truncated, so an inexact quotient cannot lose the end point:
// 0 to 3 by 0.5 gives n = 6 and 7 values, both ends included.
std::vector<double> steps(double from, double to, double step)
{
    std::vector<double> s;
    int n = int(std::lround((to - from) / step));
    for (int i = 0; i <= n; i++)
        s.push_back(from + i * step);
    return s;
}

}  // namespace

TEST_F(InterpTest, FitEvaluateDerive)
{
    const double x[] = {0, 1, 2}, y[] = {1, 3, 7};  // 1 + x + x^2
    // The caller supplies the working space: 3 * 4 values for degree 2, used again for the smaller
    // degree-1 fit below.
    double c[3], scratch[3 * 4];
    ASSERT_EQ(ft_polyfit(x, y, c, 2, scratch), 1);
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 1, 1e-12);
    EXPECT_NEAR(c[2], 1, 1e-12);
    // The first argument is the number of coefficients, not the degree: 3 of them at x = 2 give 1
    // + 3 + 9 = 13 for x = 3, the third argument being the point.
    EXPECT_NEAR(ft_peval(3, c, 2), 13, 1e-12);
    EXPECT_EQ(ft_peval(3, nullptr, 2), 0);

    double d[3] = {1, 2, 3};  // 1 + 2x + 3x^2
    // Works in place and takes the degree: 1 + 2x + 3x^2 becomes 2 + 6x in the first two places.
    ft_poly_derivative(d, 2);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 6);

    // Two equal abscissae leave a zero pivot: no fit.
    const double xs[] = {1, 1}, ys[] = {0, 1};
    EXPECT_EQ(ft_polyfit(xs, ys, c, 1, scratch), 0);

    const double s[] = {0, 0.5, 1, 1.5, 2};
    double out[5] = {};
    const double line[] = {0, 2};  // 2x
    // -1 says that nothing is filled yet, and the result is the last index filled. Of the new
    // points only 0, 0.5 and 1 lie within the limit 1.2, so the call returns 2 and out[3] keeps
    // its 0.
    EXPECT_EQ(ft_interval_fill(line, 1, out, -1, s, 5, 1.2, 1), 2);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(ft_interval_fill(line, 1, out, 4, s, 5, 9, 1), 4);  // nothing after the end
}

// A polynomial of degree d is fixed by d + 1 points, so every window of that size gives back the
// same curve, whichever window a new point falls in. Any difference beyond rounding is an error of
// the interpolation.
TEST_F(InterpTest, DegreeDReproducesDegreeDPolynomials)
{
    struct Case {
        const char *what;
        std::vector<double> coefficients;
        std::vector<double> oldScale;
        std::vector<double> newScale;
    };
    const Case cases[] = {
        {"x^2 on 0..3, degree 2", {0, 0, 1}, {0, 1, 2, 3}, steps(0, 3, 0.5)},
        {"line, degree 1", {1, -2}, {0, 0.3, 1, 1.7, 2, 4}, steps(0, 4, 0.25)},
        {"cubic, uneven scale", {1, -1, 0.5, 0.25}, {-2, -1.5, -0.2, 0, 0.9, 1.3, 2}, steps(-2, 2, 0.1)},
        {"quartic", {2, 0, -1, 0, 0.5}, {-1.5, -1, -0.5, 0, 0.5, 1, 1.5}, steps(-1.5, 1.5, 0.125)},
        {"falling old and new scales", {0, 0, 1}, {3, 2, 1, 0}, steps(0, 3, 0.5)},
        {"exactly d+1 old points", {1, 1, 1}, {0, 1, 2}, steps(0, 2, 0.25)},
    };
    for (const Case &c : cases) {
        int d = int(c.coefficients.size()) - 1;
        std::vector<double> y = samples(c.coefficients, c.oldScale);
        std::vector<double> s = c.newScale;
        // The steps are built rising, so the falling case turns them round to match its old scale.
        if (std::string(c.what).find("falling") != std::string::npos)
            s.assign(c.newScale.rbegin(), c.newScale.rend());
        // -999 lies outside the values expected here, so a new point that was never filled shows
        // up as a failure.
        std::vector<double> out(s.size(), -999);
        ASSERT_EQ(ft_interpolate(y.data(), out.data(), c.oldScale.data(), int(y.size()), s.data(),
                                 int(s.size()), d), 1)
            << c.what;
        for (size_t j = 0; j < s.size(); j++)
            EXPECT_NEAR(out[j], poly(c.coefficients, s[j]), 1e-9) << c.what << " at " << s[j];
    }
    // A falling old scale against a rising new one gives the same values.
    std::vector<double> x = {3, 2, 1, 0}, y = {9, 4, 1, 0}, s = steps(0, 3, 0.5), out(s.size());
    ASSERT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 4, s.data(), int(s.size()), 2), 1);
    for (size_t j = 0; j < s.size(); j++)
        EXPECT_NEAR(out[j], s[j] * s[j], 1e-9) << s[j];
    EXPECT_EQ(messages(), "");
}

TEST_F(InterpTest, DegreeOneIsStraightLinesBetweenNeighbours)
{
    std::vector<double> x = {0, 1, 2, 3}, y = {0, 1, 4, 9};  // x^2
    std::vector<double> s = {0, 0.5, 1, 1.5, 2, 2.5, 3}, out(s.size());
    ASSERT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 4, s.data(), 7, 1), 1);
    // At 1.5 the chord between 1 and 4 gives 2.5, where the parabola would give 2.25; this tells
    // degree 1 from a higher one.
    const double want[] = {0, 0.5, 1, 2.5, 4, 6.5, 9};
    for (int j = 0; j < 7; j++)
        EXPECT_NEAR(out[j], want[j], 1e-12) << s[j];
}

TEST_F(InterpTest, NewScaleBeyondTheOldOne)
{
    // Before the start: the first window's line, extrapolated. Past the end: unfilled, except the
    // last new point, which takes the last old value.
    std::vector<double> x = {0, 1, 2, 3}, y = {0, 1, 4, 9};
    std::vector<double> s = {-1, 0.5, 2.5, 4, 5}, out(s.size(), -999);
    ASSERT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 4, s.data(), 5, 1), 1);
    // -1 lies on the line through (0, 0) and (1, 1). Of the two points past 3, the one at 4 keeps
    // its -999 and the one at 5, the last, gets 9.
    EXPECT_NEAR(out[0], -1, 1e-12);
    EXPECT_NEAR(out[1], 0.5, 1e-12);
    EXPECT_NEAR(out[2], 6.5, 1e-12);
    EXPECT_EQ(out[3], -999);
    EXPECT_EQ(out[4], 9);
}

TEST_F(InterpTest, Refusals)
{
    std::vector<double> x = {0, 1, 2}, y = {0, 1, 4}, s = {0, 1}, out(2);
    // One refusal for each condition, in the order of the messages below: no data, one old point,
    // one new point, a degree that needs four points where there are three, and degree 0.
    EXPECT_EQ(ft_interpolate(nullptr, out.data(), x.data(), 3, s.data(), 2, 1), 0);
    EXPECT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 1, s.data(), 2, 1), 0);
    EXPECT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 3, s.data(), 1, 1), 0);
    EXPECT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 3, s.data(), 2, 3), 0);
    EXPECT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 3, s.data(), 2, 0), 0);
    // Values so large that rounding in the fit exceeds the tolerance: the degree drops to 0.
    std::vector<double> bx = {0.1, 0.7}, by = {1e20 * 0.1 + 3, 1e20 * 0.7 + 3};
    // Near 1e19 neighbouring doubles are 2048 apart, so the added 3 is already lost in the inputs.
    // This failure in the first window is reported as ft_interpolate, whereas a failure in a later
    // window is reported as interpolate.
    EXPECT_EQ(ft_interpolate(by.data(), out.data(), bx.data(), 2, s.data(), 2, 1), 0);
    EXPECT_EQ(messages(), "interpolate: Internal Error.\n"
                          "Error: lengths too small to interpolate.\n"
                          "Error: lengths too small to interpolate.\n"
                          "Error: degree is 3, can't interpolate.\n"
                          "Error: degree is 0, can't interpolate.\n"
                          "ft_interpolate: Internal Error.\n");
}

TEST_F(InterpTest, FailedFitLowersTheDegree)
{
    // Two equal abscissae defeat the degree-2 window; degree 1 through its first two points fills
    // the new points up to x[1]. The next window holds both equal abscissae and fails at degree 0.
    std::vector<double> x = {0, 1, 1, 2}, y = {0, 1, 1, 2}, s = {0, 0.5, 1, 2}, out(4, -999);
    EXPECT_EQ(ft_interpolate(y.data(), out.data(), x.data(), 4, s.data(), 4, 2), 0);
    // A return of 0 does not mean an untouched output: what the first window filled stays, and
    // only the last point still has its -999.
    EXPECT_NEAR(out[1], 0.5, 1e-12);
    EXPECT_NEAR(out[2], 1, 1e-12);
    EXPECT_EQ(out[3], -999);
    EXPECT_EQ(messages(), "interpolate: Internal Error.\n");
}

TEST_F(InterpTest, Resample)
{
    Plot pl{};
    Plot *savedCur = plot_cur;
    // vec_resample puts its result on the current plot's list, so a local plot is made current to
    // catch it.
    plot_cur = &pl;
    DataVector *scale = vec_alloc("time", SV_TIME, VF_REAL, 3);
    DataVector *v = vec_alloc("v(1)", SV_VOLTAGE, VF_REAL, 3);
    for (int i = 0; i < 3; i++) {
        scale->realData[i] = i;
        v->realData[i] = 10.0 * i;
    }
    const double s[] = {0, 0.5, 1, 1.5, 2};
    DataVector *r = vec_resample(v, s, 5, scale);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pl.vectors, r);
    EXPECT_STREQ(r->name, "v(1)");
    EXPECT_EQ(r->type, SV_VOLTAGE);
    EXPECT_TRUE(r->flags & VF_PERMANENT);
    ASSERT_EQ(r->length, 5);
    for (int j = 0; j < 5; j++)
        EXPECT_NEAR(r->realData[j], 10.0 * s[j], 1e-12);

    DataVector *c = vec_alloc("c", SV_VOLTAGE, VF_COMPLEX, 3);
    DataVector *shortv = vec_alloc("short", SV_VOLTAGE, VF_REAL, 2);
    EXPECT_EQ(vec_resample(c, s, 5, scale), nullptr);
    EXPECT_EQ(vec_resample(shortv, s, 5, scale), nullptr);
    // A single new point is refused by the interpolation itself, so two messages follow: its own
    // and then the one naming the vector.
    EXPECT_EQ(vec_resample(v, s, 1, scale), nullptr);
    EXPECT_EQ(messages(), "Warning: c is not real\n"
                          "Warning: short is too short\n"
                          "Error: lengths too small to interpolate.\n"
                          "Error: can't interpolate v(1)\n");
    // The three refusals have left the list as it was, with r as its only vector.
    EXPECT_EQ(pl.vectors, r);
    EXPECT_EQ(r->next, nullptr);

    // The vectors are freed by hand, with their arrays before the vector that holds them.
    // pl.vectors still points at r afterwards, so the list must not be walked any more.
    for (DataVector *d : {scale, v, c, shortv, r}) {
        vtmem_free(&d->name);
        vtmem_free(&d->realData);
        vtmem_free(&d->complexData);
        vtmem_free(&d);
    }
    // pl ends with this function, so plot_cur must not be left pointing at it.
    plot_cur = savedCur;
}
