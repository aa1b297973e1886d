// JFET distortion: Taylor coefficients of the square-law drain current, the gate junctions and
// the depletion charges at the operating point, and the currents they inject at each product.
#include <cmath>

#include "devices/semiconductor/devdisto.h"
#include "devices/semiconductor/jfet/jfetdefs.h"
#include "kernel/distoan.h"

namespace {

// Second- and third-order terms of a gate junction's current at v.
void junction_terms(double v, double csat, double vt, double gmin, double *c2, double *c3)
{
    // Five thermal voltages into reverse bias the exponential has fallen to exp(-5), about 0.007
    // of its zero-bias value, and both terms are taken as zero.
    if (v > -5.0 * vt) {
        // The gmin leak is linear in v and has no curvature, so it is subtracted again below: c2
        // is I''/2 = csat*exp(v/vt)/(2*vt^2), and c3 is I'''/6, which is c2/(3*vt).
        const double g1 = csat * std::exp(v / vt) / vt + gmin;
        *c2 = (g1 - gmin) / (2.0 * vt);
        *c3 = *c2 / (3.0 * vt);
    } else {
        *c2 = *c3 = 0.0;
    }
}

// Second- and third-order terms of a depletion charge at v.
void charge_terms(double v, double czero, const JFETinstance *here, const JFETmodel *m, double *c2, double *c3)
{
    const double pb = here->tGatePot;
    // Below tDepCap the terms are Q''/2 and Q'''/6 of a charge whose capacitance is czero/sqrt(1 -
    // v/pb). With pb = 1 and v = -3, u is 4, c is czero/2, c2 is czero/32 and c3 is czero/256.
    // Above it the capacitance is a straight line in v, so c2 is constant and c3 vanishes. u stays
    // positive as long as tDepCap is below pb.
    if (v < here->tDepCap) {
        const double u = 1.0 - v / pb;
        const double c = czero / std::sqrt(u);
        *c2 = c / (4.0 * pb * u);
        *c3 = *c2 / (2.0 * pb * u);
    } else {
        *c2 = 0.5 * (czero / m->f2) / (2.0 * pb);
        *c3 = 0.0;
    }
}

}  // namespace

ErrorCode JFETdistoSetup(Model *models, SimCircuit *ckt)
{
    const double sixth = 1.0 / 6.0;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<JFETmodel *>(mm);
        const double type = m->type;
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            const double *v = ckt->rhsOld;
            const double betaArea = m->beta * here->area;
            const double csat = here->tSatCur * here->area;
            const double vt = CKT_K_OVER_Q * here->temp;
            const double vgsT = type * (v[i->nodes[1]] - v[here->sourcePrimeNode]);
            const double vgdT = type * (v[i->nodes[1]] - v[here->drainPrimeNode]);
            double vgs = vgsT, vds = vgsT - vgdT;
            here->distoMode = 1;
            // The channel expressions need vds >= 0, so a reversed channel is evaluated with drain
            // and source exchanged: vgsT = -1 and vgdT = 1 give vds = -2, which becomes vds = 2
            // with vgs = 1.
            if (vds < 0.0) {
                vds = -vds;
                vgs = vgdT;
                here->distoMode = -1;
            }

            // derivatives of Id(x = vgs, z = vds): a xx, b zz, c xz, d xxx, e zzz, f xxz, g xzz
            double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
            const double vgst = vgs - m->vt0;
            const double lambda = m->lambda;
            // At or below threshold all derivatives stay zero. Saturation differentiates
            // betaArea*vgst^2*(1 + lambda*vds), the other case betaArea*vds*(2*vgst - vds)*(1 +
            // lambda*vds). Neither is cubic in vgs, so d is not set.
            if (vgst > 0.0 && vgst <= vds) {
                a = 2.0 * betaArea * (1.0 + lambda * vds);
                c = 2.0 * lambda * betaArea * vgst;
                f = 2.0 * lambda * betaArea;
            } else if (vgst > vds) {
                b = 2.0 * betaArea * ((2.0 * vgst - 3.0 * vds) * lambda - 1.0);
                c = 2.0 * betaArea * (1.0 + 2.0 * lambda * vds);
                e = -6.0 * lambda * betaArea;
                g = 4.0 * lambda * betaArea;
            }
            // Chain rule back to the real terminals: the current is minus the forward one taken at
            // (x - z, -z). The whole new set is computed before any letter is overwritten, because
            // the formulas share the old values.
            if (here->distoMode == -1) {
                const double a2 = -a, b2 = -(2.0 * c + b + a), c2 = c + a;
                const double d2 = -d, e2 = 3.0 * (g + f) + e + d, f2 = f + d, g2 = -(2.0 * f + g + d);
                a = a2, b = b2, c = c2, d = d2, e = e2, f = f2, g = g2;
            }
            // The factors 1/2 and 1/6 turn derivatives into Taylor coefficients. Flipping the sign
            // of voltages and current together changes only the even orders, so type appears on
            // the second-order terms and not on the third-order ones.
            here->cdr_x2 = 0.5 * type * a;
            here->cdr_z2 = 0.5 * type * b;
            here->cdr_xz = type * c;
            here->cdr_x3 = sixth * d;
            here->cdr_z3 = sixth * e;
            here->cdr_x2z = 0.5 * f;
            here->cdr_xz2 = 0.5 * g;

            // the junctions and charges at their own terminal pairs, whichever way the channel runs
            junction_terms(vgsT, csat, vt, ckt->gmin, &here->ggs2, &here->ggs3);
            junction_terms(vgdT, csat, vt, ckt->gmin, &here->ggd2, &here->ggd3);
            charge_terms(vgsT, here->tCGS * here->area, here, m, &here->capgs2, &here->capgs3);
            charge_terms(vgdT, here->tCGD * here->area, here, m, &here->capgd2, &here->capgd3);
            here->ggs2 *= type;
            here->ggd2 *= type;
            here->capgs2 *= type;
            here->capgd2 *= type;
        }
    }
    return OK;
}

ErrorCode JFETdisto(int mode, Model *models, SimCircuit *ckt)
{
    // The setup pass has to run first at the present operating point, since all the coefficients
    // used below are read back from the instance.
    if (mode == DISTO_SETUP) return JFETdistoSetup(models, ckt);
    if (mode < DISTO_2F1 || mode > DISTO_2F1MINUSF2) return E_BADPARM;
    const DistoJob *job = disto_running_job(ckt);
    if (!job) return OK;
    const bool third = mode == DISTO_3F1 || mode == DISTO_2F1MINUSF2;
    const DistoInputs none{};
    for (Model *mm = models; mm; mm = mm->next) {
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            const int g = i->nodes[1], dp = here->drainPrimeNode, sp = here->sourcePrimeNode;
            const DistoInputs x = disto_inputs(job, mode, g, sp);
            const DistoInputs z = disto_inputs(job, mode, dp, sp);
            const DistoInputs y = disto_difference(x, z);  // vgd

            // Three variables have six second-order and ten third-order products. Only those in x
            // and z are filled, three and four of them, as the third input is none.
            const double d2[6] = {here->cdr_x2, here->cdr_z2, 0.0, here->cdr_xz, 0.0, 0.0};
            const double d3[10] = {here->cdr_x3, here->cdr_z3, 0.0, here->cdr_x2z, 0.0,
                                   here->cdr_xz2, 0.0, 0.0, 0.0, 0.0};
            disto_inject(ckt, dp, sp, disto_three_var(mode, d2, d3, x, z, none));
            disto_inject(ckt, g, sp, disto_one_var(mode, here->ggs2, third ? here->ggs3 : 0.0, x));
            disto_inject(ckt, g, dp, disto_one_var(mode, here->ggd2, third ? here->ggd3 : 0.0, y));
            // The Taylor terms of a charge give a charge, which has to be turned into a current at
            // ckt->omega before it can be injected.
            disto_inject(ckt, g, sp,
                         disto_charge_current(ckt->omega,
                                              disto_one_var(mode, here->capgs2, third ? here->capgs3 : 0.0, x)));
            disto_inject(ckt, g, dp,
                         disto_charge_current(ckt->omega,
                                              disto_one_var(mode, here->capgd2, third ? here->capgd3 : 0.0, y)));
        }
    }
    return OK;
}
