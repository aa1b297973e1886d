// Calculator functions over a whole vector (norm, mean, counts, random integers) and the two
// unary operators, with the program's pseudo-random generator.
#include "output/cmath.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/cmathint.h"

// Scales, averages, negates and tests vectors, and makes new ones of random, rising or constant
// values. The functions return a fresh array and report its length and type through newLength and
// newType; a null return means failure, after a message on ErrorStream. rand_state is the
// generator's single state, set by cx_srand and advanced by cx_rand, so the order of draws decides
// what cx_rnd delivers. cx_vector and cx_unitvec take their length from the argument's value, by
// way of count_of and cx_point_count.
static uint32_t rand_state = 1;

void cx_srand(uint32_t seed) { rand_state = seed; }

int cx_rand()
{
    // Unsigned arithmetic wraps modulo 2^32, which keeps the step well defined. Bits 16 to 30 of
    // the state are returned, a range of 0 to 32767: from state 1 the next state is 2745024 and
    // the result 41.
    rand_state = rand_state * 214013u + 2531011u;
    return int((rand_state >> 16) & 0x7fff);
}

void *cx_norm(void *data, int type, int length, int *newLength, int *newType)
{
    double max = 0.0;
    for (int i = 0; i < length; i++) {
        double m = type == CX_REAL ? std::fabs(static_cast<const double *>(data)[i])
                                   : std::hypot(static_cast<const VecComplex *>(data)[i].real,
                                                static_cast<const VecComplex *>(data)[i].imag);
        // A not-a-number element fails this comparison and does not affect the maximum.
        if (m > max)
            max = m;
    }
    // Catches an empty vector too, and guards the divisions below. newLength and newType are still
    // unwritten at this point.
    if (max == 0.0) {
        StreamPrintf(ErrorStream, "Error: can't normalize a 0 vector\n");
        return nullptr;
    }
    *newLength = length;
    *newType = type;
    if (type == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = dd[i] / max;
        return d;
    }
    VecComplex *c = cx_alloc_complex(length);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    // Both parts are divided by the same number, so phases are kept: {(3, 4), (0, 10)} has max 10
    // and gives {(0.3, 0.4), (0, 1)}.
    for (int i = 0; i < length; i++) {
        c[i].real = cc[i].real / max;
        c[i].imag = cc[i].imag / max;
    }
    return c;
}

// A random integer between 0 and abs(floor(x)) - 1. The floor is clamped to the integer range
// (not-a-number gives 0) so that no conversion overflows.
static double random_below(double x)
{
    double f = std::floor(x);
    int k;
    if (std::isnan(f))
        k = 0;
    else if (f >= double(INT_MAX))
        k = INT_MAX;
    else if (f <= double(INT_MIN))
        k = INT_MIN + 1;
    else
        k = int(f);
    // An integer remainder by zero is undefined, so this case leaves early and draws nothing from
    // the generator.
    if (k == 0)
        return 0.0;
    // cx_rand is never negative and the remainder takes the dividend's sign, so a negative k acts
    // like its absolute value: -2.5 floors to -3 and gives 0, 1 or 2. Since cx_rand stops at
    // 32767, so does the result.
    return double(cx_rand() % k);
}

void *cx_rnd(void *data, int type, int length, int *newLength, int *newType)
{
    *newLength = length;
    *newType = type;
    if (type == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = random_below(dd[i]);
        return d;
    }
    VecComplex *c = cx_alloc_complex(length);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    for (int i = 0; i < length; i++) {
        // The real part draws first; swapping these lines would change the values obtained from a
        // given seed.
        c[i].real = random_below(cc[i].real);
        c[i].imag = random_below(cc[i].imag);
    }
    return c;
}

void *cx_pos(void *data, int type, int length, int *newLength, int *newType)
{
    double *d = cx_alloc_real(length);
    *newLength = length;
    *newType = CX_REAL;
    for (int i = 0; i < length; i++) {
        // Only the real part of a complex element counts, and not-a-number gives 0.
        double x = type == CX_REAL ? static_cast<const double *>(data)[i]
                                   : static_cast<const VecComplex *>(data)[i].real;
        d[i] = x > 0.0 ? 1.0 : 0.0;
    }
    return d;
}

// The mean of an empty argument is 0.
void *cx_mean(void *data, int type, int length, int *newLength, int *newType)
{
    *newLength = 1;
    *newType = type;
    if (type == CX_REAL) {
        double *d = cx_alloc_real(1);
        const double *dd = static_cast<const double *>(data);
        // Summing in place works because the one-element array starts at zero.
        for (int i = 0; i < length; i++)
            d[0] += dd[i];
        if (length > 0)
            d[0] /= length;
        return d;
    }
    VecComplex *c = cx_alloc_complex(1);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    for (int i = 0; i < length; i++) {
        c[0].real += cc[i].real;
        c[0].imag += cc[i].imag;
    }
    if (length > 0) {
        c[0].real /= length;
        c[0].imag /= length;
    }
    return c;
}

// Accepts a floating-point count only if it does not exceed the int range and vtmem_can_have
// agrees to that many doubles. The negated comparison also refuses not-a-number, and *count is
// written on success only. compose_sweep relies on it as well.
bool cx_point_count(const char *who, double m, int *count)
{
    // lengths are 32-bit
    if (!(m <= double(INT32_MAX)) || !vtmem_can_have(m, sizeof(double))) {
        StreamPrintf(ErrorStream, "Error: %s: can't allocate %g points.\n", who, m);
        return false;
    }
    *count = int(m);
    return true;
}

// The count that vector() and unitvec() read from their argument's first element (an empty
// argument counts as 0, and 0 as 1).
static bool count_of(const char *fname, const void *data, int type, int length, int *count)
{
    // The magnitude is used, so the sign is ignored: -3.7 gives floor(3.7) = 3 points.
    double m = 0.0;
    if (length > 0)
        m = type == CX_REAL ? std::fabs(static_cast<const double *>(data)[0])
                            : std::hypot(static_cast<const VecComplex *>(data)[0].real,
                                         static_cast<const VecComplex *>(data)[0].imag);
    if (!cx_point_count(fname, std::floor(m), count))
        return false;
    if (*count < 1)
        *count = 1;
    return true;
}

void *cx_vector(void *data, int type, int length, int *newLength, int *newType)
{
    int m;
    if (!count_of("vector", data, type, length, &m))
        return nullptr;
    // The length comes from the argument's value, not its length: an argument of 4 gives 0, 1, 2,
    // 3.
    double *d = cx_alloc_real(m);
    for (int i = 0; i < m; i++)
        d[i] = i;
    *newLength = m;
    *newType = CX_REAL;
    return d;
}

void *cx_unitvec(void *data, int type, int length, int *newLength, int *newType)
{
    int m;
    if (!count_of("unitvec", data, type, length, &m))
        return nullptr;
    double *d = cx_alloc_real(m);
    for (int i = 0; i < m; i++)
        d[i] = 1.0;
    *newLength = m;
    *newType = CX_REAL;
    return d;
}

void *cx_length(void *, int, int length, int *newLength, int *newType)
{
    double *d = cx_alloc_real(1);
    d[0] = length;
    *newLength = 1;
    *newType = CX_REAL;
    return d;
}

void *cx_minus(void *data, int type, int length, int *newLength, int *newType)
{
    *newLength = length;
    *newType = type;
    if (type == CX_REAL) {
        double *d = cx_alloc_real(length);
        const double *dd = static_cast<const double *>(data);
        for (int i = 0; i < length; i++)
            d[i] = -dd[i];
        return d;
    }
    VecComplex *c = cx_alloc_complex(length);
    const VecComplex *cc = static_cast<const VecComplex *>(data);
    for (int i = 0; i < length; i++) {
        c[i].real = -cc[i].real;
        c[i].imag = -cc[i].imag;
    }
    return c;
}

// A complex element is "zero", and gives 1, only when both of its parts are.
void *cx_not(void *data, int type, int length, int *newLength, int *newType)
{
    double *d = cx_alloc_real(length);
    *newLength = length;
    *newType = CX_REAL;
    for (int i = 0; i < length; i++) {
        // cx_element supplies a zero imaginary part for real data, so one test serves both types.
        VecComplex z = cx_element(data, type, i);
        d[i] = (z.real == 0.0 && z.imag == 0.0) ? 1.0 : 0.0;
    }
    return d;
}
