// Capacitor loads: the integrated charge in the transient, the susceptance in AC and s C in
// pole-zero, and the truncation-error limit its charge puts on the time step.
#include "devices/elements/capacitor/capdefs.h"
#include "kernel/cktinteg.h"

// The trapezoidal load of every capacitor at order 1 or 2, with the choices of mode, method and
// order made once for the pass; the same operations as the companion model's in the same order.
template <int order>
static void trap_load(Model *models, SimCircuit *ckt, bool useIc, bool initTran)
{
    double *s0 = ckt->states[0];
    double *s1 = ckt->states[1];
    const double *old = ckt->rhsOld;
    double *rhs = ckt->rhs;
    const double a0 = ckt->integCoeff[0], a1 = ckt->integCoeff[1];
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CAPinstance *>(i);
            const int q = here->head.stateOffset;
            const int pos = here->head.nodes[0], neg = here->head.nodes[1];
            // Voltage at the previous iterate, or the initial condition when the caller has found
            // that it applies.
            const double v = useIc ? here->initCond : old[pos] - old[neg];
            const double charge = here->capac * v;
            s0[q] = charge;
            // The first transient step has no past. Storing the charge as its own predecessor,
            // before the current is formed, makes the charge difference zero at order 2 instead of
            // a jump from an old value.
            if (initTran) s1[q] = charge;
            const double current =
                order == 1 ? a0 * charge + a1 * s1[q] : a0 * (charge - s1[q]) - a1 * s1[q + 1];
            s0[q + 1] = current;
            // The present current likewise becomes the past one, which the order 2 formula reads
            // at the next step.
            if (initTran) s1[q + 1] = current;
            const double geq = a0 * here->capac;
            // The current is loaded as geq*v + ceq. With C = 1e-6, a0 = 1e6, a1 = -1e6, a past
            // charge of 1.5e-6 and v = 2, order 1 gives a current of 2 - 1.5 = 0.5, geq = 1 and
            // ceq = 0.5 - 2 = -1.5; at v = 2 this returns 0.5.
            const double ceq = current - a0 * charge;
            *here->posPosPtr += geq;
            *here->negNegPtr += geq;
            *here->posNegPtr -= geq;
            *here->negPosPtr -= geq;
            // geq*v stands in the matrix, so the constant part goes to the right-hand side with
            // its sign reversed at C+ and unchanged at C-.
            rhs[pos] -= ceq;
            rhs[neg] += ceq;
        }
    }
}

ErrorCode CAPload(Model *models, SimCircuit *ckt)
{
    const uint32_t mode = ckt->mode;
    // an open circuit in DC
    if (!(mode & (MODE_TRAN | MODE_AC | MODE_TRANOP))) return OK;
    // The initial condition replaces the solved voltage in two cases: the junction-initialising
    // pass of a DC solution, and the first transient step when the user asked for initial
    // conditions.
    const bool useIc = ((mode & MODE_DC) && (mode & MODE_INITJCT)) || ((mode & MODE_UIC) && (mode & MODE_INITTRAN));
    // False for a transient operating point alone, which passes the test above but is still an
    // open circuit: its charge is recorded and nothing is stamped.
    const bool integrate = (mode & (MODE_TRAN | MODE_AC)) != 0;
    // Other methods and orders take the general loop below, which calls the integrator for each
    // capacitor and can return its error.
    if (integrate && ckt->method == 1 && (ckt->order == 1 || ckt->order == 2)) {
        const bool initTran = (mode & MODE_INITTRAN) != 0;
        if (ckt->order == 1)
            trap_load<1>(models, ckt, useIc, initTran);
        else
            trap_load<2>(models, ckt, useIc, initTran);
        return OK;
    }
    double *s0 = ckt->states[0];
    double *s1 = ckt->states[1];

    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CAPinstance *>(i);
            const int q = here->head.stateOffset;
            const int pos = here->head.nodes[0], neg = here->head.nodes[1];
            double v = useIc ? here->initCond : ckt->rhsOld[pos] - ckt->rhsOld[neg];
            s0[q] = here->capac * v;
            if (!integrate) continue;
            // Has to precede the integration, which would otherwise use an unset past charge on
            // the first step.
            if (mode & MODE_INITTRAN) s1[q] = s0[q];
            double geq = 0.0, ceq = 0.0;
            ErrorCode err = ni_integrate_step(ckt, &geq, &ceq, here->capac, q);
            if (err != OK) return err;
            // The integrator leaves the current in slot q+1; on the first step it also becomes the
            // past current.
            if (mode & MODE_INITTRAN) s1[q + 1] = s0[q + 1];
            *here->posPosPtr += geq;
            *here->negNegPtr += geq;
            *here->posNegPtr -= geq;
            *here->negPosPtr -= geq;
            ckt->rhs[pos] -= ceq;
            ckt->rhs[neg] += ceq;
        }
    }
    return OK;
}

ErrorCode CAPacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CAPinstance *>(i);
            // The admittance is j*omega*C, so only the imaginary parts, at index 1, change. For
            // 1e-9 F at omega = 1e6 the susceptance is 1e-3 S.
            double x = here->capac * ckt->omega;
            here->posPosPtr[1] += x;
            here->negNegPtr[1] += x;
            here->posNegPtr[1] -= x;
            here->negPosPtr[1] -= x;
        }
    }
    return OK;
}

ErrorCode CAPpzLoad(Model *models, SimCircuit *, ParmComplex *s)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CAPinstance *>(i);
            // s*C for a complex s, with the real and imaginary products added to their own halves
            // of each cell. Nothing goes to the right-hand side.
            double re = here->capac * s->real, im = here->capac * s->imag;
            here->posPosPtr[0] += re;
            here->posPosPtr[1] += im;
            here->negNegPtr[0] += re;
            here->negNegPtr[1] += im;
            here->posNegPtr[0] -= re;
            here->posNegPtr[1] -= im;
            here->negPosPtr[0] -= re;
            here->negPosPtr[1] -= im;
        }
    }
    return OK;
}

ErrorCode CAPtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    // Each capacitor passes its charge slot and the shared timeStep, so the limits accumulate in
    // one value over the whole list.
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next) ckt_trunc_charge(i->stateOffset, ckt, timeStep);
    return OK;
}
