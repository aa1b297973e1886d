// The MES noise slot: thermal noise of the two series resistances and of the channel, flicker
// noise of the drain current, with per-source names and integrated totals.
#include <cmath>

#include "devices/semiconductor/mes/mesdefs.h"
#include "kernel/noisedefs.h"

static const char *const noise_suffix[MES_NSRCS] = {".rd", ".rs", ".id", ".1overf", ""};

// The densities of one instance's sources at the present frequency, and their total.
static void densities(SimCircuit *ckt, const MESmodel *model, const MESinstance *here, double freq, double *dens,
                      double *lnDens)
{
    const Instance *i = &here->head;
    const double *s0 = ckt->states[0];
    const int q = i->stateOffset;
    const int dp = here->drainPrimeNode, sp = here->sourcePrimeNode;
    const double area = here->area;
    noise_eval_source(&dens[MES_RDNOIZ], &lnDens[MES_RDNOIZ], ckt, THERMNOISE, dp, i->nodes[0], model->gd * area);
    noise_eval_source(&dens[MES_RSNOIZ], &lnDens[MES_RSNOIZ], ckt, THERMNOISE, sp, i->nodes[2], model->gs * area);
    noise_eval_source(&dens[MES_IDNOIZ], &lnDens[MES_IDNOIZ], ckt, THERMNOISE, dp, sp,
                      2.0 / 3.0 * std::fabs(s0[q + MES_GM]));
    noise_eval_source(&dens[MES_FLNOIZ], nullptr, ckt, N_GAIN, dp, sp, 0.0);
    dens[MES_FLNOIZ] *=
        model->kf * std::exp(model->af * std::log(std::fmax(std::fabs(s0[q + MES_CD]), NOISE_LOG_FLOOR))) / freq;
    lnDens[MES_FLNOIZ] = std::log(std::fmax(dens[MES_FLNOIZ], NOISE_LOG_FLOOR));
    dens[MES_TOTNOIZ] = dens[MES_RDNOIZ] + dens[MES_RSNOIZ] + dens[MES_IDNOIZ] + dens[MES_FLNOIZ];
    lnDens[MES_TOTNOIZ] = std::log(std::fmax(dens[MES_TOTNOIZ], NOISE_LOG_FLOOR));
}

ErrorCode MESnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    return noise_device_slot<MESmodel, MESinstance>(
        mode, operation, models, ckt, data, outNdens, noise_suffix,
        [](MESinstance *here) -> auto & { return here->noiseVar; }, densities);
}
