// Bipolar transistor distortion: the third-order Taylor series of the collector, base and
// base-resistance currents and of the charges at the operating point, and the currents they
// inject at each distortion product.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devices/semiconductor/bjt/bjtdefs.h"
#include "devices/semiconductor/devdisto.h"
#include "kernel/distoan.h"
#include "kernel/distoderivs.h"

namespace {

// A junction current with its first three derivatives.
struct Junction {
    // g, g2 and g3 are plain derivatives, not yet divided by 2 or 6; store2 and store3 apply those
    // factors later.
    double c, g, g2, g3;
};

// The ideal diode current of a junction at v (vtn its thermal voltage times emission), and its
// leakage part (csatn, vten); below -5 vtn both are replaced by their secant conductances.
void junction(double v, double csat, double vtn, double csatn, double vten, double gmin, Junction *ideal,
              Junction *leak)
{
    // Both parts switch on the ideal part's vtn, even though the leakage exponential runs on vten.
    if (v > -5.0 * vtn) {
        const double ev = std::exp(v / vtn);
        ideal->c = csat * (ev - 1.0) + gmin * v;
        ideal->g = csat * ev / vtn + gmin;
        // gmin adds a linear term only, so it appears in c and g but not in the higher
        // derivatives.
        ideal->g2 = csat * ev / (vtn * vtn);
        ideal->g3 = ideal->g2 / vtn;
        if (csatn == 0.0) {
            *leak = {0.0, 0.0, 0.0, 0.0};
        } else {
            const double evn = std::exp(v / vten);
            leak->c = csatn * (evn - 1.0);
            leak->g = csatn * evn / vten;
            leak->g2 = leak->g / vten;
            leak->g3 = leak->g2 / vten;
        }
    } else {
        // The secant through the origin makes the current gmin * v - csat: at v = -10 vtn, g is
        // gmin + csat / (10 vtn). v is negative in this branch, so the division cannot meet zero.
        ideal->g = gmin - csat / v;
        ideal->c = ideal->g * v;
        ideal->g2 = ideal->g3 = 0.0;
        leak->g = -csatn / v;
        leak->c = leak->g * v;
        leak->g2 = leak->g3 = 0.0;
    }
}

DistoDerivs constant(double value)
{
    DistoDerivs d{};
    d.value = value;
    return d;
}

// A record in p alone with the given value and derivatives.
DistoDerivs in_p(double value, double d1, double d2, double d3)
{
    // The q and r derivatives stay zero from the initialiser; callers that need them fill them in
    // afterwards.
    DistoDerivs d{};
    d.value = value;
    d.d1_p = d1;
    d.d2_p2 = d2;
    d.d3_p3 = d3;
    return d;
}

// Coefficients of a depletion charge: the power law below the join point, the linear
// extension of its capacitance above.
void depletion(double v, bool below, double czero, double pot, double mj, double fexp, double flin, double *c)
{
    if (below) {
        // The logarithm needs v below pot, which the caller's choice of branch has to guarantee. c
        // receives Taylor coefficients of the charge: the capacitance, half its slope and a sixth
        // of its second derivative.
        const double arg = 1.0 - v / pot;
        const double sarg = std::exp(-mj * std::log(arg));
        c[0] = czero * sarg;
        c[1] = 0.5 * czero * mj * sarg / (pot * arg);
        c[2] = czero * mj * (1.0 + mj) * sarg / (6.0 * pot * pot * arg * arg);
    } else {
        // The capacitance is a straight line in v here, so the charge is quadratic and its
        // third-order coefficient is zero.
        c[0] = czero / fexp * (flin + mj * v / pot);
        c[1] = 0.5 * mj * czero / (pot * fexp);
        c[2] = 0.0;
    }
}

// Turns derivatives into Taylor coefficients: pure squares and terms with one squared variable are
// halved, cubes divided by 6, and pq, qr, pr and pqr kept whole. Only second-order terms take the
// type: a current type * f(type * v) has type squared at first order and type to the fourth at
// third, both 1, but type cubed at second order. A PNP therefore flips just those signs.
void store3(double *t, const DistoDerivs &d, double type)
{
    const double sixth = 1.0 / 6.0;
    const double v[19] = {d.d1_p,          d.d1_q,          d.d1_r,          type * d.d2_p2 / 2,
                          type * d.d2_q2 / 2, type * d.d2_r2 / 2, type * d.d2_pq, type * d.d2_qr,
                          type * d.d2_pr,  d.d3_p3 * sixth, d.d3_q3 * sixth, d.d3_r3 * sixth,
                          d.d3_p2r / 2,    d.d3_p2q / 2,    d.d3_q2r / 2,    d.d3_pq2 / 2,
                          d.d3_pr2 / 2,    d.d3_qr2 / 2,    d.d3_pqr};
    std::copy(v, v + 19, t);
}

// The two-variable counterpart of store3, with the same factors and sign rule. The slot order
// differs: squares at 2 and 3, pq at 4, cubes at 5 and 6, then p2q and pq2. kernel_coeffs2 depends
// on this order.
void store2(double *t, const DistoDerivs &d, double type)
{
    const double sixth = 1.0 / 6.0;
    const double v[9] = {d.d1_p,          d.d1_q,          type * d.d2_p2 / 2, type * d.d2_q2 / 2, type * d.d2_pq,
                         d.d3_p3 * sixth, d.d3_q3 * sixth, d.d3_p2q / 2,       d.d3_pq2 / 2};
    std::copy(v, v + 9, t);
}

// c already holds Taylor coefficients from depletion, so only the second-order sign is applied.
void store1(double *t, const double *c, double type)
{
    t[0] = c[0];
    t[1] = type * c[1];
    t[2] = c[2];
}

// The base-resistance current when the resistance falls with the base current: the voltage as
// a series in the current, reversed. False when the series has no first-order term.
bool current_dependent_rb(double ibdc, double xjrb, double rbpr, double rbpi, const DistoDerivs &idP,
                          DistoDerivs *ibb)
{
    // The floor of 1e-9 keeps the square root real for a negative base current and keeps den, a
    // later divisor, away from zero.
    DistoDerivs u = in_p(std::max(ibdc / xjrb, 1e-9), 1.0 / xjrb, 0.0, 0.0);
    DistoDerivs den, num, z;
    derivs_sqrt(&den, &u);
    derivs_scale(&den, &den, 2.4317);
    num = in_p(1.0 + 14.59025 * u.value, 14.59025 / xjrb, 0.0, 0.0);
    derivs_sqrt(&num, &num);
    num.value -= 1.0;
    derivs_divide(&z, &num, &den);
    DistoDerivs tanz, diff, sq, prod, rbb;
    derivs_tan(&tanz, &z);
    derivs_scale(&diff, &z, -1.0);
    derivs_add(&diff, &tanz, &diff);
    derivs_product(&sq, &tanz, &tanz);
    derivs_product(&prod, &sq, &z);
    derivs_divide(&rbb, &diff, &prod);
    // The factor 3 makes the expression tend to the full rbpi as z goes to 0, since tan z - z
    // approaches z cubed over 3. At ibdc equal to xjrb, u is 1, z is about 1.2125 and roughly
    // 0.506 of rbpi remains. rbpr is added only after this scaling.
    derivs_scale(&rbb, &rbb, 3.0 * rbpi);
    rbb.value += rbpr;
    DistoDerivs v;
    derivs_product(&v, &rbb, &idP);
    const double a1 = v.d1_p, a2 = v.d2_p2 / 2.0, a3 = v.d3_p3 / 6.0;
    // The reversal divides by a1. On this path *ibb is left unwritten, so the caller must set it.
    if (a1 == 0.0) return false;
    const double b1 = 1.0 / a1;
    // Reverses v = a1 i + a2 i^2 + a3 i^3 into i = b1 v + b2 v^2 + b3 v^3. With a1 = 2, a2 = 1 and
    // a3 = 0 this gives b1 = 0.5, b2 = -0.125 and b3 = 0.0625.
    const double b2 = -a2 * b1 * b1 * b1;
    const double b3 = b1 * b1 * b1 * b1 * (2.0 * b1 * a2 * a2 - a3);
    *ibb = constant(ibdc);
    // The reversed series is in the base-resistance voltage, which is variable r. The factors 2
    // and 6 turn its coefficients back into derivatives, because store3 divides by them again.
    ibb->d1_r = b1;
    ibb->d2_r2 = 2.0 * b2;
    ibb->d3_r3 = 6.0 * b3;
    return true;
}

}  // namespace

// Fills each instance's Taylor arrays from the node voltages in rhsOld, which must hold the
// operating point. It has to run before BJTdisto is called for a distortion product, as those
// modes only read the arrays. Throughout, p is vbe and q is vbc; r is the delayed vbe in the
// collector current and vbb in the base-resistance current.
ErrorCode BJTdistoSetup(Model *models, SimCircuit *ckt)
{
    DistoDerivs idP{}, idR{};
    idP.d1_p = 1.0;
    idR.d1_r = 1.0;
    const double gmin = ckt->gmin;
    const double *v = ckt->rhsOld;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        const double type = m->type;
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            const double area = here->area;
            const double vt = here->temp * CKT_K_OVER_Q;
            const double csat = here->tSatCur * area, c2 = here->tBEleakCur * area, c4 = here->tBCleakCur * area;
            const double vte = m->leakBEemissionCoeff * vt, vtc = m->leakBCemissionCoeff * vt;
            // Currents scale up with area and resistances down. With area 2, baseResist 100 and
            // minBaseResist 10, rbpr is 5 and rbpi is 50 - 5 = 45, the part that varies with bias.
            const double rbpr = m->minBaseResist / area, rbpi = m->baseResist / area - rbpr;
            const double xjrb = m->baseCurrentHalfResist * area;
            const double oik = m->invRollOffF / area, oikr = m->invRollOffR / area;
            const double bf = here->tBetaF, br = here->tBetaR;
            const int B = i->nodes[1], S = i->nodes[3];
            const int Cp = here->colPrimeNode, Bp = here->basePrimeNode, Ep = here->emitPrimeNode;
            // Multiplying by type makes a forward-biased junction positive for both polarities: a
            // PNP with its inner base at -0.7 and emitter at 0 gives vbe = 0.7.
            const double vbe = type * (v[Bp] - v[Ep]), vbc = type * (v[Bp] - v[Cp]);
            const double vbb = type * (v[B] - v[Bp]), vbx = type * (v[B] - v[Cp]), vsc = type * (v[S] - v[Cp]);

            Junction be, ben, bc, bcn;
            junction(vbe, csat, m->emissionCoeffF * vt, c2, vte, gmin, &be, &ben);
            junction(vbc, csat, m->emissionCoeffR * vt, c4, vtc, gmin, &bc, &bcn);

            // normalised base charge
            DistoDerivs q1 = constant(1.0 - m->invEarlyVoltF * vbc - m->invEarlyVoltR * vbe);
            q1.d1_p = -m->invEarlyVoltR;
            q1.d1_q = -m->invEarlyVoltF;
            // Output and input are the same record here and in several later calls, so the derivs
            // routines must tolerate aliasing. With invEarlyVoltF 0.01, vbc -5 and no reverse
            // term, 1.05 becomes about 0.952.
            derivs_inverse(&q1, &q1);
            DistoDerivs qb = q1;
            if (oik != 0.0 || oikr != 0.0) {
                DistoDerivs q2 = in_p(oik * be.c + oikr * bc.c, oik * be.g, oik * be.g2, oik * be.g3);
                q2.d1_q = oikr * bc.g;
                q2.d2_q2 = oikr * bc.g2;
                q2.d3_q3 = oikr * bc.g3;
                DistoDerivs sqarg = constant(1.0);
                // The root is taken only of a positive argument; otherwise sqarg stays 1 and qb
                // reduces to q1. With q2 = 2 the root of 9 is 3 and qb is 2 * q1.
                if (std::max(0.0, 1.0 + 4.0 * q2.value) != 0.0) {
                    DistoDerivs arg;
                    derivs_scale(&arg, &q2, 4.0);
                    arg.value += 1.0;
                    derivs_sqrt(&sqarg, &arg);
                }
                sqarg.value += 1.0;
                derivs_product(&qb, &q1, &sqarg);
                derivs_scale(&qb, &qb, 0.5);
            }

            // collector transport current: the B-E part in the delayed voltage r
            DistoDerivs n = constant(be.c - bc.c);
            // The value uses the undelayed current, but its derivatives go to r instead of p, so
            // the excess phase can be applied to this part alone. vbe still acts through p by way
            // of qb.
            n.d1_r = be.g;
            n.d2_r2 = be.g2;
            n.d3_r3 = be.g3;
            n.d1_q = -bc.g;
            n.d2_q2 = -bc.g2;
            n.d3_q3 = -bc.g3;
            DistoDerivs ic;
            derivs_divide(&ic, &n, &qb);
            // The reverse base current and the B-C leakage are subtracted after the division
            // because they are not reduced by qb.
            ic.value -= bc.c / br + bcn.c;
            ic.d1_q -= bc.g / br + bcn.g;
            ic.d2_q2 -= bc.g2 / br + bcn.g2;
            ic.d3_q3 -= bc.g3 / br + bcn.g3;
            store3(here->icc_taylor, ic, type);

            // The value is left at 0 because store2 keeps derivatives only.
            DistoDerivs ib = in_p(0.0, be.g / bf + ben.g, be.g2 / bf + ben.g2, be.g3 / bf + ben.g3);
            ib.d1_q = bc.g / br + bcn.g;
            ib.d2_q2 = bc.g2 / br + bcn.g2;
            ib.d3_q3 = bc.g3 / br + bcn.g3;
            store2(here->ib_taylor, ib, type);

            DistoDerivs ibb{};
            if (rbpr != 0.0 || rbpi != 0.0) {
                const double ibdc = be.c / bf + ben.c + bc.c / br + bcn.c;
                if (ibdc == 0.0) {
                    // With no base current the resistance is taken as constant at rbpr, and a zero
                    // rbpr gives a conductance of 1 instead of a division by zero.
                    ibb.d1_r = rbpr != 0.0 ? 1.0 / rbpr : 1.0;
                } else if (xjrb == 0.0 || rbpi == 0.0) {
                    DistoDerivs rbb = constant(rbpr);
                    if (rbpi != 0.0) {
                        // Without a half-resistance current the varying part follows the base
                        // charge, rbpr + rbpi / qb, which brings p and q into a current otherwise
                        // driven by r.
                        derivs_inverse(&rbb, &qb);
                        derivs_scale(&rbb, &rbb, rbpi);
                        rbb.value += rbpr;
                    }
                    DistoDerivs vr = idR;
                    vr.value = vbb;
                    derivs_divide(&ibb, &vr, &rbb);
                } else if (!current_dependent_rb(ibdc, xjrb, rbpr, rbpi, idP, &ibb)) {
                    std::fputs("\nd_vbb.d1_p = 0 in base spread resistance calculations\n", stdout);
                    ibb = DistoDerivs{};  // no stale series from an earlier analysis
                }
            }
            store3(here->ibb_taylor, ibb, type);

            // base-emitter charge: diffusion over the normalised base charge, plus depletion
            DistoDerivs qbe{};
            const double tf = m->transitTimeF, xtf = m->transitTimeBiasCoeffF;
            if (tf != 0.0 && vbe > 0.0) {
                const DistoDerivs cbe = in_p(be.c, be.g, be.g2, be.g3);
                DistoDerivs T = constant(tf);
                if (xtf != 0.0) {
                    const double ovtf = m->transitTimeVBCFactor, xjtf = m->transitTimeHighCurrentF * area;
                    DistoDerivs e = constant(1.0), s = constant(1.0);
                    if (ovtf != 0.0) {
                        e = constant(ovtf * vbc);
                        e.d1_q = ovtf;
                        derivs_exp(&e, &e);
                    }
                    if (xjtf != 0.0) {
                        DistoDerivs shifted = cbe;
                        shifted.value += xjtf;
                        // The squared ratio I / (I + xjtf) grows from 0 towards 1 with the B-E
                        // current. At I = xjtf it is 0.25, so with xtf = 2 and no vbc factor the
                        // transit time becomes 1.5 tf.
                        derivs_divide(&s, &cbe, &shifted);
                        derivs_product(&s, &s, &s);
                    }
                    derivs_product(&T, &e, &s);
                    derivs_scale(&T, &T, tf * xtf);
                    T.value += tf;
                }
                derivs_divide(&T, &T, &qb);
                derivs_product(&qbe, &T, &cbe);
            }
            double c[3];
            depletion(vbe, vbe < here->tDepCap, here->tBEcap * area, here->tBEpot, m->junctionExpBE, m->f2, m->f3, c);
            // depletion returns Taylor coefficients while qbe holds derivatives, hence the factors
            // 2 and 6, which store2 takes out again.
            qbe.d1_p += c[0];
            qbe.d2_p2 += 2.0 * c[1];
            qbe.d3_p3 += 6.0 * c[2];
            store2(here->qbe_taylor, qbe, type);

            // The B-C capacitance is split: the baseFractionBCcap share sits at the inner base and
            // sees vbc, the rest hangs on the outer base node and sees vbx.
            const double ctot = here->tBCcap * area, czbc = m->baseFractionBCcap * ctot;
            depletion(vbc, vbc < here->tDepCapBC, czbc, here->tBCpot, m->junctionExpBC, m->f6, m->f7, c);
            store1(here->qbc_taylor, c, type);
            depletion(vbx, vbx < here->tDepCapBC, ctot - czbc, here->tBCpot, m->junctionExpBC, m->f6, m->f7, c);
            store1(here->qbx_taylor, c, type);
            const double czcs = m->capCS * area, ps = m->potentialSubstrate, xms = m->exponentialSubstrate;
            if (vsc < 0.0) {
                // With below set to true, the fexp and flin arguments are not read, so 1.0 and 0.0
                // are only fillers.
                depletion(vsc, true, czcs, ps, xms, 1.0, 0.0, c);
            } else {
                // From zero bias upwards the capacitance runs on linearly, meeting the power law
                // in value and slope at 0. With czcs 2, xms 0.5, ps 0.75 and vsc 0.15 it is 2.2.
                c[0] = czcs * (1.0 + xms * vsc / ps);
                c[1] = 0.5 * czcs * xms / ps;
                c[2] = 0.0;
            }
            store1(here->qcs_taylor, c, type);
        }
    }
    return OK;
}

namespace {

// The kernel's coefficient records of a stored three- or two-variable group.
void kernel_coeffs3(const double *g, double *d, double *t)
{
    const double dd[6] = {g[3], g[4], g[5], g[6], g[7], g[8]};
    // The cubic slots are reordered, not just copied: store3 writes p2r, p2q, q2r, pq2 at 12 to
    // 15, while the kernel record takes p2q, p2r, pq2, q2r. The first-order slots 0 to 2 are left
    // out, so only the nonlinear terms are injected.
    const double tt[10] = {g[9], g[10], g[11], g[13], g[12], g[15], g[14], g[16], g[17], g[18]};
    std::copy(dd, dd + 6, d);
    std::copy(tt, tt + 10, t);
}

// Expands a store2 group into the three-variable layout, with zeros wherever r takes part, so that
// disto_three_var serves both kinds.
void kernel_coeffs2(const double *g, double *d, double *t)
{
    const double dd[6] = {g[2], g[3], 0.0, g[4], 0.0, 0.0};
    const double tt[10] = {g[5], g[6], 0.0, g[7], 0.0, g[8], 0.0, 0.0, 0.0, 0.0};
    std::copy(dd, dd + 6, d);
    std::copy(tt, tt + 10, t);
}

}  // namespace

// Setup mode stores the series; each product mode combines them with the node pairs' inputs and
// injects the resulting currents. A mode outside the product range gives E_BADPARM, and without a
// running job nothing is injected and OK is returned.
ErrorCode BJTdisto(int mode, Model *models, SimCircuit *ckt)
{
    if (mode == DISTO_SETUP) return BJTdistoSetup(models, ckt);
    if (mode < DISTO_2F1 || mode > DISTO_2F1MINUSF2) return E_BADPARM;
    const DistoJob *job = disto_running_job(ckt);
    if (!job) return OK;
    const double omega = ckt->omega;
    const DistoInputs none{};
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            const int B = i->nodes[1], S = i->nodes[3];
            const int Cp = here->colPrimeNode, Bp = here->basePrimeNode, Ep = here->emitPrimeNode;
            // The node pairs and their order must match the voltages used in BJTdistoSetup: X is
            // p, Y is q, and D is X with the excess-phase delay, standing for r in the collector
            // current.
            const DistoInputs X = disto_inputs(job, mode, Bp, Ep);
            const DistoInputs Y = disto_inputs(job, mode, Bp, Cp);
            const DistoInputs D = disto_delay(X, job, mode, m->excessPhaseFactor);
            double d[6], t[10];

            kernel_coeffs3(here->icc_taylor, d, t);
            disto_inject(ckt, Cp, Ep, disto_three_var(mode, d, t, X, Y, D));
            kernel_coeffs2(here->ib_taylor, d, t);
            disto_inject(ckt, Bp, Ep, disto_three_var(mode, d, t, X, Y, none));
            // This is the setup's test for a nonzero rbpr or rbpi, written without the area. With
            // both resistances zero the stored group is zero, so skipping it loses nothing.
            if (m->minBaseResist != 0.0 || m->baseResist != m->minBaseResist) {
                kernel_coeffs3(here->ibb_taylor, d, t);
                disto_inject(ckt, B, Bp, disto_three_var(mode, d, t, X, Y, disto_inputs(job, mode, B, Bp)));
            }
            kernel_coeffs2(here->qbe_taylor, d, t);
            // Charge groups pass through disto_charge_current with omega before injection, whereas
            // the current groups above go in directly.
            disto_inject(ckt, Bp, Ep, disto_charge_current(omega, disto_three_var(mode, d, t, X, Y, none)));
            const double *g = here->qbx_taylor;
            // g[0], the linear capacitance, is not passed on; only the second- and third-order
            // coefficients give distortion currents.
            disto_inject(ckt, B, Cp, disto_charge_current(omega, disto_one_var(mode, g[1], g[2], disto_inputs(job, mode, B, Cp))));
            g = here->qbc_taylor;
            disto_inject(ckt, Bp, Cp, disto_charge_current(omega, disto_one_var(mode, g[1], g[2], Y)));
            g = here->qcs_taylor;
            disto_inject(ckt, S, Cp, disto_charge_current(omega, disto_one_var(mode, g[1], g[2], disto_inputs(job, mode, S, Cp))));
        }
    }
    return OK;
}
