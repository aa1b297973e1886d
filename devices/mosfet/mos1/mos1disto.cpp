// Level-1 MOSFET distortion: closed-form Taylor coefficients of its currents and charges at the
// operating point, and the shared MOSFET distortion slot that stamps them.
#include <algorithm>
#include <cmath>

#include "devices/mosfet/mos1/mos1defs.h"

Mos1ChannelDerivs mos1_channel_derivs(double vgs, double vbs, double vds, double beta, double lambda, double phi,
                                      double vbi, double gamma)
{
    Mos1ChannelDerivs r{};
    const Mos1Channel ch = mos1_drain_current(vgs, vbs, vds, beta, lambda, phi, vbi, gamma);
    const double sarg = ch.sarg;
    double von1 = 0.0, von2 = 0.0, von3 = 0.0;  // derivatives of the threshold in the bulk voltage
    if (gamma != 0.0) {
        if (vbs <= 0.0) {
            if (sarg > 0.0) {
                von1 = -gamma / (2.0 * sarg);
                von2 = -gamma / (4.0 * sarg * sarg * sarg);
                von3 = -3.0 * gamma / (8.0 * std::pow(sarg, 5));
            }
        } else if (sarg > 0.0) {
            von1 = -gamma / (2.0 * std::sqrt(phi));
        }
    }
    const double vgst = vgs - ch.von;
    r.vgst = vgst;
    if (vgst <= 0.0) return r;
    const double betap = beta * (1.0 + lambda * vds);
    const double lb = lambda * beta;
    enum { XX, YY, ZZ, XY, YZ, XZ };
    enum { XXX, YYY, ZZZ, XXZ, XXY, YYZ, XYY, XZZ, YZZ, XYZ };
    double *d2 = r.d2, *d3 = r.d3;
    if (vgst <= vds) {
        d2[XX] = betap;
        d2[YY] = betap * von1 * von1 - betap * vgst * von2;
        d2[XY] = -betap * von1;
        d2[XZ] = lb * vgst;
        d2[YZ] = -lb * vgst * von1;
        d3[YYY] = 3.0 * betap * von1 * von2 - betap * vgst * von3;
        d3[XXZ] = lb;
        d3[YYZ] = lb * (von1 * von1 - vgst * von2);
        d3[XYY] = -betap * von2;
        d3[XYZ] = -lb * von1;
    } else {
        const double fxz = betap + lb * vds;
        d2[YY] = -betap * vds * von2;
        d2[ZZ] = 2.0 * lb * (vgst - vds) - betap;
        d2[XZ] = fxz;
        d2[YZ] = -fxz * von1;
        d3[YYY] = -betap * vds * von3;
        d3[ZZZ] = -3.0 * lb;
        d3[YYZ] = -fxz * von2;
        d3[XZZ] = 2.0 * lb;
        d3[YZZ] = -2.0 * lb * von1;
    }
    return r;
}

namespace {

// Symmetric tensors of the derivatives, indexed by variable 0 = x, 1 = y, 2 = z.
struct Tensors {
    double f2[3][3];
    double f3[3][3][3];
};

Tensors tensors(const Mos1ChannelDerivs &d)
{
    Tensors t{};
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    for (int k = 0; k < 6; k++) t.f2[pairs[k][0]][pairs[k][1]] = t.f2[pairs[k][1]][pairs[k][0]] = d.d2[k];
    const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                                {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
    for (int k = 0; k < 10; k++) {
        int a = triples[k][0], b = triples[k][1], c = triples[k][2];
        const int perms[6][3] = {{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}};
        for (const auto &p : perms) t.f3[p[0]][p[1]][p[2]] = d.d3[k];
    }
    return t;
}

// The derivatives of -f(x - z, y - z, -z): each circuit variable as a combination of the device's.
Mos1ChannelDerivs reversed(const Mos1ChannelDerivs &d)
{
    const Tensors t = tensors(d);
    const double dir[3][3] = {{1, 0, 0}, {0, 1, 0}, {-1, -1, -1}};
    auto second = [&](int a, int b) {
        double s = 0.0;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) s += dir[a][i] * dir[b][j] * t.f2[i][j];
        return -s;
    };
    auto third = [&](int a, int b, int c) {
        double s = 0.0;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++) s += dir[a][i] * dir[b][j] * dir[c][k] * t.f3[i][j][k];
        return -s;
    };
    Mos1ChannelDerivs r = d;
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    for (int k = 0; k < 6; k++) r.d2[k] = second(pairs[k][0], pairs[k][1]);
    const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                                {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
    for (int k = 0; k < 10; k++) r.d3[k] = third(triples[k][0], triples[k][1], triples[k][2]);
    return r;
}

// Taylor coefficients of a junction charge of the bulk-side voltage v.
void junction_charge_coeffs(double type, double v, double c0, double csw, double pb, double mj, double mjsw,
                            double depCap, double f3, double *c2, double *c3)
{
    if (v >= depCap) {
        *c2 = type * 0.5 * f3;
        *c3 = 0.0;
        return;
    }
    const double a = 1.0 - v / pb;
    const double s = mj == 0.5 ? 1.0 / std::sqrt(a) : std::exp(-mj * std::log(a));
    const double ssw = mjsw == 0.5 ? 1.0 / std::sqrt(a) : std::exp(-mjsw * std::log(a));
    *c2 = type * (mj * c0 * s + mjsw * csw * ssw) / (2.0 * a * pb);
    *c3 = ((1.0 + mj) * mj * c0 * s + (1.0 + mjsw) * mjsw * csw * ssw) / (6.0 * a * a * pb * pb);
}

// Taylor coefficients of a forward-biased junction current; a reverse-biased one counts as linear.
void junction_current_coeffs(double type, double v, double isat, double vt, double *g2, double *g3)
{
    if (v > 0.0) {
        const double e = std::exp(std::min(v / vt, 709.0));
        *g2 = type * isat * e / (2.0 * vt * vt);
        *g3 = isat * e / (6.0 * vt * vt * vt);
    } else {
        *g2 = *g3 = 0.0;
    }
}

}  // namespace

ErrorCode MOS1distoSetup(Model *models, SimCircuit *ckt)
{
    const double *v = ckt->rhsOld;
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos1Model *>(m);
        const double type = model->type;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos1Instance *>(i);
            MosDistoCoeffs &c = here->disto;
            const int sp = here->sNodePrime;
            const double vbs = type * (v[i->nodes[3]] - v[sp]);
            const double vgs = type * (v[i->nodes[1]] - v[sp]);
            const double vds = type * (v[here->dNodePrime] - v[sp]);
            const double vbd = vbs - vds;
            const double vgd = vgs - vds;
            here->mode = vds >= 0.0 ? 1 : -1;
            const double vt = CKT_K_OVER_Q * here->temp;

            const double leff = here->l - 2.0 * model->latDiff;
            double drainSatCur, sourceSatCur;
            if (here->tSatCurDens == 0.0 || here->drainArea == 0.0 || here->sourceArea == 0.0) {
                drainSatCur = sourceSatCur = here->tSatCur;
            } else {
                drainSatCur = here->tSatCurDens * here->drainArea;
                sourceSatCur = here->tSatCurDens * here->sourceArea;
            }
            const double beta = here->tTransconductance * here->w / leff;
            const double oxideCap = model->oxideCapFactor * here->w * leff;

            junction_current_coeffs(type, vbs, sourceSatCur, vt, &c.gbs_2, &c.gbs_3);
            junction_current_coeffs(type, vbd, drainSatCur, vt, &c.gbd_2, &c.gbd_3);
            const double pb = here->tBulkPot, mj = model->bulkJctBotGradingCoeff, mjsw = model->bulkJctSideGradingCoeff;
            junction_charge_coeffs(type, vbs, here->Cbs, here->Cbssw, pb, mj, mjsw, here->tDepCap, here->f3s, &c.cbs_2,
                                   &c.cbs_3);
            junction_charge_coeffs(type, vbd, here->Cbd, here->Cbdsw, pb, mj, mjsw, here->tDepCap, here->f3d, &c.cbd_2,
                                   &c.cbd_3);

            Mos1ChannelDerivs d =
                here->mode > 0 ? mos1_channel_derivs(vgs, vbs, vds, beta, model->lambda, here->tPhi, type * here->tVbi,
                                                     model->gamma)
                               : mos1_channel_derivs(vgd, vbd, -vds, beta, model->lambda, here->tPhi, type * here->tVbi,
                                                     model->gamma);
            const double vgst = d.vgst;
            if (here->mode < 0) d = reversed(d);
            c.id_xx = type * 0.5 * d.d2[0];
            c.id_yy = type * 0.5 * d.d2[1];
            c.id_zz = type * 0.5 * d.d2[2];
            c.id_xy = type * d.d2[3];
            c.id_yz = type * d.d2[4];
            c.id_xz = type * d.d2[5];
            c.id_xxx = d.d3[0] / 6.0;
            c.id_yyy = d.d3[1] / 6.0;
            c.id_zzz = d.d3[2] / 6.0;
            c.id_xxz = d.d3[3] * 0.5;
            c.id_xxy = d.d3[4] * 0.5;
            c.id_yyz = d.d3[5] * 0.5;
            c.id_xyy = d.d3[6] * 0.5;
            c.id_xzz = d.d3[7] * 0.5;
            c.id_yzz = d.d3[8] * 0.5;
            c.id_xyz = d.d3[9];

            // Meyer gate charges in the level-1 regions
            const double phi = here->tPhi;
            const double vdx = here->mode * vds;
            double a2 = 0.0, a3 = 0.0, b2 = 0.0, b3 = 0.0;
            c.cgb_2 = 0.0;
            c.cgb_3 = 0.0;
            if (vgst <= -phi) {
                // accumulation: no nonlinear gate charge
            } else if (vgst <= -phi / 2.0) {
                c.cgb_2 = -type * oxideCap / (4.0 * phi);
            } else if (vgst <= 0.0) {
                c.cgb_2 = -type * oxideCap / (4.0 * phi);
                a2 = type * oxideCap / (3.0 * phi);
            } else if (vdx < vgst) {
                const double u = vgst - vdx;
                const double w = 2.0 * vgst - vdx;
                const double w3 = w * w * w;
                a2 = -type * oxideCap * vdx * u / (3.0 * w3);
                a3 = -oxideCap * vdx * (w - 6.0 * u) / (9.0 * w3 * w);
                b2 = -type * oxideCap * vgst * vdx / (3.0 * w3);
                b3 = -oxideCap * vdx * (w - 6.0 * vgst) / (9.0 * w3 * w);
            }
            if (here->mode > 0) {
                c.cgs_2 = a2;
                c.cgs_3 = a3;
                c.cgd_2 = b2;
                c.cgd_3 = b3;
            } else {
                c.cgs_2 = b2;
                c.cgs_3 = b3;
                c.cgd_2 = a2;
                c.cgd_3 = a3;
            }
        }
    }
    return OK;
}

ErrorCode MOS1disto(int mode, Model *models, SimCircuit *ckt)
{
    return mos_frame_disto<Mos1Instance>(mode, models, ckt, MOS1distoSetup);
}
