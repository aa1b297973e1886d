// The operations on derivative records: sums, Leibniz products and the chain rule of one-record
// functions, written once over index tables so that every entry follows the same formula.
#include "kernel/distoderivs.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int ENTRIES = 20;

// Entry of the second derivative in variables (i, j), and of the third in (i, j, k), in the
// record's order; the variables are 0 p, 1 q, 2 r.
struct Pair {
    int entry, i, j;
};
struct Triple {
    int entry, i, j, k;
};
constexpr Pair pairs[6] = {{4, 0, 0}, {5, 1, 1}, {6, 2, 2}, {7, 0, 1}, {8, 1, 2}, {9, 0, 2}};
constexpr Triple triples[10] = {{10, 0, 0, 0}, {11, 1, 1, 1}, {12, 2, 2, 2}, {13, 0, 0, 1}, {14, 0, 0, 2},
                                {15, 0, 1, 1}, {16, 1, 1, 2}, {17, 0, 2, 2}, {18, 1, 2, 2}, {19, 0, 1, 2}};

// The same entries by both indices.
constexpr int entry2[3][3] = {{4, 7, 9}, {7, 5, 8}, {9, 8, 6}};

// A record unpacked for symmetric indexing; copying in first is what makes aliasing safe.
struct Jet {
    double v;
    double d1[3];
    double d2[3][3];
    double d3[10];  // unique third derivatives in record order; only the inputs' own are read

    explicit Jet(const DistoDerivs *record)
    {
        double e[ENTRIES];
        std::memcpy(e, record, sizeof e);
        v = e[0];
        for (int i = 0; i < 3; i++) {
            d1[i] = e[1 + i];
            for (int j = 0; j < 3; j++)
                d2[i][j] = e[entry2[i][j]];
        }
        for (int t = 0; t < 10; t++)
            d3[t] = e[10 + t];
    }
};

void store(DistoDerivs *result, const double *e)
{
    std::memcpy(result, e, ENTRIES * sizeof(double));
}

// y = g(x) with g and its first three derivatives taken at the input's value.
void chain(DistoDerivs *result, const DistoDerivs *a, double g0, double g1, double g2, double g3)
{
    const Jet x(a);
    double e[ENTRIES];
    e[0] = g0;
    for (int i = 0; i < 3; i++)
        e[1 + i] = g1 * x.d1[i];
    for (const Pair &p : pairs)
        e[p.entry] = g1 * x.d2[p.i][p.j] + g2 * x.d1[p.i] * x.d1[p.j];
    for (int t = 0; t < 10; t++) {
        const Triple &c = triples[t];
        const int i = c.i, j = c.j, k = c.k;
        e[c.entry] = g1 * x.d3[t] + g2 * (x.d2[i][j] * x.d1[k] + x.d2[i][k] * x.d1[j] + x.d2[j][k] * x.d1[i]) +
                     g3 * x.d1[i] * x.d1[j] * x.d1[k];
    }
    store(result, e);
}

}  // namespace

void derivs_product(DistoDerivs *result, const DistoDerivs *a, const DistoDerivs *b)
{
    const Jet x(a), y(b);
    double e[ENTRIES];
    e[0] = x.v * y.v;
    for (int i = 0; i < 3; i++)
        e[1 + i] = x.d1[i] * y.v + x.v * y.d1[i];
    for (const Pair &p : pairs) {
        const int i = p.i, j = p.j;
        e[p.entry] = x.d2[i][j] * y.v + x.v * y.d2[i][j] + x.d1[i] * y.d1[j] + x.d1[j] * y.d1[i];
    }
    for (int t = 0; t < 10; t++) {
        const Triple &c = triples[t];
        const int i = c.i, j = c.j, k = c.k;
        e[c.entry] = x.d3[t] * y.v + x.v * y.d3[t] + x.d2[i][j] * y.d1[k] + x.d2[i][k] * y.d1[j] +
                     x.d2[j][k] * y.d1[i] + x.d1[i] * y.d2[j][k] + x.d1[j] * y.d2[i][k] + x.d1[k] * y.d2[i][j];
    }
    store(result, e);
}

void derivs_add(DistoDerivs *result, const DistoDerivs *a, const DistoDerivs *b)
{
    double x[ENTRIES], y[ENTRIES];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    for (int n = 0; n < ENTRIES; n++)
        x[n] += y[n];
    store(result, x);
}

void derivs_scale(DistoDerivs *result, const DistoDerivs *a, double k)
{
    double x[ENTRIES];
    std::memcpy(x, a, sizeof x);
    for (double &entry : x)
        entry *= k;
    store(result, x);
}

void derivs_inverse(DistoDerivs *result, const DistoDerivs *a)
{
    const double x = a->value;
    chain(result, a, 1.0 / x, -1.0 / (x * x), 2.0 / (x * x * x), -6.0 / (x * x * x * x));
}

void derivs_divide(DistoDerivs *result, const DistoDerivs *a, const DistoDerivs *b)
{
    DistoDerivs inverse;
    derivs_inverse(&inverse, b);
    derivs_product(result, a, &inverse);
}

void derivs_copy(DistoDerivs *destination, const DistoDerivs *source)
{
    std::memmove(destination, source, sizeof(DistoDerivs));
}

void derivs_sqrt(DistoDerivs *result, const DistoDerivs *a)
{
    const double x = a->value;
    if (x == 0.0) {
        std::memset(result, 0, sizeof(DistoDerivs));
        return;
    }
    const double root = std::sqrt(x);
    chain(result, a, root, 0.5 / root, -0.25 / (x * root), 0.375 / (x * x * root));
}

void derivs_cube(DistoDerivs *result, const DistoDerivs *a)
{
    const double x = a->value;
    chain(result, a, x * x * x, 3.0 * x * x, 6.0 * x, 6.0);
}

void derivs_exp(DistoDerivs *result, const DistoDerivs *a)
{
    const double e = std::exp(a->value);
    chain(result, a, e, e, e, e);
}

void derivs_pow(DistoDerivs *result, const DistoDerivs *a, double k)
{
    const double x = a->value;
    const double p = std::pow(x, k);
    chain(result, a, p, k * p / x, k * (k - 1.0) * p / (x * x), k * (k - 1.0) * (k - 2.0) * p / (x * x * x));
}

void derivs_cos(DistoDerivs *result, const DistoDerivs *a)
{
    const double c = std::cos(a->value), s = std::sin(a->value);
    chain(result, a, c, -s, -c, s);
}

void derivs_atan(DistoDerivs *result, const DistoDerivs *a)
{
    const double x = a->value;
    const double u = 1.0 + x * x;
    chain(result, a, std::atan(x), 1.0 / u, -2.0 * x / (u * u), (6.0 * x * x - 2.0) / (u * u * u));
}

void derivs_tan(DistoDerivs *result, const DistoDerivs *a)
{
    const double t = std::tan(a->value);
    const double sec2 = 1.0 + t * t;
    chain(result, a, t, sec2, 2.0 * t * sec2, sec2 * (2.0 + 6.0 * t * t));
}
