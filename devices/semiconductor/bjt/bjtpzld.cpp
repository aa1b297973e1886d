// The bipolar transistor's pole-zero admittance at a complex frequency s, from the operating
// point the small-signal load left in the state slots.
#include "devices/semiconductor/bjt/bjtdefs.h"

// Adds G + sC to the matrix, a real and an imaginary part per cell. The cell pointers must come
// from BJTsetup, the conductances from BJTtemp, and states[0] must already hold the small-signal
// values, since none of this is checked here. In each row and column the contributions cancel to
// zero, which is a handy test after changing a term.
ErrorCode BJTpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    const double sr = s->real, si = s->imag;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *h = reinterpret_cast<BJTinstance *>(i);
            const double *x0 = ckt->states[0] + i->stateOffset;
            // Conductance grows with area: rc = 10 ohm and area 2 give 0.2 S.
            const double gcpr = m->collectorConduct * h->area;
            const double gepr = m->emitterConduct * h->area;
            const double gpi = x0[BJT_GPI], gmu = x0[BJT_GMU], gm = x0[BJT_GM], go = x0[BJT_GO], gx = x0[BJT_GX];
            const double cpi = x0[BJT_CQBE], cmu = x0[BJT_CQBC], cbx = x0[BJT_CQBX], ccs = x0[BJT_CQCS];
            // This one is a transcapacitance: the voltage from inner base to inner collector
            // drives a current from inner base to inner emitter. It therefore appears in those two
            // rows and not in the collector's.
            const double cmcb = x0[BJT_CEXBC];

            bjt_add_cell(h->colColPtr, gcpr, 0.0);
            bjt_add_cell(h->baseBasePtr, gx + sr * cbx, si * cbx);
            bjt_add_cell(h->emitEmitPtr, gepr, 0.0);
            bjt_add_cell(h->colPrimeColPrimePtr, gmu + go + gcpr + sr * (cmu + ccs + cbx), si * (cmu + ccs + cbx));
            bjt_add_cell(h->basePrimeBasePrimePtr, gx + gpi + gmu + sr * (cpi + cmu + cmcb), si * (cpi + cmu + cmcb));
            bjt_add_cell(h->emitPrimeEmitPrimePtr, gpi + gepr + gm + go + sr * cpi, si * cpi);
            bjt_add_cell(h->colColPrimePtr, -gcpr, 0.0);
            bjt_add_cell(h->colPrimeColPtr, -gcpr, 0.0);
            bjt_add_cell(h->baseBasePrimePtr, -gx, 0.0);
            bjt_add_cell(h->basePrimeBasePtr, -gx, 0.0);
            bjt_add_cell(h->emitEmitPrimePtr, -gepr, 0.0);
            bjt_add_cell(h->emitPrimeEmitPtr, -gepr, 0.0);
            // The gm term has no counterpart in the mirrored base-collector cell, so the matrix is
            // not symmetric.
            bjt_add_cell(h->colPrimeBasePrimePtr, -gmu + gm - sr * cmu, -si * cmu);
            bjt_add_cell(h->colPrimeEmitPrimePtr, -gm - go, 0.0);
            bjt_add_cell(h->basePrimeColPrimePtr, -gmu - sr * (cmu + cmcb), -si * (cmu + cmcb));
            bjt_add_cell(h->basePrimeEmitPrimePtr, -gpi - sr * cpi, -si * cpi);
            bjt_add_cell(h->emitPrimeColPrimePtr, -go + sr * cmcb, si * cmcb);
            bjt_add_cell(h->emitPrimeBasePrimePtr, -gpi - gm - sr * (cpi + cmcb), -si * (cpi + cmcb));
            // The substrate is tied to the inner collector by ccs alone, so at s = 0 this device
            // adds nothing to the substrate row.
            bjt_add_cell(h->substSubstPtr, sr * ccs, si * ccs);
            bjt_add_cell(h->colPrimeSubstPtr, -sr * ccs, -si * ccs);
            bjt_add_cell(h->substColPrimePtr, -sr * ccs, -si * ccs);
            bjt_add_cell(h->baseColPrimePtr, -sr * cbx, -si * cbx);
            bjt_add_cell(h->colPrimeBasePtr, -sr * cbx, -si * cbx);
        }
    }
    return OK;
}
