// The bipolar transistor's noise slot: thermal noise of rc, rb and re, shot noise of the collector
// and base currents, flicker noise of the base current, and their per-instance totals.
#include <cmath>

#include "devices/semiconductor/bjt/bjtdefs.h"
#include "kernel/noisedefs.h"

namespace {

enum { RCNOIZ, RBNOIZ, RENOIZ, ICNOIZ, IBNOIZ, FLNOIZ, TOTNOIZ };

const char *const suffixes[BJT_NSRCS] = {".rc", ".rb", ".re", ".ic", ".ib", ".1overf", ""};

// The densities of one instance's sources at the present frequency, and their total.
void densities(SimCircuit *ckt, const BJTmodel *m, const BJTinstance *h, double freq, double *dens,
               double *lnDens)
{
    const Instance *i = &h->head;
    const double *x0 = ckt->states[0] + i->stateOffset;
    const int C = i->nodes[0], B = i->nodes[1], E = i->nodes[2];
    const int Cp = h->colPrimeNode, Bp = h->basePrimeNode, Ep = h->emitPrimeNode;
    noise_eval_source(&dens[RCNOIZ], &lnDens[RCNOIZ], ckt, THERMNOISE, Cp, C, m->collectorConduct * h->area);
    noise_eval_source(&dens[RBNOIZ], &lnDens[RBNOIZ], ckt, THERMNOISE, Bp, B, x0[BJT_GX]);
    noise_eval_source(&dens[RENOIZ], &lnDens[RENOIZ], ckt, THERMNOISE, Ep, E, m->emitterConduct * h->area);
    noise_eval_source(&dens[ICNOIZ], &lnDens[ICNOIZ], ckt, SHOTNOISE, Cp, Ep, x0[BJT_ICC]);
    noise_eval_source(&dens[IBNOIZ], &lnDens[IBNOIZ], ckt, SHOTNOISE, Bp, Ep, x0[BJT_IB]);
    noise_eval_source(&dens[FLNOIZ], nullptr, ckt, N_GAIN, Bp, Ep, 0.0);
    dens[FLNOIZ] *=
        m->fNcoef * std::exp(m->fNexp * std::log(std::fmax(std::fabs(x0[BJT_IB]), NOISE_LOG_FLOOR))) / freq;
    lnDens[FLNOIZ] = std::log(std::fmax(dens[FLNOIZ], NOISE_LOG_FLOOR));
    dens[TOTNOIZ] = dens[ICNOIZ] + dens[RBNOIZ] + dens[IBNOIZ] + dens[RENOIZ] + dens[FLNOIZ] + dens[RCNOIZ];
    lnDens[TOTNOIZ] = std::log(dens[TOTNOIZ]);
}

}  // namespace

ErrorCode BJTnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    return noise_device_slot<BJTmodel, BJTinstance>(
        mode, operation, models, ckt, data, outNdens, suffixes,
        [](BJTinstance *here) -> auto & { return here->nVar; }, densities);
}
