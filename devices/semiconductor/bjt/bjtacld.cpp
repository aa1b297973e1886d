// The bipolar transistor's AC admittance at the circuit's angular frequency, with the excess-phase
// rotation of its transconductance, from the operating point the small-signal load left.
#include <cmath>

#include "devices/semiconductor/bjt/bjtdefs.h"

namespace {

// Adds a complex value into a cell of the real/imaginary pair.
inline void add(double *cell, double re, double im)
{
    cell[0] += re;
    cell[1] += im;
}

}  // namespace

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
                gm = gm + go;
                xgm = -gm * std::sin(arg);
                gm = gm * std::cos(arg) - go;
            }
            const double xcpi = x0[BJT_CQBE] * omega;
            const double xcmu = x0[BJT_CQBC] * omega;
            const double xcbx = x0[BJT_CQBX] * omega;
            const double xccs = x0[BJT_CQCS] * omega;
            const double xcmcb = x0[BJT_CEXBC] * omega;

            add(h->colColPtr, gcpr, 0.0);
            add(h->baseBasePtr, gx, xcbx);
            add(h->emitEmitPtr, gepr, 0.0);
            add(h->colPrimeColPrimePtr, gmu + go + gcpr, xcmu + xccs + xcbx);
            add(h->basePrimeBasePrimePtr, gx + gpi + gmu, xcpi + xcmu + xcmcb);
            add(h->emitPrimeEmitPrimePtr, gpi + gepr + gm + go, xcpi + xgm);
            add(h->colColPrimePtr, -gcpr, 0.0);
            add(h->colPrimeColPtr, -gcpr, 0.0);
            add(h->baseBasePrimePtr, -gx, 0.0);
            add(h->basePrimeBasePtr, -gx, 0.0);
            add(h->emitEmitPrimePtr, -gepr, 0.0);
            add(h->emitPrimeEmitPtr, -gepr, 0.0);
            add(h->colPrimeBasePrimePtr, -gmu + gm, -xcmu + xgm);
            add(h->colPrimeEmitPrimePtr, -gm - go, -xgm);
            add(h->basePrimeColPrimePtr, -gmu, -xcmu - xcmcb);
            add(h->basePrimeEmitPrimePtr, -gpi, -xcpi);
            add(h->emitPrimeColPrimePtr, -go, xcmcb);
            add(h->emitPrimeBasePrimePtr, -gpi - gm, -xcpi - xgm - xcmcb);
            add(h->substSubstPtr, 0.0, xccs);
            add(h->colPrimeSubstPtr, 0.0, -xccs);
            add(h->substColPrimePtr, 0.0, -xccs);
            add(h->baseColPrimePtr, 0.0, -xcbx);
            add(h->colPrimeBasePtr, 0.0, -xcbx);
        }
    }
    return OK;
}
