// The Diode's noise slot: thermal noise of the series resistance, shot and flicker noise of the
// junction current, with per-source names and integrated totals.
#include <cmath>
#include <cstdio>

#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/noisedefs.h"

static const char *const noise_suffix[DIO_NSRCS] = {".rs", ".id", ".1overf", ""};

// Registers "format" with the instance's name and the suffix as one output name.
static ErrorCode add_name(SimCircuit *ckt, NoiseData *data, const char *format, const char *name,
                          const char *suffix)
{
    char text[256];
    std::snprintf(text, sizeof text, format, name, suffix);
    return noise_add_name(ckt, data, "%s", text);
}

ErrorCode DIOnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    const NoiseJob *job = reinterpret_cast<const NoiseJob *>(ckt->curJob);
    const double *s0 = ckt->states[0];
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const char *name = i->name ? static_cast<const char *>(i->name) : "";
            switch (operation) {
            case N_OPEN:
                if (!job->ptsPerSum) break;
                for (int k = 0; k < DIO_NSRCS; k++) {
                    ErrorCode err = OK;
                    if (mode == N_DENS) {
                        err = add_name(ckt, data, "onoise.%s%s", name, noise_suffix[k]);
                    } else if (mode == INT_NOIZ) {
                        err = add_name(ckt, data, "onoise_total.%s%s", name, noise_suffix[k]);
                        if (err == OK) err = add_name(ckt, data, "inoise_total.%s%s", name, noise_suffix[k]);
                    }
                    if (err != OK) return err;
                }
                break;
            case N_CALC:
                if (mode == N_DENS) {
                    const int q = i->stateOffset;
                    const int pos = i->nodes[0], neg = i->nodes[1], prime = here->posPrimeNode;
                    const double current = s0[q + DIO_CURRENT];
                    double dens[DIO_NSRCS] = {};
                    double lnDens[DIO_NSRCS] = {};
                    noise_eval_source(&dens[DIO_RSNOIZ], &lnDens[DIO_RSNOIZ], ckt, THERMNOISE, prime, pos,
                                      model->conductance * here->area);
                    noise_eval_source(&dens[DIO_IDNOIZ], &lnDens[DIO_IDNOIZ], ckt, SHOTNOISE, prime, neg, current);
                    noise_eval_source(&dens[DIO_FLNOIZ], nullptr, ckt, N_GAIN, prime, neg, 0.0);
                    dens[DIO_FLNOIZ] *= model->fNcoef *
                                        std::exp(model->fNexp * std::log(std::fmax(std::fabs(current), NOISE_LOG_FLOOR))) /
                                        data->freq;
                    lnDens[DIO_FLNOIZ] = std::log(std::fmax(dens[DIO_FLNOIZ], NOISE_LOG_FLOOR));
                    dens[DIO_TOTNOIZ] = dens[DIO_RSNOIZ] + dens[DIO_IDNOIZ] + dens[DIO_FLNOIZ];
                    lnDens[DIO_TOTNOIZ] = std::log(std::fmax(dens[DIO_TOTNOIZ], NOISE_LOG_FLOOR));
                    *outNdens += dens[DIO_TOTNOIZ];

                    if (data->delta_freq == 0.0) {
                        for (int k = 0; k < DIO_NSRCS; k++) here->noiseVar[DIO_LNLSTDENS][k] = lnDens[k];
                        if (data->freq == job->startFreq) {
                            // a new sweep: the totals of an earlier run go
                            for (int k = 0; k < DIO_NSRCS; k++) {
                                here->noiseVar[DIO_OUTNOIZ][k] = 0.0;
                                here->noiseVar[DIO_INNOIZ][k] = 0.0;
                            }
                        }
                    } else {
                        noise_integrate_sources(data, dens, lnDens, here->noiseVar[DIO_LNLSTDENS],
                                                here->noiseVar[DIO_OUTNOIZ], here->noiseVar[DIO_INNOIZ],
                                                DIO_TOTNOIZ, job->ptsPerSum != 0);
                    }
                    if (data->print_summary)
                        for (int k = 0; k < DIO_NSRCS; k++) noise_put_value(data, dens[k]);
                } else if (mode == INT_NOIZ && job->ptsPerSum) {
                    for (int k = 0; k < DIO_NSRCS; k++) {
                        noise_put_value(data, here->noiseVar[DIO_OUTNOIZ][k]);
                        noise_put_value(data, here->noiseVar[DIO_INNOIZ][k]);
                    }
                }
                break;
            case N_CLOSE:
                return OK;
            default:
                break;
            }
        }
    }
    return OK;
}
