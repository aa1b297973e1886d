// Level-3 MOSFET distortion: the Taylor coefficients of its currents and charges at the operating
// point (the drain current by the load's own evaluator over third-order derivatives), and the
// shared MOSFET distortion slot that stamps them.
#include <algorithm>
#include <cmath>

#include "devices/mosfet/mos3/mos3defs.h"

namespace {

// Second- and third-order coefficients of a forward-biased junction current.
void junction_current_coeffs(double p, double v, double isat, double vt, double gmin, double *g2, double *g3)
{
    // Zero and reverse bias are treated as linear, so neither coefficient contributes.
    if (v <= 0.0) {
        *g2 = *g3 = 0.0;
        return;
    }
    // The cap keeps exp finite, as a double overflows just above 709.78. The coefficients are the
    // second derivative over 2 and the third over 6; gmin drops out because a linear conductance
    // has no curvature.
    const double e = std::exp(std::min(709.0, v / vt));
    *g2 = ((isat * e / vt + gmin) - gmin) / vt * p * 0.5;
    *g3 = p * *g2 / (3.0 * vt);
}

// Second- and third-order coefficients of a junction charge of the bulk-side voltage v.
void junction_charge_coeffs(double p, double v, double c0, double csw, double pb, double mj, double mjsw,
                            double depCap, double f3, double *c2, double *c3)
{
    // From depCap on, the capacitance is a straight line of slope f3, so the charge is quadratic
    // and has no third-order term.
    if (v >= depCap) {
        *c2 = p * 0.5 * f3;
        *c3 = 0.0;
        return;
    }
    const double arg = 1.0 - v / pb;
    // Computes arg to the power -m, with a square root for the common 0.5. It needs arg > 0, which
    // holds below depCap as long as depCap is under pb.
    auto power = [arg](double m) { return m == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-m * std::log(arg)); };
    const double sarg = power(mj);
    const double sargsw = mj == mjsw ? sarg : power(mjsw);
    *c2 = p * 0.5 * (c0 * mj * sarg + csw * mjsw * sargsw) / (arg * pb);
    *c3 = (c0 * mj * (mj + 1.0) * sarg + csw * mjsw * (mjsw + 1.0) * sargsw) / (6.0 * pb * pb * arg * arg);
}

// The drain-current block from the device's derivatives f; reversed mode takes those of
// -f(x - z, y - z, -z).
void drain_coeffs(const DistoDerivs &f, bool reversed, double p, MosDistoCoeffs &c)
{
    // The algebra's p, q, r are vgs', vbs', vds', in the order MOS3distoSetup seeds them; x, y, z
    // stand for the same three.
    const double fxx = f.d2_p2, fyy = f.d2_q2, fzz = f.d2_r2, fxy = f.d2_pq, fyz = f.d2_qr, fxz = f.d2_pr;
    const double fxxx = f.d3_p3, fyyy = f.d3_q3, fzzz = f.d3_r3, fxxy = f.d3_p2q, fxxz = f.d3_p2r;
    const double fxyy = f.d3_pq2, fyyz = f.d3_q2r, fxzz = f.d3_pr2, fyzz = f.d3_qr2, fxyz = f.d3_pqr;
    if (!reversed) {
        c.id_xx = fxx, c.id_yy = fyy, c.id_zz = fzz, c.id_xy = fxy, c.id_yz = fyz, c.id_xz = fxz;
        c.id_xxx = fxxx, c.id_yyy = fyyy, c.id_zzz = fzzz, c.id_xxz = fxxz, c.id_xxy = fxxy;
        c.id_yyz = fyyz, c.id_xyy = fxyy, c.id_xzz = fxzz, c.id_yzz = fyzz, c.id_xyz = fxyz;
    } else {
        // Each derivative in z brings a factor -(d/dx + d/dy + d/dz), on top of the leading minus.
        // One or three z's therefore give plus signs, none or two give minus.
        c.id_xx = -fxx;
        c.id_yy = -fyy;
        c.id_zz = -(fxx + fyy + fzz + 2.0 * (fxy + fxz + fyz));
        c.id_xy = -fxy;
        c.id_yz = fyy + fxy + fyz;
        c.id_xz = fxx + fxz + fxy;
        c.id_xxx = -fxxx;
        c.id_yyy = -fyyy;
        // The cube of the three-way sum: mixed pairs count 3 times and fxyz 6 times, written as 3
        // * 2.
        c.id_zzz = fxxx + fyyy + fzzz + 3.0 * (fxxy + fxxz + fxyy + fxzz + fyyz + fyzz + 2.0 * fxyz);
        c.id_xxz = fxxx + fxxy + fxxz;
        c.id_xxy = -fxxy;
        c.id_yyz = fxyy + fyyy + fyyz;
        c.id_xyy = -fxyy;
        c.id_xzz = -(fxxx + fxyy + fxzz + 2.0 * (fxxy + fxxz + fxyz));
        c.id_yzz = -(fxxy + fyyy + fyzz + 2.0 * (fxyy + fxyz + fyyz));
        c.id_xyz = fxxy + fxyy + fxyz;
    }
    // Taylor factors: 1/2 for a pure second derivative, 1 for a mixed one. The current is p * f(p
    // * v), so second order keeps one factor p.
    c.id_xx *= p * 0.5, c.id_yy *= p * 0.5, c.id_zz *= p * 0.5;
    c.id_xy *= p, c.id_yz *= p, c.id_xz *= p;
    // In third order the polarity factors multiply to 1, so none appears. The factors are 1/6 for
    // a cube and 1/2 for a square times another; id_xyz needs none.
    c.id_xxx /= 6.0, c.id_yyy /= 6.0, c.id_zzz /= 6.0;
    c.id_xxz *= 0.5, c.id_xxy *= 0.5, c.id_yyz *= 0.5, c.id_xyy *= 0.5, c.id_xzz *= 0.5, c.id_yzz *= 0.5;
}

}  // namespace

// Needs a solved operating point in rhsOld and a finished temperature pass, whose tPhi, tDepCap
// and junction values it reads. The results go to here->disto, and here->mode is overwritten.
ErrorCode MOS3distoSetup(Model *models, SimCircuit *ckt)
{
    const double *v = ckt->rhsOld;
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos3Model *>(m);
        const double p = model->type;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos3Instance *>(i);
            MosDistoCoeffs &c = here->disto;
            // the coefficients take the saturation field without kappa, whatever the option says
            const Mos3Consts k = mos3_consts(model, here, false);
            double drainSatCur, sourceSatCur;
            mos_sat_currents(here, &drainSatCur, &sourceSatCur);
            const int sp = here->sNodePrime;
            // The polarity factor lets a p-channel device use the n-channel equations. Voltages
            // are taken at the internal source and drain, so drops across the series resistances
            // are left out.
            const double vbs = p * (v[i->nodes[3]] - v[sp]);
            const double vgs = p * (v[i->nodes[1]] - v[sp]);
            const double vds = p * (v[here->dNodePrime] - v[sp]);
            const double vbd = vbs - vds;
            const double vgd = vgs - vds;

            junction_current_coeffs(p, vbs, sourceSatCur, k.vt, ckt->gmin, &c.gbs_2, &c.gbs_3);
            junction_current_coeffs(p, vbd, drainSatCur, k.vt, ckt->gmin, &c.gbd_2, &c.gbd_3);

            here->mode = vds >= 0.0 ? 1 : -1;
            const bool reversed = here->mode < 0;
            // Reversal swaps source and drain so that z is not negative. For vgs = 2, vbs = 0, vds
            // = -1 the evaluator sees x = 3, y = 1, z = 1.
            const double x = reversed ? vgd : vgs, y = reversed ? vbd : vbs, z = reversed ? -vds : vds;
            const Mos3Drain<Mos3Disto> d = mos3_drain_current(Mos3Disto::variable(x, 0), Mos3Disto::variable(y, 1),
                                                              Mos3Disto::variable(z, 2), k);
            drain_coeffs(d.cdrain.r, reversed, p, c);

            const double pb = here->tBulkPot, mj = model->bulkJctBotGradingCoeff;
            const double mjsw = model->bulkJctSideGradingCoeff;
            // The junctions belong to the physical source and drain, so unlike the channel terms
            // they are not swapped in reversed mode.
            junction_charge_coeffs(p, vbs, here->Cbs, here->Cbssw, pb, mj, mjsw, here->tDepCap, here->f3s, &c.cbs_2,
                                   &c.cbs_3);
            junction_charge_coeffs(p, vbd, here->Cbd, here->Cbdsw, pb, mj, mjsw, here->tDepCap, here->f3d, &c.cbd_2,
                                   &c.cbd_3);

            // Meyer gate charges in the level-3 regions
            const double vgst = x - d.von, phi = here->tPhi, cox = k.oxideCap, vdsat = d.vdsat;
            // The zeros stand for accumulation and also for saturation, where z >= vdsat matches
            // no branch. With phi = 0.6 and vgst = -0.2, lcgb2 is -cox / 2.4 and lcgs2 is cox /
            // 1.8.
            double lcgs2 = 0.0, lcgs3 = 0.0, lcgd2 = 0.0, lcgd3 = 0.0, lcgb2 = 0.0;
            if (vgst <= -phi) {
                // accumulation: no nonlinear gate charge
            } else if (vgst <= -phi / 2.0) {
                lcgb2 = -cox / (4.0 * phi);
            } else if (vgst <= 0.0) {
                lcgb2 = -cox / (4.0 * phi);
                lcgs2 = cox / (3.0 * phi);
            } else if (z < vdsat) {
                // Here 0 <= z < vdsat, so vddif is larger than vdsat and the divisors cannot be
                // zero. For vdsat = 1 and z = 0.5, vddif is 1.5 and lcgd2 about -0.049 * cox. At z
                // = 0 all four terms vanish.
                const double vddif = 2.0 * vdsat - z, vddif1 = vdsat - z;
                const double vddif3 = vddif * vddif * vddif;
                lcgd2 = -vdsat * z * cox / (3.0 * vddif3);
                lcgd3 = -z * cox * (vddif - 6.0 * vdsat) / (9.0 * vddif3 * vddif);
                lcgs2 = -vddif1 * z * cox / (3.0 * vddif3);
                lcgs3 = -z * cox * (vddif - 6.0 * vddif1) / (9.0 * vddif3 * vddif);
            }
            c.cgb_2 = p * lcgb2;
            c.cgb_3 = 0.0;
            // The terms were worked out for the device's own source and drain; in reversed mode
            // they are swapped back to the physical terminals. Polarity again stays only in second
            // order.
            c.cgs_2 = p * (reversed ? lcgd2 : lcgs2);
            c.cgs_3 = reversed ? lcgd3 : lcgs3;
            c.cgd_2 = p * (reversed ? lcgs2 : lcgd2);
            c.cgd_3 = reversed ? lcgs3 : lcgd3;
        }
    }
    return OK;
}

ErrorCode MOS3disto(int mode, Model *models, SimCircuit *ckt)
{
    // The frame receives MOS3distoSetup as a callback, so coefficients and stamps share this one
    // entry.
    return mos_frame_disto<Mos3Instance>(mode, models, ckt, MOS3distoSetup);
}
