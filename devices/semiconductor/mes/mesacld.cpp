// MES small-signal stamps: the operating point's conductances with the gate capacitances times
// j omega in AC, times the complex frequency s in pole-zero.
#include "devices/semiconductor/mes/mesdefs.h"

// The conductances of the load's table, and the capacitances times (sr + j si).
static void stamp(MESinstance *here, const MESmodel *model, const double *x, double sr, double si)
{
    const double area = here->area;
    const double gdpr = model->gd * area, gspr = model->gs * area;
    const double gm = x[MES_GM], gds = x[MES_GDS], ggs = x[MES_GGS], ggd = x[MES_GGD];
    // The charge slots must hold capacitances by the time this runs; leftover charges would be
    // stamped as if they were farads.
    const double cgs = x[MES_QGS], cgd = x[MES_QGD];
    // Element 0 of a matrix cell is the real part and element 1 the imaginary part. In AC sr is 0,
    // so 1 pF at omega = 1e9 adds just 1e-3 to the imaginary part.
    const double ygsRe = cgs * sr, ygsIm = cgs * si;
    const double ygdRe = cgd * sr, ygdIm = cgd * si;

    // Cells are added to and not assigned, because devices on the same nodes share them. The
    // entries of every row and every column sum to zero, so a changed term needs its counterparts
    // changed too.
    here->drainDrainPrimePtr[0] -= gdpr;
    here->gateDrainPrimePtr[0] -= ggd + ygdRe;
    here->gateDrainPrimePtr[1] -= ygdIm;
    here->gateSourcePrimePtr[0] -= ggs + ygsRe;
    here->gateSourcePrimePtr[1] -= ygsIm;
    here->sourceSourcePrimePtr[0] -= gspr;
    here->drainPrimeDrainPtr[0] -= gdpr;
    // The channel current gm (vg - vs') leaves drain prime and enters source prime, hence plus gm
    // here and minus gm in the source prime row.
    here->drainPrimeGatePtr[0] += gm - ggd - ygdRe;
    here->drainPrimeGatePtr[1] -= ygdIm;
    here->drainPrimeSourcePrimePtr[0] += -gds - gm;
    here->sourcePrimeGatePtr[0] += -ggs - gm - ygsRe;
    here->sourcePrimeGatePtr[1] -= ygsIm;
    here->sourcePrimeSourcePtr[0] -= gspr;
    here->sourcePrimeDrainPrimePtr[0] -= gds;
    here->drainDrainPtr[0] += gdpr;
    here->gateGatePtr[0] += ggs + ggd + ygsRe + ygdRe;
    here->gateGatePtr[1] += ygsIm + ygdIm;
    here->sourceSourcePtr[0] += gspr;
    here->drainPrimeDrainPrimePtr[0] += ggd + gds + gdpr + ygdRe;
    here->drainPrimeDrainPrimePtr[1] += ygdIm;
    here->sourcePrimeSourcePrimePtr[0] += gspr + gm + ggs + gds + ygsRe;
    here->sourcePrimeSourcePrimePtr[1] += ygsIm;
}

static void stamp_all(Model *models, SimCircuit *ckt, double sr, double si)
{
    // Both analyses come through here and differ just in the complex frequency passed in.
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<MESmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next)
            stamp(reinterpret_cast<MESinstance *>(i), model, ckt->states[0] + i->stateOffset, sr, si);
    }
}

ErrorCode MESacLoad(Model *models, SimCircuit *ckt)
{
    stamp_all(models, ckt, 0.0, ckt->omega);
    return OK;
}

ErrorCode MESpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    stamp_all(models, ckt, s->real, s->imag);
    return OK;
}
