// The BSIM1 evaluator: drain current with its conductances, threshold and saturation voltage, and
// the channel charges with their capacitances, in the device's own orientation (vds >= 0).
#include <algorithm>
#include <cmath>

#include "devices/mosfet/bsim1/b1defs.h"

// Computes the channel of one transistor at one bias and supplies it, with the model data, to the
// shared frame through a table of functions. The field and threshold terms come first, then the
// strong-inversion current, then a weak-inversion current added on top, and last, on request, the
// charges by operating region. Derivatives are worked out beside each value, and a clamped value
// usually has its slope dropped as well. Bias signs and drain-source exchange are the caller's
// task, since vds must not be negative here.
void bsim1_evaluate(double vds, double vbs, double vgs, const B1Instance *here, const B1Model *model, bool charges,
                    BsimEval *out)
{
    const B1Size &s = here->size;
    const B1Model &p = *model;
    const double VT = BSIM_VT;
    const double vdd = p[B1_MOD_VDD];
    *out = BsimEval{};

    double Ugs = s.ugs + s.ugsB * vbs, dUgsdVbs = s.ugsB;
    // When the coefficient is held at zero its slope goes too, so the conductances belong to the
    // value really used.
    if (Ugs <= 0.0) Ugs = dUgsdVbs = 0.0;

    double Uds = s.uds + s.udsB * vbs + s.udsD * (vds - vdd), dUdsdVbs = 0.0, dUdsdVds = 0.0;
    if (Uds <= 0.0) {
        Uds = 0.0;
    } else {
        // The drawn length is converted from metres to micrometres before DL is taken off: 2e-6 m
        // with DL = 0.2 gives 1.8. The slopes are divided by the same length to stay consistent
        // with Uds.
        const double lum = here->b.l * 1e6 - p[B1_MOD_DL];
        Uds /= lum;
        dUdsdVbs = s.udsB / lum;
        dUdsdVds = s.udsD / lum;
    }

    // The drain effect on the threshold is held between 0 and 1, and at either limit it no longer
    // varies with bias.
    double Eta = s.eta + s.etaB * vbs + s.etaD * (vds - vdd), dEtadVds = s.etaD, dEtadVbs = s.etaB;
    if (Eta <= 0.0) {
        Eta = dEtadVds = dEtadVbs = 0.0;
    } else if (Eta > 1.0) {
        Eta = 1.0;
        dEtadVds = dEtadVbs = 0.0;
    }

    // Reverse bulk bias widens the barrier, while forward bias leaves it at phi. Vpb is therefore
    // never below phi, and a positive phi keeps the root and the divisions by it valid.
    const double Vpb = vbs < 0.0 ? s.phi - vbs : s.phi;
    const double SqrtVpb = std::sqrt(Vpb);
    const double Von = s.vfb + s.phi + s.k1 * SqrtVpb - s.k2 * Vpb - Eta * vds;
    // Product rule on Eta * vds: both the drain voltage and Eta itself move the threshold.
    const double dVthdVds = -(Eta + vds * dEtadVds);
    const double dVthdVbs = s.k2 - 0.5 * s.k1 / SqrtVpb - vds * dEtadVbs;
    const double VgsVth = vgs - Von;

    const double G = 1.0 - 1.0 / (1.744 + 0.8364 * Vpb);
    const double A = std::max(1.0 + 0.5 * G * s.k1 / SqrtVpb, 1.0);
    // G depends on vbs through Vpb, whose slope is -1 under reverse bias; 1 - G is the reciprocal
    // term of the line defining G, so its square is the derivative of that reciprocal.
    const double dGdVbs = -0.8364 * (1.0 - G) * (1.0 - G);
    const double dAdVbs = 0.25 * s.k1 * (G / Vpb + 2.0 * dGdVbs) / SqrtVpb;
    // The floor of 1 keeps the gate field from raising the gain when vgs is below threshold.
    const double Arg = std::max(1.0 + Ugs * VgsVth, 1.0);

    double cdrain = 0.0, gm = 0.0, gds = 0.0, gmbs = 0.0, vdsat = 0.0;
    if (VgsVth >= 0.0) {
        const double Beta0 = s.betaZero + s.betaZeroB * vbs;
        const double BetaVdd = s.betaVdd + s.betaVddB * vbs;
        const double BetaVddD = std::max(s.betaVddD, 0.0);
        double Beta, dBetadVds, dBetadVbs;
        if (vdd > 0.0 && vds <= vdd) {
            // quadratic from Beta0 at vds = 0 to BetaVdd at vdd, slope BetaVddD there
            const double vdd2 = vdd * vdd;
            // With vdd = 5, Beta0 = 1, BetaVdd = 2 and BetaVddD = 0.1 this gives C1 = -0.02 and C2
            // = 0.3. At vds = 5 the gain is 1 + 1.5 - 0.5 = 2 and its slope 0.3 - 0.2 = 0.1, so it
            // joins the straight line used above vdd.
            const double C1 = (BetaVddD * vdd - BetaVdd + Beta0) / vdd2;
            const double C2 = 2.0 * (BetaVdd - Beta0) / vdd - BetaVddD;
            const double dC1 = (s.betaZeroB - s.betaVddB) / vdd2;
            Beta = Beta0 + C2 * vds + C1 * vds * vds;
            dBetadVds = C2 + 2.0 * C1 * vds;
            dBetadVbs = s.betaZeroB + dC1 * (vds * vds - 2.0 * vdd * vds);
        } else {
            // also for vdd <= 0, where the quadratic has no interval
            Beta = BetaVdd + BetaVddD * (vds - vdd);
            dBetadVds = BetaVddD;
            dBetadVbs = s.betaVddB;
        }
        // Beta is divided by Arg before the three derivatives are finished, and they rely on that:
        // the gate derivative uses the reduced Beta, and the drain derivative in turn uses the
        // gate derivative.
        Beta /= Arg;
        const double dBetadVgs = -Beta * Ugs / Arg;
        dBetadVds = dBetadVds / Arg - dBetadVgs * dVthdVds;
        dBetadVbs = (dBetadVbs + Beta * (dVthdVbs * Ugs - VgsVth * dUgsdVbs)) / Arg;

        const double Vc = std::max(Uds * VgsVth / A, 0.0);
        const double Term1 = std::sqrt(1.0 + 2.0 * Vc);
        const double K = 0.5 * (1.0 + Vc + Term1);
        // Without drain-field reduction Vc is 0 and K is 1, so the limit is VgsVth / A. A larger
        // Uds raises K and brings saturation on earlier.
        const double VdsSat = std::max(VgsVth / (A * std::sqrt(K)), 0.0);
        vdsat = VdsSat;
        // The two formulas meet at this limit. With Uds = 0, A = 1, VgsVth = 2 and Beta = 1e-3 the
        // limit is 2 V, and both branches give 2e-3 A there.
        if (VdsSat <= vds) {
            const double dKdVc = 0.5 * (1.0 + 1.0 / Term1);
            const double dVcdVgs = Uds / A;
            const double dVcdVds = (VgsVth * dUdsdVds - dVthdVds * Uds) / A;
            const double dVcdVbs = (VgsVth * dUdsdVbs - Uds * (dVthdVbs + VgsVth * dAdVbs / A)) / A;
            const double AK = A * K;
            cdrain = 0.5 * Beta * VgsVth * VgsVth / AK;
            gm = Beta * VgsVth / AK + 0.5 * dBetadVgs * VgsVth * VgsVth / AK - cdrain * dKdVc * dVcdVgs / K;
            // The drain voltage still acts in saturation through Beta, K and the threshold, one
            // term for each. The bulk derivative below adds a term for A.
            gds = 0.5 * dBetadVds * VgsVth * VgsVth / AK - cdrain * dKdVc * dVcdVds / K -
                  dVthdVds * Beta * VgsVth / AK;
            gmbs = 0.5 * dBetadVbs * VgsVth * VgsVth / AK - cdrain * (dAdVbs / A + dKdVc * dVcdVbs / K) -
                   dVthdVbs * Beta * VgsVth / AK;
        } else {
            const double ArgU = std::max(1.0 + Uds * vds, 1.0);
            const double V = VgsVth - 0.5 * A * vds;
            cdrain = Beta * V * vds / ArgU;
            gm = (Beta + dBetadVgs * V) * vds / ArgU;
            gds = (dBetadVds * V * vds + Beta * (VgsVth - (dVthdVds + A) * vds) - cdrain * (vds * dUdsdVds + Uds)) /
                  ArgU;
            gmbs = (dBetadVbs * V + Beta * (-0.5 * vds * dAdVbs - dVthdVbs) - cdrain * dUdsdVbs) * vds / ArgU;
        }
    }

    // without a zero-field mobility the term is 0/0, whose limit is no current
    if (s.n0 < 200.0 && s.betaZero != 0.0 && VgsVth >= -40.0 * s.n0 * VT && VgsVth <= 10.0 * s.n0 * VT) {
        const double N = std::max(s.n0 + s.nB * vbs + s.nD * vds, 0.5);
        const double Warg1 = std::exp(-vds / VT);
        const double Wds = 1.0 - Warg1;
        const double Wgs = std::exp(VgsVth / (N * VT));
        const double Ilimit = 4.5 * VT * VT * s.betaZero;
        const double Warg2 = 6.04965 * VT * VT * s.betaZero;
        const double Iexp = Warg2 * Wgs * Wds;
        // Combined like two conductances in series: far below threshold the exponential current
        // passes nearly unchanged, and above it the sum approaches Ilimit, so the added part stays
        // bounded.
        cdrain += Ilimit * Iexp / (Ilimit + Iexp);
        const double Temp1 = (Ilimit / (Ilimit + Iexp)) * (Ilimit / (Ilimit + Iexp));
        const double Temp2 = Ilimit / (Ilimit + Warg2 * Wgs);
        const double Temp3 = Temp2 * Temp2 * Warg2 * Wgs;
        gm += Temp1 * Iexp / (N * VT);
        gds += Temp3 * (Warg1 / VT - Wds * (dVthdVds + VgsVth * s.nD / N) / (N * VT));
        gmbs -= Temp1 * Iexp * (dVthdVbs + VgsVth * s.nB / N) / (N * VT);
    }

    // Current and conductances are floored at zero before they are handed to the caller.
    out->cdrain = std::max(cdrain, 0.0);
    out->gm = std::max(gm, 0.0);
    out->gds = std::max(gds, 0.0);
    out->gmbs = std::max(gmbs, 0.0);
    out->von = Von;
    out->vdsat = vdsat;
    // Every caller gets the current and conductances; without charges the remaining fields keep
    // the values set by the reset at the top.
    if (!charges) return;

    // The effective sides are in metres and cox is in F/cm^2, hence the factor 1e4. A 2 by 10
    // micrometre gate with no size correction and cox = 1e-7 gives 2e-11 * 1e-7 * 1e4 = 2e-14 F.
    const double WLCox = (here->b.l - p[B1_MOD_DL] * 1e-6) * (here->b.w - p[B1_MOD_DW] * 1e-6) * model->cox * 1e4;
    const double PhiC = std::max(s.phi, 0.1);
    const double vfb = s.vfb, k1 = s.k1;
    // The charges use their own threshold, without the k2 and Eta terms of Von, so the charge
    // region can differ from the current region at the same bias.
    const double Vth0 = vfb + PhiC + k1 * SqrtVpb;
    const double Vgst = vgs - Vth0;
    const double Arg1 = A * vds;
    const double Arg3 = vds - Arg1;
    const double Arg5 = Arg1 * Arg1;
    const double dVt0dVbs = -0.5 * k1 / SqrtVpb;
    // The floor allows the triode formulas to divide by Ent near pinch-off.
    const double Ent = std::max(Vgst - 0.5 * Arg1, 1e-8);
    const double dEntdVds = -0.5 * A;
    const double dEntdVbs = -dVt0dVbs - 0.5 * vds * dAdVbs;
    const double VdsPinchoff = std::max(Vgst / A, 0.0);
    const double VgbVfb = vgs - vbs - vfb;
    // XPART of 1 or more gives the drain no channel charge in saturation; a smaller value gives it
    // 4/15 of WLCox * Vgst, which is 40 percent of the 2/3 total.
    const bool part0100 = p[B1_MOD_XPART] >= 1.0;
    // Derivatives by bulk voltage are kept locally and serve to form the source derivatives at the
    // end.
    double cgbb = 0.0, cbbb = 0.0, cdbb = 0.0;
    BsimEval &o = *out;

    // Here and in depletion the charge depends on the gate-bulk voltage alone, so the source
    // derivatives are zero. Both regions return before the closing sums, which would otherwise
    // give wrong source terms because the bulk derivatives were not set.
    if (VgbVfb < 0.0) {  // accumulation
        o.qg = WLCox * VgbVfb;
        o.qb = -o.qg;
        o.cggb = WLCox;
        o.cbgb = -WLCox;
        return;
    }
    if (vgs < Vth0) {  // depletion; no charge in the limit k1 -> 0
        if (k1 > 0.0) {
            // With k1 = 1 and VgbVfb = 2 the root is 3, so the gate charge is 0.5 * WLCox * 2 =
            // WLCox and its derivative WLCox / 3. The k1 test guards the division.
            const double S = std::sqrt(1.0 + 4.0 * VgbVfb / (k1 * k1));
            o.qg = 0.5 * WLCox * k1 * k1 * (S - 1.0);
            o.cggb = WLCox / S;
        }
        o.qb = -o.qg;
        o.cbgb = -o.cggb;
        return;
    }
    if (vds >= VdsPinchoff) {  // saturation
        const double Args1 = 1.0 / (3.0 * A);
        o.qg = WLCox * (vgs - vfb - PhiC - Vgst * Args1);
        o.qb = WLCox * (vfb + PhiC - Vth0 + (1.0 - A) * Vgst * Args1);
        o.cggb = WLCox * (1.0 - Args1);
        o.cgdb = 0.0;
        cgbb = WLCox * Args1 * (dVt0dVbs + Vgst * dAdVbs / A);
        o.cbgb = WLCox * (Args1 - 1.0 / 3.0);
        o.cbdb = 0.0;
        cbbb = -WLCox * ((2.0 / 3.0 + Args1) * dVt0dVbs + Args1 * Vgst * dAdVbs / A);
        if (!part0100) {
            const double c = 4.0 / 15.0 * WLCox;
            o.qd = -c * Vgst;
            o.cdgb = -c;
            o.cddb = 0.0;
            cdbb = c * dVt0dVbs;
        }
    } else {  // triode
        const double Argl1 = 12.0 * Ent * Ent;
        const double Argl2 = 1.0 - A;
        const double Argl3 = Arg1 * vds;
        // The fallback 2 is the limit at pinch-off: there Arg1 equals Vgst, so Ent is half of
        // Arg1.
        const double Argl5 = Ent > 1e-8 ? Arg1 / Ent : 2.0;
        const double Argl7 = Argl5 / 12.0;
        const double Argl8 = 6.0 * Ent;
        o.qg = WLCox * (vgs - vfb - PhiC - 0.5 * vds + vds * Argl7);
        o.qb = WLCox * (vfb + PhiC - Vth0 + 0.5 * Arg3 - Arg3 * Argl7);
        o.cggb = WLCox * (1.0 - Argl3 / Argl1);
        o.cgdb = WLCox * (-0.5 + Arg1 / Argl8 - Argl3 * dEntdVds / Argl1);
        cgbb = WLCox * (vds * vds * dAdVbs * Ent - Argl3 * dEntdVbs) / Argl1;
        o.cbgb = WLCox * Argl3 * Argl2 / Argl1;
        o.cbdb = WLCox * Argl2 * (0.5 - Arg1 / Argl8 + Argl3 * dEntdVds / Argl1);
        cbbb = -WLCox * (dVt0dVbs + 0.5 * vds * dAdVbs +
                         vds * vds * ((1.0 - 2.0 * A) * dAdVbs * Ent - Argl2 * A * dEntdVbs) / Argl1);
        if (part0100) {
            const double Argl9 = 0.125 * Argl5 * Argl5;
            o.qd = -WLCox * (0.5 * Vgst - 0.75 * Arg1 + 0.125 * Arg1 * Argl5);
            o.cdgb = -WLCox * (0.5 - Argl9);
            o.cddb = WLCox * (0.75 * A - 0.25 * A * Arg1 / Ent + Argl9 * dEntdVds);
            cdbb = WLCox * (0.5 * dVt0dVbs + vds * dAdVbs * (0.75 - 0.25 * Argl5) + Argl9 * dEntdVbs);
        } else {
            const double Vcom = Vgst * Vgst / 6.0 - 0.125 * Arg1 * Vgst + 0.025 * Arg5;
            const double Argl4 = Ent > 1e-8 ? Vcom / (Ent * Ent * Ent) : 0.0;
            // At pinch-off Vcom is Vgst^2 / 15 and Ent^2 is Vgst^2 / 4, whose ratio is 4/15. This
            // makes the drain charge meet the saturation value without a step.
            const double Argl6 = Ent > 1e-8 ? Vcom / (Ent * Ent) : 4.0 / 15.0;
            o.qd = -WLCox * (0.5 * (Vgst - Arg1) + Arg1 * Argl6);
            o.cdgb = -WLCox * (0.5 + Arg1 * ((4.0 * Vgst - 1.5 * Arg1) / Argl1 - 2.0 * Argl4));
            const double P = 2.0 * Vgst * Vgst - 3.0 * Vgst * Arg1 + 0.9 * Arg5;
            o.cddb = WLCox * (A * (0.5 - P / Argl1) + 2.0 * Arg1 * Argl4 * dEntdVds);
            cdbb = WLCox * (0.5 * dVt0dVbs +
                            vds * (0.5 * dAdVbs - (P * dAdVbs + (1.5 * Arg1 - 4.0 * Vgst) * A * dVt0dVbs) / Argl1) +
                            2.0 * Arg1 * Argl4 * dEntdVbs);
        }
    }
    // Raising all four terminals together must not change a charge, so the derivatives of each
    // charge add up to zero and the source term is the negative sum of the others.
    o.cgsb = -(o.cggb + o.cgdb + cgbb);
    o.cbsb = -(o.cbgb + o.cbdb + cbbb);
    o.cdsb = -(o.cdgb + o.cddb + cdbb);
}

static BsimFrameParams b1_frame(const Model *m)
{
    const B1Model &p = *b1_model(m);
    // The values are matched by position, so their order must follow the fields of
    // BsimFrameParams; with so many reals in a row a swap would compile unnoticed.
    return {static_cast<double>(p.type), p[B1_MOD_DL],   p[B1_MOD_JS], p[B1_MOD_CGSO], p[B1_MOD_CGDO],
            p[B1_MOD_CGBO],              p[B1_MOD_RSH],  p[B1_MOD_PB], p[B1_MOD_MJ],   p[B1_MOD_PBSW],
            p[B1_MOD_MJSW],              p[B1_MOD_CJ],   p[B1_MOD_CJSW]};
}

static double b1_vt0(const Instance *i) { return b1_inst(i)->vt0; }

static BsimOverlaps b1_overlaps(const Instance *i)
{
    const B1Instance *here = b1_inst(i);
    return {here->gdOverlap, here->gsOverlap, here->gbOverlap};
}

// Adapts the argument order of the table to that of bsim1_evaluate and turns the common records
// into BSIM1 ones, so both must really belong to this device.
static void b1_evaluate(const Model *m, const Instance *i, bool charges, double vds, double vbs, double vgs,
                        BsimEval *out)
{
    bsim1_evaluate(vds, vbs, vgs, b1_inst(i), b1_model(m), charges, out);
}

// The entries are positional as well; this table is how the shared frame reaches the BSIM1
// routines.
const BsimOps B1ops = {b1_frame, b1_vt0, b1_overlaps, b1_evaluate};
