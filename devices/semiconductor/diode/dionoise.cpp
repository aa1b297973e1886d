// The Diode's noise slot: thermal noise of the series resistance, shot and flicker noise of the
// junction current, with per-source names and integrated totals.
#include <cmath>

#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/noisedefs.h"

static const char *const noise_suffix[DIO_NSRCS] = {".rs", ".id", ".1overf", ""};

// The densities of one instance's sources at the present frequency, and their total.
static void densities(SimCircuit *ckt, const DIOmodel *model, const DIOinstance *here, double freq, double *dens,
                      double *lnDens)
{
    const Instance *i = &here->head;
    const int pos = i->nodes[0], neg = i->nodes[1], prime = here->posPrimeNode;
    const double current = ckt->states[0][i->stateOffset + DIO_CURRENT];
    noise_eval_source(&dens[DIO_RSNOIZ], &lnDens[DIO_RSNOIZ], ckt, THERMNOISE, prime, pos,
                      model->conductance * here->area);
    noise_eval_source(&dens[DIO_IDNOIZ], &lnDens[DIO_IDNOIZ], ckt, SHOTNOISE, prime, neg, current);
    noise_eval_source(&dens[DIO_FLNOIZ], nullptr, ckt, N_GAIN, prime, neg, 0.0);
    dens[DIO_FLNOIZ] *=
        model->fNcoef * std::exp(model->fNexp * std::log(std::fmax(std::fabs(current), NOISE_LOG_FLOOR))) / freq;
    lnDens[DIO_FLNOIZ] = std::log(std::fmax(dens[DIO_FLNOIZ], NOISE_LOG_FLOOR));
    dens[DIO_TOTNOIZ] = dens[DIO_RSNOIZ] + dens[DIO_IDNOIZ] + dens[DIO_FLNOIZ];
    lnDens[DIO_TOTNOIZ] = std::log(std::fmax(dens[DIO_TOTNOIZ], NOISE_LOG_FLOOR));
}

ErrorCode DIOnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    return noise_device_slot<DIOmodel, DIOinstance>(
        mode, operation, models, ckt, data, outNdens, noise_suffix,
        [](DIOinstance *here) -> auto & { return here->noiseVar; }, densities);
}
