// Inductor loads: the fluxes with every mutual coupling, their integration and the branch
// stamps in the transient; j omega L and j omega M in AC; s L and s M in pole-zero; and the
// truncation-error limit of the fluxes.
#include "devices/elements/inductor/inddefs.h"
#include "kernel/cktinteg.h"

// The flux is recomputed except in DC and in the predictor state, where the extrapolated one stands.
static bool sets_flux(uint32_t mode)
{
    return !(mode & (MODE_INITPRED | MODE_DC));
}

// Works in three passes whose order matters: each inductor's own flux is assigned, the couplings
// add their share, then the finished flux is integrated and stamped. Because the first pass
// assigns, repeated iterations do not pile up the second pass's additions. With L1 = 2, i1 = 3, M
// = 1 and i2 = 4, inductor 1's flux goes to 6, then 10.
ErrorCode INDload(Model *models, SimCircuit *ckt)
{
    const uint32_t mode = ckt->mode;
    double *s0 = ckt->states[0];
    double *s1 = ckt->states[1];

    if (sets_flux(mode)) {
        const bool useIc = (mode & MODE_UIC) && (mode & MODE_INITTRAN);
        for (Model *m = models; m; m = m->next) {
            for (Instance *i = m->instances; i; i = i->next) {
                auto *here = reinterpret_cast<INDinstance *>(i);
                if (useIc) {
                    s0[i->stateOffset] = here->induct * here->initCond;
                    // The initial current also goes into rhsOld, because the coupling pass reads
                    // the partner's current from there and would otherwise miss it.
                    ckt->rhsOld[here->branch] = here->initCond;
                } else {
                    s0[i->stateOffset] = here->induct * ckt->rhsOld[here->branch];
                }
            }
        }
    }

    // Only the transient has an integration coefficient of its own: in DC a stale one from an
    // earlier transient would couple the shorted branches.
    const double ag0 = (mode & MODE_TRAN) ? ckt->integCoeff[0] : 0.0;
    for (Model *m = ind_models_of(ckt, "mutual"); m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MUTinstance *>(i);
            // The extrapolated flux already contains the mutual share, so adding it again in the
            // predictor state would count it twice.
            if (sets_flux(mode)) {
                s0[here->ind1->head.stateOffset] += here->factor * ckt->rhsOld[here->ind2->branch];
                s0[here->ind2->head.stateOffset] += here->factor * ckt->rhsOld[here->ind1->branch];
            }
            *here->br1Br2Ptr -= here->factor * ag0;
            *here->br2Br1Ptr -= here->factor * ag0;
        }
    }

    for (Model *m = ind_models_of(ckt, "Inductor"); m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<INDinstance *>(i);
            const int q = i->stateOffset;
            double geq = 0.0, ceq = 0.0;
            // In DC both geq and ceq stay zero, which leaves the branch equation V(L+) - V(L-) =
            // 0, a short circuit.
            if (!(mode & MODE_DC)) {
                // The first transient step has no earlier flux, so the present one serves as its
                // past; it has to be there before the integration reads the history.
                if (mode & MODE_INITTRAN) s1[q] = s0[q];
                ErrorCode err = ni_integrate_step(ckt, &geq, &ceq, here->induct, q);
                if (err != OK) return err;
            }
            ckt->rhs[here->branch] += ceq;
            // The integration fills the derivative slot, so copying it into the past state can
            // only follow that call.
            if (mode & MODE_INITTRAN) s1[q + 1] = s0[q + 1];
            *here->posBrPtr += 1.0;
            *here->negBrPtr -= 1.0;
            *here->brPosPtr += 1.0;
            *here->brNegPtr -= 1.0;
            *here->brBrPtr -= geq;
        }
    }
    return OK;
}

ErrorCode INDacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<INDinstance *>(i);
            *here->posBrPtr += 1.0;
            *here->negBrPtr -= 1.0;
            *here->brPosPtr += 1.0;
            *here->brNegPtr -= 1.0;
            // Index 1 is the imaginary half of the cell. 1 mH at omega = 1000 subtracts 1, and the
            // row reads V(L+) - V(L-) - j omega L i = 0.
            here->brBrPtr[1] -= here->induct * ckt->omega;
        }
    }
    return OK;
}

ErrorCode MUTacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MUTinstance *>(i);
            // A coupling touches the off-diagonal cells alone; INDacLoad writes the diagonal ones.
            double x = here->factor * ckt->omega;
            here->br1Br2Ptr[1] -= x;
            here->br2Br1Ptr[1] -= x;
        }
    }
    return OK;
}

ErrorCode INDpzLoad(Model *models, SimCircuit *, ParmComplex *s)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<INDinstance *>(i);
            *here->posBrPtr += 1.0;
            *here->negBrPtr -= 1.0;
            *here->brPosPtr += 1.0;
            *here->brNegPtr -= 1.0;
            // Both halves of s count, with their signs: L = 2 and s = -3 + 4j add 6 to the real
            // half and take 8 from the imaginary one.
            here->brBrPtr[0] -= here->induct * s->real;
            here->brBrPtr[1] -= here->induct * s->imag;
        }
    }
    return OK;
}

ErrorCode MUTpzLoad(Model *models, SimCircuit *, ParmComplex *s)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MUTinstance *>(i);
            here->br1Br2Ptr[0] -= here->factor * s->real;
            here->br1Br2Ptr[1] -= here->factor * s->imag;
            here->br2Br1Ptr[0] -= here->factor * s->real;
            here->br2Br1Ptr[1] -= here->factor * s->imag;
        }
    }
    return OK;
}

ErrorCode INDtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    // The flux slot already includes the mutual terms added by INDload, so one call per inductor
    // covers the couplings too.
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next) ckt_trunc_charge(i->stateOffset, ckt, timeStep);
    return OK;
}
