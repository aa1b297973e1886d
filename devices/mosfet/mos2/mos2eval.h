// The level-2 drain current, written once over the number type: values with their first partial
// derivatives in the load, with derivatives to the third order in the distortion set-up, plain
// doubles elsewhere. Every branch is decided on values, and the conductances are the derivatives
// of the current that the branch computes.
#pragma once
#include <cmath>
#include <type_traits>

// What the evaluation reads besides the three voltages; all of it is fixed during one evaluation.
struct Mos2Inputs {
    double vbi;  // type times the built-in voltage
    double phi;  // adjusted surface potential
    double pb;   // adjusted junction potential
    double vt;
    double leff, w;
    double cox;       // per area
    double oxideCap;  // w cox leff
    double beta;
    double gamma, lambda, nsub, nfs, u0, delta, uexp, ucrit, vmax, xd, xj, neff;
};

// How the evaluation ended: the zero-current paths leave I at 0.
enum class Mos2Path { Cutoff, DrainAtZero, WeakWithoutSat, Conducting };

// The current and its turn-on and saturation voltages. Its derivatives are those of the number
// type; only at a drain within 1e-10 V of the source, where the current is taken as 0, the slope
// gds of the current there stands for them.
template <class T> struct Mos2Result {
    T cdrain, gds;
    T von, vdsat;
    Mos2Path path;
};

inline double mos2_value(double x) { return x; }
inline double mos2_sqrt(double x) { return std::sqrt(x); }
inline double mos2_exp(double x) { return std::exp(x); }
inline double mos2_pow(double x, double k) { return std::exp(k * std::log(x)); }
inline double mos2_cos(double x) { return std::cos(x); }
inline double mos2_atan(double x) { return std::atan(x); }

template <class T> T mos2_abs(const T &x) { return mos2_value(x) < 0.0 ? -x : x; }
template <class T> T mos2_cube(const T &x) { return x * x * x; }

// The partials in (vb, vd) side by side: each lane takes the operations a double would, so the
// pair is the two partials to the bit, in half the registers.
typedef double Mos2Pair __attribute__((vector_size(16)));

// A value with its first partial derivatives in (vb, vd) alone: the load's number type for what
// does not depend on the gate (the depletion roots, the body factor, von), whose vg partial would
// be zero at every step.
struct Mos2FwdBD {
    double v = 0.0;
    Mos2Pair p = {0.0, 0.0};
    Mos2FwdBD() = default;
    Mos2FwdBD(double x) : v(x) {}  // a constant
    Mos2FwdBD(double x, Mos2Pair dp) : v(x), p(dp) {}
    Mos2FwdBD(double x, double db, double dd) : v(x), p(Mos2Pair{db, dd}) {}
};

// A value with its first partial derivatives in (vg, vb, vd): the load's number type. The value
// is formed by the same operations as a plain double, so the current is the same to the bit.
struct Mos2Fwd {
    double v = 0.0, g = 0.0;
    Mos2Pair p = {0.0, 0.0};  // in vb and vd
    Mos2Fwd() = default;
    Mos2Fwd(double x) : v(x) {}  // a constant
    Mos2Fwd(double x, double dg, Mos2Pair dp) : v(x), g(dg), p(dp) {}
    Mos2Fwd(double x, double dg, double db, double dd) : v(x), g(dg), p(Mos2Pair{db, dd}) {}
    Mos2Fwd(const Mos2FwdBD &x) : v(x.v), p(x.p) {}
};

// The number type of what does not depend on vg: the same type but for the load's.
template <class T> struct Mos2GateFree {
    using type = T;
};
template <> struct Mos2GateFree<Mos2Fwd> {
    using type = Mos2FwdBD;
};

inline Mos2Pair mos2_pair(double k) { return Mos2Pair{k, k}; }

// A function of x with value f and slope df.
inline Mos2Fwd mos2_chain(const Mos2Fwd &x, double f, double df) { return {f, df * x.g, mos2_pair(df) * x.p}; }
inline Mos2FwdBD mos2_chain(const Mos2FwdBD &x, double f, double df) { return {f, mos2_pair(df) * x.p}; }
inline Mos2Fwd operator+(const Mos2Fwd &x, const Mos2Fwd &y) { return {x.v + y.v, x.g + y.g, x.p + y.p}; }
inline Mos2Fwd operator-(const Mos2Fwd &x, const Mos2Fwd &y) { return {x.v - y.v, x.g - y.g, x.p - y.p}; }
inline Mos2Fwd operator-(const Mos2Fwd &x) { return {-x.v, -x.g, -x.p}; }
inline Mos2Fwd operator*(const Mos2Fwd &x, const Mos2Fwd &y)
{
    return {x.v * y.v, x.g * y.v + x.v * y.g, x.p * mos2_pair(y.v) + mos2_pair(x.v) * y.p};
}
inline Mos2Fwd operator/(const Mos2Fwd &x, const Mos2Fwd &y)
{
    const double q = x.v / y.v;
    return {q, (x.g - q * y.g) / y.v, (x.p - mos2_pair(q) * y.p) / mos2_pair(y.v)};
}
inline Mos2Fwd operator+(const Mos2Fwd &x, double k) { return {x.v + k, x.g, x.p}; }
inline Mos2Fwd operator+(double k, const Mos2Fwd &x) { return {k + x.v, x.g, x.p}; }
inline Mos2Fwd operator-(const Mos2Fwd &x, double k) { return {x.v - k, x.g, x.p}; }
inline Mos2Fwd operator-(double k, const Mos2Fwd &x) { return {k - x.v, -x.g, -x.p}; }
inline Mos2Fwd operator*(const Mos2Fwd &x, double k) { return {x.v * k, x.g * k, x.p * mos2_pair(k)}; }
inline Mos2Fwd operator*(double k, const Mos2Fwd &x) { return {k * x.v, k * x.g, mos2_pair(k) * x.p}; }
inline Mos2Fwd operator/(const Mos2Fwd &x, double k) { return {x.v / k, x.g / k, x.p / mos2_pair(k)}; }
inline Mos2Fwd operator/(double k, const Mos2Fwd &x)
{
    const double q = k / x.v;
    return mos2_chain(x, q, -q / x.v);
}

inline Mos2FwdBD operator+(const Mos2FwdBD &x, const Mos2FwdBD &y) { return {x.v + y.v, x.p + y.p}; }
inline Mos2FwdBD operator-(const Mos2FwdBD &x, const Mos2FwdBD &y) { return {x.v - y.v, x.p - y.p}; }
inline Mos2FwdBD operator-(const Mos2FwdBD &x) { return {-x.v, -x.p}; }
inline Mos2FwdBD operator*(const Mos2FwdBD &x, const Mos2FwdBD &y)
{
    return {x.v * y.v, x.p * mos2_pair(y.v) + mos2_pair(x.v) * y.p};
}
inline Mos2FwdBD operator/(const Mos2FwdBD &x, const Mos2FwdBD &y)
{
    const double q = x.v / y.v;
    return {q, (x.p - mos2_pair(q) * y.p) / mos2_pair(y.v)};
}
inline Mos2FwdBD operator+(const Mos2FwdBD &x, double k) { return {x.v + k, x.p}; }
inline Mos2FwdBD operator+(double k, const Mos2FwdBD &x) { return {k + x.v, x.p}; }
inline Mos2FwdBD operator-(const Mos2FwdBD &x, double k) { return {x.v - k, x.p}; }
inline Mos2FwdBD operator-(double k, const Mos2FwdBD &x) { return {k - x.v, -x.p}; }
inline Mos2FwdBD operator*(const Mos2FwdBD &x, double k) { return {x.v * k, x.p * mos2_pair(k)}; }
inline Mos2FwdBD operator*(double k, const Mos2FwdBD &x) { return {k * x.v, mos2_pair(k) * x.p}; }
inline Mos2FwdBD operator/(const Mos2FwdBD &x, double k) { return {x.v / k, x.p / mos2_pair(k)}; }
inline Mos2FwdBD operator/(double k, const Mos2FwdBD &x)
{
    const double q = k / x.v;
    return mos2_chain(x, q, -q / x.v);
}

// Mixed: the gate-free operand's vg partial is zero, so its terms are left out.
inline Mos2Fwd operator+(const Mos2Fwd &x, const Mos2FwdBD &y) { return {x.v + y.v, x.g, x.p + y.p}; }
inline Mos2Fwd operator+(const Mos2FwdBD &x, const Mos2Fwd &y) { return {x.v + y.v, y.g, x.p + y.p}; }
inline Mos2Fwd operator-(const Mos2Fwd &x, const Mos2FwdBD &y) { return {x.v - y.v, x.g, x.p - y.p}; }
inline Mos2Fwd operator-(const Mos2FwdBD &x, const Mos2Fwd &y) { return {x.v - y.v, -y.g, x.p - y.p}; }
inline Mos2Fwd operator*(const Mos2Fwd &x, const Mos2FwdBD &y)
{
    return {x.v * y.v, x.g * y.v, x.p * mos2_pair(y.v) + mos2_pair(x.v) * y.p};
}
inline Mos2Fwd operator*(const Mos2FwdBD &x, const Mos2Fwd &y)
{
    return {x.v * y.v, x.v * y.g, x.p * mos2_pair(y.v) + mos2_pair(x.v) * y.p};
}
inline Mos2Fwd operator/(const Mos2Fwd &x, const Mos2FwdBD &y)
{
    const double q = x.v / y.v;
    return {q, x.g / y.v, (x.p - mos2_pair(q) * y.p) / mos2_pair(y.v)};
}
inline Mos2Fwd operator/(const Mos2FwdBD &x, const Mos2Fwd &y)
{
    const double q = x.v / y.v;
    return {q, -(q * y.g) / y.v, (x.p - mos2_pair(q) * y.p) / mos2_pair(y.v)};
}

inline double mos2_value(const Mos2Fwd &x) { return x.v; }
inline double mos2_value(const Mos2FwdBD &x) { return x.v; }
// A root or power of exactly zero is taken with zero slope, as in the distortion's records.
template <class F> F mos2_fwd_sqrt(const F &x)
{
    const double r = std::sqrt(x.v);
    return mos2_chain(x, r, r == 0.0 ? 0.0 : 0.5 / r);
}
inline Mos2Fwd mos2_sqrt(const Mos2Fwd &x) { return mos2_fwd_sqrt(x); }
inline Mos2FwdBD mos2_sqrt(const Mos2FwdBD &x) { return mos2_fwd_sqrt(x); }
inline Mos2Fwd mos2_exp(const Mos2Fwd &x)
{
    const double e = std::exp(x.v);
    return mos2_chain(x, e, e);
}
inline Mos2Fwd mos2_pow(const Mos2Fwd &x, double k)
{
    const double p = mos2_pow(x.v, k);
    return mos2_chain(x, p, x.v == 0.0 ? 0.0 : k * p / x.v);
}
template <class F> F mos2_fwd_cube(const F &x)
{
    const double sq = x.v * x.v;
    return mos2_chain(x, sq * x.v, 3.0 * sq);
}
inline Mos2Fwd mos2_cube(const Mos2Fwd &x) { return mos2_fwd_cube(x); }
inline Mos2FwdBD mos2_cube(const Mos2FwdBD &x) { return mos2_fwd_cube(x); }
inline Mos2Fwd mos2_cos(const Mos2Fwd &x) { return mos2_chain(x, std::cos(x.v), -std::sin(x.v)); }
inline Mos2Fwd mos2_atan(const Mos2Fwd &x) { return mos2_chain(x, std::atan(x.v), 1.0 / (1.0 + x.v * x.v)); }

// The smallest positive root of x^4 + a1 x^3 + b1 x^2 + c1 x + d1 whose residual is at most 1e-6,
// by Ferrari's method; false when there is none.
template <class T> bool mos2_quartic_root(const T &a1, const T &b1, const T &c1, const T &d1, T *root)
{
    using std::fabs;
    const T ca = -b1;
    const T cb = a1 * c1 - 4.0 * d1;
    const T cc = -d1 * (a1 * a1 - 4.0 * b1) - c1 * c1;
    const T rq = cb - ca * ca / 3.0;
    const T sq = (2.0 / 27.0) * mos2_cube(ca) - ca * cb / 3.0 + cc;
    const T pq = sq * sq / 4.0 + mos2_cube(rq) / 27.0;
    const T p2 = mos2_sqrt(mos2_abs(pq));
    T y3;
    if (mos2_value(pq) >= 0.0) {
        // cube roots of the magnitudes: the sign of the argument is not carried
        y3 = mos2_pow(mos2_abs(-sq / 2.0 + p2), 1.0 / 3.0) + mos2_pow(mos2_abs(-sq / 2.0 - p2), 1.0 / 3.0) -
             ca / 3.0;
    } else {
        const T ro = mos2_pow(sq * sq / 4.0 + mos2_abs(pq), 1.0 / 6.0);
        const T f = mos2_atan(-2.0 * p2 / sq);
        y3 = 2.0 * ro * mos2_cos(f / 3.0) - ca / 3.0;
    }
    const T a3 = mos2_sqrt(a1 * a1 / 4.0 - b1 + y3);
    const T b3 = mos2_sqrt(y3 * y3 / 4.0 - d1);
    // the roots of the four quadratics x^2 + a4 x + b4, a4 = a1/2 +- a3 and b4 = y3/2 +- b3
    const T ha = a1 / 2.0, hy = y3 / 2.0;
    const T a4p = ha + a3, a4m = ha - a3, b4p = hy + b3, b4m = hy - b3;
    const T qap = a4p * a4p / 4.0, qam = a4m * a4m / 4.0, map = -a4p / 2.0, mam = -a4m / 2.0;
    bool found = false;
    T &best = *root;
    const auto consider = [&](const T &x) {
        const double xv0 = mos2_value(x);
        // only a smaller root than the one found can take its place
        if (!(xv0 > 0.0) || (found && !(xv0 < mos2_value(best)))) return;
        const double res =
            (((xv0 + mos2_value(a1)) * xv0 + mos2_value(b1)) * xv0 + mos2_value(c1)) * xv0 + mos2_value(d1);
        if (!(fabs(res) <= 1e-6)) return;
        best = x;
        found = true;
    };
    const auto quadratic = [&](const T &qa, const T &ma, const T &b4) {
        const T delta = qa - b4;
        if (!(mos2_value(delta) >= 0.0)) return;
        const T sd = mos2_sqrt(delta);
        consider(ma + sd);
        consider(ma - sd);
    };
    quadratic(qap, map, b4p);
    quadratic(qam, mam, b4p);
    quadratic(qap, map, b4m);
    quadratic(qam, mam, b4m);
    return found;
}

// With first partials the root comes from the plain values, and its partials from the
// polynomial's: a simple root moves by -(x^3 da1 + x^2 db1 + x dc1 + dd1) / p'(x).
template <class F> bool mos2_fwd_quartic_root(const F &a1, const F &b1, const F &c1, const F &d1, F *root)
{
    double x = 0.0;
    if (!mos2_quartic_root<double>(a1.v, b1.v, c1.v, d1.v, &x)) return false;
    const double x2 = x * x, x3 = x2 * x;
    const double slope = ((4.0 * x + 3.0 * a1.v) * x + 2.0 * b1.v) * x + c1.v;
    const double k = slope == 0.0 ? 0.0 : -1.0 / slope;
    root->v = x;
    if constexpr (std::is_same<F, Mos2Fwd>::value) root->g = k * (x3 * a1.g + x2 * b1.g + x * c1.g + d1.g);
    const Mos2Pair kp = mos2_pair(k), x3p = mos2_pair(x3), x2p = mos2_pair(x2), xp = mos2_pair(x);
    root->p = kp * (x3p * a1.p + x2p * b1.p + xp * c1.p + d1.p);
    return true;
}
inline bool mos2_quartic_root(const Mos2Fwd &a1, const Mos2Fwd &b1, const Mos2Fwd &c1, const Mos2Fwd &d1,
                              Mos2Fwd *root)
{
    return mos2_fwd_quartic_root(a1, b1, c1, d1, root);
}
inline bool mos2_quartic_root(const Mos2FwdBD &a1, const Mos2FwdBD &b1, const Mos2FwdBD &c1, const Mos2FwdBD &d1,
                              Mos2FwdBD *root)
{
    return mos2_fwd_quartic_root(a1, b1, c1, d1, root);
}

// vg, vb, vd in the device's own orientation (vd >= 0).
// What does not depend on vg is of the gate-free type, so the load carries no vg partial for it.
template <class T>
Mos2Result<T> mos2_evaluate(const Mos2Inputs &in, const T &vg, const typename Mos2GateFree<T>::type &vb,
                            const typename Mos2GateFree<T>::type &vd)
{
    using std::fabs;
    using Tb = typename Mos2GateFree<T>::type;
    Mos2Result<T> r{T(0.0), T(0.0), T(0.0), T(0.0), Mos2Path::Conducting};
    const double phi = in.phi, sqphi = std::sqrt(phi), phisq = phi * sqphi, L = in.leff, C = in.oxideCap;
    const bool weak = in.nfs != 0.0 && C != 0.0;
    const Tb P = phi - vb;

    // depletion roots at the source and the drain, and their slopes in vb (the weak-inversion
    // slope factor holds them)
    Tb S, S1, D, D1;
    if (mos2_value(vb) > 0.0) {
        S = sqphi / (1.0 + vb / (2.0 * phi));
        const Tb t = S / phisq;
        S1 = -S * t / 2.0;
    } else {
        S = mos2_sqrt(P);
        S1 = -1.0 / (2.0 * S);
    }
    if (mos2_value(vd) - mos2_value(vb) < 0.0) {
        D = sqphi / (1.0 + (vb - vd) / (2.0 * phi));
        const Tb t = D / phisq;
        D1 = -D * t / 2.0;
    } else {
        D = mos2_sqrt(P + vd);
        D1 = -1.0 / (2.0 * D);
    }

    // narrow channel
    const double Fn = 8.136278394671435e-11 * in.delta * L / C;
    const double eta = 1.0 + Fn;
    const Tb Vbin = in.vbi + Fn * P;

    // short-channel body factor and its slope in vb
    Tb G = Tb(in.gamma), G1 = Tb(0.0);
    if (in.gamma > 0.0 || in.nsub > 0.0) {
        const Tb Ws = in.xd * S, Wd = in.xd * D;
        Tb Qs = Tb(0.0), Qd = Tb(0.0), Qs1 = Tb(0.0), Qd1 = Tb(0.0);
        if (in.xj > 0.0) {
            const Tb sAs = mos2_sqrt(1.0 + 2.0 * Ws / in.xj), sAd = mos2_sqrt(1.0 + 2.0 * Wd / in.xj);
            Qs = (in.xj / (2.0 * L)) * (sAs - 1.0);
            Qd = (in.xj / (2.0 * L)) * (sAd - 1.0);
            Qs1 = (0.5 / L) * in.xd * S1 / sAs;
            Qd1 = (0.5 / L) * in.xd * D1 / sAd;
        }
        G = in.gamma * (1.0 - Qs - Qd);
        G1 = -in.gamma * (Qs1 + Qd1);
    }

    // threshold and weak inversion
    // without weak inversion the current stops at Von; with it, between the threshold and Von it
    // is taken as 0 where there is no saturation voltage
    Tb Von = Vbin + G * S;
    Tb A = Tb(0.0);  // 1 / (vt n)
    if (weak) {
        const Tb n = 1.0 + (in.nfs * 1.6021918000000002e-15 / C) * in.w * L + Fn - (G * S1 + G1 * S);
        Von = Von + in.vt * n;
        A = 1.0 / (in.vt * n);
    } else if (mos2_value(vg) <= mos2_value(Von)) {
        r.von = T(Von);
        r.path = Mos2Path::Cutoff;
        return r;
    }
    const T Vgst = vg - Von;

    const Tb S3 = mos2_cube(S);
    // the body terms at the drain and at saturation, formed only by the regions that read them
    const auto drainBody = [&]() { return mos2_cube(D) - S3; };

    // mobility
    T U = T(1.0);
    T mu = T(in.u0 * 1e-4);
    bool fixedMobility = true;
    if (C > 0.0) {
        const double Ec = 1.035943139907e-8 * in.ucrit / in.cox;
        // an exponent of 0 leaves U at 1 exactly
        if (mos2_value(Vgst) > Ec && in.uexp != 0.0) {
            U = mos2_pow(Ec / Vgst, in.uexp);
            mu = in.u0 * 1e-4 * U;
            fixedMobility = false;
        }
    }

    // saturation voltage. With a forward-biased bulk S is bounded, so S^2 is not P; the square
    // stands for P here, so that vsat is 0 at von and the current turns on without a jump.
    const Tb Ps = mos2_value(vb) > 0.0 ? S * S : P;
    const Tb Gs = G / eta;
    // The rest, from the gate voltage the saturation voltage is taken at. Below von in weak
    // inversion that is von and the mobility is fixed, so up to the exponential nothing depends on
    // vg and the load carries no vg partial for it.
    // (inlined, as a call would take every value it reads through memory)
    const auto finish = [&](const auto &Vgx, const auto &U, const auto &mu) __attribute__((always_inline))
        -> Mos2Result<T> {
        using V = std::decay_t<decltype(Vgx)>;
        V Vsat = V(0.0);
        if (mos2_value(Gs) > 0.0) {
            const V v = (Vgx - Vbin) / eta + Ps;
            if (mos2_value(v) > 0.0) {
                const V rr = mos2_sqrt(1.0 + 4.0 * v / (Gs * Gs));
                const V vs = (Vgx - Vbin) / eta + Gs * Gs * (1.0 - rr) / 2.0;
                Vsat = mos2_value(vs) > 0.0 ? vs : V(0.0);
            }
        } else {
            const V vs = (Vgx - Vbin) / eta;
            Vsat = mos2_value(vs) > 0.0 ? vs : V(0.0);
        }

        // velocity limit: the smallest positive root of the quartic
        if (in.vmax > 0.0) {
            const V V1 = (Vgx - Vbin) / eta + Ps;
            const Tb V2 = Ps;
            const V xv = in.vmax * L / mu;
            const V a1 = (4.0 / 3.0) * Gs;
            const V b1 = -2.0 * (V1 + xv);
            const V c1 = -2.0 * Gs * xv;
            const V d1 = 2.0 * V1 * (V2 + xv) - V2 * V2 - (4.0 / 3.0) * Gs * S3;
            V best = V(0.0);
            const bool found = mos2_quartic_root(a1, b1, c1, d1, &best);
            if (found) Vsat = best * best - Ps;
        }

        // channel-length modulation
        V lambda = V(in.lambda);
        const auto satBody = [&]() {
            const V Bs = mos2_value(vb) - mos2_value(Vsat) > 0.0 ? sqphi / (1.0 + (vb - Vsat) / (2.0 * phi))
                                                                 : mos2_sqrt(P + Vsat);
            return mos2_cube(Bs) - S3;
        };
        if (mos2_value(vd) != 0.0) {
            const bool empirical = in.nsub == 0.0 || in.lambda > 0.0;
            if (in.vmax <= 0.0) {
                if (!empirical) {
                    const V v = (vd - Vsat) / 4.0;
                    const V sv = mos2_sqrt(1.0 + v * v);
                    lambda = (in.xd / (L * vd)) * mos2_sqrt(v + sv);
                }
            } else if (!empirical) {
                const double xdv = in.xd / std::sqrt(in.neff);
                const V xlv = in.vmax * xdv / (2.0 * mu);
                const V dv = vd - Vsat;
                const V v = mos2_value(dv) > 0.0 ? dv : V(0.0);
                const V xls = mos2_sqrt(xlv * xlv + v);
                lambda = (xdv / (L * vd)) * (xls - xlv);
            }
        }

        // punch-through
        double xwb = in.xd * std::sqrt(in.pb);
        const double xld = L - xwb;
        V kappa = 1.0 - lambda * vd;
        V Lp = L * kappa;
        const V dL = lambda * vd * L;
        if (in.nsub == 0.0) xwb = 2.5e-7;
        if (mos2_value(Lp) < xwb) {
            Lp = xwb / (1.0 + (dL - xld) / xwb);
            kappa = Lp / L;
        }

        const V beta1 = in.beta * U / kappa;
        r.von = T(Von);
        r.vdsat = T(Vsat);
        const double vgv = mos2_value(vg), vonv = mos2_value(Von), vdv = mos2_value(vd), vsatv = mos2_value(Vsat);
        if (vdv <= 1e-10) {
            if (vgv <= vonv)
                r.gds = weak ? beta1 * (Von - Vbin - G * S) * mos2_exp(A * (vg - Von)) : T(0.0);
            else
                r.gds = beta1 * (vg - Vbin - G * S);
            r.path = Mos2Path::DrainAtZero;
            return r;
        }
        if (vgv > vonv) {
            if (vdv <= vsatv)
                r.cdrain = beta1 * ((vg - Vbin - eta * vd / 2.0) * vd - G * drainBody() / 1.5);
            else
                r.cdrain = beta1 * ((vg - Vbin - eta * Vsat / 2.0) * Vsat - G * satBody() / 1.5);
            return r;
        }
        // weak inversion
        if (vsatv <= 0.0) {
            r.path = Mos2Path::WeakWithoutSat;
            return r;
        }
        const bool above = vdv > vsatv;
        const V Vo = vsatv < vdv ? Vsat : V(vd);
        const V Bp = above ? satBody() : drainBody();
        const V Io = beta1 * ((Von - Vbin - eta * Vo / 2.0) * Vo - G * Bp / 1.5);
        r.cdrain = Io * mos2_exp(A * (vg - Von));
        return r;
    };
    const bool below = weak && mos2_value(vg) <= mos2_value(Von);
    if constexpr (!std::is_same<T, Tb>::value)
        if (below && fixedMobility) return finish(Von, Tb(1.0), Tb(in.u0 * 1e-4));
    return finish(below ? T(Von) : vg, U, mu);
}
