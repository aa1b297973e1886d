// Calculator functions of one element each: magnitude, phase, parts, logarithms, roots and the
// trigonometric functions.
#include "output/cmath.h"

#include <cmath>
#include <limits>

#include "base/vtmem.h"
#include "output/cmathint.h"

// Applies one formula per element to a real or complex vector and returns a new array. The public
// functions share one calling pattern: type says whether data holds doubles or VecComplex, the
// result comes zero-filled from cx_alloc_real or cx_alloc_complex, and its length and type go back
// through newLength and newType. The part, logarithm and trig helpers hold loops that sibling
// functions share, steered by a flag or function pointers. The global g_degree_units decides
// whether trigonometric arguments, phases and arctangents are in degrees or radians.
static const double DEG_PER_RAD = 57.29577951308232;
static const double RAD_PER_DEG = 0.017453292519943295;

// The unit is looked up for each value: with degrees on, 180 becomes about 3.14159, otherwise x
// passes unchanged. to_degrees is the inverse, for angles that are results.
static double to_radians(double x) { return g_degree_units ? x * RAD_PER_DEG : x; }
static double to_degrees(double x) { return g_degree_units ? x * DEG_PER_RAD : x; }

// An exact zero gives minus infinity and a negative number not-a-number, without asking the
// library: its error hook would otherwise answer for negatives in one build and not the other.
static double safe_log10(double x)
{
    // Negative zero equals 0.0 and takes this path too. Not-a-number fails both comparisons and
    // reaches std::log10, which hands it back.
    if (x == 0.0)
        return -HUGE_VAL;
    return x < 0.0 ? std::numeric_limits<double>::quiet_NaN() : std::log10(x);
}

static double safe_ln(double x)
{
    if (x == 0.0)
        return -HUGE_VAL;
    return x < 0.0 ? std::numeric_limits<double>::quiet_NaN() : std::log(x);
}

static double magnitude(const VecComplex &c) { return std::hypot(c.real, c.imag); }

void *cx_mag(void *data, int type, int length, int *newLength, int *newType)
{
    double *d = cx_alloc_real(length);
    *newLength = length;
    *newType = CX_REAL;
    if (type == CX_REAL) {
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = std::fabs(dd[i]);
    } else {
        const VecComplex *cc = static_cast<const VecComplex *>(data);
        for (int i = 0; i < length; i++)
            d[i] = magnitude(cc[i]);
    }
    return d;
}

void *cx_ph(void *data, int type, int length, int *newLength, int *newType)
{
    // A real argument needs no loop: the zero-filled array is already the answer, so the phase is
    // 0 for negative reals too. This relies on cx_alloc_real clearing its memory.
    double *d = cx_alloc_real(length);
    *newLength = length;
    *newType = CX_REAL;
    if (type == CX_COMPLEX) {
        const VecComplex *cc = static_cast<const VecComplex *>(data);
        for (int i = 0; i < length; i++)
            d[i] = to_degrees(std::atan2(cc[i].imag, cc[i].real));
    }
    return d;
}

// Multiplies by the imaginary unit: (a, b) becomes (-b, a), so (3, 4) gives (-4, 3). A real x
// becomes (0, x), its zero real part coming from the cleared allocation.
void *cx_j(void *data, int type, int length, int *newLength, int *newType)
{
    VecComplex *c = cx_alloc_complex(length);
    *newLength = length;
    *newType = CX_COMPLEX;
    if (type == CX_REAL) {
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            c[i].imag = dd[i];
    } else {
        const VecComplex *cc = static_cast<const VecComplex *>(data);
        for (int i = 0; i < length; i++) {
            c[i].real = -cc[i].imag;
            c[i].imag = cc[i].real;
        }
    }
    return c;
}

// The real and imaginary parts of a real vector are both the vector itself.
static void *part(void *data, int type, int length, int *newLength, int *newType, bool imag)
{
    double *d = cx_alloc_real(length);
    *newLength = length;
    *newType = CX_REAL;
    if (type == CX_REAL) {
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = dd[i];
    } else {
        const VecComplex *cc = static_cast<const VecComplex *>(data);
        for (int i = 0; i < length; i++)
            d[i] = imag ? cc[i].imag : cc[i].real;
    }
    return d;
}

void *cx_real(void *data, int type, int length, int *newLength, int *newType)
{
    return part(data, type, length, newLength, newType, false);
}

void *cx_imag(void *data, int type, int length, int *newLength, int *newType)
{
    return part(data, type, length, newLength, newType, true);
}

// Decibels as 20 times the base-10 logarithm: 100 gives 40. A complex element is measured by its
// magnitude, while a real one enters with its sign, so a negative real gives not-a-number.
void *cx_db(void *data, int type, int length, int *newLength, int *newType)
{
    double *d = cx_alloc_real(length);
    *newLength = length;
    *newType = CX_REAL;
    if (type == CX_REAL) {
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = 20.0 * safe_log10(dd[i]);
    } else {
        const VecComplex *cc = static_cast<const VecComplex *>(data);
        for (int i = 0; i < length; i++)
            d[i] = 20.0 * safe_log10(magnitude(cc[i]));
    }
    return d;
}

// log10 and ln: a complex element gives (log of the magnitude, phase in radians).
static void *logarithm(void *data, int type, int length, int *newLength, int *newType,
                       double (*fn)(double))
{
    *newLength = length;
    *newType = type;
    if (type == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = fn(dd[i]);
        return d;
    }
    VecComplex *c = cx_alloc_complex(length);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    for (int i = 0; i < length; i++) {
        c[i].real = fn(magnitude(cc[i]));
        // Unlike the result of cx_ph, this does not pass through to_degrees, so g_degree_units has
        // no effect here.
        c[i].imag = std::atan2(cc[i].imag, cc[i].real);
    }
    return c;
}

void *cx_log(void *data, int type, int length, int *newLength, int *newType)
{
    return logarithm(data, type, length, newLength, newType, safe_log10);
}

void *cx_ln(void *data, int type, int length, int *newLength, int *newType)
{
    return logarithm(data, type, length, newLength, newType, safe_ln);
}

void *cx_exp(void *data, int type, int length, int *newLength, int *newType)
{
    *newLength = length;
    *newType = type;
    if (type == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = std::exp(dd[i]);
        return d;
    }
    VecComplex *c = cx_alloc_complex(length);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    for (int i = 0; i < length; i++) {
        // The exponential of a + jb is e^a times (cos b, sin b). The factor e^a is computed once
        // for both parts, and b is taken as radians whatever g_degree_units says.
        double e = std::exp(cc[i].real);
        c[i].real = e * std::cos(cc[i].imag);
        c[i].imag = e * std::sin(cc[i].imag);
    }
    return c;
}

// Principal square root of one complex element; a part counts as zero only when exactly +-0.
static VecComplex complex_sqrt(double re, double im)
{
    VecComplex r{0.0, 0.0};
    if (re > 0.0) {
        if (im == 0.0) {
            r.real = std::sqrt(re);
        } else {
            // Both terms under the root are positive, so nothing cancels, and the other part
            // follows from 2 * real * imag = im. For (3, 4): hypot is 5, t is sqrt(8 / 2) = 2 and
            // imag is 4 / 4 = 1, giving (2, 1).
            double t = std::sqrt((re + std::hypot(re, im)) / 2.0);
            r.real = im > 0.0 ? t : -t;
            r.imag = im / (2.0 * r.real);
        }
    } else if (re < 0.0) {
        if (im == 0.0) {
            r.imag = std::sqrt(-re);
        } else {
            // With re negative, subtracting it again adds two positive amounts; the imaginary part
            // is found first and the real part by division. (-3, 4) gives t = sqrt((5 + 3) / 2) =
            // 2, hence (1, 2).
            double t = std::sqrt((std::hypot(re, im) - re) / 2.0);
            r.imag = im > 0.0 ? t : -t;
            r.real = im / (2.0 * r.imag);
        }
    } else if (im > 0.0) {
        // On the imaginary axis both parts have the same size: (0, 8) gives (2, 2).
        double s = std::sqrt(im / 2.0);
        r.real = s;
        r.imag = s;
    } else if (im < 0.0) {
        double s = std::sqrt(-im / 2.0);
        r.real = -s;
        r.imag = s;
    }
    return r;
}

// The result type depends on the values as well as on type: one negative element makes a real
// vector's whole result complex, so the scan comes before any allocation. {4, 9} stays real as {2,
// 3}, while {4, -9} becomes {(2, 0), (0, 3)}.
void *cx_sqrt(void *data, int type, int length, int *newLength, int *newType)
{
    *newLength = length;
    if (type == CX_REAL) {
        const double *dd = static_cast<const double *>(data);
        bool negative = false;
        for (int i = 0; i < length && !negative; i++)
            negative = dd[i] < 0.0;
        if (!negative) {
            *newType = CX_REAL;
            double *d = cx_alloc_real(length);
            for (int i = 0; i < length; i++)
                d[i] = std::sqrt(dd[i]);
            return d;
        }
        *newType = CX_COMPLEX;
        VecComplex *c = cx_alloc_complex(length);
        for (int i = 0; i < length; i++) {
            if (dd[i] >= 0.0)
                c[i].real = std::sqrt(dd[i]);
            else
                c[i].imag = std::sqrt(-dd[i]);
        }
        return c;
    }
    *newType = CX_COMPLEX;
    VecComplex *c = cx_alloc_complex(length);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    for (int i = 0; i < length; i++)
        c[i] = complex_sqrt(cc[i].real, cc[i].imag);
    return c;
}

static VecComplex complex_sin(VecComplex z)
{
    // Both parts are scaled, because sin(a + jb) = sin a cosh b + j cos a sinh b needs a and b in
    // radians alike.
    double re = to_radians(z.real), im = to_radians(z.imag);
    return VecComplex{std::sin(re) * std::cosh(im), std::cos(re) * std::sinh(im)};
}

static VecComplex complex_cos(VecComplex z)
{
    double re = to_radians(z.real), im = to_radians(z.imag);
    return VecComplex{std::cos(re) * std::cosh(im), -std::sin(re) * std::sinh(im)};
}

// Real arguments are converted here, complex ones inside complexFn. Converting cc[i] in the loop
// as well would apply the degree factor twice.
static void *trig(void *data, int type, int length, int *newLength, int *newType,
                  double (*realFn)(double), VecComplex (*complexFn)(VecComplex))
{
    *newLength = length;
    *newType = type;
    if (type == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = realFn(to_radians(dd[i]));
        return d;
    }
    VecComplex *c = cx_alloc_complex(length);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    for (int i = 0; i < length; i++)
        c[i] = complexFn(cc[i]);
    return c;
}

static double real_sin(double x) { return std::sin(x); }
static double real_cos(double x) { return std::cos(x); }
static double real_tan(double x) { return std::sin(x) / std::cos(x); }

static VecComplex complex_tan(VecComplex z)
{
    // z is passed on unconverted since complex_sin and complex_cos convert it themselves. When the
    // cosine is (0, 0), cmath_div prints its message and leaves its outputs alone, so r must start
    // at zero.
    VecComplex s = complex_sin(z), c = complex_cos(z), r{0.0, 0.0};
    cmath_div(s.real, s.imag, c.real, c.imag, &r.real, &r.imag);
    return r;
}

void *cx_sin(void *data, int type, int length, int *newLength, int *newType)
{
    return trig(data, type, length, newLength, newType, real_sin, complex_sin);
}

void *cx_cos(void *data, int type, int length, int *newLength, int *newType)
{
    return trig(data, type, length, newLength, newType, real_cos, complex_cos);
}

void *cx_tan(void *data, int type, int length, int *newLength, int *newType)
{
    return trig(data, type, length, newLength, newType, real_tan, complex_tan);
}

// A complex argument contributes only its real part.
void *cx_atan(void *data, int type, int length, int *newLength, int *newType)
{
    double *d = cx_alloc_real(length);
    *newLength = length;
    *newType = CX_REAL;
    for (int i = 0; i < length; i++) {
        double x = type == CX_REAL ? static_cast<const double *>(data)[i]
                                   : static_cast<const VecComplex *>(data)[i].real;
        // The angle is the result here, so the conversion follows the arctangent: 1 gives about 45
        // with degrees on and about 0.7854 otherwise.
        d[i] = to_degrees(std::atan(x));
    }
    return d;
}
