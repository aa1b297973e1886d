// The MES noise slot: thermal noise of the two series resistances and of the channel, flicker
// noise of the drain current, with per-source names and integrated totals.
#include <cmath>

#include "devices/semiconductor/mes/mesdefs.h"
#include "kernel/noisedefs.h"

// The suffix is part of the format, so the name is bounded by the name list's formatting alone.
static const char *const density_names[MES_NSRCS] = {"onoise.%s.rd", "onoise.%s.rs", "onoise.%s.id",
                                                     "onoise.%s.1overf", "onoise.%s"};
static const char *const output_names[MES_NSRCS] = {"onoise_total.%s.rd", "onoise_total.%s.rs",
                                                    "onoise_total.%s.id", "onoise_total.%s.1overf",
                                                    "onoise_total.%s"};
static const char *const input_names[MES_NSRCS] = {"inoise_total.%s.rd", "inoise_total.%s.rs",
                                                   "inoise_total.%s.id", "inoise_total.%s.1overf",
                                                   "inoise_total.%s"};

ErrorCode MESnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    const NoiseJob *job = reinterpret_cast<const NoiseJob *>(ckt->curJob);
    const double *s0 = ckt->states[0];
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<MESmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MESinstance *>(i);
            const char *name = i->name ? static_cast<const char *>(i->name) : "";
            switch (operation) {
            case N_OPEN:
                if (!job->ptsPerSum) break;
                for (int k = 0; k < MES_NSRCS; k++) {
                    ErrorCode err = OK;
                    if (mode == N_DENS) {
                        err = noise_add_name(ckt, data, density_names[k], name);
                    } else if (mode == INT_NOIZ) {
                        err = noise_add_name(ckt, data, output_names[k], name);
                        if (err == OK) err = noise_add_name(ckt, data, input_names[k], name);
                    }
                    if (err != OK) return err;
                }
                break;
            case N_CALC:
                if (mode == N_DENS) {
                    const int q = i->stateOffset;
                    const int dp = here->drainPrimeNode, sp = here->sourcePrimeNode;
                    const double area = here->area;
                    double dens[MES_NSRCS] = {};
                    double lnDens[MES_NSRCS] = {};
                    noise_eval_source(&dens[MES_RDNOIZ], &lnDens[MES_RDNOIZ], ckt, THERMNOISE, dp, i->nodes[0],
                                      model->gd * area);
                    noise_eval_source(&dens[MES_RSNOIZ], &lnDens[MES_RSNOIZ], ckt, THERMNOISE, sp, i->nodes[2],
                                      model->gs * area);
                    noise_eval_source(&dens[MES_IDNOIZ], &lnDens[MES_IDNOIZ], ckt, THERMNOISE, dp, sp,
                                      2.0 / 3.0 * std::fabs(s0[q + MES_GM]));
                    noise_eval_source(&dens[MES_FLNOIZ], nullptr, ckt, N_GAIN, dp, sp, 0.0);
                    dens[MES_FLNOIZ] *= model->kf *
                                        std::exp(model->af * std::log(std::fmax(std::fabs(s0[q + MES_CD]), NOISE_LOG_FLOOR))) /
                                        data->freq;
                    lnDens[MES_FLNOIZ] = std::log(std::fmax(dens[MES_FLNOIZ], NOISE_LOG_FLOOR));
                    dens[MES_TOTNOIZ] = dens[MES_RDNOIZ] + dens[MES_RSNOIZ] + dens[MES_IDNOIZ] + dens[MES_FLNOIZ];
                    lnDens[MES_TOTNOIZ] = std::log(std::fmax(dens[MES_TOTNOIZ], NOISE_LOG_FLOOR));
                    *outNdens += dens[MES_TOTNOIZ];

                    if (data->delta_freq == 0.0) {
                        for (int k = 0; k < MES_NSRCS; k++) here->noiseVar[MES_LNLSTDENS][k] = lnDens[k];
                        if (data->freq == job->startFreq) {
                            for (int k = 0; k < MES_NSRCS; k++) {
                                here->noiseVar[MES_OUTNOIZ][k] = 0.0;
                                here->noiseVar[MES_INNOIZ][k] = 0.0;
                            }
                        }
                    } else {
                        noise_integrate_sources(data, dens, lnDens, here->noiseVar[MES_LNLSTDENS],
                                                here->noiseVar[MES_OUTNOIZ], here->noiseVar[MES_INNOIZ],
                                                MES_TOTNOIZ, job->ptsPerSum != 0);
                    }
                    if (data->print_summary)
                        for (int k = 0; k < MES_NSRCS; k++) noise_put_value(data, dens[k]);
                } else if (mode == INT_NOIZ && job->ptsPerSum) {
                    for (int k = 0; k < MES_NSRCS; k++) {
                        noise_put_value(data, here->noiseVar[MES_OUTNOIZ][k]);
                        noise_put_value(data, here->noiseVar[MES_INNOIZ][k]);
                    }
                }
                break;
            default:
                break;
            }
        }
    }
    return OK;
}
