// The bipolar transistor's pole-zero admittance at a complex frequency s, from the operating
// point the small-signal load left in the state slots.
#include "devices/semiconductor/bjt/bjtdefs.h"

namespace {

// Adds a complex value into a cell of the real/imaginary pair.
inline void add(double *cell, double re, double im)
{
    cell[0] += re;
    cell[1] += im;
}

}  // namespace

ErrorCode BJTpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    const double sr = s->real, si = s->imag;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *h = reinterpret_cast<BJTinstance *>(i);
            const double *x0 = ckt->states[0] + i->stateOffset;
            const double gcpr = m->collectorConduct * h->area;
            const double gepr = m->emitterConduct * h->area;
            const double gpi = x0[BJT_GPI], gmu = x0[BJT_GMU], gm = x0[BJT_GM], go = x0[BJT_GO], gx = x0[BJT_GX];
            const double cpi = x0[BJT_CQBE], cmu = x0[BJT_CQBC], cbx = x0[BJT_CQBX], ccs = x0[BJT_CQCS];
            const double cmcb = x0[BJT_CEXBC];

            add(h->colColPtr, gcpr, 0.0);
            add(h->baseBasePtr, gx + sr * cbx, si * cbx);
            add(h->emitEmitPtr, gepr, 0.0);
            add(h->colPrimeColPrimePtr, gmu + go + gcpr + sr * (cmu + ccs + cbx), si * (cmu + ccs + cbx));
            add(h->basePrimeBasePrimePtr, gx + gpi + gmu + sr * (cpi + cmu + cmcb), si * (cpi + cmu + cmcb));
            add(h->emitPrimeEmitPrimePtr, gpi + gepr + gm + go + sr * cpi, si * cpi);
            add(h->colColPrimePtr, -gcpr, 0.0);
            add(h->colPrimeColPtr, -gcpr, 0.0);
            add(h->baseBasePrimePtr, -gx, 0.0);
            add(h->basePrimeBasePtr, -gx, 0.0);
            add(h->emitEmitPrimePtr, -gepr, 0.0);
            add(h->emitPrimeEmitPtr, -gepr, 0.0);
            add(h->colPrimeBasePrimePtr, -gmu + gm - sr * cmu, -si * cmu);
            add(h->colPrimeEmitPrimePtr, -gm - go, 0.0);
            add(h->basePrimeColPrimePtr, -gmu - sr * (cmu + cmcb), -si * (cmu + cmcb));
            add(h->basePrimeEmitPrimePtr, -gpi - sr * cpi, -si * cpi);
            add(h->emitPrimeColPrimePtr, -go + sr * cmcb, si * cmcb);
            add(h->emitPrimeBasePrimePtr, -gpi - gm - sr * (cpi + cmcb), -si * (cpi + cmcb));
            add(h->substSubstPtr, sr * ccs, si * ccs);
            add(h->colPrimeSubstPtr, -sr * ccs, -si * ccs);
            add(h->substColPrimePtr, -sr * ccs, -si * ccs);
            add(h->baseColPrimePtr, -sr * cbx, -si * cbx);
            add(h->colPrimeBasePtr, -sr * cbx, -si * cbx);
        }
    }
    return OK;
}
