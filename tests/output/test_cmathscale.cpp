// The calculator routines that read plot scales: interpolate onto the current plot's scale and
// deriv against the argument plot's scale, with their refusals.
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

// Owns the vectors that serve as scales. The Plot objects in the tests are locals that only borrow
// a vector through their scale pointer, so a test must not free a scale itself.
class ScaleTest : public ErrorCapture {
protected:
    void TearDown() override
    {
        ErrorCapture::TearDown();
        // The name and data blocks go first, because they are reached through the vector, which is
        // freed last. Both data pointers are passed on for every vector, although each builder
        // below fills just one of them.
        for (DataVector *d : made) {
            vtmem_free(&d->name);
            vtmem_free(&d->realData);
            vtmem_free(&d->complexData);
            vtmem_free(&d);
        }
    }
    DataVector *real_scale(const std::vector<double> &x)
    {
        DataVector *v = vec_alloc("scale", SV_TIME, VF_REAL, int(x.size()));
        for (size_t i = 0; i < x.size(); i++)
            v->realData[i] = x[i];
        made.push_back(v);
        return v;
    }
    DataVector *complex_scale(const std::vector<double> &x)
    {
        DataVector *v = vec_alloc("frequency", SV_FREQUENCY, VF_COMPLEX, int(x.size()));
        // The imaginary part is zero, so the values alone would make a usable scale. It is the
        // VF_COMPLEX type that sets this vector apart from a real one.
        for (size_t i = 0; i < x.size(); i++)
            v->complexData[i] = VecComplex{x[i], 0};
        made.push_back(v);
        return v;
    }
    std::vector<DataVector *> made;
};

// Copies the result out and frees the block, so the caller is left with a plain vector. The
// pointer arrives by value: the caller's own copy still holds the old address and must not be used
// again. The block must hold doubles, not VecComplex.
std::vector<double> take_real(void *data, int length)
{
    std::vector<double> r(static_cast<double *>(data), static_cast<double *>(data) + length);
    vtmem_free(&data);
    return r;
}

}  // namespace

TEST_F(ScaleTest, InterpolateOntoTheCurrentScale)
{
    Plot oldPlot{}, curPlot{};
    oldPlot.scale = real_scale({0, 1, 2, 3});
    curPlot.scale = real_scale({0, 0.5, 1, 1.5, 2, 2.5, 3});
    std::vector<double> y = {0, 1, 4, 9};
    // A length can't be -1, so the check for 7 further down also shows that the routine wrote nl.
    int nl = -1, nt = 0;
    void *d = cx_interpolate(y.data(), CX_REAL, 4, &nl, &nt, &oldPlot, &curPlot);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(nl, 7);
    EXPECT_EQ(nt, CX_REAL);
    // "polydegree" unset: degree 1, straight lines between the old points.
    std::vector<double> r = take_real(d, nl);
    // At 1.5 the line from (1,1) to (2,4) gives 2.5, and at 2.5 the line from (2,4) to (3,9) gives
    // 6.5. A parabola would give 2.25 and 6.25, so these two values tell the degrees apart.
    const double want[] = {0, 0.5, 1, 2.5, 4, 6.5, 9};
    for (int j = 0; j < 7; j++)
        EXPECT_NEAR(r[j], want[j], 1e-12);
    EXPECT_EQ(messages(), "");
}

TEST_F(ScaleTest, InterpolateRefusals)
{
    Plot good{}, cplx{}, bumpy{}, none{};
    good.scale = real_scale({0, 1, 2, 3});
    cplx.scale = complex_scale({1, 2, 3, 4});
    // Rises to 2, falls back to 1 and rises again, so it is neither increasing nor decreasing.
    bumpy.scale = real_scale({0, 2, 1, 3});
    std::vector<double> y = {0, 1, 4, 9};
    std::vector<VecComplex> yc = {{0, 0}, {1, 0}, {4, 0}, {9, 0}};
    int nl, nt;
    // Each call spoils one thing in an otherwise valid request, and the calls stand in the same
    // order as the messages expected below. The first two differ in cause, a plot without a scale
    // and a null plot, but give the same text.
    EXPECT_EQ(cx_interpolate(y.data(), CX_REAL, 4, &nl, &nt, &none, &good), nullptr);
    EXPECT_EQ(cx_interpolate(y.data(), CX_REAL, 4, &nl, &nt, &good, nullptr), nullptr);
    EXPECT_EQ(cx_interpolate(y.data(), CX_REAL, 4, &nl, &nt, &good, &cplx), nullptr);
    EXPECT_EQ(cx_interpolate(y.data(), CX_REAL, 4, &nl, &nt, &cplx, &good), nullptr);
    EXPECT_EQ(cx_interpolate(y.data(), CX_REAL, 3, &nl, &nt, &good, &good), nullptr);
    EXPECT_EQ(cx_interpolate(yc.data(), CX_COMPLEX, 4, &nl, &nt, &good, &good), nullptr);
    EXPECT_EQ(cx_interpolate(y.data(), CX_REAL, 4, &nl, &nt, &bumpy, &good), nullptr);
    EXPECT_EQ(cx_interpolate(y.data(), CX_REAL, 4, &nl, &nt, &good, &bumpy), nullptr);
    EXPECT_EQ(messages(), "Internal error: cx_interpolate: bad scale\n"
                          "Internal error: cx_interpolate: bad scale\n"
                          "Error: new scale has complex data\n"
                          "Error: old scale has complex data\n"
                          "Error: lengths don't match\n"
                          "Error: argument has complex data\n"
                          "Error: old scale not monotonic\n"
                          "Error: new scale not monotonic\n");
}

TEST_F(ScaleTest, DerivativeOfSquares)
{
    // t^2 at equal steps, default degree 2: 2t at every point, the ends included.
    Plot pl{};
    pl.scale = real_scale({0, 0.5, 1, 1.5, 2, 2.5});
    std::vector<double> y;
    // The samples are 0, 0.25, 1, 2.25, 4 and 6.25, with slopes 0 to 5 in steps of 1. A fit of
    // degree 2 reproduces a square exactly, so the tolerance only has to cover rounding.
    for (int i = 0; i < 6; i++)
        y.push_back(pl.scale->realData[i] * pl.scale->realData[i]);
    int nl = -1, nt = 0;
    void *d = cx_deriv(y.data(), CX_REAL, 6, &nl, &nt, &pl, &pl);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(nl, 6);
    EXPECT_EQ(nt, CX_REAL);
    std::vector<double> r = take_real(d, nl);
    for (int j = 0; j < 6; j++)
        EXPECT_NEAR(r[j], 2 * pl.scale->realData[j], 1e-9) << j;

    // A complex argument is differentiated part by part, against the real part of an AC scale.
    Plot ac{};
    // The steps are uneven, so a routine that assumed equal spacing would fail here.
    ac.scale = complex_scale({1, 2, 4, 5, 7});
    std::vector<VecComplex> z;
    for (int i = 0; i < 5; i++) {
        double f = ac.scale->complexData[i].real;
        // At f = 4 the value is 16 + 12j, and the expected derivative is 8 + 3j.
        z.push_back(VecComplex{f * f, 3 * f});
    }
    // The last argument is deliberately a plot with another scale, of six points: the slopes only
    // come out right if the scale is taken from ac.
    d = cx_deriv(z.data(), CX_COMPLEX, 5, &nl, &nt, &ac, &pl);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(nt, CX_COMPLEX);
    auto *c = static_cast<VecComplex *>(d);
    for (int j = 0; j < 5; j++) {
        EXPECT_NEAR(c[j].real, 2 * ac.scale->complexData[j].real, 1e-9) << j;
        EXPECT_NEAR(c[j].imag, 3, 1e-9) << j;
    }
    // c points into the same block, so the block is freed only after the loop. take_real can't be
    // used here, since it reads doubles.
    vtmem_free(&d);
    EXPECT_EQ(messages(), "");
}

TEST_F(ScaleTest, DerivativeEdges)
{
    Plot pl{}, none{};
    pl.scale = real_scale({0, 1, 2, 3});
    // Fewer values than the scale has points is accepted here, unlike in cx_interpolate, where 3
    // values against 4 points are refused.
    std::vector<double> y = {5, 6};
    int nl, nt;
    // Two points cannot hold a window of degree 2: zeros.
    void *d = cx_deriv(y.data(), CX_REAL, 2, &nl, &nt, &pl, &pl);
    ASSERT_NE(d, nullptr);
    std::vector<double> r = take_real(d, nl);
    EXPECT_EQ(r, (std::vector<double>{0, 0}));
    EXPECT_EQ(cx_deriv(y.data(), CX_REAL, 2, &nl, &nt, &none, &pl), nullptr);
    // Six values against four scale points is the length error, as there is no scale value for the
    // last two.
    std::vector<double> longer(6, 1.0);
    EXPECT_EQ(cx_deriv(longer.data(), CX_REAL, 6, &nl, &nt, &pl, &pl), nullptr);
    // Only the two refusals leave a message; the result of zeros for two points is silent.
    EXPECT_EQ(messages(), "Internal error: cx_deriv: bad scale\nError: lengths don't match\n");
}
