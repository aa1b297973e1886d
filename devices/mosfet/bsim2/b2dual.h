// The number type of the BSIM2 load: a value with its slopes in (vgs, vbs, vds). A plain number
// met in an operation is a constant without slopes, so its zero slopes are not multiplied and
// added; the results are those of treating it as a dual number with zero slopes.
#pragma once
#include <cmath>

struct B2Dual {
    double v = 0.0;
    double d[3] = {0.0, 0.0, 0.0};
    B2Dual() = default;
    B2Dual(double value) : v(value) {}  // a constant
    static B2Dual variable(double value, int k)
    {
        B2Dual x(value);
        x.d[k] = 1.0;
        return x;
    }
};

inline double b2_value(double x) { return x; }
inline double b2_value(const B2Dual &x) { return x.v; }
inline double b2_sqrt(double x) { return std::sqrt(x); }

inline B2Dual operator+(const B2Dual &a, const B2Dual &b)
{
    B2Dual r(a.v + b.v);
    for (int k = 0; k < 3; k++) r.d[k] = a.d[k] + b.d[k];
    return r;
}
inline B2Dual operator+(const B2Dual &a, double c)
{
    B2Dual r(a.v + c);
    for (int k = 0; k < 3; k++) r.d[k] = a.d[k];
    return r;
}
inline B2Dual operator+(double c, const B2Dual &b)
{
    B2Dual r(c + b.v);
    for (int k = 0; k < 3; k++) r.d[k] = b.d[k];
    return r;
}
inline B2Dual operator-(const B2Dual &a, const B2Dual &b)
{
    B2Dual r(a.v - b.v);
    for (int k = 0; k < 3; k++) r.d[k] = a.d[k] - b.d[k];
    return r;
}
inline B2Dual operator-(const B2Dual &a, double c)
{
    B2Dual r(a.v - c);
    for (int k = 0; k < 3; k++) r.d[k] = a.d[k];
    return r;
}
inline B2Dual operator-(double c, const B2Dual &b)
{
    B2Dual r(c - b.v);
    for (int k = 0; k < 3; k++) r.d[k] = -b.d[k];
    return r;
}
inline B2Dual operator*(const B2Dual &a, const B2Dual &b)
{
    B2Dual r(a.v * b.v);
    for (int k = 0; k < 3; k++) r.d[k] = a.d[k] * b.v + a.v * b.d[k];
    return r;
}
inline B2Dual operator*(const B2Dual &a, double c)
{
    B2Dual r(a.v * c);
    for (int k = 0; k < 3; k++) r.d[k] = a.d[k] * c;
    return r;
}
inline B2Dual operator*(double c, const B2Dual &b)
{
    B2Dual r(c * b.v);
    for (int k = 0; k < 3; k++) r.d[k] = c * b.d[k];
    return r;
}
inline B2Dual operator/(const B2Dual &a, const B2Dual &b)
{
    const double q = a.v / b.v;
    B2Dual r(q);
    for (int k = 0; k < 3; k++) r.d[k] = (a.d[k] - q * b.d[k]) / b.v;
    return r;
}
inline B2Dual operator/(const B2Dual &a, double c)
{
    B2Dual r(a.v / c);
    for (int k = 0; k < 3; k++) r.d[k] = a.d[k] / c;
    return r;
}
inline B2Dual operator/(double c, const B2Dual &b)
{
    const double q = c / b.v;
    B2Dual r(q);
    for (int k = 0; k < 3; k++) r.d[k] = -(q * b.d[k]) / b.v;
    return r;
}
// Chain rule for a function with value f and slope g at x.
inline B2Dual b2_chain(const B2Dual &x, double f, double g)
{
    B2Dual r(f);
    for (int k = 0; k < 3; k++) r.d[k] = g * x.d[k];
    return r;
}
// Exactly zero gives zero with zero slopes.
inline B2Dual b2_sqrt(const B2Dual &x)
{
    if (x.v == 0.0) return B2Dual(0.0);
    const double s = std::sqrt(x.v);
    return b2_chain(x, s, 0.5 / s);
}
inline B2Dual b2_exp(const B2Dual &x)
{
    const double e = std::exp(x.v);
    return b2_chain(x, e, e);
}
