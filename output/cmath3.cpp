// Calculator operators (arithmetic, comparisons, logic) and the complex arithmetic on one pair
// of numbers that they and the functions share.
#include "output/cmath.h"

#include <cmath>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/cmathint.h"

VecComplex cmath_exp(VecComplex z)
{
    double e = std::exp(z.real);
    if (z.imag == 0.0)
        return VecComplex{e, 0.0};
    return VecComplex{e * std::cos(z.imag), e * std::sin(z.imag)};
}

// A negative real number has phase 0 here, so that a real power of it stays real.
VecComplex cmath_log(VecComplex z)
{
    double m = std::hypot(z.real, z.imag);
    VecComplex r{m == 0.0 ? -HUGE_VAL : std::log(m), 0.0};
    if (z.imag != 0.0)
        r.imag = std::atan2(z.imag, z.real);
    return r;
}

VecComplex cmath_mul(VecComplex a, VecComplex b)
{
    return VecComplex{a.real * b.real - a.imag * b.imag, a.real * b.imag + a.imag * b.real};
}

int cmath_div(double nr, double ni, double dr, double di, double *rr, double *ri)
{
    double r = 0.0, den = 0.0;
    bool realLarger = std::fabs(dr) > std::fabs(di);
    if (!realLarger && di == 0.0) {
        // (0, 0), or a real part that is not a number: no quotient.
    } else if (realLarger) {
        r = di / dr;
        den = dr + r * di;
    } else {
        r = dr / di;
        den = di + r * dr;
    }
    // An unordered denominator (a part is not a number) counts as zero too.
    if (!(den < 0.0 || den > 0.0)) {
        StreamPrintf(ErrorStream, "Error: divide by 0\n");
        return 0;
    }
    if (realLarger) {
        *rr = (nr + r * ni) / den;
        *ri = (ni - r * nr) / den;
    } else {
        *rr = (r * nr + ni) / den;
        *ri = (r * ni - nr) / den;
    }
    return 1;
}

// An arithmetic operator: real when both operands are, otherwise complex with real operands
// taken as (x, 0).
static void *arith(const void *a, const void *b, int ta, int tb, int length,
                   double (*realOp)(double, double), VecComplex (*complexOp)(VecComplex, VecComplex))
{
    if (ta == CX_REAL && tb == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *da = static_cast<const double *>(a), *db = static_cast<const double *>(b);
        for (int i = 0; i < length; i++)
            d[i] = realOp(da[i], db[i]);
        return d;
    }
    VecComplex *c = cx_alloc_complex(length);
    for (int i = 0; i < length; i++)
        c[i] = complexOp(cx_element(a, ta, i), cx_element(b, tb, i));
    return c;
}

static double add_r(double a, double b) { return a + b; }
static double sub_r(double a, double b) { return a - b; }
static double mul_r(double a, double b) { return a * b; }
static double div_r(double a, double b) { return a / b; }
static double pow_r(double a, double b) { return std::pow(a, b); }
static VecComplex add_c(VecComplex a, VecComplex b) { return VecComplex{a.real + b.real, a.imag + b.imag}; }
static VecComplex sub_c(VecComplex a, VecComplex b) { return VecComplex{a.real - b.real, a.imag - b.imag}; }

static VecComplex div_c(VecComplex a, VecComplex b)
{
    VecComplex r{0.0, 0.0};
    cmath_div(a.real, a.imag, b.real, b.imag, &r.real, &r.imag);
    return r;
}

static VecComplex pow_c(VecComplex a, VecComplex b)
{
    if (a.real == 0.0 && a.imag == 0.0)
        return VecComplex{0.0, 0.0};
    return cmath_exp(cmath_mul(b, cmath_log(a)));
}

void *cx_add(void *a, void *b, int ta, int tb, int length) { return arith(a, b, ta, tb, length, add_r, add_c); }
void *cx_sub(void *a, void *b, int ta, int tb, int length) { return arith(a, b, ta, tb, length, sub_r, sub_c); }
void *cx_mul(void *a, void *b, int ta, int tb, int length) { return arith(a, b, ta, tb, length, mul_r, cmath_mul); }
void *cx_div(void *a, void *b, int ta, int tb, int length) { return arith(a, b, ta, tb, length, div_r, div_c); }
void *cx_power(void *a, void *b, int ta, int tb, int length) { return arith(a, b, ta, tb, length, pow_r, pow_c); }

// Integer remainder of floor(|a|) by floor(|b|). fmod of two whole numbers is that remainder
// exactly, at any magnitude, so no conversion to an integer type can overflow. A divisor whose
// floor is zero is refused: the whole operation fails with a message.
static bool remainder_of(double a, double b, double *r)
{
    double fb = std::floor(std::fabs(b));
    if (fb == 0.0)
        return false;
    *r = std::fmod(std::floor(std::fabs(a)), fb);
    return true;
}

void *cx_mod(void *a, void *b, int ta, int tb, int length)
{
    bool ok = true;
    void *result;
    if (ta == CX_REAL && tb == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *da = static_cast<const double *>(a), *db = static_cast<const double *>(b);
        for (int i = 0; i < length && ok; i++)
            ok = remainder_of(da[i], db[i], &d[i]);
        result = d;
    } else {
        VecComplex *c = cx_alloc_complex(length);
        for (int i = 0; i < length && ok; i++) {
            VecComplex x = cx_element(a, ta, i), y = cx_element(b, tb, i);
            ok = remainder_of(x.real, y.real, &c[i].real) && remainder_of(x.imag, y.imag, &c[i].imag);
        }
        result = c;
    }
    if (!ok) {
        StreamPrintf(ErrorStream, "Error: remainder of a division by 0 (%%)\n");
        vtmem_free(&result);
        return nullptr;
    }
    return result;
}

void *cx_comma(void *a, void *b, int ta, int tb, int length)
{
    VecComplex *c = cx_alloc_complex(length);
    for (int i = 0; i < length; i++) {
        VecComplex x = cx_element(a, ta, i), y = cx_element(b, tb, i);
        c[i].real = x.real + y.imag;
        c[i].imag = x.imag + y.real;
    }
    return c;
}

// Comparisons and logic give 1.0 or 0.0 in a real result. With a complex operand the test must
// hold for the real parts and for the imaginary parts (for "|": each pair has a nonzero part).
static void *truth(const void *a, const void *b, int ta, int tb, int length,
                   bool (*test)(double, double))
{
    double *d = cx_alloc_real(length);
    bool bothReal = ta == CX_REAL && tb == CX_REAL;
    for (int i = 0; i < length; i++) {
        VecComplex x = cx_element(a, ta, i), y = cx_element(b, tb, i);
        bool t;
        if (bothReal)
            t = test(x.real, y.real);
        else
            t = test(x.real, y.real) && test(x.imag, y.imag);
        d[i] = t ? 1.0 : 0.0;
    }
    return d;
}

static bool eq_t(double a, double b) { return a == b; }
static bool gt_t(double a, double b) { return a > b; }
static bool lt_t(double a, double b) { return a < b; }
static bool ge_t(double a, double b) { return a >= b; }
static bool le_t(double a, double b) { return a <= b; }
static bool ne_t(double a, double b) { return a != b; }
static bool and_t(double a, double b) { return a != 0.0 && b != 0.0; }
static bool or_t(double a, double b) { return a != 0.0 || b != 0.0; }

void *cx_eq(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, eq_t); }
void *cx_gt(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, gt_t); }
void *cx_lt(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, lt_t); }
void *cx_ge(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, ge_t); }
void *cx_le(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, le_t); }
void *cx_ne(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, ne_t); }
void *cx_and(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, and_t); }
void *cx_or(void *a, void *b, int ta, int tb, int length) { return truth(a, b, ta, tb, length, or_t); }
