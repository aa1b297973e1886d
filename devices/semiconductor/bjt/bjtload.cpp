// The bipolar transistor's Gummel-Poon load: junction limiting, currents, base charge, excess
// phase, junction and diffusion charges with their integration, and the companion-model stamps.
#include <algorithm>
#include <cmath>

#include "devices/semiconductor/bjt/bjtdefs.h"
#include "devices/semiconductor/devlimit.h"
#include "kernel/cktinteg.h"

namespace {

// Linearizes each transistor around its present junction voltages and adds the result to the
// matrix and right-hand side. The load picks the voltages by mode, limits them, computes currents,
// conductances and charges with the helpers, and keeps them in the state vector. That vector is
// the shared memory of the code: the next load extrapolates from it or bypasses on it, the
// convergence test compares a new solution with it, and the truncation check reads its charges.
// Initial conditions not given by the user are filled in from a solution before a load that starts
// from them.
struct Junction {
    double charge;
    double cap;
};

// Depletion charge and capacitance of a junction below the join point fc*pot; a grading
// coefficient of 1 takes the logarithmic limit so that the charge stays finite.
Junction depletion_below(double v, double cz, double pot, double mj)
{
    // The logarithm below needs a positive arg, so v has to stay under pot; callers choose this
    // branch by comparing v with the join point, or with zero for the substrate junction. With v =
    // -3 * pot and mj = 0.5, arg is 4 and sarg 0.5, so the capacitance is half of cz and the
    // charge -2 * pot * cz.
    const double arg = 1.0 - v / pot;
    const double sarg = std::exp(-mj * std::log(arg));
    const double a = 1.0 - mj;
    const double q = std::fabs(a) < 1e-10 ? -pot * cz * std::log(arg) : pot * cz * (1.0 - arg * sarg) / a;
    return {q, cz * sarg};
}

// Above the join point the charge continues as the quadratic extension.
Junction depletion_above(double v, double cz, double pot, double mj, double fcp, double qf, double fexp, double flin)
{
    // At v equal to fcp only cz * qf remains, so qf has to be the charge at the join for unit cz,
    // or the charge would jump there. The capacitance returned next is the exact derivative of
    // this expression, which Newton iteration relies on.
    const double q = cz * qf + (cz / fexp) * (flin * (v - fcp) + (mj / (2.0 * pot)) * (v * v - fcp * fcp));
    const double c = (cz / fexp) * (flin + mj * v / pot);
    return {q, c};
}

inline bool within(double delta, double a, double b, double reltol, double abstol)
{
    return std::fabs(delta) < reltol * std::max(std::fabs(a), std::fabs(b)) + abstol;
}

// The counterpart for convergence tests. Both comparisons are strict, so a difference exactly at
// the tolerance neither exceeds it nor counts as within it.
inline bool exceeds(double a, double b, double reltol, double abstol)
{
    return std::fabs(a - b) > reltol * std::max(std::fabs(a), std::fabs(b)) + abstol;
}

// Diode current and conductance of one junction, with its leakage diode.
void junction_current(double v, double csat, double vtn, double cl, double vtl, double gmin, double *c, double *g,
                      double *cn, double *gn)
{
    // Below about -0.13 V for vtn = 0.0259 the exponential is dropped. The other branch uses the
    // chord conductance -csat / v, which is positive because v is negative there, and multiplying
    // by v gives a current of -csat plus the gmin term.
    if (v > -5.0 * vtn) {
        const double ev = std::exp(v / vtn);
        *c = csat * (ev - 1.0) + gmin * v;
        *g = csat * ev / vtn + gmin;
        // A missing leakage diode is skipped here so that its exponential is not evaluated at all.
        if (cl == 0.0) {
            *cn = 0.0;
            *gn = 0.0;
        } else {
            const double evn = std::exp(v / vtl);
            *cn = cl * (evn - 1.0);
            *gn = cl * evn / vtl;
        }
    } else {
        *g = -csat / v + gmin;
        *c = *g * v;
        *gn = -cl / v;
        *cn = *gn * v;
    }
}

}  // namespace

// Runs once per Newton iteration over all instances of all models. The stamps are added to what
// other devices have put in the matrix and right-hand side. A failed integration step returns at
// once, leaving the remaining instances unloaded.
ErrorCode BJTload(Model *models, SimCircuit *ckt)
{
    const uint32_t mode = ckt->mode;
    const double reltol = ckt->reltol, abstol = ckt->abstol, vntol = ckt->voltTol, gmin = ckt->gmin;
    // The previous iterate, around which this load linearizes; the new right-hand side is built in
    // ckt->rhs.
    const double *v = ckt->rhsOld;
    double *s0 = ckt->states[0];
    double *s1 = ckt->states[1];
    double *s2 = ckt->states[2];

    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        // Used as a sign: voltages are multiplied by it on the way in and equivalent currents on
        // the way out, so one set of equations serves both polarities.
        const double type = m->type;
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            const int st = i->stateOffset;
            double *x0 = s0 + st;
            const int B = i->nodes[1], S = i->nodes[3];
            const int Cp = here->colPrimeNode, Bp = here->basePrimeNode, Ep = here->emitPrimeNode;

            const double area = here->area;
            const double vt = here->temp * CKT_K_OVER_Q;
            const double csat = here->tSatCur * area;
            // a zero area takes the per-area terms as absent so that the load stays finite
            const double rbpr = area != 0.0 ? m->minBaseResist / area : 0.0;
            // The part of the base resistance that falls with bias, on top of the fixed minimum.
            // With a resistance of 100, a minimum of 20 and an area of 2, rbpr is 10 and rbpi 40.
            const double rbpi = area != 0.0 ? m->baseResist / area - rbpr : 0.0;
            const double gcpr = m->collectorConduct * area;
            const double gepr = m->emitterConduct * area;
            const double oik = area != 0.0 ? m->invRollOffF / area : 0.0;
            const double oikr = area != 0.0 ? m->invRollOffR / area : 0.0;
            const double c2 = here->tBEleakCur * area;
            const double vte = m->leakBEemissionCoeff * vt;
            const double c4 = here->tBCleakCur * area;
            const double vtc = m->leakBCemissionCoeff * vt;
            const double td = m->excessPhaseFactor;
            const double xjrb = m->baseCurrentHalfResist * area;
            // Paths that set the voltages without the limiter leave this at 1, so a freshly
            // initialized transistor counts as not converged.
            int32_t icheck = 1;

            double vbe, vbc, vbx, vcs;
            double cchat = 0.0, cbhat = 0.0;
            double cc = 0.0, cb = 0.0, gpi = 0.0, gmu = 0.0, gm = 0.0, go = 0.0, gx = 0.0;
            double geqcb = 0.0, gccs = 0.0, geqbx = 0.0;
            bool bypassed = false;

            // The small-signal load must use the junction voltages of the operating point, so
            // these two come from the state and not from node voltages. The B-X and C-S voltages
            // have no state slot and are rebuilt from the nodes.
            if (mode & MODE_INITSMSIG) {
                vbe = x0[BJT_VBE];
                vbc = x0[BJT_VBC];
                vbx = type * (v[B] - v[Cp]);
                vcs = type * (v[S] - v[Cp]);
            } else if (mode & MODE_INITTRAN) {
                vbe = s1[st + BJT_VBE];
                vbc = s1[st + BJT_VBC];
                if ((mode & MODE_TRAN) && (mode & MODE_UIC)) {
                    // The base-collector voltage follows from the two given ones: 0.7 for B-E and
                    // 5 for C-E make -4.3.
                    vbx = type * (here->icVBE - here->icVCE);
                    vcs = 0.0;
                } else {
                    vbx = type * (v[B] - v[Cp]);
                    vcs = type * (v[S] - v[Cp]);
                }
            } else if ((mode & MODE_INITJCT) && (mode & MODE_TRANOP) && (mode & MODE_UIC)) {
                vbe = type * here->icVBE;
                vbc = type * here->icVBE - type * here->icVCE;
                vbx = vbc;
                vcs = 0.0;
            } else if ((mode & MODE_INITJCT) && !here->off) {
                // No solution exists yet, so the B-E junction starts at its critical voltage,
                // where it already conducts and gives the iteration a useful slope.
                vbe = here->tVcrit;
                vbc = vbx = vcs = 0.0;
            } else if ((mode & (MODE_INITJCT | MODE_INITFIX)) && here->off) {
                vbe = vbc = vbx = vcs = 0.0;
            } else {
                // The ordinary iteration. Both limited junctions are taken between internal nodes,
                // while vbx starts at the external base, so it includes the drop over the base
                // resistance.
                vbe = type * (v[Bp] - v[Ep]);
                vbc = type * (v[Bp] - v[Cp]);
                vbx = type * (v[B] - v[Cp]);
                vcs = type * (v[S] - v[Cp]);
                const double vbe0 = x0[BJT_VBE], vbc0 = x0[BJT_VBC];
                const double delvbe = vbe - vbe0, delvbc = vbc - vbc0;
                // Extrapolates the stored currents along the stored conductances. The results
                // serve the bypass test here and, after evaluation, the convergence test.
                cchat = x0[BJT_ICC] + (x0[BJT_GM] + x0[BJT_GO]) * delvbe - (x0[BJT_GO] + x0[BJT_GMU]) * delvbc;
                cbhat = x0[BJT_IB] + x0[BJT_GPI] * delvbe + x0[BJT_GMU] * delvbc;
                // Bypass needs both junction voltages and both predicted currents to be nearly
                // unchanged, since a small voltage step can still move a steep current a lot. A
                // predictor pass is not bypassed.
                if (ckt->bypass && !(mode & MODE_INITPRED) && within(delvbe, vbe, vbe0, reltol, vntol) &&
                    within(delvbc, vbc, vbc0, reltol, vntol) &&
                    within(cchat - x0[BJT_ICC], cchat, x0[BJT_ICC], reltol, abstol) &&
                    within(cbhat - x0[BJT_IB], cbhat, x0[BJT_IB], reltol, abstol)) {
                    // Going back to the stored voltages keeps them consistent with the stored
                    // currents and conductances, which were evaluated there. vbx and vcs keep
                    // their new values.
                    vbe = vbe0;
                    vbc = vbc0;
                    cc = x0[BJT_ICC];
                    cb = x0[BJT_IB];
                    gpi = x0[BJT_GPI];
                    gmu = x0[BJT_GMU];
                    gm = x0[BJT_GM];
                    go = x0[BJT_GO];
                    gx = x0[BJT_GX];
                    geqcb = x0[BJT_GEQCB];
                    gccs = x0[BJT_GCCS];
                    geqbx = x0[BJT_GEQBX];
                    bypassed = true;
                } else {
                    // The second junction reports to its own flag, because passing icheck twice
                    // would let the second call overwrite the verdict of the first. Limiting
                    // either junction then marks the transistor as not converged.
                    int32_t second = 0;
                    vbe = DEVlimitJunction(vbe, vbe0, vt, here->tVcrit, &icheck);
                    vbc = DEVlimitJunction(vbc, vbc0, vt, here->tVcrit, &second);
                    if (second == 1) icheck = 1;
                }
            }

            if (!bypassed) {
                // junction currents
                double cbe, gbe, cben, gben, cbc, gbc, cbcn, gbcn;
                junction_current(vbe, csat, m->emissionCoeffF * vt, c2, vte, gmin, &cbe, &gbe, &cben, &gben);
                junction_current(vbc, csat, m->emissionCoeffR * vt, c4, vtc, gmin, &cbc, &gbc, &cbcn, &gbcn);

                // base charge
                const double q1 = 1.0 / (1.0 - m->invEarlyVoltR * vbe - m->invEarlyVoltF * vbc);
                double qb, dqbdve, dqbdvc;
                // Without high-current roll-off only the Early effect is left, and the derivatives
                // are those of the reciprocal in q1.
                if (oik == 0.0 && oikr == 0.0) {
                    qb = q1;
                    dqbdve = m->invEarlyVoltR * q1 * q1;
                    dqbdvc = m->invEarlyVoltF * q1 * q1;
                } else {
                    const double q2 = oik * cbe + oikr * cbc;
                    // Clamped because a negative q2 could make the root's argument negative. If
                    // the argument is zero, sqarg becomes 1, as the derivatives divide by it. With
                    // q2 = 2 the argument is 9, the root 3, and qb is twice q1.
                    const double arg = std::max(0.0, 1.0 + 4.0 * q2);
                    const double sqarg = arg != 0.0 ? std::sqrt(arg) : 1.0;
                    qb = q1 * (1.0 + sqarg) / 2.0;
                    dqbdve = q1 * (qb * m->invEarlyVoltR + oik * gbe / sqarg);
                    dqbdvc = q1 * (qb * m->invEarlyVoltF + oikr * gbc / sqarg);
                }

                // excess phase: a second-order delay stepped by backward Euler
                double cex = cbe, gex = gbe;
                if ((mode & (MODE_TRAN | MODE_AC)) && td != 0.0) {
                    const double delta = ckt->delta, delta1 = ckt->oldDelta[1];
                    // Without a previous step the two steps are treated as equal.
                    const double ratio = delta1 != 0.0 ? delta / delta1 : 1.0;
                    const double xx = delta / td;
                    const double denom = 1.0 + 3.0 * xx + 3.0 * xx * xx;
                    const double k = 3.0 * xx * xx / denom;
                    // Filling both history points with the present current makes the delay start
                    // as if it had long been settled.
                    if (mode & MODE_INITTRAN) {
                        s1[st + BJT_CEXBC] = cbe / qb;
                        s2[st + BJT_CEXBC] = cbe / qb;
                    }
                    // The share of the delayed current that comes from history; k weighs the
                    // present current. For a steady current the shares add up to one: with delta
                    // equal to td, denom is 7, history gives 4/7 and k is 3/7.
                    cc = (s1[st + BJT_CEXBC] * (1.0 + ratio + 3.0 * xx) - s2[st + BJT_CEXBC] * ratio) / denom;
                    cex = cbe * k;
                    gex = gbe * k;
                    x0[BJT_CEXBC] = cc + cex / qb;
                }

                // terminal currents and conductances
                cc = cc + (cex - cbc) / qb - cbc / here->tBetaR - cbcn;
                cb = cbe / here->tBetaF + cben + cbc / here->tBetaR + cbcn;
                // Up to the inversion below, gx holds a resistance, not a conductance.
                gx = rbpr + rbpi / qb;
                if (xjrb != 0.0) {
                    // The floor keeps z positive, since sqrt(z), w and t all divide below. As z
                    // goes to zero the factor on rbpi tends to 1, the zero-bias value; at cb equal
                    // to xjrb, z is 1 and the factor about one half.
                    const double z = std::max(cb / xjrb, 1e-9);
                    const double w = (std::sqrt(1.0 + 14.59025 * z) - 1.0) / std::sqrt(z) * 0.4112349385203767;
                    const double t = std::tan(w);
                    gx = rbpr + 3.0 * rbpi * (t - w) / (w * t * t);
                }
                // A resistance of zero stays as zero instead of being inverted to infinity.
                if (gx != 0.0) gx = 1.0 / gx;
                gpi = gbe / here->tBetaF + gben;
                gmu = gbc / here->tBetaR + gbcn;
                // The negated derivative of the transport current (cex - cbc) / qb with respect to
                // vbc. Its derivative with respect to vbe is gm + go, so go is subtracted on the
                // next line, and the sum appears in the predictions and stamps.
                go = (gbc + (cex - cbc) * dqbdvc / qb) / qb;
                gm = (gex - (cex - cbc) * dqbdve / qb) / qb - go;

                double capbe = 0.0, capbc = 0.0, capcs = 0.0, capbx = 0.0;
                // Charges are needed when they are integrated, when a start from initial
                // conditions must store them, and when the small-signal load wants capacitances.
                const bool charges = (mode & (MODE_TRAN | MODE_AC)) || ((mode & MODE_TRANOP) && (mode & MODE_UIC)) ||
                                     (mode & MODE_INITSMSIG);
                if (charges) {
                    const double tf = m->transitTimeF, tr = m->transitTimeR;
                    const double czbe = here->tBEcap * area, pe = here->tBEpot, xme = m->junctionExpBE;
                    const double fcpe = here->tDepCap;
                    const double ctot = here->tBCcap * area;
                    // Splits the B-C capacitance between internal and external base: with a total
                    // of 2 pF and a fraction of 0.75, czbc is 1.5 pF and czbx 0.5 pF.
                    const double czbc = m->baseFractionBCcap * ctot, czbx = ctot - czbc;
                    const double pc = here->tBCpot, xmc = m->junctionExpBC, fcpc = here->tDepCapBC;
                    const double czcs = m->capCS * area, ps = m->potentialSubstrate, xms = m->exponentialSubstrate;
                    const double ovtf = m->transitTimeVBCFactor;
                    const double xjtf = m->transitTimeHighCurrentF * area;
                    if (tf != 0.0 && vbe > 0.0) {
                        double ua = 0.0, ub = 0.0, uc = 0.0;
                        if (m->transitTimeBiasCoeffF != 0.0) {
                            ua = m->transitTimeBiasCoeffF;
                            if (ovtf != 0.0) ua *= std::exp(vbc * ovtf);
                            ub = ua;
                            if (xjtf != 0.0) {
                                // At cbe equal to xjtf, temp is 0.5, so ua drops to a quarter and
                                // ub is twice the new ua. ub exceeds ua because it also carries
                                // the derivative of ua with respect to the current.
                                const double temp = cbe / (cbe + xjtf);
                                ua = ua * temp * temp;
                                ub = ua * (3.0 - 2.0 * temp);
                            }
                            uc = cbe * ua * ovtf;
                        }
                        // From here cbe and gbe describe the stored forward charge per unit of tf,
                        // no longer the diode. This has to follow the computation of the terminal
                        // currents and conductances, and gbe on the next line needs the updated
                        // cbe.
                        cbe = cbe * (1.0 + ua) / qb;
                        gbe = (gbe * (1.0 + ub) - cbe * dqbdve) / qb;
                        geqcb = tf * (uc - cbe * dqbdvc) / qb;
                    }
                    Junction be = vbe < fcpe ? depletion_below(vbe, czbe, pe, xme)
                                             : depletion_above(vbe, czbe, pe, xme, fcpe, here->tf1, m->f2, m->f3);
                    const double qbe = tf * cbe + be.charge;
                    capbe = tf * gbe + be.cap;
                    Junction bc = vbc < fcpc ? depletion_below(vbc, czbc, pc, xmc)
                                             : depletion_above(vbc, czbc, pc, xmc, fcpc, here->tf4, m->f6, m->f7);
                    const double qbc = tr * cbc + bc.charge;
                    capbc = tr * gbc + bc.cap;
                    Junction bx = vbx < fcpc ? depletion_below(vbx, czbx, pc, xmc)
                                             : depletion_above(vbx, czbx, pc, xmc, fcpc, here->tf4, m->f6, m->f7);
                    capbx = bx.cap;
                    Junction cs;
                    // The substrate junction joins its two forms at zero bias, where both give no
                    // charge and a capacitance of czcs.
                    if (vcs < 0.0) {
                        cs = depletion_below(vcs, czcs, ps, xms);
                    } else {
                        cs = {vcs * czcs * (1.0 + xms * vcs / (2.0 * ps)), czcs * (1.0 + xms * vcs / ps)};
                    }
                    capcs = cs.cap;
                    x0[BJT_QBE] = qbe;
                    x0[BJT_QBC] = qbc;
                    x0[BJT_QCS] = cs.charge;
                    x0[BJT_QBX] = bx.charge;

                    // A start from initial conditions keeps the charges just stored but does not
                    // integrate them, so no charging current enters that solution.
                    if (!((mode & MODE_TRANOP) && (mode & MODE_UIC))) {
                        if (mode & MODE_INITSMSIG) {
                            // the small-signal routines read the capacitances from these slots
                            x0[BJT_CQBE] = capbe;
                            x0[BJT_CQBC] = capbc;
                            x0[BJT_CQCS] = capcs;
                            x0[BJT_CQBX] = capbx;
                            // Outside the small-signal load this slot holds the delayed current of
                            // the excess phase.
                            x0[BJT_CEXBC] = geqcb;
                            // Leaves before the convergence count, the state update and the
                            // stamps, so the conductances of the operating point stay in their
                            // slots.
                            continue;
                        }
                        // The first time point has no charge history, so the present charges are
                        // copied into it and no false charging current arises from their
                        // difference. This must precede the integration.
                        if (mode & MODE_INITTRAN) {
                            s1[st + BJT_QBE] = x0[BJT_QBE];
                            s1[st + BJT_QBC] = x0[BJT_QBC];
                            s1[st + BJT_QBX] = x0[BJT_QBX];
                            s1[st + BJT_QCS] = x0[BJT_QCS];
                        }
                        double geq = 0.0, ceq = 0.0;
                        ErrorCode err = ni_integrate_step(ckt, &geq, &ceq, capbe, st + BJT_QBE);
                        if (err != OK) return err;
                        // Until now geqcb was a capacitance, the change of B-E charge with vbc;
                        // the integration coefficient turns it into a conductance like geq.
                        geqcb = geqcb * ckt->integCoeff[0];
                        gpi += geq;
                        cb += x0[BJT_CQBE];
                        err = ni_integrate_step(ckt, &geq, &ceq, capbc, st + BJT_QBC);
                        if (err != OK) return err;
                        gmu += geq;
                        cb += x0[BJT_CQBC];
                        // The B-C charging current enters at the base and leaves at the collector,
                        // so it is added to cb and taken from cc.
                        cc -= x0[BJT_CQBC];
                        if (mode & MODE_INITTRAN) {
                            s1[st + BJT_CQBE] = x0[BJT_CQBE];
                            s1[st + BJT_CQBC] = x0[BJT_CQBC];
                        }
                    }
                }

                // A transistor held off during the fix state is kept at zero volts on purpose, so
                // its mismatch must not prevent convergence.
                if (!((mode & MODE_INITFIX) && here->off)) {
                    if (icheck == 1 || exceeds(cchat, cc, reltol, abstol) || exceeds(cbhat, cb, reltol, abstol))
                        ckt->noncon++;
                }

                // These two charges are integrated apart because their currents do not enter cc or
                // cb; they reach the matrix through their own conductances and equivalent
                // currents.
                if (mode & (MODE_TRAN | MODE_AC)) {
                    double ceq = 0.0;
                    ErrorCode err = ni_integrate_step(ckt, &gccs, &ceq, capcs, st + BJT_QCS);
                    if (err != OK) return err;
                    err = ni_integrate_step(ckt, &geqbx, &ceq, capbx, st + BJT_QBX);
                    if (err != OK) return err;
                    if (mode & MODE_INITTRAN) {
                        s1[st + BJT_CQBX] = x0[BJT_CQBX];
                        s1[st + BJT_CQCS] = x0[BJT_CQCS];
                    }
                }

                // Stores the voltages after limiting, so the next load measures its change from
                // the point where the model was really evaluated.
                x0[BJT_VBE] = vbe;
                x0[BJT_VBC] = vbc;
                x0[BJT_ICC] = cc;
                x0[BJT_IB] = cb;
                x0[BJT_GPI] = gpi;
                x0[BJT_GMU] = gmu;
                x0[BJT_GM] = gm;
                x0[BJT_GO] = go;
                x0[BJT_GX] = gx;
                x0[BJT_GEQCB] = geqcb;
                x0[BJT_GCCS] = gccs;
                x0[BJT_GEQBX] = geqbx;
            }

            // The C-S and B-X charge currents exist only while those charges are integrated;
            // outside it their slots may still hold a small-signal load's capacitances.
            const bool integrated = (mode & (MODE_TRAN | MODE_AC)) != 0;
            const double cqcs = integrated ? x0[BJT_CQCS] : 0.0;
            const double cqbx = integrated ? x0[BJT_CQBX] : 0.0;
            const double ceqcs = type * (cqcs - vcs * gccs);
            const double ceqbx = type * (cqbx - vbx * geqbx);
            // Each equivalent current is the evaluated current minus its linear part, since the
            // conductances in the matrix supply that part again when multiplied by the solved
            // voltages. cc + cb is the emitter current.
            const double ceqbe = type * (cc + cb - vbe * (gm + go + gpi) + vbc * (go - geqcb));
            const double ceqbc = type * (-cc + vbe * (gm + go) - vbc * (gmu + go));
            double *rhs = ckt->rhs;
            // The five entries sum to zero, as does each row of the matrix stamps below, so
            // current is conserved. The external collector and emitter get no entry because only
            // ohmic conductances reach them.
            rhs[B] -= ceqbx;
            rhs[Cp] += ceqcs + ceqbx + ceqbc;
            rhs[Bp] -= ceqbe + ceqbc;
            rhs[Ep] += ceqbe;
            rhs[S] -= ceqcs;

            *here->colColPtr += gcpr;
            *here->baseBasePtr += gx + geqbx;
            *here->emitEmitPtr += gepr;
            *here->colPrimeColPrimePtr += gmu + go + gcpr + gccs + geqbx;
            *here->basePrimeBasePrimePtr += gx + gpi + gmu + geqcb;
            *here->emitPrimeEmitPrimePtr += gpi + gepr + gm + go;
            *here->colColPrimePtr += -gcpr;
            *here->baseBasePrimePtr += -gx;
            *here->emitEmitPrimePtr += -gepr;
            *here->colPrimeColPtr += -gcpr;
            *here->colPrimeBasePrimePtr += -gmu + gm;
            *here->colPrimeEmitPrimePtr += -gm - go;
            *here->basePrimeBasePtr += -gx;
            *here->basePrimeColPrimePtr += -gmu - geqcb;
            *here->basePrimeEmitPrimePtr += -gpi;
            *here->emitPrimeEmitPtr += -gepr;
            *here->emitPrimeColPrimePtr += -go + geqcb;
            *here->emitPrimeBasePrimePtr += -gpi - gm - geqcb;
            *here->substSubstPtr += gccs;
            *here->colPrimeSubstPtr += -gccs;
            *here->substColPrimePtr += -gccs;
            *here->baseColPrimePtr += -geqbx;
            *here->colPrimeBasePtr += -geqbx;
        }
    }
    return OK;
}

// Passes the same timeStep through every check, so the limit applies across all transistors. The
// charge slots of the B-E, B-C and C-S junctions are tested.
ErrorCode BJTtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    for (Model *mm = models; mm; mm = mm->next) {
        for (Instance *i = mm->instances; i; i = i->next) {
            ckt_trunc_error(i->stateOffset + BJT_QBE, ckt, timeStep);
            ckt_trunc_error(i->stateOffset + BJT_QBC, ckt, timeStep);
            ckt_trunc_error(i->stateOffset + BJT_QCS, ckt, timeStep);
        }
    }
    return OK;
}

// Fills in only the values the user did not give, from the external terminals. They are stored
// without the polarity sign, because the load applies it: a collector at 5, a base at 0.7 and an
// emitter at 0 give 0.7 and 5.
ErrorCode BJTsetic(Model *models, SimCircuit *ckt)
{
    const double *x = ckt->rhs;
    for (Model *mm = models; mm; mm = mm->next) {
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            if (!here->icVBEGiven) here->icVBE = x[i->nodes[1]] - x[i->nodes[2]];
            if (!here->icVCEGiven) here->icVCE = x[i->nodes[0]] - x[i->nodes[2]];
        }
    }
    return OK;
}

// The currents the fresh solution predicts against the ones the load evaluated; a transistor held
// off by the fix state is not tested, as its load does not count it.
ErrorCode BJTconvTest(Model *models, SimCircuit *ckt)
{
    // Reads the new solution in rhs, whereas the load linearized around rhsOld.
    const double *v = ckt->rhs;
    const double reltol = ckt->reltol, abstol = ckt->abstol;
    const bool fix = (ckt->mode & MODE_INITFIX) != 0;
    for (Model *mm = models; mm; mm = mm->next) {
        const double type = reinterpret_cast<BJTmodel *>(mm)->type;
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            if (fix && here->off) continue;
            const double *x0 = ckt->states[0] + i->stateOffset;
            const double vbe = type * (v[here->basePrimeNode] - v[here->emitPrimeNode]);
            const double vbc = type * (v[here->basePrimeNode] - v[here->colPrimeNode]);
            const double delvbe = vbe - x0[BJT_VBE], delvbc = vbc - x0[BJT_VBC];
            const double cchat =
                x0[BJT_ICC] + (x0[BJT_GM] + x0[BJT_GO]) * delvbe - (x0[BJT_GO] + x0[BJT_GMU]) * delvbc;
            const double cbhat = x0[BJT_IB] + x0[BJT_GPI] * delvbe + x0[BJT_GMU] * delvbc;
            if (exceeds(cchat, x0[BJT_ICC], reltol, abstol) || exceeds(cbhat, x0[BJT_IB], reltol, abstol)) {
                // One failing transistor is enough to require another iteration, so the scan
                // records it as the trouble spot and stops.
                ckt->noncon++;
                ckt->troubleElt = i;
                return OK;
            }
        }
    }
    return OK;
}
