// The bipolar transistor's AC admittance at the circuit's angular frequency, with the excess-phase
// rotation of its transconductance, from the operating point the small-signal load left.
#include <cmath>

#include "devices/semiconductor/bjt/bjtdefs.h"

// Walks the instances of each model and adds their small-signal admittances to the matrix cells,
// conductances in the real half and capacitances times omega in the imaginary half. The values
// come from each instance's slots in states[0], so the small-signal load must have filled them
// first; only the collector and emitter series conductances are formed here, as model value times
// area. The cells accumulate, so a second call without clearing the matrix would double the
// entries.
ErrorCode BJTacLoad(Model *models, SimCircuit *ckt)
{
    const double omega = ckt->omega;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *h = reinterpret_cast<BJTinstance *>(i);
            const double *x0 = ckt->states[0] + i->stateOffset;
            const double gcpr = m->collectorConduct * h->area;
            const double gepr = m->emitterConduct * h->area;
            const double gpi = x0[BJT_GPI], gmu = x0[BJT_GMU], go = x0[BJT_GO], gx = x0[BJT_GX];
            double gm = x0[BJT_GM];
            double xgm = 0.0;
            const double td = m->excessPhaseFactor;
            if (td != 0.0) {
                const double arg = td * omega;
                // gm holds the sum gm + go during the rotation, and xgm must be taken before the
                // cosine line overwrites it. With gm 0.04, go 0.001 and arg 0.5, xgm is about
                // -0.0197 and gm ends near 0.0350.
                gm = gm + go;
                xgm = -gm * std::sin(arg);
                gm = gm * std::cos(arg) - go;
            }
            const double xcpi = x0[BJT_CQBE] * omega;
            const double xcmu = x0[BJT_CQBC] * omega;
            const double xcbx = x0[BJT_CQBX] * omega;
            const double xccs = x0[BJT_CQCS] * omega;
            const double xcmcb = x0[BJT_CEXBC] * omega;

            bjt_add_cell(h->colColPtr, gcpr, 0.0);
            bjt_add_cell(h->baseBasePtr, gx, xcbx);
            bjt_add_cell(h->emitEmitPtr, gepr, 0.0);
            bjt_add_cell(h->colPrimeColPrimePtr, gmu + go + gcpr, xcmu + xccs + xcbx);
            bjt_add_cell(h->basePrimeBasePrimePtr, gx + gpi + gmu, xcpi + xcmu + xcmcb);
            bjt_add_cell(h->emitPrimeEmitPrimePtr, gpi + gepr + gm + go, xcpi + xgm);
            bjt_add_cell(h->colColPrimePtr, -gcpr, 0.0);
            bjt_add_cell(h->colPrimeColPtr, -gcpr, 0.0);
            bjt_add_cell(h->baseBasePrimePtr, -gx, 0.0);
            bjt_add_cell(h->basePrimeBasePtr, -gx, 0.0);
            bjt_add_cell(h->emitEmitPrimePtr, -gepr, 0.0);
            bjt_add_cell(h->emitPrimeEmitPtr, -gepr, 0.0);
            bjt_add_cell(h->colPrimeBasePrimePtr, -gmu + gm, -xcmu + xgm);
            bjt_add_cell(h->colPrimeEmitPrimePtr, -gm - go, -xgm);
            bjt_add_cell(h->basePrimeColPrimePtr, -gmu, -xcmu - xcmcb);
            bjt_add_cell(h->basePrimeEmitPrimePtr, -gpi, -xcpi);
            // The BJT_CEXBC term enters the base-prime and emitter-prime rows with opposite signs,
            // so every row and column still sums to zero.
            bjt_add_cell(h->emitPrimeColPrimePtr, -go, xcmcb);
            bjt_add_cell(h->emitPrimeBasePrimePtr, -gpi - gm, -xcpi - xgm - xcmcb);
            bjt_add_cell(h->substSubstPtr, 0.0, xccs);
            bjt_add_cell(h->colPrimeSubstPtr, 0.0, -xccs);
            bjt_add_cell(h->substColPrimePtr, 0.0, -xccs);
            bjt_add_cell(h->baseColPrimePtr, 0.0, -xcbx);
            bjt_add_cell(h->colPrimeBasePtr, 0.0, -xcbx);
        }
    }
    return OK;
}
