// The BSIM1 channel current and charges as values only, written over the number type so that the
// distortion set-up carries them with their derivatives to the third order. The regions and clamps
// are decided on the values; a clamped quantity is a constant.
#pragma once
#include "devices/mosfet/bsim1/b1defs.h"
#include "devices/mosfet/mos3/mos3drain.h"

// Computes a channel's drain current and its gate, bulk and drain charges in one pass from three
// bias voltages and the sizes that B1temp leaves in the instance, so that pass must run first. The
// current part chooses its region by a threshold with drain and k2 terms, then adds a subthreshold
// current. The charge part chooses its own region by a simpler threshold and takes over only A and
// SqrtVpb.
template <class T> struct B1Funcs {
    T id, qg, qb, qd;
};

// A value below the floor comes back as a plain constant, so its derivatives vanish; one equal to
// the floor keeps them.
template <class T> T b1_at_least(const T &x, double floor) { return mos3_value(x) < floor ? T(floor) : x; }

template <class T>
B1Funcs<T> b1_functions(const T &vgs, const T &vbs, const T &vds, const B1Instance *here, const B1Model *model)
{
    const B1Size &s = here->size;
    const B1Model &p = *model;
    const double VT = BSIM_VT, vdd = p[B1_MOD_VDD];
    const T zero(0.0), one(1.0);
    B1Funcs<T> f{zero, zero, zero, zero};

    T Ugs = s.ugs + s.ugsB * vbs;
    if (mos3_value(Ugs) <= 0.0) Ugs = zero;
    T Uds = s.uds + s.udsB * vbs + s.udsD * (vds - vdd);
    Uds = mos3_value(Uds) <= 0.0 ? zero : Uds / (here->b.l * 1e6 - p[B1_MOD_DL]);
    T Eta = s.eta + s.etaB * vbs + s.etaD * (vds - vdd);
    if (mos3_value(Eta) <= 0.0) Eta = zero;
    if (mos3_value(Eta) > 1.0) Eta = one;
    // Forward body bias is held at phi, which B1temp keeps at 0.1 or more, so the later division
    // by SqrtVpb never meets zero.
    const T Vpb = mos3_value(vbs) < 0.0 ? s.phi - vbs : T(s.phi);
    const T SqrtVpb = mos3_sqrt(Vpb);
    const T Von = s.vfb + s.phi + s.k1 * SqrtVpb - s.k2 * Vpb - Eta * vds;
    const T VgsVth = vgs - Von;
    const T G = one - one / (1.744 + 0.8364 * Vpb);
    const T A = b1_at_least(one + 0.5 * G * s.k1 / SqrtVpb, 1.0);
    const T Arg = b1_at_least(one + Ugs * VgsVth, 1.0);

    if (mos3_value(VgsVth) >= 0.0) {
        const T Beta0 = s.betaZero + s.betaZeroB * vbs;
        const T BetaVdd = s.betaVdd + s.betaVddB * vbs;
        const double BetaVddD = s.betaVddD > 0.0 ? s.betaVddD : 0.0;
        // The parabola starts at Beta0 and meets the straight line at vdd in value and slope: with
        // Beta0 1, BetaVdd 2, BetaVddD 0.1 and vdd 5 it reaches 1 + 1.5 - 0.5 = 2 there.
        T Beta = vdd > 0.0 && mos3_value(vds) <= vdd
                     ? Beta0 + (2.0 * (BetaVdd - Beta0) / vdd - BetaVddD) * vds +
                           (BetaVddD * vdd - BetaVdd + Beta0) / (vdd * vdd) * vds * vds
                     : BetaVdd + BetaVddD * (vds - vdd);
        Beta = Beta / Arg;
        const T Vc = b1_at_least(Uds * VgsVth / A, 0.0);
        // Vc = 0 gives K = 1; Vc = 4 gives K = 4, which halves VdsSat and quarters the saturation
        // current.
        const T K = 0.5 * (one + Vc + mos3_sqrt(one + 2.0 * Vc));
        const T VdsSat = b1_at_least(VgsVth / (A * mos3_sqrt(K)), 0.0);
        if (mos3_value(VdsSat) <= mos3_value(vds)) {
            f.id = 0.5 * Beta * VgsVth * VgsVth / (A * K);
        } else {
            const T ArgU = b1_at_least(one + Uds * vds, 1.0);
            f.id = Beta * (VgsVth - 0.5 * A * vds) * vds / ArgU;
        }
    }
    const double vgst = mos3_value(VgsVth);
    if (s.n0 < 200.0 && s.betaZero != 0.0 && vgst >= -40.0 * s.n0 * VT && vgst <= 10.0 * s.n0 * VT) {
        const T N = b1_at_least(s.n0 + s.nB * vbs + s.nD * vds, 0.5);
        const T Wds = one - mos3_exp(zero - vds / VT);
        const T Wgs = mos3_exp(VgsVth / (N * VT));
        const double Ilimit = 4.5 * VT * VT * s.betaZero;
        const T Iexp = 6.04965 * VT * VT * s.betaZero * Wgs * Wds;
        // The sum follows Iexp while that is small and levels off at Ilimit when it is large. A
        // zero betaZero would make this 0/0, hence the test above.
        f.id = f.id + Ilimit * Iexp / (Ilimit + Iexp);
    }
    if (mos3_value(f.id) < 0.0) f.id = zero;

    const double WLCox = (here->b.l - p[B1_MOD_DL] * 1e-6) * (here->b.w - p[B1_MOD_DW] * 1e-6) * model->cox * 1e4;
    const double PhiC = s.phi > 0.1 ? s.phi : 0.1;
    const double vfb = s.vfb, k1 = s.k1;
    const T Vth0 = vfb + PhiC + k1 * SqrtVpb;
    const T Vgst = vgs - Vth0;
    const T Arg1 = A * vds;
    const T Arg3 = vds - Arg1;
    const T Ent = b1_at_least(Vgst - 0.5 * Arg1, 1e-8);
    const T VdsPinchoff = b1_at_least(Vgst / A, 0.0);
    const T VgbVfb = vgs - vbs - vfb;
    const bool part0100 = p[B1_MOD_XPART] >= 1.0;

    if (mos3_value(VgbVfb) < 0.0) {
        f.qg = WLCox * VgbVfb;
        f.qb = zero - f.qg;
    } else if (mos3_value(vgs) < mos3_value(Vth0)) {
        if (k1 > 0.0) f.qg = 0.5 * WLCox * k1 * k1 * (mos3_sqrt(one + 4.0 * VgbVfb / (k1 * k1)) - one);
        f.qb = zero - f.qg;
    } else if (mos3_value(vds) >= mos3_value(VdsPinchoff)) {
        const T Args1 = one / (3.0 * A);
        f.qg = WLCox * (vgs - vfb - PhiC - Vgst * Args1);
        f.qb = WLCox * (vfb + PhiC - Vth0 + (one - A) * Vgst * Args1);
        if (!part0100) f.qd = -4.0 / 15.0 * WLCox * Vgst;
    } else {
        // At pinch-off Arg1 equals Vgst and Ent is half of it, so the ratio's limit is 2.
        const T Argl5 = mos3_value(Ent) > 1e-8 ? Arg1 / Ent : T(2.0);
        const T Argl7 = Argl5 / 12.0;
        f.qg = WLCox * (vgs - vfb - PhiC - 0.5 * vds + vds * Argl7);
        f.qb = WLCox * (vfb + PhiC - Vth0 + 0.5 * Arg3 - Arg3 * Argl7);
        if (part0100) {
            f.qd = -WLCox * (0.5 * Vgst - 0.75 * Arg1 + 0.125 * Arg1 * Argl5);
        } else {
            const T Vcom = Vgst * Vgst / 6.0 - 0.125 * Arg1 * Vgst + 0.025 * Arg1 * Arg1;
            // The same limit gives (1/6 - 1/8 + 1/40) / (1/4) = 4/15, so qd meets its saturation
            // value.
            const T Argl6 = mos3_value(Ent) > 1e-8 ? Vcom / (Ent * Ent) : T(4.0 / 15.0);
            f.qd = -WLCox * (0.5 * (Vgst - Arg1) + Arg1 * Argl6);
        }
    }
    return f;
}
