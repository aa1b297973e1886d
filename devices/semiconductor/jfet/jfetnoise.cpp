// The JFET's noise slot: thermal noise of rd, rs and the channel, flicker noise of the drain
// current, with per-source names and integrated totals.
#include <cmath>

#include "devices/semiconductor/jfet/jfetdefs.h"
#include "kernel/noisedefs.h"

namespace {

const char *const suffixes[JFET_NSRCS] = {".rd", ".rs", ".id", ".1overf", ""};

// The densities of one instance's sources at the present frequency, and their total.
void densities(SimCircuit *ckt, const JFETmodel *m, const JFETinstance *h, double freq, double *dens,
               double *lnDens)
{
    const double *x0 = ckt->states[0] + h->head.stateOffset;
    const int D = h->head.nodes[0], S = h->head.nodes[2];
    const int Dp = h->drainPrimeNode, Sp = h->sourcePrimeNode;
    noise_eval_source(&dens[JFET_RDNOIZ], &lnDens[JFET_RDNOIZ], ckt, THERMNOISE, Dp, D, m->gd * h->area);
    noise_eval_source(&dens[JFET_RSNOIZ], &lnDens[JFET_RSNOIZ], ckt, THERMNOISE, Sp, S, m->gs * h->area);
    noise_eval_source(&dens[JFET_IDNOIZ], &lnDens[JFET_IDNOIZ], ckt, THERMNOISE, Dp, Sp,
                      (2.0 / 3.0) * std::fabs(x0[JFET_GM]));
    noise_eval_source(&dens[JFET_FLNOIZ], nullptr, ckt, N_GAIN, Dp, Sp, 0.0);
    dens[JFET_FLNOIZ] *=
        m->kf * std::exp(m->af * std::log(std::fmax(std::fabs(x0[JFET_CD]), NOISE_LOG_FLOOR))) / freq;
    lnDens[JFET_FLNOIZ] = std::log(std::fmax(dens[JFET_FLNOIZ], NOISE_LOG_FLOOR));
    dens[JFET_TOTNOIZ] = dens[JFET_RDNOIZ] + dens[JFET_RSNOIZ] + dens[JFET_IDNOIZ] + dens[JFET_FLNOIZ];
    lnDens[JFET_TOTNOIZ] = std::log(std::fmax(dens[JFET_TOTNOIZ], NOISE_LOG_FLOOR));
}

}  // namespace

ErrorCode JFETnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    return noise_device_slot<JFETmodel, JFETinstance>(
        mode, operation, models, ckt, data, outNdens, suffixes,
        [](JFETinstance *here) -> auto & { return here->nVar; }, densities);
}
