// The level-3 drain current, written once over the number type: plain values, values with their
// first derivatives (the load's gm, gmbs, gds) and values with derivatives to the third order (the
// distortion coefficients). Branches are decided on the values alone.
#pragma once
#include <cmath>
#include <cstring>

#include "kernel/distoderivs.h"

// A value with its partial derivatives in the device's (vgs', vbs', vds').
struct Mos3Dual {
    double v = 0.0;
    double d[3] = {0.0, 0.0, 0.0};
    Mos3Dual() = default;
    Mos3Dual(double value) : v(value) {}  // a constant
    static Mos3Dual variable(double value, int k)
    {
        Mos3Dual x(value);
        x.d[k] = 1.0;
        return x;
    }
};

inline double mos3_value(double x) { return x; }
inline double mos3_value(const Mos3Dual &x) { return x.v; }

// The first two slopes as one pair of lanes: each lane takes the operation the scalar code would,
// so the results are the same to the bit, in half the instructions.
typedef double Mos3Pair __attribute__((vector_size(16), aligned(8)));
inline Mos3Pair mos3_pair(const double *d)
{
    Mos3Pair p;
    std::memcpy(&p, d, sizeof p);
    return p;
}
inline void mos3_set_pair(double *d, Mos3Pair p) { std::memcpy(d, &p, sizeof p); }

inline Mos3Dual operator+(const Mos3Dual &a, const Mos3Dual &b)
{
    Mos3Dual r(a.v + b.v);
    mos3_set_pair(r.d, mos3_pair(a.d) + mos3_pair(b.d));
    r.d[2] = a.d[2] + b.d[2];
    return r;
}
inline Mos3Dual operator-(const Mos3Dual &a, const Mos3Dual &b)
{
    Mos3Dual r(a.v - b.v);
    mos3_set_pair(r.d, mos3_pair(a.d) - mos3_pair(b.d));
    r.d[2] = a.d[2] - b.d[2];
    return r;
}
inline Mos3Dual operator*(const Mos3Dual &a, const Mos3Dual &b)
{
    Mos3Dual r(a.v * b.v);
    mos3_set_pair(r.d, mos3_pair(a.d) * b.v + a.v * mos3_pair(b.d));
    r.d[2] = a.d[2] * b.v + a.v * b.d[2];
    return r;
}
inline Mos3Dual operator/(const Mos3Dual &a, const Mos3Dual &b)
{
    const double q = a.v / b.v;
    Mos3Dual r(q);
    mos3_set_pair(r.d, (mos3_pair(a.d) - q * mos3_pair(b.d)) / b.v);
    r.d[2] = (a.d[2] - q * b.d[2]) / b.v;
    return r;
}
// Chain rule for a function with value f and slope g at x.
inline Mos3Dual mos3_chain(const Mos3Dual &x, double f, double g)
{
    Mos3Dual r(f);
    mos3_set_pair(r.d, g * mos3_pair(x.d));
    r.d[2] = g * x.d[2];
    return r;
}
// Exactly zero gives zero with zero slopes, as the third-order algebra does.
inline Mos3Dual mos3_sqrt(const Mos3Dual &x)
{
    if (x.v == 0.0) return Mos3Dual(0.0);
    const double s = std::sqrt(x.v);
    return mos3_chain(x, s, 0.5 / s);
}
inline Mos3Dual mos3_exp(const Mos3Dual &x)
{
    const double e = std::exp(x.v);
    return mos3_chain(x, e, e);
}

// A value with its derivatives to the third order, over the kernel's derivative algebra.
struct Mos3Disto {
    DistoDerivs r{};
    Mos3Disto() = default;
    Mos3Disto(double value) { r.value = value; }  // a constant
    static Mos3Disto variable(double value, int k)
    {
        Mos3Disto x(value);
        (k == 0 ? x.r.d1_p : k == 1 ? x.r.d1_q : x.r.d1_r) = 1.0;
        return x;
    }
};

inline double mos3_value(const Mos3Disto &x) { return x.r.value; }

inline Mos3Disto operator+(const Mos3Disto &a, const Mos3Disto &b)
{
    Mos3Disto x;
    derivs_add(&x.r, &a.r, &b.r);
    return x;
}
inline Mos3Disto operator-(const Mos3Disto &a, const Mos3Disto &b)
{
    Mos3Disto x;
    derivs_scale(&x.r, &b.r, -1.0);
    derivs_add(&x.r, &a.r, &x.r);
    return x;
}
inline Mos3Disto operator*(const Mos3Disto &a, const Mos3Disto &b)
{
    Mos3Disto x;
    derivs_product(&x.r, &a.r, &b.r);
    return x;
}
inline Mos3Disto operator/(const Mos3Disto &a, const Mos3Disto &b)
{
    Mos3Disto x;
    derivs_divide(&x.r, &a.r, &b.r);
    return x;
}
inline Mos3Disto mos3_sqrt(const Mos3Disto &a)
{
    Mos3Disto x;
    derivs_sqrt(&x.r, &a.r);
    return x;
}
inline Mos3Disto mos3_exp(const Mos3Disto &a)
{
    Mos3Disto x;
    derivs_exp(&x.r, &a.r);
    return x;
}

inline double mos3_sqrt(double x) { return std::sqrt(x); }
inline double mos3_exp(double x) { return std::exp(x); }

// The per-evaluation constants of one instance.
struct Mos3Consts {
    double leff;            // l - 2 ld
    double w;
    double beta;            // temperature-adjusted kp w / leff
    double oxideCap;        // cox leff w
    double vt;
    double tPhi;
    double vbi;             // polarity times the built-in voltage at temperature
    double surfMob;         // temperature-adjusted u0, cm^2/Vs
    double cox, eta, xj, xd, ld, gamma, narrowFactor, nfs, theta, vmax, alpha, kappa;
    bool kappaInEmax;       // false under the old, kappa-discontinuous saturation field
};

template <class T> struct Mos3Drain {
    T cdrain;               // from the device's own drain to its own source
    double von, vdsat;      // without polarity
};

// The level-3 channel at (vgs', vbs', vds') in the device's own orientation.
template <class T> Mos3Drain<T> mos3_drain_current(const T &vgs, const T &vbs, const T &vds, const Mos3Consts &c)
{
    constexpr double coeff0 = 0.0631353, coeff1 = 0.8013292, coeff2 = -0.01110777;
    Mos3Drain<T> out{T(0.0), 0.0, 0.0};
    const double leff = c.leff;
    const double oneoverxl = 1.0 / leff;
    const double eta = c.eta * 8.15e-22 / (c.cox * leff * leff * leff);

    T phibs, sqphbs;
    if (mos3_value(vbs) > 0.0) {
        const double sqphis = std::sqrt(c.tPhi);
        sqphbs = T(sqphis) / (T(1.0) + vbs * T(1.0 / (2.0 * c.tPhi)));
        phibs = sqphbs * sqphbs;
    } else {
        phibs = T(c.tPhi) - vbs;
        sqphbs = mos3_sqrt(phibs);
    }

    // short-channel correction of the bulk charge
    T fshort(1.0);
    if (c.xj != 0.0 && c.xd != 0.0) {
        const T wponxj = sqphbs * T(c.xd / c.xj);
        const T wconxj = T(coeff0) + wponxj * (T(coeff1) + wponxj * T(coeff2));
        const T arga = wconxj + T(c.ld / c.xj);
        const T argc = wponxj / (T(1.0) + wponxj);
        const T argb = mos3_sqrt(T(1.0) - argc * argc);
        fshort = T(1.0) - T(c.xj * oneoverxl) * (arga * argb - T(c.ld / c.xj));
    }

    const double narrow = c.narrowFactor / c.w;
    const T gammas = T(c.gamma) * fshort;
    const T fbodys = gammas * T(0.5) / (sqphbs * T(2.0));
    const T fbody = fbodys + T(narrow);
    const T onfbdy = T(1.0) / (T(1.0) + fbody);
    const T qbonco = gammas * sqphbs + T(narrow) * phibs;

    const T vth = T(c.vbi) - T(eta) * vds + qbonco;
    T von = vth;
    T xn(1.0);
    if (c.nfs == 0.0) {
        if (mos3_value(vgs) <= mos3_value(vth)) {
            out.von = mos3_value(vth);
            return out;  // cut off
        }
    } else {
        const double csonco = 1.6021918000000002e-15 * c.nfs * leff * c.w / c.oxideCap;
        xn = T(1.0 + csonco) + qbonco / (phibs * T(2.0));
        von = vth + T(c.vt) * xn;
    }
    out.von = mos3_value(von);
    const bool weak = c.nfs != 0.0 && mos3_value(vgs) < mos3_value(von);

    const T vgsx = weak ? von : vgs;
    const T onfg = T(1.0) + T(c.theta) * (vgsx - vth);
    const T fgate = T(1.0) / onfg;
    const T us = T(c.surfMob * 1e-4) * fgate;

    // a negative vmax counts as no velocity saturation
    const bool velsat = c.vmax > 0.0;
    T vdsat = (vgsx - vth) * onfbdy;
    T onvdsc(0.0);
    if (velsat) {
        const T vdsc = T(leff * c.vmax) / us;
        onvdsc = T(1.0) / vdsc;
        const T arga = vdsat;
        const T argb = mos3_sqrt(arga * arga + vdsc * vdsc);
        vdsat = arga + vdsc - argb;
    }
    out.vdsat = mos3_value(vdsat);

    const bool saturated = mos3_value(vds) > mos3_value(vdsat);
    const T vdsx = mos3_value(vds) < mos3_value(vdsat) ? vds : vdsat;
    T wfact(1.0);
    if (weak) wfact = mos3_exp((vgs - von) / (T(c.vt) * xn));

    if (mos3_value(vdsx) == 0.0) {
        // only the first-order output conductance is left
        const double g = c.beta * mos3_value(fgate) * mos3_value(vgsx - vth) * mos3_value(wfact);
        out.cdrain = vdsx * T(g);
        return out;
    }

    const T cdo = vgsx - vth - T(0.5) * (T(1.0) + fbody) * vdsx;
    T cdrain = T(c.beta) * fgate * cdo * vdsx;
    T fdrain(1.0);
    if (velsat) {
        fdrain = T(1.0) / (T(1.0) + vdsx * onvdsc);
        cdrain = fdrain * cdrain;
    }

    // channel-length modulation
    if (saturated && (!velsat || c.alpha != 0.0)) {
        T delxl;
        if (!velsat) {
            delxl = mos3_sqrt(T(c.kappa * c.alpha) * (vds - vdsat));
        } else {
            const T cdsat = cdrain;
            T gdsat = cdsat * (T(1.0) - fdrain) * onvdsc;
            if (mos3_value(gdsat) < 1e-12) gdsat = T(1e-12);
            const T emax = cdsat * T(c.kappaInEmax ? c.kappa * oneoverxl : oneoverxl) / gdsat;
            const T arga = emax * T(0.5 * c.alpha);
            const T argb = mos3_sqrt(arga * arga + T(c.kappa * c.alpha) * (vds - vdsat));
            delxl = argb - arga;
        }
        if (mos3_value(delxl) > 0.5 * leff) delxl = T(leff) - T(leff * leff / 4.0) / delxl;
        cdrain = cdrain / (T(1.0) - delxl * T(oneoverxl));
    }

    if (weak) cdrain = cdrain * wfact;
    out.cdrain = cdrain;
    return out;
}
