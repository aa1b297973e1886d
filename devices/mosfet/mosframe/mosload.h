// The load of the level MOSFET types, written once: terminal voltages with limiting and bypass,
// bulk junctions, the level's channel block, junction and Meyer charges, and the companion stamp.
#pragma once
#include <algorithm>
#include <cmath>

#include "devices/mosfet/mosframe/mosframe.h"
#include "devices/semiconductor/devlimit.h"
#include "kernel/cktinteg.h"

// The channel current of one level at one bias, in the device's own orientation.
struct MosChannel {
    double cdrain, gm, gds, gmbs;
    double von, vdsat;
};

// Per-instance quantities of the geometry step that the channel blocks read.
struct MosGeometry {
    double vt;        // thermal voltage at the instance temperature
    double leff;      // l - 2 ld
    double oxideCap;  // w leff Cox
};

// Where the levels part in the load: the junction charges are integrated at the first transient
// step too (level 1 only), and the small-signal set-up doubles the Meyer half-capacitances.
struct MosLoadRules {
    bool junctionAtInitTran;
    bool meyerDoubleAtSmallSig;
};

// Junction charge and capacitance below and above the corner voltage.
inline void mos_junction_charge(double v, double c0, double csw, double pb, double mj, double mjsw, double depCap,
                                double f2, double f3, double f4, double *q, double *cap)
{
    if (c0 == 0.0 && csw == 0.0) {
        *q = 0.0;
        *cap = 0.0;
        return;
    }
    if (v < depCap) {
        const double arg = 1.0 - v / pb;
        double sarg, sargsw;
        if (mj == mjsw) {
            sarg = sargsw = mj == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-mj * std::log(arg));
        } else {
            sarg = mj == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-mj * std::log(arg));
            sargsw = mjsw == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-mjsw * std::log(arg));
        }
        *q = pb * (c0 * (1.0 - arg * sarg) / (1.0 - mj) + csw * (1.0 - arg * sargsw) / (1.0 - mjsw));
        *cap = c0 * sarg + csw * sargsw;
    } else {
        *q = f4 + v * (f2 + v * f3 * 0.5);
        *cap = f2 + f3 * v;
    }
}

// Within this |vds| of 0 the Meyer capacitances blend the two orientations' values.
constexpr double MOS_MEYER_BLEND = 5e-3;

// The Meyer half-capacitances of the point, in the instance's mode. Below the threshold the
// source side takes the capacitance, so it would change sides where vds changes sign, and a node
// between two stacked transistors that has no other capacitance would take all or none of it with
// the sign of a vds of picovolts: a step's charges would have no solution on either side. Within
// MOS_MEYER_BLEND of vds = 0 the mode's values are therefore blended with those of the other
// orientation at the mirrored bias (source and drain shares exchanged), half and half at vds = 0
// and smoothly to the mode's own at the window's edge. Voltages are terminal values times the
// polarity; von and vdsat are the device's.
[[gnu::always_inline]] inline void mos_meyer_caps(int mode, double vgs, double vgd, double vgb, double von,
                                                  double vdsat, double phi, double cox, double *capgs,
                                                  double *capgd, double *capgb)
{
    double gs, gd, gb;
    if (mode > 0)
        DEVmeyerCaps(vgs, vgd, vgb, von, vdsat, &gs, &gd, &gb, phi, cox);
    else
        DEVmeyerCaps(vgd, vgs, vgb, von, vdsat, &gd, &gs, &gb, phi, cox);
    *capgb = gb;
    const double x = std::fabs(vgs - vgd) / MOS_MEYER_BLEND;
    if (!(x < 1.0)) {
        *capgs = gs;
        *capgd = gd;
        return;
    }
    const double own = 0.5 + 0.25 * x * (3.0 - x * x);  // 1 with a flat slope at the edge
    *capgs = own * gs + (1.0 - own) * gd;
    *capgd = own * gd + (1.0 - own) * gs;
}

constexpr double MOS_MEYER_SLOPE_STEP = 1e-7;

// Whether the Meyer capacitances can move with vds at the point. Outside the blend, below the
// threshold the right way round, saturated either way, or far below the threshold reversed, they
// cannot, and every slope below would come out exactly 0.
inline bool mos_meyer_moves_with_vds(double vgs, double vds, double von, double vdsat, double phi)
{
    const double h = MOS_MEYER_SLOPE_STEP;
    if (std::fabs(vds) < MOS_MEYER_BLEND + h) return true;
    const double vgst = (vds > 0.0 ? vgs : vgs - vds) - von;
    return vds > 0.0 ? !(vgst <= 0.0 || vds >= vdsat) : !(vgst <= -phi || (vgst > h && -vds >= vdsat));
}

// The slopes in vds of a step's gate charge currents (gs, gd, gb) through the point's
// half-capacitances: the charge is the start's plus the mean capacitance times the voltage change,
// so its current moves by ag0 times the half's slope times that change. Near vds = 0 the blend and
// the linear piece move the capacitances steeply with vds, and a Jacobian without these slopes
// converges only linearly there: a turning-off device at its rail whose drain is kicked past the
// rail costs a failed Newton iteration and a cut step. The residual is unchanged. caps0 and caps1
// are the instance's states at the point and at the step's start.
inline void mos_meyer_slopes_ds(double vgs, double vds, double vbs, double von, double vdsat, double phi,
                                double cox, double ag0, bool retry, const double *caps0, const double *caps1,
                                double slope[3])
{
    const double h = MOS_MEYER_SLOPE_STEP;
    const double vd = vds + h;
    const int md = vd >= 0.0 ? 1 : -1;
    // in reverse the drain is the source, and vdsat follows the gate-to-drain voltage
    const double sat = vdsat > 0.0 && md < 0 ? std::max(0.0, vdsat - h) : vdsat;
    double c[3];
    mos_meyer_caps(md, vgs, vgs - vd, vgs - vbs, von, sat, phi, cox, &c[0], &c[1], &c[2]);
    const double du[3] = {vgs - caps1[MOS_VGS], (vgs - vds) - (caps1[MOS_VGS] - caps1[MOS_VDS]),
                          (vgs - vbs) - (caps1[MOS_VGS] - caps1[MOS_VBS])};
    const int k0[3] = {MOS_CAPGS, MOS_CAPGD, MOS_CAPGB};
    for (int k = 0; k < 3; k++) slope[k] = ag0 * (c[k] - caps0[k0[k]]) / h * du[k];
    if (retry)
        for (int k = 0; k < 3; k++)
            if (caps1[k0[k]] == 0.0) slope[k] = 0.0;
}

// A step's gate capacitances: the point's half, the last point's and the overlaps. Retried after two
// failed Newton iterations, a capacitance absent at the step's start appears at its end: a node held
// by nothing else (a stack node whose neighbours' gates left the weak-inversion piece) has no
// solution unless it may jump to the point where it has one. s0 and s1 are the instance's states.
[[gnu::always_inline]] inline void mos_step_gate_caps(const double *s0, const double *s1, bool retry,
                                                      const MosOverlaps &ov, double *capgs, double *capgd,
                                                      double *capgb)
{
    const double gs = s0[MOS_CAPGS] + s1[MOS_CAPGS], gd = s0[MOS_CAPGD] + s1[MOS_CAPGD];
    const double gb = s0[MOS_CAPGB] + s1[MOS_CAPGB];
    if (retry) {
        *capgs = (s1[MOS_CAPGS] == 0.0 ? 0.0 : gs) + ov.gs;
        *capgd = (s1[MOS_CAPGD] == 0.0 ? 0.0 : gd) + ov.gd;
        *capgb = (s1[MOS_CAPGB] == 0.0 ? 0.0 : gb) + ov.gb;
    } else {
        *capgs = gs + ov.gs;
        *capgd = gd + ov.gd;
        *capgb = gb + ov.gb;
    }
}

// beta(model, here, leff) gives the level's transconductance factor; channel(model, here, geometry,
// beta, vg, vb, vd) evaluates the level's block in the device's own orientation (vd >= 0).
template <class M, class I, class Beta, class Channel>
ErrorCode mos_frame_load(Model *models, SimCircuit *ckt, MosLoadRules rules, Beta betaOf, Channel channel)
{
    const uint32_t mode = ckt->mode;
    double *s0 = ckt->states[0];
    const double *s1 = ckt->states[1];
    const double *v = ckt->rhsOld;
    double *rhs = ckt->rhs;
    const double reltol = ckt->reltol, abstol = ckt->abstol, vntol = ckt->voltTol, gmin = ckt->gmin;
    const bool tryBypass = ckt->bypass && !(mode & (MODE_INITSMSIG | MODE_INITTRAN | MODE_INITPRED));
    const bool charges = (mode & (MODE_TRAN | MODE_TRANOP | MODE_INITSMSIG)) != 0;
    const bool retry = (mode & MODE_TRAN) && (ckt->flags & CKF_STEP_RETRY);
    const uint32_t stepUnseen = (mode & (MODE_INITTRAN | MODE_INITPRED)) ? uint32_t(MOS_F_STEP_UNSEEN) : 0u;

    for (Model *m = models; m; m = m->next) {
        const M *model = mos_model<M>(m);
        const double p = model->type;
        for (Instance *i = m->instances; i; i = i->next) {
            I *here = mos_inst<I>(i);
            const int q = i->stateOffset;
            const int ng = i->nodes[1], nb = i->nodes[3];
            const int dp = here->dNodePrime, sp = here->sNodePrime;
            const bool off = (here->flags & MOS_F_OFF) != 0;
            const double vt = CKT_K_OVER_Q * here->temp;
            int32_t check = 1;

            const double leff = here->l - 2.0 * model->latDiff;
            double drainSatCur, sourceSatCur;
            mos_sat_currents(here, &drainSatCur, &sourceSatCur);
            const MosOverlaps ov = mos_overlaps(model, here);
            const double gsOverlap = ov.gs, gdOverlap = ov.gd, gbOverlap = ov.gb;
            const double beta = betaOf(model, here, leff);
            const double oxideCap = model->oxideCapFactor * leff * here->w;

            double vbs, vgs, vds, vbd, vgd, vgb;
            double cdrain = 0.0, von = 0.0, vdsat = 0.0;
            double capgs = 0.0, capgd = 0.0, capgb = 0.0;
            bool bypassed = false;
            // the slopes in vds of the gate charges' currents (gs, gd, gb) through this point's capacitances
            double slopeDs[3] = {0.0, 0.0, 0.0};
            if ((mode & (MODE_INITFLOAT | MODE_INITSMSIG | MODE_INITTRAN | MODE_INITPRED)) ||
                ((mode & MODE_INITFIX) && !off)) {
                vbs = p * (v[nb] - v[sp]);
                vgs = p * (v[ng] - v[sp]);
                vds = p * (v[dp] - v[sp]);
                vbd = vbs - vds;
                vgd = vgs - vds;
                const double vbs0 = s0[q + MOS_VBS], vbd0 = s0[q + MOS_VBD];
                const double vgs0 = s0[q + MOS_VGS], vds0 = s0[q + MOS_VDS];
                const double vgdo = vgs0 - vds0;
                const double delvbs = vbs - vbs0, delvbd = vbd - vbd0, delvgs = vgs - vgs0, delvds = vds - vds0;
                const double delvgd = vgd - vgdo;
                // the voltages first: most devices fail there, and the currents' prediction is then not needed
                bool bypass = tryBypass && !(here->flags & MOS_F_STEP_UNSEEN) &&
                              std::fabs(delvbs) < reltol * std::max(std::fabs(vbs), std::fabs(vbs0)) + vntol &&
                              std::fabs(delvbd) < reltol * std::max(std::fabs(vbd), std::fabs(vbd0)) + vntol &&
                              std::fabs(delvgs) < reltol * std::max(std::fabs(vgs), std::fabs(vgs0)) + vntol &&
                              std::fabs(delvds) < reltol * std::max(std::fabs(vds), std::fabs(vds0)) + vntol;
                if (bypass) {
                    double cdhat, cbhat;
                    mos_frame_predict(here, delvbs, delvbd, delvgs, delvds, delvgd, &cdhat, &cbhat);
                    const double cb = here->cbs + here->cbd;
                    bypass = std::fabs(cbhat - cb) < reltol * (std::max(std::fabs(cbhat), std::fabs(cb)) + abstol) &&
                             std::fabs(cdhat - here->cd) < reltol * std::max(std::fabs(cdhat), std::fabs(here->cd)) + abstol;
                }
                if (bypass) {
                    vbs = vbs0;
                    vbd = vbd0;
                    vgs = vgs0;
                    vds = vds0;
                    vgd = vgs - vds;
                    vgb = vgs - vbs;
                    cdrain = here->mode * (here->cd + here->cbd);
                    if (mode & (MODE_TRAN | MODE_TRANOP)) mos_step_gate_caps(s0 + q, s1 + q, retry, ov, &capgs, &capgd, &capgb);
                    bypassed = true;
                } else {
                    const double vonp = p * here->von;
                    if (vds0 >= 0.0) {
                        vgs = DEVlimitFet(vgs, vgs0, vonp);
                        vds = vgs - vgd;
                        vds = DEVlimitVds(vds, vds0);
                        vgd = vgs - vds;
                    } else {
                        vgd = DEVlimitFet(vgd, vgdo, vonp);
                        vds = vgs - vgd;
                        if (!(ckt->flags & CKF_OLDLIMIT)) vds = -DEVlimitVds(-vds, -vds0);
                        vgs = vgd + vds;
                    }
                    if (vds >= 0.0) {
                        vbs = DEVlimitJunction(vbs, vbs0, vt, here->sourceVcrit, &check);
                        vbd = vbs - vds;
                    } else {
                        vbd = DEVlimitJunction(vbd, vbd0, vt, here->drainVcrit, &check);
                        vbs = vbd + vds;
                    }
                }
            } else if ((mode & MODE_INITJCT) && !off) {
                vds = p * here->icVDS;
                vgs = p * here->icVGS;
                vbs = p * here->icVBS;
                if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
                    ((mode & (MODE_TRAN | MODE_DCOP | MODE_DCTRANCURVE)) || !(mode & MODE_UIC))) {
                    vbs = -1.0;
                    vgs = p * here->tVto;
                    vds = 0.0;
                }
            } else {
                vbs = vgs = vds = 0.0;
            }

            if (!bypassed) {
                // The first iteration of a time step evaluates at the last step's voltages; until
                // a point of the new step has been evaluated, the stored charges are the last
                // step's, and a bypass would integrate them as the new step's.
                here->flags = (here->flags & ~uint32_t(MOS_F_STEP_UNSEEN)) | stepUnseen;
                vbd = vbs - vds;
                vgd = vgs - vds;
                vgb = vgs - vbs;

                // bulk junctions
                if (vbs <= 0.0) {
                    here->gbs = sourceSatCur / vt;
                    here->cbs = here->gbs * vbs;
                    here->gbs += gmin;
                } else {
                    const double evbs = std::exp(std::min(709.0, vbs / vt));
                    here->gbs = sourceSatCur * evbs / vt + gmin;
                    here->cbs = sourceSatCur * (evbs - 1.0);
                }
                if (vbd <= 0.0) {
                    here->gbd = drainSatCur / vt;
                    here->cbd = here->gbd * vbd;
                    here->gbd += gmin;
                } else {
                    const double evbd = std::exp(std::min(709.0, vbd / vt));
                    here->gbd = drainSatCur * evbd / vt + gmin;
                    here->cbd = drainSatCur * (evbd - 1.0);
                }

                here->mode = vds >= 0.0 ? 1 : -1;
                const MosGeometry geom = {vt, leff, oxideCap};
                const MosChannel ch = here->mode > 0 ? channel(model, here, geom, beta, vgs, vbs, vds)
                                                     : channel(model, here, geom, beta, vgd, vbd, -vds);
                cdrain = ch.cdrain;
                here->gm = ch.gm;
                here->gds = ch.gds;
                here->gmbs = ch.gmbs;
                von = ch.von;
                vdsat = ch.vdsat;
                here->von = p * von;
                here->vdsat = p * vdsat;
                here->cd = here->mode * cdrain - here->cbd;

                if (charges) {
                    double qbd, qbs;
                    mos_junction_charge(vbd, here->Cbd, here->Cbdsw, here->tBulkPot, model->bulkJctBotGradingCoeff,
                                        model->bulkJctSideGradingCoeff, here->tDepCap, here->f2d, here->f3d, here->f4d,
                                        &qbd, &here->capbd);
                    mos_junction_charge(vbs, here->Cbs, here->Cbssw, here->tBulkPot, model->bulkJctBotGradingCoeff,
                                        model->bulkJctSideGradingCoeff, here->tDepCap, here->f2s, here->f3s, here->f4s,
                                        &qbs, &here->capbs);
                    s0[q + MOS_QBD] = qbd;
                    s0[q + MOS_QBS] = qbs;
                    if ((mode & MODE_TRAN) ||
                        (rules.junctionAtInitTran && (mode & MODE_INITTRAN) && !(mode & MODE_UIC))) {
                        double geq, ceq;
                        ErrorCode err = ni_integrate_step(ckt, &geq, &ceq, here->capbd, q + MOS_QBD);
                        if (err != OK) return err;
                        here->gbd += geq;
                        here->cbd += s0[q + MOS_CQBD];
                        here->cd -= s0[q + MOS_CQBD];
                        err = ni_integrate_step(ckt, &geq, &ceq, here->capbs, q + MOS_QBS);
                        if (err != OK) return err;
                        here->gbs += geq;
                        here->cbs += s0[q + MOS_CQBS];
                    }
                }

                if (check == 1 && (!off || !(mode & (MODE_INITFIX | MODE_INITSMSIG)))) {
                    ckt->noncon++;
                    ckt->troubleElt = i;
                }
                s0[q + MOS_VBS] = vbs;
                s0[q + MOS_VBD] = vbd;
                s0[q + MOS_VGS] = vgs;
                s0[q + MOS_VDS] = vds;

                if (charges) {
                    mos_meyer_caps(here->mode, vgs, vgd, vgb, von, vdsat, here->tPhi, oxideCap, &s0[q + MOS_CAPGS],
                                   &s0[q + MOS_CAPGD], &s0[q + MOS_CAPGB]);
                    const double vgs1 = s1[q + MOS_VGS];
                    const double vgd1 = vgs1 - s1[q + MOS_VDS];
                    const double vgb1 = vgs1 - s1[q + MOS_VBS];
                    if ((mode & MODE_TRANOP) || (rules.meyerDoubleAtSmallSig && (mode & MODE_INITSMSIG))) {
                        capgs = 2.0 * s0[q + MOS_CAPGS] + gsOverlap;
                        capgd = 2.0 * s0[q + MOS_CAPGD] + gdOverlap;
                        capgb = 2.0 * s0[q + MOS_CAPGB] + gbOverlap;
                    } else {
                        mos_step_gate_caps(s0 + q, s1 + q, retry, ov, &capgs, &capgd, &capgb);
                    }
                    if ((mode & MODE_TRAN) && !(mode & MODE_INITTRAN) &&
                        mos_meyer_moves_with_vds(vgs, vds, von, vdsat, here->tPhi))
                        mos_meyer_slopes_ds(vgs, vds, vbs, von, vdsat, here->tPhi, oxideCap, ckt->integCoeff[0],
                                            retry, s0 + q, s1 + q, slopeDs);
                    if (mode & MODE_TRAN) {
                        s0[q + MOS_QGS] = (vgs - vgs1) * capgs + s1[q + MOS_QGS];
                        s0[q + MOS_QGD] = (vgd - vgd1) * capgd + s1[q + MOS_QGD];
                        s0[q + MOS_QGB] = (vgb - vgb1) * capgb + s1[q + MOS_QGB];
                    } else {
                        s0[q + MOS_QGS] = vgs * capgs;
                        s0[q + MOS_QGD] = vgd * capgd;
                        s0[q + MOS_QGB] = vgb * capgb;
                    }
                }
            }

            // gate charge companion models
            double gcgs = 0.0, ceqgs = 0.0, gcgd = 0.0, ceqgd = 0.0, gcgb = 0.0, ceqgb = 0.0;
            if ((mode & MODE_TRAN) && !(mode & MODE_INITTRAN)) {
                if (capgs == 0.0) s0[q + MOS_CQGS] = 0.0;
                if (capgd == 0.0) s0[q + MOS_CQGD] = 0.0;
                if (capgb == 0.0) s0[q + MOS_CQGB] = 0.0;
                ErrorCode err = ni_integrate_step(ckt, &gcgs, &ceqgs, capgs, q + MOS_QGS);
                if (err != OK) return err;
                err = ni_integrate_step(ckt, &gcgd, &ceqgd, capgd, q + MOS_QGD);
                if (err != OK) return err;
                err = ni_integrate_step(ckt, &gcgb, &ceqgb, capgb, q + MOS_QGB);
                if (err != OK) return err;
                const double ag0 = ckt->integCoeff[0];
                ceqgs = ceqgs - gcgs * vgs + ag0 * s0[q + MOS_QGS] - slopeDs[0] * vds;
                ceqgd = ceqgd - gcgd * vgd + ag0 * s0[q + MOS_QGD] - slopeDs[1] * vds;
                ceqgb = ceqgb - gcgb * vgb + ag0 * s0[q + MOS_QGB] - slopeDs[2] * vds;
            }

            // right-hand side
            const double gm = here->gm, gds = here->gds, gmbs = here->gmbs, gbd = here->gbd, gbs = here->gbs;
            const double ceqbs = p * (here->cbs - (gbs - gmin) * vbs);
            const double ceqbd = p * (here->cbd - (gbd - gmin) * vbd);
            double xnrm, xrev, cdreq;
            if (here->mode >= 0) {
                xnrm = 1.0;
                xrev = 0.0;
                cdreq = p * (cdrain - gds * vds - gm * vgs - gmbs * vbs);
            } else {
                xnrm = 0.0;
                xrev = 1.0;
                cdreq = -p * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
            }
            rhs[ng] -= p * (ceqgs + ceqgb + ceqgd);
            rhs[nb] -= ceqbs + ceqbd - p * ceqgb;
            rhs[dp] += ceqbd - cdreq + p * ceqgd;
            rhs[sp] += cdreq + ceqbs + p * ceqgs;

            // matrix; each gate charge's current leaves the gate and enters its other node, so its
            // slope in vds joins the gate's and that node's rows
            const double gd = here->drainConductance, gs = here->sourceConductance;
            const double sumDs = slopeDs[0] + slopeDs[1] + slopeDs[2];
            *here->DdPtr += gd;
            *here->GgPtr += gcgd + gcgs + gcgb;
            *here->SsPtr += gs;
            *here->BbPtr += gbd + gbs + gcgb;
            *here->DPdpPtr += gd + gds + gbd + xrev * (gm + gmbs) + gcgd - slopeDs[1];
            *here->SPspPtr += gs + gds + gbs + xnrm * (gm + gmbs) + gcgs + slopeDs[0];
            *here->DdpPtr -= gd;
            *here->GbPtr -= gcgb;
            *here->GdpPtr -= gcgd - sumDs;
            *here->GspPtr -= gcgs + sumDs;
            *here->SspPtr -= gs;
            *here->BgPtr -= gcgb;
            *here->BdpPtr -= gbd + slopeDs[2];
            *here->BspPtr -= gbs - slopeDs[2];
            *here->DPdPtr -= gd;
            *here->DPgPtr += (xnrm - xrev) * gm - gcgd;
            *here->DPbPtr += -gbd + (xnrm - xrev) * gmbs;
            *here->DPspPtr -= gds + xnrm * (gm + gmbs) - slopeDs[1];
            *here->SPgPtr -= (xnrm - xrev) * gm + gcgs;
            *here->SPsPtr -= gs;
            *here->SPbPtr -= gbs + (xnrm - xrev) * gmbs;
            *here->SPdpPtr -= gds + xrev * (gm + gmbs) + slopeDs[0];
        }
    }
    return OK;
}
