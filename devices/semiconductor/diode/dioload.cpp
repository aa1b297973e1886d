// Diode load (junction current, charge and companion stamp at each Newton iterate), its
// truncation-error limit, initial conditions and convergence test.
#include <algorithm>
#include <cmath>

#include "devices/semiconductor/devlimit.h"
#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/cktinteg.h"

// Each Newton iterate picks a junction voltage for a diode, evaluates its current and conductance
// there, and stamps the linearised result into the matrix and right-hand side. The state slots at
// stateOffset tie the routines together: the next load limits and bypasses against them, and the
// convergence test extrapolates from them. The load uses per-instance values that DIOtemp derives
// and cells that DIOsetup allocates, so both must come first. DIOsetic supplies the starting
// voltage that a UIC start reads, and DIOtrunc bounds the time step through the charge slot.
ErrorCode DIOload(Model *models, SimCircuit *ckt)
{
    const uint32_t mode = ckt->mode;
    const double gmin = ckt->gmin;
    const double e = std::exp(1.0);
    double *s0 = ckt->states[0];
    double *s1 = ckt->states[1];
    const bool uicOp = (mode & MODE_TRANOP) && (mode & MODE_UIC);
    // A plain DC iterate skips the charge work, so its conductance holds no capacitive part. A UIC
    // operating point does compute charge and capacitance but is kept from integrating them
    // further down.
    const bool charge = (mode & (MODE_TRAN | MODE_AC | MODE_INITSMSIG)) || uicOp;

    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        const bool hasBv = (model->given & DIO_MOD_GIVEN_BV) != 0;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const int q = i->stateOffset;
            const int neg = i->nodes[1], prime = here->posPrimeNode;
            const bool off = (here->flags & DIO_F_OFF) != 0;
            const double csat = here->tSatCur * here->area;
            const double gspr = model->conductance * here->area;
            const double vte = model->emissionCoeff * CKT_K_OVER_Q * here->temp;
            const double tBV = here->tBrkdwnV;
            // initialisation passes count as unconverged
            int32_t limited = 1;
            double vd, cd, gd;

            if (mode & MODE_INITSMSIG) {
                vd = s0[q + DIO_VOLTAGE];
            } else if (mode & MODE_INITTRAN) {
                vd = s1[q + DIO_VOLTAGE];
            } else if ((mode & MODE_INITJCT) && (mode & MODE_TRANOP) && (mode & MODE_UIC)) {
                vd = here->initCond;
            } else if (mode & MODE_INITJCT) {
                vd = off ? 0.0 : here->tVcrit;
            } else if ((mode & MODE_INITFIX) && off) {
                vd = 0.0;
            } else {
                vd = ckt->rhsOld[prime] - ckt->rhsOld[neg];
                const double delvd = vd - s0[q + DIO_VOLTAGE];
                const double cdhat = s0[q + DIO_CURRENT] + s0[q + DIO_CONDUCT] * delvd;
                // Bypass needs both the voltage change and the predicted current change within
                // tolerance. The stored current and conductance were saved after any charge
                // companion was added, so the jump to the stamp loses nothing, and it also passes
                // over the convergence count.
                if (!(mode & MODE_INITPRED) && ckt->bypass &&
                    std::fabs(delvd) < ckt->reltol * std::max(std::fabs(vd), std::fabs(s0[q + DIO_VOLTAGE])) + ckt->voltTol &&
                    std::fabs(cdhat - s0[q + DIO_CURRENT]) <
                        ckt->reltol * std::max(std::fabs(cdhat), std::fabs(s0[q + DIO_CURRENT])) + ckt->abstol) {
                    vd = s0[q + DIO_VOLTAGE];
                    cd = s0[q + DIO_CURRENT];
                    gd = s0[q + DIO_CONDUCT];
                    goto stamp;
                }
                // Breakdown is a forward exponential mirrored about -tBV, so the same limiter
                // serves once the voltages are reflected. With tBV = 10, a step from -10.5 to -12
                // is seen as 0.5 to 2; a limited result of 0.6 maps back to -10.6.
                if (hasBv && vd < std::min(0.0, 10.0 * vte - tBV)) {
                    // limit in the reflected breakdown voltage
                    vd = -(DEVlimitJunction(-(vd + tBV), -(s0[q + DIO_VOLTAGE] + tBV), vte, here->tVcrit, &limited) +
                           tBV);
                } else {
                    vd = DEVlimitJunction(vd, s0[q + DIO_VOLTAGE], vte, here->tVcrit, &limited);
                }
            }

            if (vd >= -3.0 * vte) {
                const double evd = std::exp(vd / vte);
                cd = csat * (evd - 1.0) + gmin * vd;
                gd = csat * evd / vte + gmin;
            } else if (tBV == 0.0 || vd >= -tBV) {
                // A cubic tail replaces the exponential in reverse bias and joins it smoothly. At
                // vd = -3 vte, a is -exp(-3), which gives the same current and the same
                // conductance as the forward branch.
                double a = 3.0 * vte / (vd * e);
                a = a * a * a;
                cd = -csat * (1.0 + a) + gmin * vd;
                gd = 3.0 * csat * a / vd + gmin;
            } else {
                // At vd = -tBV the exponential is 1 and the current is -csat plus the gmin part;
                // beyond that it grows by a factor e per vte.
                const double evrev = std::exp(-(tBV + vd) / vte);
                cd = -csat * evrev + gmin * vd;
                gd = csat * evrev / vte + gmin;
            }

            if (charge) {
                const double czero = here->tJctCap * here->area;
                const double vj = model->junctionPot;
                const double mj = model->gradingCoeff;
                const double tt = model->transitTime;
                double capd;
                // Below tDepCap the power-law depletion formula applies. With vj = 1 and mj = 0.5,
                // vd = -3 gives arg = 4 and sarg = 0.5, so the capacitance is half of czero and
                // the depletion charge is -2 czero.
                if (vd < here->tDepCap) {
                    const double arg = 1.0 - vd / vj;
                    const double sarg = std::exp(-mj * std::log(arg));
                    s0[q + DIO_CAPCHARGE] = tt * cd + vj * czero * (1.0 - arg * sarg) / (1.0 - mj);
                    capd = tt * gd + czero * sarg;
                } else {
                    // Past tDepCap the capacitance grows linearly with vd, which keeps the
                    // logarithm away from arg = 0. The charge is the integral of that line, hence
                    // its quadratic term.
                    const double czof2 = czero / model->f2;
                    const double dep = here->tDepCap;
                    s0[q + DIO_CAPCHARGE] = tt * cd + czero * here->tF1 +
                                            czof2 * (model->f3 * (vd - dep) + (mj / (vj + vj)) * (vd * vd - dep * dep));
                    capd = tt * gd + czof2 * (model->f3 + mj * vd / vj);
                }
                here->cap = capd;
                if (!uicOp) {
                    if (mode & MODE_INITSMSIG) {
                        // In the small-signal pass this slot carries the capacitance instead of a
                        // current. The continue leaves the stored voltage, current and conductance
                        // as they were and stamps nothing.
                        s0[q + DIO_CAPCURRENT] = capd;
                        continue;
                    }
                    // On the first transient step the charge is copied to the previous time point,
                    // so the integration does not see a false jump from an unset history. The
                    // capacitor current is copied the same way after the step.
                    if (mode & MODE_INITTRAN) s1[q + DIO_CAPCHARGE] = s0[q + DIO_CAPCHARGE];
                    double geq = 0.0, ceq = 0.0;
                    ErrorCode err = ni_integrate_step(ckt, &geq, &ceq, capd, q + DIO_CAPCHARGE);
                    if (err != OK) return err;
                    gd += geq;
                    cd += s0[q + DIO_CAPCURRENT];
                    if (mode & MODE_INITTRAN) s1[q + DIO_CAPCURRENT] = s0[q + DIO_CAPCURRENT];
                }
            }

            // An off diode in the fix pass is held at 0 V on purpose, and limited still has its
            // initial 1 there, so it must be left out of the count.
            if (!((mode & MODE_INITFIX) && off) && limited) {
                ckt->noncon++;
                ckt->troubleElt = i;
            }
            s0[q + DIO_VOLTAGE] = vd;
            s0[q + DIO_CURRENT] = cd;
            s0[q + DIO_CONDUCT] = gd;

        stamp: {
            // This is the current left over once gd * vd goes into the matrix. With cd = 1 mA, gd
            // = 0.04 S and vd = 0.65 V it is -25 mA, so the internal anode's right-hand side gains
            // 25 mA.
            const double cdeq = cd - gd * vd;
            ckt->rhs[neg] += cdeq;
            ckt->rhs[prime] -= cdeq;
            *here->posPosPtr += gspr;
            *here->negNegPtr += gd;
            *here->posPrimePosPrimePtr += gd + gspr;
            *here->posPosPrimePtr -= gspr;
            *here->negPosPrimePtr -= gd;
            *here->posPrimePosPtr -= gspr;
            *here->posPrimeNegPtr -= gd;
        }
        }
    }
    return OK;
}

ErrorCode DIOtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    // The same timeStep pointer goes to the error estimate of each diode in turn; the only charge
    // examined is the junction's.
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next) ckt_trunc_error(i->stateOffset + DIO_CAPCHARGE, ckt, timeStep);
    return OK;
}

ErrorCode DIOsetic(Model *models, SimCircuit *ckt)
{
    if (!ckt->rhs) return OK;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            // The difference is taken across the outer terminals, not from the internal anode, and
            // a value given by the user is kept.
            if (!(here->flags & DIO_F_IC_GIVEN)) here->initCond = ckt->rhs[i->nodes[0]] - ckt->rhs[i->nodes[1]];
        }
    }
    return OK;
}

// The current the fresh solution predicts against the one the load evaluated; a diode held off
// by the fix state is not tested, as its load does not count it.
ErrorCode DIOconvTest(Model *models, SimCircuit *ckt)
{
    const double *s0 = ckt->states[0];
    const bool fix = (ckt->mode & MODE_INITFIX) != 0;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            if (fix && (here->flags & DIO_F_OFF)) continue;
            const int q = i->stateOffset;
            // The test reads the fresh solution in rhs, whereas the load works from rhsOld.
            const double vd = ckt->rhs[here->posPrimeNode] - ckt->rhs[i->nodes[1]];
            const double cdhat = s0[q + DIO_CURRENT] + s0[q + DIO_CONDUCT] * (vd - s0[q + DIO_VOLTAGE]);
            const double cd = s0[q + DIO_CURRENT];
            // With cd = 1 mA, gd = 0.04 S and a 1 mV move, cdhat is 1.04 mA; at reltol = 1e-3 the
            // 40 uA gap far exceeds the limit of about 1 uA. One failing diode settles the matter,
            // so the search stops there.
            if (std::fabs(cdhat - cd) > ckt->reltol * std::max(std::fabs(cdhat), std::fabs(cd)) + ckt->abstol) {
                ckt->noncon++;
                ckt->troubleElt = i;
                return OK;
            }
        }
    }
    return OK;
}
