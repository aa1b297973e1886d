// MES load (gate junctions, channel current, gate charges and the companion stamp at each
// Newton iterate), its truncation-error limit and its initial conditions.
#include <algorithm>
#include <cmath>

#include "devices/semiconductor/devcharge.h"
#include "devices/semiconductor/devlimit.h"
#include "devices/semiconductor/mes/mesdefs.h"
#include "kernel/cktinteg.h"

// A gate junction's current and conductance; reverse beyond 5 VT0 it is a leakage conductance.
static void gate_junction(double v, double csat, double gmin, double *g, double *i)
{
    // In this branch v is negative, so the division cannot meet zero and g stays positive. The
    // current is -csat + gmin*v: for v = -1 it is -csat - gmin, with g = csat + gmin.
    if (v <= -5.0 * MES_VT0) {
        *g = -csat / v + gmin;
        *i = *g * v;
    } else {
        // gmin enters both the conductance and the current, so that g is the exact derivative of
        // i.
        const double e = std::exp(v / MES_VT0);
        *g = csat * e / MES_VT0 + gmin;
        *i = csat * (e - 1.0) + gmin * v;
    }
}

static bool within(double delta, double a, double b, double reltol, double tol)
{
    return std::fabs(delta) < reltol * std::max(std::fabs(a), std::fabs(b)) + tol;
}

// For each instance the voltages are chosen by mode, the currents and conductances evaluated, the
// results saved in state 0 and the linearised device stamped. Two paths are shorter: a bypassed
// device goes straight to the stamp with its saved values, and a small-signal pass leaves after
// storing capacitances, without stamping.
ErrorCode MESload(Model *models, SimCircuit *ckt)
{
    const uint32_t mode = ckt->mode;
    const double gmin = ckt->gmin;
    double *s0 = ckt->states[0];
    double *s1 = ckt->states[1];
    const bool uicOp = (mode & MODE_TRANOP) && (mode & MODE_UIC);
    // A plain DC solution has no charge currents, so the charge work is left out there.
    const bool charges = (mode & (MODE_TRAN | MODE_INITSMSIG)) || uicOp;

    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<MESmodel *>(m);
        const bool hemt = mes_is_hemt(model);
        const double type = model->type;
        const double vto = model->vto, vcrit = model->vcrit;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MESinstance *>(i);
            const int q = i->stateOffset;
            const int gate = i->nodes[1];
            const int dp = here->drainPrimeNode, sp = here->sourcePrimeNode;
            const double area = here->area;
            const double betaA = model->beta * area;
            const double gdpr = model->gd * area;
            const double gspr = model->gs * area;
            const double csat = model->effSatCur * area;
            // It starts at 1, so a device whose voltages were preset and never passed through the
            // limiter counts as not converged, unless the fix-state test below exempts it.
            int32_t limited = 1;
            double vgs, vgd, vds, cg, cd, cgd, gm, gds, ggs, ggd;

            if (mode & MODE_INITSMSIG) {
                vgs = s0[q + MES_VGS];
                vgd = s0[q + MES_VGD];
            } else if (mode & MODE_INITTRAN) {
                // The first transient iterate starts from the previous time point, since state 0
                // does not yet hold this one.
                vgs = s1[q + MES_VGS];
                vgd = s1[q + MES_VGD];
            } else if ((mode & MODE_INITJCT) && uicOp) {
                // Initial conditions are given as real terminal voltages and need the type factor;
                // vgd follows from the other two.
                vds = type * here->icVDS;
                vgs = type * here->icVGS;
                vgd = vgs - vds;
            } else if ((mode & MODE_INITJCT) && here->off == 0) {
                // The junctions start in reverse bias with vds = 0, which keeps the first
                // exponentials small.
                vgs = vgd = -1.0;
            } else if ((mode & MODE_INITJCT) || ((mode & MODE_INITFIX) && here->off)) {
                vgs = vgd = 0.0;
            } else {
                const double *v = ckt->rhsOld;
                vgs = type * (v[gate] - v[sp]);
                vgd = type * (v[gate] - v[dp]);
                const double delvgs = vgs - s0[q + MES_VGS];
                const double delvgd = vgd - s0[q + MES_VGD];
                const double delvds = delvgs - delvgd;
                // Both currents are extrapolated from the last iterate with its conductances. cd
                // contains minus the gate-drain current, hence the minus sign on the ggd term in
                // cdhat.
                const double cghat = s0[q + MES_CG] + s0[q + MES_GGD] * delvgd + s0[q + MES_GGS] * delvgs;
                const double cdhat = s0[q + MES_CD] + s0[q + MES_GM] * delvgs + s0[q + MES_GDS] * delvds -
                                     s0[q + MES_GGD] * delvgd;
                // Both voltages and both predicted currents must be within tolerance; a small
                // voltage change alone can still mean a large current change on a steep junction.
                if (ckt->bypass && !(mode & MODE_INITPRED) &&
                    within(delvgs, vgs, s0[q + MES_VGS], ckt->reltol, ckt->voltTol) &&
                    within(delvgd, vgd, s0[q + MES_VGD], ckt->reltol, ckt->voltTol) &&
                    within(cghat - s0[q + MES_CG], cghat, s0[q + MES_CG], ckt->reltol, ckt->abstol) &&
                    within(cdhat - s0[q + MES_CD], cdhat, s0[q + MES_CD], ckt->reltol, ckt->abstol)) {
                    // The old voltages come back along with the old currents, because the
                    // equivalent sources in the stamp are valid only at the point of
                    // linearisation.
                    vgs = s0[q + MES_VGS];
                    vgd = s0[q + MES_VGD];
                    vds = vgs - vgd;
                    cg = s0[q + MES_CG];
                    cd = s0[q + MES_CD];
                    cgd = s0[q + MES_CGD];
                    gm = s0[q + MES_GM];
                    gds = s0[q + MES_GDS];
                    ggs = s0[q + MES_GGS];
                    ggd = s0[q + MES_GGD];
                    goto stamp;
                }
                vgs = DEVlimitJunction(vgs, s0[q + MES_VGS], MES_VT0, vcrit, &limited);
                // A separate flag keeps the second limiter call from overwriting the result of the
                // first; limiting on either junction is enough to deny convergence.
                int32_t second = 1;
                vgd = DEVlimitJunction(vgd, s0[q + MES_VGD], MES_VT0, vcrit, &second);
                if (second == 1) limited = 1;
                vgs = DEVlimitFet(vgs, s0[q + MES_VGS], vto);
                vgd = DEVlimitFet(vgd, s0[q + MES_VGD], vto);
            }
            // Recomputed after limiting, so that the three voltages agree with each other.
            vds = vgs - vgd;

            {
                // The extra braces end the scope of these variables before the stamp label, since
                // C++ forbids a goto past initialised declarations into their scope.
                double cgsCur;
                gate_junction(vgs, csat, gmin, &ggs, &cgsCur);
                gate_junction(vgd, csat, gmin, &ggd, &cgd);
                cg = cgsCur + cgd;

                double cdrain, vdss = 0.0, mvdss = 0.0, dvdss = 0.0, dmvdss = 0.0;
                // The HEMT branch also fills vdss, mvdss and their derivatives, which the charge
                // calculation below reads, so the current has to be computed first.
                if (hemt)
                    MEShemtDrainCurrent(model, vds, vgs, &cdrain, &gm, &gds, &vdss, &mvdss, &dvdss, &dmvdss, betaA,
                                        model->parasiticFactor * area);
                else
                    mes_fet_current(vgs, vgd, betaA, vto, model->alpha, model->b, model->lambda, &cdrain, &gm, &gds);
                // The drain terminal carries the channel current less the gate-drain junction
                // current; cgd is a current here, not a capacitance.
                cd = cdrain - cgd;

                if (charges) {
                    const double vgs1 = s1[q + MES_VGS], vgd1 = s1[q + MES_VGD];
                    // the charge of the two voltages, split into its gate-source and gate-drain parts
                    // by the changes of either voltage alone
                    double capgs, capgd, unused1, unused2;
                    auto charge = [&](double a, double b, double *cs, double *cdd) {
                        if (hemt) return MEShemtGateCharge(a, b, vdss, mvdss, dvdss, dmvdss, model, cs, cdd, area);
                        return MESgateCharge(a, b, model->pb, 1.0 / model->alpha, vto, model->cgs * area,
                                             model->cgd * area, cs, cdd);
                    };
                    // The total charge is taken at the four combinations of new and previous vgs
                    // and vgd.
                    const double qa = charge(vgs, vgd, &capgs, &capgd);
                    const double qb = charge(vgs1, vgd, &unused1, &unused2);
                    const double qc = charge(vgs, vgd1, &unused1, &unused2);
                    const double qd = charge(vgs1, vgd1, &unused1, &unused2);
                    // The first step has no charge history. The voltages equal those of state 1,
                    // so the four charges agree, the increments below are zero and both states
                    // start at qa.
                    if (mode & MODE_INITTRAN) {
                        s1[q + MES_QGS] = qa;
                        s1[q + MES_QGD] = qa;
                    }
                    // Each part averages the change caused by its own voltage at the old and new
                    // value of the other, and both together give exactly qa - qd. With qa 10, qb
                    // 7, qc 8 and qd 6 the parts are 2.5 and 1.5, which add up to 4.
                    s0[q + MES_QGS] = s1[q + MES_QGS] + 0.5 * (qa - qb + qc - qd);
                    s0[q + MES_QGD] = s1[q + MES_QGD] + 0.5 * (qa - qc + qb - qd);
                    if (!uicOp) {
                        if (mode & MODE_INITSMSIG) {
                            // In small-signal mode the charge slots are reused for the
                            // capacitances, overwriting the charges just stored.
                            s0[q + MES_QGS] = capgs;
                            s0[q + MES_QGD] = capgd;
                            continue;
                        }
                        // It receives the conductances and currents by address, so it has to run
                        // before they are saved and stamped.
                        ErrorCode err =
                            DEVgateCharges(ckt, q + MES_QGS, q + MES_QGD, capgs, capgd, &ggs, &ggd, &cg, &cd, &cgd);
                        if (err != OK) return err;
                    }
                }
            }

            // a device held off in the fix state is set, not solved: counting it would keep the
            // iteration in that state for ever
            if (!((mode & MODE_INITFIX) && ((mode & MODE_UIC) || here->off)) && limited == 1) {
                ckt->noncon++;
                ckt->troubleElt = i;
            }
            // The limited voltages are saved, not the raw ones; the next iterate measures its
            // change and its limiting from them.
            s0[q + MES_VGS] = vgs;
            s0[q + MES_VGD] = vgd;
            s0[q + MES_CG] = cg;
            s0[q + MES_CD] = cd;
            s0[q + MES_CGD] = cgd;
            s0[q + MES_GM] = gm;
            s0[q + MES_GDS] = gds;
            s0[q + MES_GGS] = ggs;
            s0[q + MES_GGD] = ggd;

        stamp: {
            // Each equivalent source is the current minus conductance times voltage. With cgd 2
            // mA, ggd 0.01 and vgd 0.1 it is 1 mA.
            const double ceqgd = type * (cgd - ggd * vgd);
            const double ceqgs = type * ((cg - cgd) - ggs * vgs);
            // Adding cgd back recovers the channel current alone.
            const double cdreq = type * ((cd + cgd) - gds * vds - gm * vgs);
            // The three entries add up to zero, so the device creates no net current.
            ckt->rhs[gate] += -ceqgs - ceqgd;
            ckt->rhs[dp] += -cdreq + ceqgd;
            ckt->rhs[sp] += cdreq + ceqgs;

            *here->drainDrainPrimePtr -= gdpr;
            *here->gateDrainPrimePtr -= ggd;
            *here->gateSourcePrimePtr -= ggs;
            *here->sourceSourcePrimePtr -= gspr;
            *here->drainPrimeDrainPtr -= gdpr;
            *here->drainPrimeGatePtr += gm - ggd;
            *here->drainPrimeSourcePrimePtr += -gds - gm;
            *here->sourcePrimeGatePtr += -ggs - gm;
            *here->sourcePrimeSourcePtr -= gspr;
            *here->sourcePrimeDrainPrimePtr -= gds;
            *here->drainDrainPtr += gdpr;
            *here->gateGatePtr += ggs + ggd;
            *here->sourceSourcePtr += gspr;
            *here->drainPrimeDrainPrimePtr += ggd + gds + gdpr;
            *here->sourcePrimeSourcePrimePtr += gspr + gm + ggs + gds;
        }
        }
    }
    return OK;
}

// Both charge states of every instance share the one timeStep pointer, so the step limit is built
// up over all devices.
ErrorCode MEStrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next) {
            ckt_trunc_error(i->stateOffset + MES_QGS, ckt, timeStep);
            ckt_trunc_error(i->stateOffset + MES_QGD, ckt, timeStep);
        }
    return OK;
}

ErrorCode MESsetic(Model *models, SimCircuit *ckt)
{
    // Without a solution vector there is nothing to read, and the initial conditions stay as they
    // are.
    if (!ckt->rhs) return OK;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MESinstance *>(i);
            const double *v = ckt->rhs;
            // Values given by the user are kept. The others come from the external nodes without
            // the type factor, which MESload applies when it uses them.
            if (!(here->given & MES_GIVEN_ICVDS)) here->icVDS = v[i->nodes[0]] - v[i->nodes[2]];
            if (!(here->given & MES_GIVEN_ICVGS)) here->icVGS = v[i->nodes[1]] - v[i->nodes[2]];
        }
    }
    return OK;
}
