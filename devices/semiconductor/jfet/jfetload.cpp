// JFET load: gate junctions with breakdown, the channel current with drain feedback and thermal
// reduction, the gate charges and the companion stamp at each Newton iterate.
#include <algorithm>
#include <cmath>

#include "devices/semiconductor/devcharge.h"
#include "devices/semiconductor/devlimit.h"
#include "devices/semiconductor/jfet/jfetdefs.h"
#include "kernel/cktinteg.h"

// Evaluates the channel for vds >= 0; the caller exchanges the terminals for a reversed one. The
// drain voltage is normalised to u and, past a knee, compressed to x, and the current is
// betaArea*vgst^q*(1 - (1 - u)^q), with x in place of u past the knee. With q = p = 2, betaArea =
// 1e-4, vgst = 2 and vds = 1, wp is 1, u is 0.5, and id is 4e-4*(1 - 0.25) = 3e-4.
JFETchannel JFETchannelCurrent(const JFETmodel *m, double betaArea, double vgst, double vds)
{
    JFETchannel c{0.0, 0.0, 0.0};
    const double vst = m->vst;
    double e = 0.0;
    // With vst = 0 both limits collapse to zero: a negative vgst returns no current, a positive
    // one skips the tail, and e stays 0 as the sign that no smoothing took place.
    if (vgst < -30.0 * vst) return c;
    if (vgst < 30.0 * vst) {
        // below threshold the channel conducts through a smooth tail
        e = std::exp(vgst / vst);
        // Replaces vgst by a value that is always positive, as the powers and divisions below
        // need. At vgst = 0 it is 0.693*vst; at 30*vst it differs from vgst by only about
        // exp(-30)*vst, so the edge of the range shows no visible step.
        vgst = vst * std::log(1.0 + e);
    }
    const double A = m->pb - m->vt0;
    const double q = 3.0 - m->b;
    const double p = m->p;
    const double xiA = m->xi * A;
    const double s = (xiA + m->mxi * vgst) / (vgst + xiA + m->mxi * vgst);
    const double wp = (p / q) * std::pow(vgst / A, p - q);
    const double u = wp * vds / vgst;
    const double tz = s * m->z / (1.0 + m->z);
    // tz is the knee. At u = tz, r is 1 and x = s*z/(1 + z) = tz, so both branches meet in value
    // and slope; for large u, r goes to 0 and x levels off at s, which is the saturated current.
    // As tz is positive, vds cannot be zero in this branch, which divides by it.
    if (u > tz) {
        const double r = std::pow(tz / u, 1.0 + m->z);
        const double x = s / (1.0 + r / m->z);
        const double y = 1.0 - x;
        c.id = betaArea * std::pow(vgst, q) * (1.0 - std::pow(y, q));
        const double g1 = betaArea * q * std::pow(vgst * y, q - 1.0);
        const double k = x * x * r * g1 / tz;
        const double mm = 1.0 + m->mxi * (1.0 / s - 1.0) * (1.0 / s - 1.0);
        c.gm = q * c.id / vgst + ((p - q) - tz * mm * (1.0 - 1.0 / r)) * k - g1 * x;
        c.gds = k * vgst / vds;
    } else {
        const double g2 = betaArea * q * std::pow(vgst * (1.0 - u), q - 1.0);
        c.id = betaArea * std::pow(vgst, q) * (1.0 - std::pow(1.0 - u, q));
        c.gds = wp * g2;
        c.gm = q * c.id / vgst + (p - q - 1.0) * u * g2;
    }
    // The derivatives above are with respect to the smoothed vgst; the factor e/(1 + e) converts
    // gm to the original one. gds is taken at fixed vgst and needs no factor.
    if (e != 0.0) c.gm /= 1.0 + 1.0 / e;
    return c;
}

double JFETgateCharge(double vgs, double vgd, double tPB, double W, double vt0, double tDepCap, double xc,
                      double czgs, double czgd, double *dqdvgs, double *dqdvgd)
{
    const double dv = vgs - vgd;
    // A smooth |dv|: ve1 and ve2 become the larger and smaller of vgs and vgd without a kink where
    // they cross. W must be positive, or r would be 0 at vgs = vgd and dv / r undefined.
    const double r = std::sqrt(dv * dv + W);
    const double ve1 = 0.5 * (vgs + vgd + r);
    const double ve2 = 0.5 * (vgs + vgd - r);
    const double a = (1.0 - xc) * (ve1 - vt0);
    const double sq = std::sqrt(a * a + 0.04);
    // A smooth pinch-off. Well above vt0, vn follows ve1; well below, it tends to xc*ve1 + (1 -
    // xc)*vt0, so only the fraction xc of a voltage change still moves the depletion charge.
    const double vn = 0.5 * ((1.0 + xc) * ve1 + (1.0 - xc) * vt0 + sq);
    // dvn/dve1; sq varies with ve1 through a, hence the (1 - xc) on a / sq
    const double dvn = 0.5 * (1.0 + xc + (1.0 - xc) * a / sq);
    double s, ext, k;
    if (vn < tDepCap) {
        s = std::sqrt(1.0 - vn / tPB);
        ext = 0.0;
        k = dvn;
    } else {
        s = std::sqrt(1.0 - tDepCap / tPB);
        ext = ((tPB - 1.5 * tDepCap) * (vn - tDepCap) + 0.25 * (vn * vn - tDepCap * tDepCap)) /
              (s * (tPB - tDepCap));
        // Derivative of the extended charge, with s left out because it is divided in below. At vn
        // = tDepCap it reduces to dvn, so the capacitance is continuous with the other branch.
        k = 0.5 * (2.0 * tPB - 3.0 * tDepCap + vn) * dvn / (tPB - tDepCap);
    }
    // Shares of vgs and vgd in ve1; for ve2 the two shares swap, which is why d1 and d2 trade
    // places in the czgd terms.
    const double d1 = 0.5 * (1.0 + dv / r);
    const double d2 = 0.5 * (1.0 - dv / r);
    *dqdvgs = (czgs / s) * k * d1 + czgd * d2;
    *dqdvgd = (czgs / s) * k * d2 + czgd * d1;
    return czgs * (2.0 * tPB * (1.0 - s) + ext) + czgd * ve2;
}

// Depletion charge of one gate junction and its capacitance.
static double depletion_charge(const JFETmodel *m, const JFETinstance *here, double v, double czero, double *cap)
{
    const double twop = 2.0 * here->tGatePot;
    if (v < here->tDepCap) {
        const double sarg = std::sqrt(1.0 - v / here->tGatePot);
        *cap = czero / sarg;
        // The integral of the capacitance from 0 to v. With a potential of 1 and v = -3, sarg is
        // 2, the capacitance is czero/2 and the charge is -2*czero.
        return twop * czero * (1.0 - sarg);
    }
    const double dep = here->tDepCap;
    *cap = (czero / m->f2) * (m->f3 + v / twop);
    // Both differences vanish at v = dep, leaving czero*tF1, so tF1 has to be the unit charge
    // reached there or the charge would jump. The rest integrates the linear capacitance.
    return czero * here->tF1 + (czero / m->f2) * (m->f3 * (v - dep) + (v * v - dep * dep) / (2.0 * twop));
}

// Forward conduction and reverse breakdown of one gate junction: current, conductance.
static double junction(double v, double csat, double vtn, double ibda, double vbd, double gmin, double *g)
{
    // Both exponentials are 1 at v = 0, so the current is zero there. Nothing bounds the exponents
    // here; for ordinary iterates JFETload passes the voltages through the limiters first.
    const double ef = std::exp(v / vtn);
    const double eb = std::exp(-v / vbd);
    *g = csat * ef / vtn + gmin + (ibda / vbd) * eb;
    return csat * (ef - 1.0) + gmin * v - ibda * (eb - 1.0);
}

ErrorCode JFETload(Model *models, SimCircuit *ckt)
{
    const uint32_t mode = ckt->mode;
    const double gmin = ckt->gmin;
    double *s0 = ckt->states[0];
    double *s1 = ckt->states[1];
    const bool tran = (mode & MODE_TRAN) != 0;
    const bool initTran = (mode & MODE_INITTRAN) != 0;
    // A transient operating point started from given initial conditions: charges are stored then
    // but not yet integrated.
    const bool uicOp = (mode & MODE_TRANOP) && (mode & MODE_UIC);
    const bool charges = (mode & (MODE_TRAN | MODE_AC | MODE_INITSMSIG)) || uicOp;

    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<JFETmodel *>(mm);
        const double type = m->type;
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            const int q = i->stateOffset;
            const int g = i->nodes[1], dp = here->drainPrimeNode, sp = here->sourcePrimeNode;
            const bool off = (here->flags & JFET_F_OFF) != 0;
            const double area = here->area;
            const double betaArea = m->beta * area;
            const double csat = here->tSatCur * area;
            const double ibda = m->ibd * area;
            const double deltaArea = m->delta / area;
            const double vt = CKT_K_OVER_Q * here->temp;
            const double vtn = m->n * vt;
            // initialisation passes count as unconverged
            int32_t limited = 1;
            double vgs, vgd, vds, cg, cd, cgd, gm, gds, ggs, ggd;

            // Picks the voltages by analysis stage. The order counts: INITSMSIG and INITTRAN reuse
            // stored voltages and must win over the start values and the last solution.
            if (mode & MODE_INITSMSIG) {
                vgs = s0[q + JFET_VGS];
                vgd = s0[q + JFET_VGD];
            } else if (initTran) {
                vgs = s1[q + JFET_VGS];
                vgd = s1[q + JFET_VGD];
            } else if ((mode & MODE_INITJCT) && uicOp) {
                vds = type * here->icVDS;
                vgs = type * here->icVGS;
                vgd = vgs - vds;
            } else if ((mode & MODE_INITJCT) && !off) {
                vgs = vgd = -1.0;
            } else if ((mode & (MODE_INITJCT | MODE_INITFIX)) && off) {
                vgs = vgd = 0.0;
            } else {
                vgs = type * (ckt->rhsOld[g] - ckt->rhsOld[sp]);
                vgd = type * (ckt->rhsOld[g] - ckt->rhsOld[dp]);
                const double delvgs = vgs - s0[q + JFET_VGS];
                const double delvgd = vgd - s0[q + JFET_VGD];
                // Gate and drain currents extrapolated from the stored ones with the stored
                // conductances; the bypass test compares them with the stored currents.
                const double cghat = s0[q + JFET_CG] + s0[q + JFET_GGD] * delvgd + s0[q + JFET_GGS] * delvgs;
                const double cdhat = s0[q + JFET_CD] + s0[q + JFET_GM] * delvgs +
                                     s0[q + JFET_GDS] * (delvgs - delvgd) - s0[q + JFET_GGD] * delvgd;
                const double rt = ckt->reltol;
                // When both voltages and both predicted currents are within tolerance, the stored
                // evaluation is stamped again. With reltol 1e-3, voltTol 1e-6 and vgs near -2, a
                // change below about 0.002 passes. The jump also skips the charge integration, the
                // convergence count and the state update.
                if (ckt->bypass && !(mode & MODE_INITPRED) &&
                    std::fabs(delvgs) < rt * std::max(std::fabs(vgs), std::fabs(s0[q + JFET_VGS])) + ckt->voltTol &&
                    std::fabs(delvgd) < rt * std::max(std::fabs(vgd), std::fabs(s0[q + JFET_VGD])) + ckt->voltTol &&
                    std::fabs(cghat - s0[q + JFET_CG]) < rt * std::max(std::fabs(cghat), std::fabs(s0[q + JFET_CG])) + ckt->abstol &&
                    std::fabs(cdhat - s0[q + JFET_CD]) < rt * std::max(std::fabs(cdhat), std::fabs(s0[q + JFET_CD])) + ckt->abstol) {
                    vgs = s0[q + JFET_VGS];
                    vgd = s0[q + JFET_VGD];
                    vds = vgs - vgd;
                    cg = s0[q + JFET_CG];
                    cd = s0[q + JFET_CD];
                    cgd = s0[q + JFET_CGD];
                    gm = s0[q + JFET_GM];
                    gds = s0[q + JFET_GDS];
                    ggs = s0[q + JFET_GGS];
                    ggd = s0[q + JFET_GGD];
                    goto stamp;
                }
                // A flag of its own for the second junction, so that its limiter cannot erase what
                // the first one reported.
                int32_t second = 1;
                vgs = DEVlimitJunction(vgs, s0[q + JFET_VGS], vt, here->vcrit, &limited);
                vgd = DEVlimitJunction(vgd, s0[q + JFET_VGD], vt, here->vcrit, &second);
                if (second == 1) limited = 1;
                vgs = DEVlimitFet(vgs, s0[q + JFET_VGS], m->vt0);
                vgd = DEVlimitFet(vgd, s0[q + JFET_VGD], m->vt0);
            }
            vds = vgs - vgd;

            {
                // The initialised locals stay inside this block because C++ does not allow the
                // goto above to jump past an initialisation into its scope.
                double cgs = junction(vgs, csat, vtn, ibda, m->vbd, gmin, &ggs);
                cgd = junction(vgd, csat, vtn, ibda, m->vbd, gmin, &ggd);
                cg = cgs + cgd;

                double vdf = vds;
                if (tran) {
                    if (initTran) s1[q + JFET_VDF] = vds;
                    // Four quarter steps of relaxation in one go: f is the decay over delta/4 and
                    // its fourth power covers the step. With tau = 1 and delta = 4, f is 0.5 and
                    // vdf covers 93.75% of the way from its old value to vds. On the first
                    // transient pass the old value is seeded with vds, so nothing relaxes.
                    const double f = m->tau / (m->tau + 0.25 * ckt->delta);
                    const double f2 = f * f;
                    vdf = vds - (vds - s1[q + JFET_VDF]) * f2 * f2;
                    s0[q + JFET_VDF] = vdf;
                }
                const bool normal = vds >= 0.0;
                // Once vdf has settled to vds the feedback is lfgamma*vds; a sudden change of vds
                // acts through hfgamma until vdf catches up. The reversed case takes vgd as the
                // gate drive and flips the sign of both drain terms.
                double vgst = normal ? vgs - m->vt0 + (m->lfgamma - m->hfgamma) * vdf + m->hfgamma * vds
                                     : vgd - m->vt0 - (m->lfgamma - m->hfgamma) * vdf - m->hfgamma * vds;
                // With vst = 0 an exact zero passes both threshold tests in JFETchannelCurrent and
                // would then be a divisor.
                if (vgst == 0.0) vgst = 1e-12;
                const double absVds = std::fabs(vds);
                const JFETchannel ch = JFETchannelCurrent(m, betaArea, vgst, absVds);
                const double lm = 1.0 + m->lambda * absVds;
                double id = ch.id, gmc = ch.gm, gdsc = ch.gds;
                // Has to come before the two scalings below, since it needs id and gmc without the
                // lm factor.
                gdsc = m->lambda * id + (gdsc + m->lfgamma * gmc) * lm;
                gmc *= lm;
                id *= lm;

                const double power = absVds * id;
                double a = 0.0, pth = power, pOld = 0.0;
                if (tran) {
                    if (initTran) s1[q + JFET_PTH] = power;
                    const double f = m->taud / (m->taud + 0.25 * ckt->delta);
                    a = f * f * f * f;
                    pOld = s1[q + JFET_PTH];
                    pth = power - (power - pOld) * a;
                    s0[q + JFET_PTH] = pth;
                }
                const double dfac = 1.0 / (1.0 + pth * deltaArea);
                double cdrain = dfac * id;
                if (id > 0.0) {
                    // Differentiates id / (1 + pth*deltaArea), where pth itself depends on id and
                    // vds. In a DC pass a is 0 and F is dfac squared: with deltaArea = 0.1, vds =
                    // 5 and id = 0.5 the power is 2.5, dfac is 0.8, F is 0.64, cdrain is 0.4, and
                    // gdsc loses a further 0.1*0.16 = 0.016.
                    const double F = (1.0 + pOld * a * deltaArea) * dfac * dfac;
                    gdsc = gdsc * F - (1.0 - a) * deltaArea * cdrain * cdrain;
                    gmc *= F;
                }
                if (normal) {
                    cd = cdrain - cgd;
                    gds = gdsc + ggd;
                    gm = gmc + ggs;
                } else {
                    cd = -(cdrain + cgd);
                    gds = gmc + ggd + gdsc;
                    gm = ggs - gmc;
                }
            }

            if (charges) {
                const double czgs = here->tCGS * area, czgd = here->tCGD * area;
                double capgs, capgd;
                if (m->cmod == 1.0) {
                    s0[q + JFET_QGS] = depletion_charge(m, here, vgs, czgs, &capgs);
                    s0[q + JFET_QGD] = depletion_charge(m, here, vgd, czgd, &capgd);
                } else {
                    // The joint charge depends on both voltages, so it is evaluated at the four
                    // combinations of new and old ones to split its change between the two
                    // branches.
                    const double vgs1 = s1[q + JFET_VGS], vgd1 = s1[q + JFET_VGD];
                    double d1s, d1d, d2s, d2d, d3s, d3d, d4s, d4d;
                    const double tPB = here->tGatePot, W = here->smoothW;
                    const double q1 = JFETgateCharge(vgs, vgd, tPB, W, m->vt0, here->tDepCap, m->xc, czgs, czgd, &d1s, &d1d);
                    const double q2 = JFETgateCharge(vgs1, vgd, tPB, W, m->vt0, here->tDepCap, m->xc, czgs, czgd, &d2s, &d2d);
                    const double q3 = JFETgateCharge(vgs, vgd1, tPB, W, m->vt0, here->tDepCap, m->xc, czgs, czgd, &d3s, &d3d);
                    const double q4 = JFETgateCharge(vgs1, vgd1, tPB, W, m->vt0, here->tDepCap, m->xc, czgs, czgd, &d4s, &d4d);
                    if (initTran) s1[q + JFET_QGS] = s1[q + JFET_QGD] = q1;
                    // Each branch gets the change caused by its own voltage, averaged over the old
                    // and new value of the other. With q1..q4 = 10, 7, 6, 4 the shares are 2.5 and
                    // 3.5, and their sum is 6 = q1 - q4, so no charge is lost.
                    s0[q + JFET_QGS] = s1[q + JFET_QGS] + 0.5 * (q1 - q2 + q3 - q4);
                    s0[q + JFET_QGD] = s1[q + JFET_QGD] + 0.5 * (q1 - q3 + q2 - q4);
                    // Only q1 and q3 depend on the new vgs, and only q1 and q2 on the new vgd, so
                    // these are the exact slopes of the two charges.
                    capgs = 0.5 * (d1s + d3s);
                    capgd = 0.5 * (d1d + d2d);
                }
                if (!uicOp) {
                    // After this pass the charge slots hold capacitances instead of charges, and
                    // the instance is neither stamped nor are its other stored values renewed.
                    if (mode & MODE_INITSMSIG) {
                        s0[q + JFET_QGS] = capgs;
                        s0[q + JFET_QGD] = capgd;
                        continue;
                    }
                    ErrorCode err =
                        DEVgateCharges(ckt, q + JFET_QGS, q + JFET_QGD, capgs, capgd, &ggs, &ggd, &cg, &cd, &cgd);
                    // An integration error ends the whole load at once, leaving this and the later
                    // instances unstamped.
                    if (err != OK) return err;
                }
            }

            // an instance held off by the fix state is not counted, or that state would never end
            if (!((mode & MODE_INITFIX) && ((mode & MODE_UIC) || off)) && limited == 1) {
                // troubleElt is overwritten on each count, so it ends up naming the last
                // unconverged instance of the pass.
                ckt->noncon++;
                ckt->troubleElt = i;
            }
            // The limited voltages are kept, not the raw solution: the next iterate is limited and
            // tested for bypass against the point at which these currents were evaluated.
            s0[q + JFET_VGS] = vgs;
            s0[q + JFET_VGD] = vgd;
            s0[q + JFET_CG] = cg;
            s0[q + JFET_CD] = cd;
            s0[q + JFET_CGD] = cgd;
            s0[q + JFET_GM] = gm;
            s0[q + JFET_GDS] = gds;
            s0[q + JFET_GGS] = ggs;
            s0[q + JFET_GGD] = ggd;

        stamp: {
            const double gdpr = m->gd * area, gspr = m->gs * area;
            // Each source is a current less what its conductances already carry at the present
            // voltages. type restores the real polarity of the currents; conductances need no
            // sign.
            const double ceqgd = type * (cgd - ggd * vgd);
            const double ceqgs = type * (cg - cgd - ggs * vgs);
            const double cdreq = type * (cgd + cd - gm * vgs - gds * vds);
            // The three entries add up to zero, so the equivalent sources put no net current into
            // the circuit; a changed sign in one has to be matched in the others.
            ckt->rhs[g] -= ceqgs + ceqgd;
            ckt->rhs[dp] += ceqgd - cdreq;
            ckt->rhs[sp] += cdreq + ceqgs;
            *here->drainDrainPrimePtr -= gdpr;
            *here->gateDrainPrimePtr -= ggd;
            *here->gateSourcePrimePtr -= ggs;
            *here->sourceSourcePrimePtr -= gspr;
            *here->drainPrimeDrainPtr -= gdpr;
            *here->drainPrimeGatePtr += gm - ggd;
            *here->drainPrimeSourcePrimePtr -= gds + gm;
            *here->sourcePrimeGatePtr -= ggs + gm;
            *here->sourcePrimeSourcePtr -= gspr;
            *here->sourcePrimeDrainPrimePtr -= gds;
            *here->drainDrainPtr += gdpr;
            *here->gateGatePtr += ggs + ggd;
            *here->sourceSourcePtr += gspr;
            *here->drainPrimeDrainPrimePtr += gdpr + ggd + gds;
            *here->sourcePrimeSourcePrimePtr += gspr + ggs + gm + gds;
        }
        }
    }
    return OK;
}
