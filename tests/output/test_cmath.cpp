// Calculator routines: every function on real and complex data, the operators, the complex
// helpers and the random generator, with the messages of their failures.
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

// Checks the calculator's functions and operators mostly against tables of expected values.
// One-operand functions are called through apply, operators through binary or binary_complex; the
// buffer they return goes to take, which copies it into a Result and frees it, and expect_values
// compares the copy with the table. The angle unit and ErrorStream are global, so the fixture sets
// them around each test, while the random test seeds its generator itself. A message check reads
// everything since the stream was opened, so a test that checks two groups separately opens a new
// file between them.
const double PI = 3.141592653589793;

// Sends ErrorStream to a temporary file for the life of the fixture.
class CmathTest : public ErrorCapture {
protected:
    void SetUp() override
    {
        ErrorCapture::SetUp();
        // The tables expect radians, so the unit is set here rather than taken from whatever ran
        // before.
        g_degree_units = 0;
    }
    void TearDown() override
    {
        ErrorCapture::TearDown();
        // DegreeUnits leaves the flag at 1; clearing it here keeps degrees out of later tests even
        // when an assertion ends that test early.
        g_degree_units = 0;
    }
};

// Holds a copy of a routine's output, so tests never handle the buffer itself. A refused call
// keeps the defaults: none is true, the length is -1 and there are no values.
struct Result {
    std::vector<VecComplex> values;  // real results keep 0 as imaginary part
    int length = -1;
    int type = 0;
    bool none = true;
};

// Takes ownership of data and frees it after copying. The type decides how the untyped buffer is
// read, so it must be the type the routine really produced: reading doubles as VecComplex would
// run past their end.
Result take(void *data, int length, int type)
{
    Result r;
    r.none = data == nullptr;
    // A null buffer is how a routine refuses its arguments; it is recorded in none and nothing is
    // freed.
    if (!data)
        return r;
    r.length = length;
    r.type = type;
    for (int i = 0; i < length; i++) {
        if (type == CX_REAL)
            r.values.push_back(VecComplex{static_cast<double *>(data)[i], 0.0});
        else
            r.values.push_back(static_cast<VecComplex *>(data)[i]);
    }
    vtmem_free(&data);
    return r;
}

// The vector is taken by value because the routine wants a pointer to non-const data, and the case
// tables are const. Its element type selects this overload or the complex one, which is why
// callers spell out std::vector<double> or std::vector<VecComplex>.
Result apply(CxFunction fn, std::vector<double> in)
{
    // The length starts at -1, which no expected list can have, so a routine that doesn't report
    // its length fails the comparison.
    int nl = -1, nt = 0;
    void *d = fn(in.data(), CX_REAL, int(in.size()), &nl, &nt);
    return take(d, nl, nt);
}

Result apply(CxFunction fn, std::vector<VecComplex> in)
{
    int nl = -1, nt = 0;
    void *d = fn(in.data(), CX_COMPLEX, int(in.size()), &nl, &nt);
    return take(d, nl, nt);
}

// Compares type, length and both parts of each element; real results must therefore be expected
// with imaginary part 0. A NaN is never near anything, so tests that expect one look at the values
// directly.
void expect_values(const Result &r, int type, const std::vector<VecComplex> &want, const char *what,
                   double tol = 1e-12)
{
    // The two assertions leave this function before the loop could index missing elements. They
    // end only this function, and the calling test goes on with its next case.
    ASSERT_FALSE(r.none) << what;
    EXPECT_EQ(r.type, type) << what;
    ASSERT_EQ(r.length, int(want.size())) << what;
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_NEAR(r.values[i].real, want[i].real, tol) << what << " element " << i;
        EXPECT_NEAR(r.values[i].imag, want[i].imag, tol) << what << " element " << i;
    }
}

}  // namespace

TEST_F(CmathTest, FunctionsOnRealData)
{
    struct Case {
        const char *what;
        CxFunction fn;
        std::vector<double> in;
        int type;
        std::vector<VecComplex> want;
    };
    // Some rows fix rules that are easy to miss. One negative element turns the whole square root
    // complex: {4, -9} gives (2,0) and (0,3). norm divides by the largest magnitude and keeps
    // signs, so {1, -4, 2} over 4 is 0.25, -1, 0.5. vector takes the magnitude and drops the
    // fraction: 3.7 gives the three points 0, 1, 2, and -2 gives two. unitvec(0) still has one
    // point. The phase of a negative real is 0, unlike that of the complex value (-1,0) in the
    // next test.
    const Case cases[] = {
        {"mag", cx_mag, {-3, 2}, CX_REAL, {{3, 0}, {2, 0}}},
        {"ph", cx_ph, {-3, 2}, CX_REAL, {{0, 0}, {0, 0}}},
        {"j", cx_j, {2, -1}, CX_COMPLEX, {{0, 2}, {0, -1}}},
        {"real", cx_real, {2, -1}, CX_REAL, {{2, 0}, {-1, 0}}},
        {"imag", cx_imag, {2, -1}, CX_REAL, {{2, 0}, {-1, 0}}},
        {"db", cx_db, {10, 0.1}, CX_REAL, {{20, 0}, {-20, 0}}},
        {"log10", cx_log, {1000, 0.01}, CX_REAL, {{3, 0}, {-2, 0}}},
        {"ln", cx_ln, {std::exp(2.0)}, CX_REAL, {{2, 0}}},
        {"exp", cx_exp, {0, 1}, CX_REAL, {{1, 0}, {std::exp(1.0), 0}}},
        {"sqrt", cx_sqrt, {4, 2.25}, CX_REAL, {{2, 0}, {1.5, 0}}},
        {"sqrt of a negative", cx_sqrt, {4, -9}, CX_COMPLEX, {{2, 0}, {0, 3}}},
        {"sin", cx_sin, {PI / 2}, CX_REAL, {{1, 0}}},
        {"cos", cx_cos, {PI}, CX_REAL, {{-1, 0}}},
        {"tan", cx_tan, {PI / 4}, CX_REAL, {{1, 0}}},
        {"atan", cx_atan, {1}, CX_REAL, {{PI / 4, 0}}},
        {"norm", cx_norm, {1, -4, 2}, CX_REAL, {{0.25, 0}, {-1, 0}, {0.5, 0}}},
        {"pos", cx_pos, {-1, 0, 0.5}, CX_REAL, {{0, 0}, {0, 0}, {1, 0}}},
        {"mean", cx_mean, {1, 2, 3, 4}, CX_REAL, {{2.5, 0}}},
        {"length", cx_length, {1, 2, 3, 4, 5, 6, 7}, CX_REAL, {{7, 0}}},
        {"vector", cx_vector, {3.7}, CX_REAL, {{0, 0}, {1, 0}, {2, 0}}},
        {"vector of a negative", cx_vector, {-2}, CX_REAL, {{0, 0}, {1, 0}}},
        {"unitvec", cx_unitvec, {2}, CX_REAL, {{1, 0}, {1, 0}}},
        {"unitvec(0)", cx_unitvec, {0}, CX_REAL, {{1, 0}}},
        {"minus", cx_minus, {1, -2}, CX_REAL, {{-1, 0}, {2, 0}}},
        {"not", cx_not, {0, -0.0, 3}, CX_REAL, {{1, 0}, {1, 0}, {0, 0}}},
    };
    for (const Case &c : cases)
        expect_values(apply(c.fn, c.in), c.type, c.want, c.what);
}

TEST_F(CmathTest, FunctionsOnComplexData)
{
    struct Case {
        const char *what;
        CxFunction fn;
        std::vector<VecComplex> in;
        int type;
        std::vector<VecComplex> want;
    };
    const double l5 = std::log(5.0), a34 = std::atan2(4.0, 3.0);
    // Square roots are not all on the principal branch: (3,-4) expects (-2,1), whose square is 4 -
    // 1 - 4j = 3 - 4j, while the principal root would be (2,-1). atan and pos look at the real
    // part only, so (1,5) gives PI / 4. vector and unitvec take their length from the magnitude:
    // (3,4) gives 5 points. norm divides by the largest magnitude, here 5, and "not" is 1 only
    // when both parts are zero.
    const Case cases[] = {
        {"mag", cx_mag, {{3, 4}}, CX_REAL, {{5, 0}}},
        {"ph", cx_ph, {{0, 1}, {-1, 0}}, CX_REAL, {{PI / 2, 0}, {PI, 0}}},
        {"j", cx_j, {{1, 2}}, CX_COMPLEX, {{-2, 1}}},
        {"real", cx_real, {{1, 2}}, CX_REAL, {{1, 0}}},
        {"imag", cx_imag, {{1, 2}}, CX_REAL, {{2, 0}}},
        {"db", cx_db, {{6, 8}}, CX_REAL, {{20, 0}}},
        {"log10", cx_log, {{3, 4}}, CX_COMPLEX, {{std::log10(5.0), a34}}},
        {"ln", cx_ln, {{3, 4}}, CX_COMPLEX, {{l5, a34}}},
        {"exp", cx_exp, {{0, PI}, {1, 0}}, CX_COMPLEX, {{-1, 0}, {std::exp(1.0), 0}}},
        {"sqrt (3,4)", cx_sqrt, {{3, 4}}, CX_COMPLEX, {{2, 1}}},
        {"sqrt quadrants", cx_sqrt, {{3, -4}, {-3, 4}, {-3, -4}}, CX_COMPLEX, {{-2, 1}, {1, 2}, {1, -2}}},
        {"sqrt on the axes", cx_sqrt, {{4, 0}, {-4, 0}, {0, 2}, {0, -2}, {0, 0}}, CX_COMPLEX,
         {{2, 0}, {0, 2}, {1, 1}, {-1, 1}, {0, 0}}},
        {"sin", cx_sin, {{PI / 2, 1}}, CX_COMPLEX, {{std::cosh(1.0), 0}}},
        {"cos", cx_cos, {{0, 1}}, CX_COMPLEX, {{std::cosh(1.0), 0}}},
        {"atan", cx_atan, {{1, 5}}, CX_REAL, {{PI / 4, 0}}},
        {"norm", cx_norm, {{3, 4}, {0, 1}}, CX_COMPLEX, {{0.6, 0.8}, {0, 0.2}}},
        {"pos", cx_pos, {{1, -1}, {-1, 1}}, CX_REAL, {{1, 0}, {0, 0}}},
        {"mean", cx_mean, {{1, 2}, {3, -4}}, CX_COMPLEX, {{2, -1}}},
        {"length", cx_length, {{1, 2}, {3, 4}}, CX_REAL, {{2, 0}}},
        {"vector", cx_vector, {{3, 4}}, CX_REAL, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"unitvec", cx_unitvec, {{0, 1.5}}, CX_REAL, {{1, 0}}},
        {"minus", cx_minus, {{1, -2}}, CX_COMPLEX, {{-1, 2}}},
        {"not", cx_not, {{0, 0}, {0, 1}, {1, 0}}, CX_REAL, {{1, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case &c : cases)
        expect_values(apply(c.fn, c.in), c.type, c.want, c.what);
}

// Zero gives minus infinity and a negative real gives NaN; neither is refused, so a result comes
// back each time.
TEST_F(CmathTest, LogarithmsOfZeroAndNegatives)
{
    Result r = apply(cx_db, std::vector<double>{0, -1});
    ASSERT_FALSE(r.none);
    EXPECT_TRUE(std::isinf(r.values[0].real) && r.values[0].real < 0);
    EXPECT_TRUE(std::isnan(r.values[1].real));
    // For complex data the decibels come from the magnitude, which is 0 here, so the outcome
    // matches that of a real zero.
    r = apply(cx_db, std::vector<VecComplex>{{0, 0}});
    EXPECT_TRUE(std::isinf(r.values[0].real) && r.values[0].real < 0);
    r = apply(cx_ln, std::vector<double>{0, -1});
    EXPECT_TRUE(std::isinf(r.values[0].real) && r.values[0].real < 0);
    EXPECT_TRUE(std::isnan(r.values[1].real));
    r = apply(cx_log, std::vector<double>{-100});
    EXPECT_TRUE(std::isnan(r.values[0].real));
    // Overflow is IEEE arithmetic too.
    r = apply(cx_exp, std::vector<double>{1000});
    EXPECT_TRUE(std::isinf(r.values[0].real));
    r = apply(cx_log, std::vector<VecComplex>{{0, 0}});
    EXPECT_TRUE(std::isinf(r.values[0].real) && r.values[0].real < 0);
    // Infinities and NaN are the whole answer; a routine that also reported them would fail here.
    EXPECT_EQ(messages(), "");
}

// Forward functions take degrees and inverse ones return them. In the complex sine, 180 / PI
// degrees of imaginary part is 1 radian, so the expected value is the cosh(1) of the radian table.
TEST_F(CmathTest, DegreeUnits)
{
    g_degree_units = 1;
    int nl, nt;
    double one = 1.0;
    // The buffer of cx_j is passed straight to cx_ph, as in a nested expression: j(1) is (0,1),
    // whose phase is 90 degrees. Both calls write nl and nt, so afterwards these describe the
    // phase.
    void *j1 = cx_j(&one, CX_REAL, 1, &nl, &nt);
    void *ph = cx_ph(j1, CX_COMPLEX, 1, &nl, &nt);
    expect_values(take(ph, nl, nt), CX_REAL, {{90, 0}}, "ph(j(1))", 1e-12);
    // take has freed only the phase; the intermediate buffer still belongs to the test.
    vtmem_free(&j1);
    expect_values(apply(cx_sin, std::vector<double>{30}), CX_REAL, {{0.5, 0}}, "sin 30 degrees");
    expect_values(apply(cx_cos, std::vector<double>{60}), CX_REAL, {{0.5, 0}}, "cos 60 degrees");
    expect_values(apply(cx_tan, std::vector<double>{45}), CX_REAL, {{1, 0}}, "tan 45 degrees");
    expect_values(apply(cx_atan, std::vector<double>{1}), CX_REAL, {{45, 0}}, "atan in degrees");
    // Both parts of a complex angle are degrees.
    expect_values(apply(cx_sin, std::vector<VecComplex>{{90, 180 / PI}}), CX_COMPLEX,
                  {{std::cosh(1.0), 0}}, "complex sin in degrees");
    // The imaginary part of log stays in radians.
    expect_values(apply(cx_log, std::vector<VecComplex>{{0, 1}}), CX_COMPLEX, {{0, PI / 2}}, "log");
}

TEST_F(CmathTest, ComplexTanIsSinOverCos)
{
    std::vector<VecComplex> z = {{0.3, 0.7}, {-1.2, 0.4}};
    Result s = apply(cx_sin, z), c = apply(cx_cos, z), t = apply(cx_tan, z);
    for (size_t i = 0; i < z.size(); i++) {
        // Divides by multiplying with the conjugate: sin times conj(cos), over the squared
        // magnitude of cos. Written out here, the check doesn't depend on the calculator's own
        // division. Neither test point has a zero cosine.
        double den = c.values[i].real * c.values[i].real + c.values[i].imag * c.values[i].imag;
        double re = (s.values[i].real * c.values[i].real + s.values[i].imag * c.values[i].imag) / den;
        double im = (s.values[i].imag * c.values[i].real - s.values[i].real * c.values[i].imag) / den;
        EXPECT_NEAR(t.values[i].real, re, 1e-12);
        EXPECT_NEAR(t.values[i].imag, im, 1e-12);
    }
}

TEST_F(CmathTest, RefusedArguments)
{
    // Both zeros count, whatever their sign: the largest magnitude is 0, so there is nothing to
    // divide by.
    EXPECT_TRUE(apply(cx_norm, std::vector<double>{0, -0.0}).none);
    EXPECT_TRUE(apply(cx_norm, std::vector<VecComplex>{{0, 0}}).none);
    EXPECT_EQ(messages(), "Error: can't normalize a 0 vector\nError: can't normalize a 0 vector\n");
    // Lengths that could never be allocated are refused instead of ending the program.
    std::fclose(capture);
    // messages() returns the stream from its beginning, so a new file keeps the two earlier lines
    // out of the next comparison. ErrorStream must follow, since its old file is closed, and
    // TearDown closes the new one.
    capture = std::tmpfile();
    ErrorStream = capture;
    EXPECT_TRUE(apply(cx_vector, std::vector<double>{1e300}).none);
    // The message for -1e12 names 1e+12 points, because the length is the magnitude of the
    // argument.
    EXPECT_TRUE(apply(cx_unitvec, std::vector<double>{-1e12}).none);
    EXPECT_TRUE(apply(cx_vector, std::vector<double>{INFINITY}).none);
    EXPECT_TRUE(apply(cx_vector, std::vector<double>{NAN}).none);
    EXPECT_EQ(messages(), "Error: vector: can't allocate 1e+300 points.\n"
                          "Error: unitvec: can't allocate 1e+12 points.\n"
                          "Error: vector: can't allocate inf points.\n"
                          "Error: vector: can't allocate nan points.\n");
}

TEST_F(CmathTest, RandomIntegers)
{
    // The generator's first outputs from seed 1 are 41, 18467, 6334, 26500.
    cx_srand(1);
    // Each element is a draw modulo the magnitude of the argument's floor. 41 % 100 is 41; -10.5
    // floors to -11 and 18467 % 11 is 9; 0.7 floors to 0 and gives 0 without using up a draw, so
    // 1000 gets the third output and 6334 % 1000 is 334.
    Result r = apply(cx_rnd, std::vector<double>{100, -10.5, 0.7, 1000});
    expect_values(r, CX_REAL, {{41, 0}, {9, 0}, {0, 0}, {334, 0}}, "rnd");
    cx_srand(1);
    // The real part draws first and the imaginary part second: 41 % 100 is 41 and 18467 % 7 is 1.
    expect_values(apply(cx_rnd, std::vector<VecComplex>{{100, 7}}), CX_COMPLEX, {{41, 1}}, "complex rnd");
    // Huge and undefined arguments stay in range without overflowing a conversion.
    Result big = apply(cx_rnd, std::vector<double>{1e300, -INFINITY, NAN});
    ASSERT_FALSE(big.none);
    // No particular number is expected for the huge arguments, only one that isn't negative; NaN
    // must give exactly 0.
    EXPECT_GE(big.values[0].real, 0);
    EXPECT_GE(big.values[1].real, 0);
    EXPECT_EQ(big.values[2].real, 0);
}

namespace {

// Runs an operator whose result is real. Operands are always written as complex pairs; ta and tb
// say which are passed as plain doubles, and the imaginary parts of those are dropped. The length
// comes from a, so b must have as many elements.
Result binary(CxOperator op, std::vector<VecComplex> a, int ta, std::vector<VecComplex> b, int tb)
{
    std::vector<double> ra, rb;
    for (auto &z : a)
        ra.push_back(z.real);
    for (auto &z : b)
        rb.push_back(z.real);
    // The pointers refer to local vectors, which live until the operator has returned its own
    // buffer.
    void *da = ta == CX_REAL ? static_cast<void *>(ra.data()) : static_cast<void *>(a.data());
    void *db = tb == CX_REAL ? static_cast<void *>(rb.data()) : static_cast<void *>(b.data());
    // An operator reports neither length nor type, unlike a CxFunction, so the caller states the
    // type by choosing this helper or binary_complex.
    return take(op(da, db, ta, tb, int(a.size())), int(a.size()), CX_REAL);
}

// The same call for operators whose result is complex. Using it on a comparison, which returns
// doubles, would read twice the bytes the buffer holds.
Result binary_complex(CxOperator op, std::vector<VecComplex> a, int ta, std::vector<VecComplex> b, int tb)
{
    std::vector<double> ra, rb;
    for (auto &z : a)
        ra.push_back(z.real);
    for (auto &z : b)
        rb.push_back(z.real);
    void *da = ta == CX_REAL ? static_cast<void *>(ra.data()) : static_cast<void *>(a.data());
    void *db = tb == CX_REAL ? static_cast<void *>(rb.data()) : static_cast<void *>(b.data());
    return take(op(da, db, ta, tb, int(a.size())), int(a.size()), CX_COMPLEX);
}

}  // namespace

TEST_F(CmathTest, OperatorsOnReals)
{
    struct Case {
        const char *what;
        CxOperator op;
        double a, b, want;
    };
    // The remainder drops signs before it floors: 7.9 and -3.2 become 7 and 3, which leaves 1.
    // Flooring first would give 7 and 4 and leave 3. Comparisons and logic return 1 or 0, and -0.0
    // counts as false. Zero to the power zero is 1 for reals, whereas the complex table expects
    // (0,0).
    const Case cases[] = {
        {"+", cx_add, 2, 3, 5},      {"-", cx_sub, 2, 3, -1},     {"*", cx_mul, 2, 3, 6},
        {"/", cx_div, 3, 4, 0.75},   {"%", cx_mod, 7, 3, 1},      {"% floors", cx_mod, 7.9, -3.2, 1},
        {"% negative", cx_mod, -7, 2, 1}, {"^", cx_power, 2, 0.5, std::sqrt(2.0)},
        {"^ zero base", cx_power, 0, 0, 1},
        {"=", cx_eq, 2, 2, 1},       {"= no", cx_eq, 2, 3, 0},    {">", cx_gt, 3, 2, 1},
        {"> no", cx_gt, 2, 2, 0},    {"<", cx_lt, 2, 3, 1},       {">=", cx_ge, 2, 2, 1},
        {"<=", cx_le, 3, 2, 0},      {"<>", cx_ne, 2, 3, 1},      {"<> no", cx_ne, 2, 2, 0},
        {"&", cx_and, 2, 3, 1},      {"& zero", cx_and, 2, -0.0, 0}, {"|", cx_or, 0, 3, 1},
        {"| zeros", cx_or, 0, -0.0, 0},
    };
    for (const Case &c : cases) {
        Result r = binary(c.op, {{c.a, 0}}, CX_REAL, {{c.b, 0}}, CX_REAL);
        expect_values(r, CX_REAL, {{c.want, 0}}, c.what);
    }
    // The comma pairs two reals into one complex number.
    expect_values(binary_complex(cx_comma, {{1, 0}}, CX_REAL, {{2, 0}}, CX_REAL), CX_COMPLEX, {{1, 2}}, ",");
    // Real division by zero is IEEE arithmetic, without a message.
    Result inf = binary(cx_div, {{1, 0}}, CX_REAL, {{0, 0}}, CX_REAL);
    EXPECT_TRUE(std::isinf(inf.values[0].real));
    EXPECT_EQ(messages(), "");
}

TEST_F(CmathTest, OperatorsOnComplexData)
{
    struct Case {
        const char *what;
        CxOperator op;
        VecComplex a;
        int ta;
        VecComplex b;
        int tb;
        int type;
        VecComplex want;
    };
    // Comparisons and logic work on each part, and the result is 1 only if both parts hold. So
    // (1,2) against (1,3) gives 0 for "=" and also for "<>", and "&" with a real operand gives 0
    // because its imaginary part is 0. The remainder goes part by part too: 7 % 3 and 9 % 4 are
    // both 1. The quotient (1,2) / (3,4) is (11 + 2j) / 25, or (0.44, 0.08).
    const Case cases[] = {
        {"+", cx_add, {1, 2}, CX_COMPLEX, {3, 4}, CX_COMPLEX, CX_COMPLEX, {4, 6}},
        {"+ real", cx_add, {1, 2}, CX_COMPLEX, {3, 0}, CX_REAL, CX_COMPLEX, {4, 2}},
        {"-", cx_sub, {1, 2}, CX_COMPLEX, {3, 4}, CX_COMPLEX, CX_COMPLEX, {-2, -2}},
        {"*", cx_mul, {1, 2}, CX_COMPLEX, {3, 4}, CX_COMPLEX, CX_COMPLEX, {-5, 10}},
        {"/", cx_div, {1, 2}, CX_COMPLEX, {3, 4}, CX_COMPLEX, CX_COMPLEX, {0.44, 0.08}},
        {"/ by imaginary", cx_div, {1, 0}, CX_REAL, {0, 2}, CX_COMPLEX, CX_COMPLEX, {0, -0.5}},
        {"%", cx_mod, {7, 9}, CX_COMPLEX, {3, 4}, CX_COMPLEX, CX_COMPLEX, {1, 1}},
        {"^ square", cx_power, {0, 1}, CX_COMPLEX, {2, 0}, CX_REAL, CX_COMPLEX, {-1, 0}},
        {"^ negative real base", cx_power, {-8, 0}, CX_COMPLEX, {2, 0}, CX_REAL, CX_COMPLEX, {64, 0}},
        {"^ zero base", cx_power, {0, 0}, CX_COMPLEX, {0, 0}, CX_COMPLEX, CX_COMPLEX, {0, 0}},
        {",", cx_comma, {1, 2}, CX_COMPLEX, {3, 4}, CX_COMPLEX, CX_COMPLEX, {5, 5}},
        {"=", cx_eq, {1, 2}, CX_COMPLEX, {1, 2}, CX_COMPLEX, CX_REAL, {1, 0}},
        {"= one part", cx_eq, {1, 2}, CX_COMPLEX, {1, 3}, CX_COMPLEX, CX_REAL, {0, 0}},
        {"<> one part", cx_ne, {1, 2}, CX_COMPLEX, {1, 3}, CX_COMPLEX, CX_REAL, {0, 0}},
        {"<> both", cx_ne, {1, 2}, CX_COMPLEX, {2, 3}, CX_COMPLEX, CX_REAL, {1, 0}},
        {">", cx_gt, {2, 3}, CX_COMPLEX, {1, 2}, CX_COMPLEX, CX_REAL, {1, 0}},
        {"> one part", cx_gt, {2, 1}, CX_COMPLEX, {1, 2}, CX_COMPLEX, CX_REAL, {0, 0}},
        {"<", cx_lt, {1, 2}, CX_COMPLEX, {2, 3}, CX_COMPLEX, CX_REAL, {1, 0}},
        {">=", cx_ge, {1, 2}, CX_COMPLEX, {1, 2}, CX_COMPLEX, CX_REAL, {1, 0}},
        {"<=", cx_le, {1, 3}, CX_COMPLEX, {1, 2}, CX_COMPLEX, CX_REAL, {0, 0}},
        {"&", cx_and, {1, 2}, CX_COMPLEX, {3, 4}, CX_COMPLEX, CX_REAL, {1, 0}},
        {"& real", cx_and, {1, 2}, CX_COMPLEX, {3, 0}, CX_REAL, CX_REAL, {0, 0}},
        {"|", cx_or, {1, 0}, CX_COMPLEX, {0, 4}, CX_COMPLEX, CX_REAL, {1, 0}},
        {"| no imaginary", cx_or, {1, 0}, CX_COMPLEX, {2, 0}, CX_COMPLEX, CX_REAL, {0, 0}},
    };
    for (const Case &c : cases) {
        // The expected type also picks the helper, because the helper decides how the returned
        // buffer is read; a wrong type in the table would misread memory rather than just fail.
        Result r = c.type == CX_REAL ? binary(c.op, {c.a}, c.ta, {c.b}, c.tb)
                                     : binary_complex(c.op, {c.a}, c.ta, {c.b}, c.tb);
        expect_values(r, c.type, {c.want}, c.what);
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(CmathTest, DivisionFaultsAreReported)
{
    // An integer remainder by a divisor whose floor is zero fails the whole operation.
    EXPECT_TRUE(binary(cx_mod, {{7, 0}, {8, 0}}, CX_REAL, {{3, 0}, {0.5, 0}}, CX_REAL).none);
    // A real operand has imaginary part 0, which is a zero divisor for a complex remainder.
    EXPECT_TRUE(binary_complex(cx_mod, {{7, 1}}, CX_COMPLEX, {{3, 0}}, CX_REAL).none);
    // One line for each refused call: the first remainder is refused as a whole although its first
    // element, 7 % 3, is valid.
    EXPECT_EQ(messages(), "Error: remainder of a division by 0 (%)\n"
                          "Error: remainder of a division by 0 (%)\n");
    // A complex zero divisor is reported and leaves the element zero.
    std::fclose(capture);
    // A fresh file, so that the remainder messages don't show up in the next check.
    capture = std::tmpfile();
    ErrorStream = capture;
    // The second element is still computed after the first has failed: 4 / 2 is 2.
    Result r = binary_complex(cx_div, {{1, 1}, {4, 0}}, CX_COMPLEX, {{0, 0}, {2, 0}}, CX_COMPLEX);
    expect_values(r, CX_COMPLEX, {{0, 0}, {2, 0}}, "divide by (0,0)");
    // The value 7 is a marker: when cmath_div returns 0 it must leave the caller's variable as it
    // was. A NaN divisor is treated like zero and reported the same way.
    double rr = 7, ri = 7;
    EXPECT_EQ(cmath_div(1, 1, NAN, 0, &rr, &ri), 0);
    EXPECT_EQ(rr, 7);
    // One message comes from the element in cx_div, the other from the direct call.
    EXPECT_EQ(messages(), "Error: divide by 0\nError: divide by 0\n");
}

TEST_F(CmathTest, ComplexHelpers)
{
    VecComplex e = cmath_exp(VecComplex{0, PI});
    // The tolerance is needed because PI is rounded, so its sine is about 1.2e-16 and not 0.
    EXPECT_NEAR(e.real, -1, 1e-15);
    EXPECT_NEAR(e.imag, 0, 1e-15);
    // Compared exactly: a zero imaginary part must not leave any rounding residue.
    EXPECT_EQ(cmath_exp(VecComplex{1, 0}).imag, 0.0);
    VecComplex l = cmath_log(VecComplex{-2, 0});
    EXPECT_DOUBLE_EQ(l.real, std::log(2.0));
    // cx_ph differs here: it gives PI for the complex value (-1,0).
    EXPECT_EQ(l.imag, 0.0);  // a negative real has phase 0 here
    EXPECT_DOUBLE_EQ(cmath_log(VecComplex{0, -1}).imag, -PI / 2);
    // (1 + 2j)(3 - j) is 3 - j + 6j + 2, that is 5 + 5j.
    VecComplex m = cmath_mul(VecComplex{1, 2}, VecComplex{3, -1});
    EXPECT_EQ(m.real, 5);
    EXPECT_EQ(m.imag, 5);
    double rr, ri;
    // The return value 1 means the quotient was stored. Squaring 1e300 would overflow to infinity,
    // and the quotient would collapse to 0.
    ASSERT_EQ(cmath_div(1, 0, 1e-300, 1e300, &rr, &ri), 1);  // Smith's method does not overflow
    // The expected value is -1e-300, so the tolerance has to be far smaller still; with the usual
    // 1e-12 a result of 0 would pass.
    EXPECT_NEAR(ri, -1e-300, 1e-310);
}
