// The level-2 drain current, written once over the number type: plain doubles in the load, values
// that carry their partial derivatives in the distortion set-up. Every branch is decided on values.
#pragma once
#include <cmath>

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

// How the evaluation ended: the zero-current paths leave I, gm and gmbs at 0.
enum class Mos2Path { Cutoff, DrainAtZero, WeakWithoutSat, Conducting };

template <class T> struct Mos2Result {
    T cdrain, gm, gds, gmbs;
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

// vg, vb, vd in the device's own orientation (vd >= 0).
template <class T> Mos2Result<T> mos2_evaluate(const Mos2Inputs &in, const T &vg, const T &vb, const T &vd)
{
    using std::fabs;
    Mos2Result<T> r{T(0.0), T(0.0), T(0.0), T(0.0), T(0.0), T(0.0), Mos2Path::Conducting};
    const double phi = in.phi, sqphi = std::sqrt(phi), phisq = phi * sqphi, L = in.leff, C = in.oxideCap;
    const bool weak = in.nfs != 0.0 && C != 0.0;
    const T P = phi - vb;

    // depletion roots at the source and the drain and their derivatives in vb
    T S, S1, S2, D, D1, D2;
    if (mos2_value(vb) > 0.0) {
        S = sqphi / (1.0 + vb / (2.0 * phi));
        const T t = S / phisq;
        S1 = -S * t / 2.0;
        S2 = -S1 * t;
    } else {
        S = mos2_sqrt(P);
        S1 = -1.0 / (2.0 * S);
        S2 = S1 / (2.0 * P);
    }
    if (mos2_value(vd) - mos2_value(vb) < 0.0) {
        D = sqphi / (1.0 + (vb - vd) / (2.0 * phi));
        const T t = D / phisq;
        D1 = -D * t / 2.0;
        D2 = -D1 * t;
    } else {
        D = mos2_sqrt(P + vd);
        D1 = -1.0 / (2.0 * D);
        D2 = D1 / (2.0 * (P + vd));
    }

    // narrow channel
    const double Fn = 8.136278394671435e-11 * in.delta * L / C;
    const double eta = 1.0 + Fn;
    const T Vbin = in.vbi + Fn * P;

    // short-channel body factor
    T G = T(in.gamma), G1 = T(0.0), G2 = T(0.0), Gd = T(0.0);
    if (in.gamma > 0.0 || in.nsub > 0.0) {
        const T Ws = in.xd * S, Wd = in.xd * D;
        T As = T(0.0), Ad = T(0.0), Qs = T(0.0), Qd = T(0.0), Qs1 = T(0.0), Qd1 = T(0.0);
        if (in.xj > 0.0) {
            As = 1.0 + 2.0 * Ws / in.xj;
            Ad = 1.0 + 2.0 * Wd / in.xj;
            Qs = (in.xj / (2.0 * L)) * (mos2_sqrt(As) - 1.0);
            Qd = (in.xj / (2.0 * L)) * (mos2_sqrt(Ad) - 1.0);
        }
        G = in.gamma * (1.0 - Qs - Qd);
        if (in.xj > 0.0) {
            const T sAs = mos2_sqrt(As), sAd = mos2_sqrt(Ad);
            Qs1 = (0.5 / L) * in.xd * S1 / sAs;
            Qd1 = (0.5 / L) * in.xd * D1 / sAd;
            const T Es = -in.xd * (S2 + in.xd * S1 * S1 / (in.xj * As)) / (L * sAs);
            const T Ed = -in.xd * (D2 + in.xd * D1 * D1 / (in.xj * Ad)) / (L * sAd);
            G2 = -in.gamma * (Es + Ed) / 2.0;
            Gd = in.gamma * in.xd * D1 / (2.0 * L * sAd);
        }
        G1 = -in.gamma * (Qs1 + Qd1);
    }

    // threshold and weak inversion
    // without weak inversion the current stops at Von; with it, between the threshold and Von it
    // is taken as 0 where there is no saturation voltage
    T Von = Vbin + G * S;
    T n = T(0.0);
    T A = T(0.0);  // 1 / (vt n)
    if (weak) {
        n = 1.0 + (in.nfs * 1.6021918000000002e-15 / C) * in.w * L + Fn - (G * S1 + G1 * S);
        Von = Von + in.vt * n;
        A = 1.0 / (in.vt * n);
    } else if (mos2_value(vg) <= mos2_value(Von)) {
        r.von = Von;
        r.path = Mos2Path::Cutoff;
        return r;
    }
    const T Vgst = vg - Von;

    const T S3 = mos2_cube(S);
    const T B = mos2_cube(D) - S3;
    const T Bd = 2.0 * G * (D * D * D1 - S * S * S1);
    T Von_b = -Fn + G1 * S + G * S1;
    T n_b = T(0.0), n_d = T(0.0), Von_d = T(0.0);
    if (weak) {
        n_b = 2.0 * G1 * S1 + G * S2 + G2 * S;
        Von_b = Von_b + in.vt * n_b;
        n_d = Gd * S1;
        Von_d = Gd * S + in.vt * n_d;
    }

    // mobility
    T U = T(1.0), Ug = T(0.0), Ub = T(0.0);
    T mu = T(in.u0 * 1e-4);
    if (C > 0.0) {
        const double Ec = 1.035943139907e-8 * in.ucrit / in.cox;
        if (mos2_value(Vgst) > Ec) {
            U = mos2_pow(Ec / Vgst, in.uexp);
            mu = in.u0 * 1e-4 * U;
            Ug = -U * in.uexp / Vgst;
            Ub = in.uexp * U * Von_b / Vgst;
        }
    }

    // saturation voltage
    const T Gs = G / eta;
    const T Vgx = weak && mos2_value(vg) <= mos2_value(Von) ? Von : vg;
    T Vsat = T(0.0), Vsg = T(0.0), Vsb = T(0.0);
    if (mos2_value(Gs) > 0.0) {
        const T v = (Vgx - Vbin) / eta + P;
        if (mos2_value(v) > 0.0) {
            const T rr = mos2_sqrt(1.0 + 4.0 * v / (Gs * Gs));
            const T vs = (Vgx - Vbin) / eta + Gs * Gs * (1.0 - rr) / 2.0;
            Vsat = mos2_value(vs) > 0.0 ? vs : T(0.0);
            Vsg = (1.0 - 1.0 / rr) / eta;
            Vsb = ((Gs * (1.0 - rr) + 2.0 * v / (Gs * rr)) / eta) * G1 + 1.0 / rr + Fn * Vsg;
        }
    } else {
        const T vs = (Vgx - Vbin) / eta;
        Vsat = mos2_value(vs) > 0.0 ? vs : T(0.0);
        Vsg = T(1.0);
    }

    // velocity limit: the smallest positive root of the quartic
    if (in.vmax > 0.0) {
        const T V1 = (Vgx - Vbin) / eta + P;
        const T V2 = P;
        const T xv = in.vmax * L / mu;
        const T a1 = (4.0 / 3.0) * Gs;
        const T b1 = -2.0 * (V1 + xv);
        const T c1 = -2.0 * Gs * xv;
        const T d1 = 2.0 * V1 * (V2 + xv) - V2 * V2 - (4.0 / 3.0) * Gs * S3;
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
        static const double sig1[4] = {1.0, -1.0, 1.0, -1.0}, sig2[4] = {1.0, 1.0, -1.0, -1.0};
        bool found = false;
        T best = T(0.0);
        for (int i = 0; i < 4; i++) {
            const T a4 = a1 / 2.0 + sig1[i] * a3;
            const T b4 = y3 / 2.0 + sig2[i] * b3;
            const T delta = a4 * a4 / 4.0 - b4;
            if (!(mos2_value(delta) >= 0.0)) continue;
            const T sd = mos2_sqrt(delta);
            const T cand[2] = {-a4 / 2.0 + sd, -a4 / 2.0 - sd};
            for (const T &x : cand) {
                const double xv0 = mos2_value(x);
                if (!(xv0 > 0.0)) continue;
                const double res =
                    (((xv0 + mos2_value(a1)) * xv0 + mos2_value(b1)) * xv0 + mos2_value(c1)) * xv0 + mos2_value(d1);
                if (!(fabs(res) <= 1e-6)) continue;
                if (!found || xv0 < mos2_value(best)) best = x;
                found = true;
            }
        }
        if (found) Vsat = best * best - P;
    }

    // channel-length modulation
    T lambda = T(in.lambda), Lg = T(0.0), Ld = T(0.0), Lb = T(0.0);
    T Bs = T(0.0), Bsat = T(0.0), Bdsat = T(0.0), Bs1 = T(0.0);
    if (mos2_value(vd) != 0.0) {
        if (mos2_value(vb) - mos2_value(Vsat) > 0.0) {
            Bs = sqphi / (1.0 + (vb - Vsat) / (2.0 * phi));
            Bs1 = -Bs * Bs / (2.0 * phisq);
        } else {
            Bs = mos2_sqrt(P + Vsat);
            Bs1 = -1.0 / (2.0 * Bs);
        }
        Bsat = mos2_cube(Bs) - S3;
        Bdsat = 2.0 * G * (Bs * Bs * Bs1 - S * S * S1);
        bool haveLs = false;
        T Ls = T(0.0);
        const bool empirical = in.nsub == 0.0 || in.lambda > 0.0;
        if (in.vmax <= 0.0) {
            if (!empirical) {
                const T v = (vd - Vsat) / 4.0;
                const T sv = mos2_sqrt(1.0 + v * v);
                lambda = (in.xd / (L * vd)) * mos2_sqrt(v + sv);
                Ls = vd * lambda / (8.0 * sv);
                haveLs = true;
            }
        } else {
            const double xdv = in.xd / std::sqrt(in.neff);
            const T xlv = in.vmax * xdv / (2.0 * mu);
            const T vq = (Vgx - Vbin) / eta - Vsat - G * Bs;
            const T dq = -1.0 + G * Bs1;
            const double vl = in.vmax * L;
            const T Fs = vl * dq - mu * vq;
            const T Fg = (vl - mu * Vsat) / eta;
            const T Fb = -vl * (1.0 + dq - Fn / eta) + mu * (Bdsat - G1 * Bsat / 1.5) / eta;
            Vsg = -Fg / Fs;
            Vsb = -Fb / Fs;
            if (!empirical) {
                const T dv = vd - Vsat;
                const T v = mos2_value(dv) > 0.0 ? dv : T(0.0);
                const T xls = mos2_sqrt(xlv * xlv + v);
                lambda = (xdv / (L * vd)) * (xls - xlv);
                Ls = xdv / (2.0 * xls) / L;
                haveLs = true;
            }
        }
        if (haveLs) {
            Lg = Ls * Vsg;
            Ld = Ls - lambda;
            Lb = Ls * Vsb;
        }
    }

    // punch-through
    double xwb = in.xd * std::sqrt(in.pb);
    const double xld = L - xwb;
    T kappa = 1.0 - lambda * vd;
    Ld = -lambda - Ld;
    T Lp = L * kappa;
    const T dL = lambda * vd * L;
    if (in.nsub == 0.0) xwb = 2.5e-7;
    if (mos2_value(Lp) < xwb) {
        Lp = xwb / (1.0 + (dL - xld) / xwb);
        kappa = Lp / L;
        const T f = Lp * Lp / (xwb * xwb);
        Lg = Lg * f;
        Ld = Ld * f;
        Lb = Lb * f;
    }

    const T beta1 = in.beta * U / kappa;
    r.von = Von;
    r.vdsat = Vsat;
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
        if (vdv <= vsatv) {
            r.cdrain = beta1 * ((vg - Vbin - eta * vd / 2.0) * vd - G * B / 1.5);
            r.gm = r.cdrain * (Ug / U - Lg / kappa) + beta1 * vd;
            r.gds = -r.cdrain * Ld / kappa + beta1 * (vg - Vbin - eta * vd - G * D - Gd * B / 1.5);
            r.gmbs = r.cdrain * (Ub / U - Lb / kappa) - beta1 * (Bd + G1 * B / 1.5 - Fn * vd);
        } else {
            r.cdrain = beta1 * ((vg - Vbin - eta * Vsat / 2.0) * Vsat - G * Bsat / 1.5);
            const T wv = vg - Vbin - eta * Vsat - G * Bs;
            r.gm = r.cdrain * (Ug / U - Lg / kappa) + beta1 * Vsat + beta1 * wv * Vsg;
            r.gds = -r.cdrain * Ld / kappa - beta1 * Gd * Bsat / 1.5;
            r.gmbs =
                r.cdrain * (Ub / U - Lb / kappa) - beta1 * (Bdsat + G1 * Bsat / 1.5 - Fn * Vsat) + beta1 * wv * Vsb;
        }
        return r;
    }
    // weak inversion
    if (vsatv <= 0.0) {
        r.path = Mos2Path::WeakWithoutSat;
        return r;
    }
    const bool above = vdv > vsatv;
    const T Vo = vsatv < vdv ? Vsat : vd;
    const T &Dp = above ? Bs : D;
    const T &Bp = above ? Bsat : B;
    const T &Bdp = above ? Bdsat : Bd;
    const T Io = beta1 * ((Von - Vbin - eta * Vo / 2.0) * Vo - G * Bp / 1.5);
    const T gi = beta1 * (Von - Vbin - eta * Vo - G * Dp);
    T go = -Io * Ld / kappa - beta1 * Gd * Bp / 1.5;
    if (vdv < vsatv) go = go + gi;
    T gbo = -Io * Lb / kappa + beta1 * (Von_b * Vo + Fn * Vo - G1 * Bp / 1.5 - Bdp);
    if (above) gbo = gbo + gi * Vsb;
    const T e = mos2_exp(A * (vg - Von));
    r.cdrain = Io * e;
    const T gw = r.cdrain * A;
    r.gm = gw;
    if (above) r.gm = r.gm + gi * Vsg * e;
    const T t = gw * (vg - Von) / n;
    r.gds = go * e - r.gm * Von_d - t * n_d;
    r.gmbs = gbo * e - r.gm * Von_b - t * n_b;
    return r;
}
