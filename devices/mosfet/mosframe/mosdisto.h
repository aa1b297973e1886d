// The distortion set-up steps that the level MOSFET types share: the operating-point voltages and
// the closed-form junction coefficients, the drain-current block from a level's derivatives, and
// the Meyer gate-charge coefficients.
#pragma once
#include <algorithm>
#include <cmath>

#include "devices/mosfet/mosframe/mosframe.h"

// The instance's voltages at the solution, with the type applied, and the geometry of the load.
struct MosDistoBias {
    double vbs, vgs, vds, vbd, vgd;
    double vt, leff, oxideCap;
};

// Taylor coefficients of a junction charge of the bulk-side voltage v.
inline void mos_disto_junction_charge(double type, double v, double c0, double csw, double pb, double mj, double mjsw,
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
inline void mos_disto_junction_current(double type, double v, double isat, double vt, double *g2, double *g3)
{
    if (v > 0.0) {
        const double e = std::exp(std::min(v / vt, 709.0));
        *g2 = type * isat * e / (2.0 * vt * vt);
        *g3 = isat * e / (6.0 * vt * vt * vt);
    } else {
        *g2 = *g3 = 0.0;
    }
}

// The bias of one instance and its junction coefficients; sets the instance's mode.
template <class M, class I> MosDistoBias mos_disto_bias(const M *model, I *here, const SimCircuit *ckt)
{
    const double *v = ckt->rhsOld;
    const double type = model->type;
    const Instance *i = &here->head;
    MosDistoBias b;
    const int sp = here->sNodePrime;
    b.vbs = type * (v[i->nodes[3]] - v[sp]);
    b.vgs = type * (v[i->nodes[1]] - v[sp]);
    b.vds = type * (v[here->dNodePrime] - v[sp]);
    b.vbd = b.vbs - b.vds;
    b.vgd = b.vgs - b.vds;
    here->mode = b.vds >= 0.0 ? 1 : -1;
    b.vt = CKT_K_OVER_Q * here->temp;
    b.leff = here->l - 2.0 * model->latDiff;
    b.oxideCap = model->oxideCapFactor * here->w * b.leff;
    double drainSatCur, sourceSatCur;
    mos_sat_currents(here, &drainSatCur, &sourceSatCur);
    MosDistoCoeffs &c = here->disto;
    mos_disto_junction_current(type, b.vbs, sourceSatCur, b.vt, &c.gbs_2, &c.gbs_3);
    mos_disto_junction_current(type, b.vbd, drainSatCur, b.vt, &c.gbd_2, &c.gbd_3);
    const double pb = here->tBulkPot, mj = model->bulkJctBotGradingCoeff, mjsw = model->bulkJctSideGradingCoeff;
    mos_disto_junction_charge(type, b.vbs, here->Cbs, here->Cbssw, pb, mj, mjsw, here->tDepCap, here->f3s, &c.cbs_2,
                              &c.cbs_3);
    mos_disto_junction_charge(type, b.vbd, here->Cbd, here->Cbdsw, pb, mj, mjsw, here->tDepCap, here->f3d, &c.cbd_2,
                              &c.cbd_3);
    return b;
}

// Symmetric tensors of the derivatives, indexed by variable 0 = x, 1 = y, 2 = z.
struct MosDistoTensors {
    double f2[3][3];
    double f3[3][3][3];
};

inline MosDistoTensors mos_disto_tensors(const double *d2, const double *d3)
{
    MosDistoTensors t{};
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    for (int k = 0; k < 6; k++) t.f2[pairs[k][0]][pairs[k][1]] = t.f2[pairs[k][1]][pairs[k][0]] = d2[k];
    const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                                {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
    for (int k = 0; k < 10; k++) {
        int a = triples[k][0], b = triples[k][1], c = triples[k][2];
        const int perms[6][3] = {{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}};
        for (const auto &p : perms) t.f3[p[0]][p[1]][p[2]] = d3[k];
    }
    return t;
}

// The derivatives of -f(x - z, y - z, -z), in place: each circuit variable as a combination of the
// device's.
inline void mos_disto_reverse(double *d2, double *d3)
{
    const MosDistoTensors t = mos_disto_tensors(d2, d3);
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
    const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    for (int k = 0; k < 6; k++) d2[k] = second(pairs[k][0], pairs[k][1]);
    const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                                {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
    for (int k = 0; k < 10; k++) d3[k] = third(triples[k][0], triples[k][1], triples[k][2]);
}

// The drain-current block from the second and third derivatives of the level's current in its own
// orientation (orders xx yy zz xy yz xz, then xxx yyy zzz xxz xxy yyz xyy xzz yzz xyz).
inline void mos_disto_store_channel(MosDistoCoeffs *c, double type, int mode, const double *d2in, const double *d3in)
{
    double d2[6], d3[10];
    std::copy(d2in, d2in + 6, d2);
    std::copy(d3in, d3in + 10, d3);
    if (mode < 0) mos_disto_reverse(d2, d3);
    c->id_xx = type * 0.5 * d2[0];
    c->id_yy = type * 0.5 * d2[1];
    c->id_zz = type * 0.5 * d2[2];
    c->id_xy = type * d2[3];
    c->id_yz = type * d2[4];
    c->id_xz = type * d2[5];
    c->id_xxx = d3[0] / 6.0;
    c->id_yyy = d3[1] / 6.0;
    c->id_zzz = d3[2] / 6.0;
    c->id_xxz = d3[3] * 0.5;
    c->id_xxy = d3[4] * 0.5;
    c->id_yyz = d3[5] * 0.5;
    c->id_xyy = d3[6] * 0.5;
    c->id_xzz = d3[7] * 0.5;
    c->id_yzz = d3[8] * 0.5;
    c->id_xyz = d3[9];
}

// The Meyer gate-charge coefficients by region of vgst = vg - von; vdx = mode vds, C the oxide
// capacitance. Below saturation the charges follow the drain voltage.
inline void mos_disto_meyer(MosDistoCoeffs *c, double type, int mode, double vgst, double vdsat, double vdx, double phi,
                            double oxideCap)
{
    double a2 = 0.0, a3 = 0.0, b2 = 0.0, b3 = 0.0;
    c->cgb_2 = 0.0;
    c->cgb_3 = 0.0;
    if (vgst <= -phi) {
        // accumulation: no nonlinear gate charge
    } else if (vgst <= -phi / 2.0) {
        c->cgb_2 = -type * oxideCap / (4.0 * phi);
    } else if (vgst <= 0.0) {
        c->cgb_2 = -type * oxideCap / (4.0 * phi);
        a2 = type * oxideCap / (3.0 * phi);
    } else if (vdx < vdsat) {
        const double u = vdsat - vdx;
        const double w = 2.0 * vdsat - vdx;
        const double w3 = w * w * w;
        a2 = -type * oxideCap * vdx * u / (3.0 * w3);
        a3 = -oxideCap * vdx * (w - 6.0 * u) / (9.0 * w3 * w);
        b2 = -type * oxideCap * vdsat * vdx / (3.0 * w3);
        b3 = -oxideCap * vdx * (w - 6.0 * vdsat) / (9.0 * w3 * w);
    }
    if (mode > 0) {
        c->cgs_2 = a2;
        c->cgs_3 = a3;
        c->cgd_2 = b2;
        c->cgd_3 = b3;
    } else {
        c->cgs_2 = b2;
        c->cgs_3 = b3;
        c->cgd_2 = a2;
        c->cgd_3 = a3;
    }
}
