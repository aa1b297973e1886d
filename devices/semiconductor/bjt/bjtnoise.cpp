// The bipolar transistor's noise slot: thermal noise of rc, rb and re, shot noise of the collector
// and base currents, flicker noise of the base current, and their per-instance totals.
#include <cmath>
#include <cstdio>

#include "devices/semiconductor/bjt/bjtdefs.h"
#include "kernel/noisedefs.h"

namespace {

enum { RCNOIZ, RBNOIZ, RENOIZ, ICNOIZ, IBNOIZ, FLNOIZ, TOTNOIZ };
enum { LNLSTDENS, OUTNOIZ, INNOIZ };

const char *const suffixes[BJT_NSRCS] = {".rc", ".rb", ".re", ".ic", ".ib", ".1overf", ""};

ErrorCode add_names(SimCircuit *ckt, NoiseData *data, int mode, const char *name)
{
    for (const char *suffix : suffixes) {
        char full[400];
        std::snprintf(full, sizeof full, "%s%s", name, suffix);
        ErrorCode err = OK;
        if (mode == N_DENS) {
            err = noise_add_name(ckt, data, "onoise.%s", full);
        } else if (mode == INT_NOIZ) {
            err = noise_add_name(ckt, data, "onoise_total.%s", full);
            if (err == OK) err = noise_add_name(ckt, data, "inoise_total.%s", full);
        }
        if (err != OK) return err;
    }
    return OK;
}

}  // namespace

ErrorCode BJTnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    const NoiseJob *job = reinterpret_cast<const NoiseJob *>(ckt->curJob);
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *h = reinterpret_cast<BJTinstance *>(i);
            const char *name = i->name ? static_cast<const char *>(i->name) : "";
            switch (operation) {
            case N_OPEN:
                if (job->ptsPerSum) {
                    ErrorCode err = add_names(ckt, data, mode, name);
                    if (err != OK) return err;
                }
                break;
            case N_CALC:
                if (mode == N_DENS) {
                    const double *x0 = ckt->states[0] + i->stateOffset;
                    const int C = i->nodes[0], B = i->nodes[1], E = i->nodes[2];
                    const int Cp = h->colPrimeNode, Bp = h->basePrimeNode, Ep = h->emitPrimeNode;
                    double dens[BJT_NSRCS] = {}, lnDens[BJT_NSRCS] = {};
                    noise_eval_source(&dens[RCNOIZ], &lnDens[RCNOIZ], ckt, THERMNOISE, Cp, C,
                                      m->collectorConduct * h->area);
                    noise_eval_source(&dens[RBNOIZ], &lnDens[RBNOIZ], ckt, THERMNOISE, Bp, B, x0[BJT_GX]);
                    noise_eval_source(&dens[RENOIZ], &lnDens[RENOIZ], ckt, THERMNOISE, Ep, E,
                                      m->emitterConduct * h->area);
                    noise_eval_source(&dens[ICNOIZ], &lnDens[ICNOIZ], ckt, SHOTNOISE, Cp, Ep, x0[BJT_ICC]);
                    noise_eval_source(&dens[IBNOIZ], &lnDens[IBNOIZ], ckt, SHOTNOISE, Bp, Ep, x0[BJT_IB]);
                    noise_eval_source(&dens[FLNOIZ], nullptr, ckt, N_GAIN, Bp, Ep, 0.0);
                    dens[FLNOIZ] *= m->fNcoef *
                                    std::exp(m->fNexp * std::log(std::fmax(std::fabs(x0[BJT_IB]), NOISE_LOG_FLOOR))) /
                                    data->freq;
                    lnDens[FLNOIZ] = std::log(std::fmax(dens[FLNOIZ], NOISE_LOG_FLOOR));
                    dens[TOTNOIZ] =
                        dens[ICNOIZ] + dens[RBNOIZ] + dens[IBNOIZ] + dens[RENOIZ] + dens[FLNOIZ] + dens[RCNOIZ];
                    lnDens[TOTNOIZ] = std::log(dens[TOTNOIZ]);
                    *outNdens += dens[TOTNOIZ];

                    if (data->delta_freq == 0.0) {
                        for (int k = 0; k < BJT_NSRCS; k++) h->nVar[LNLSTDENS][k] = lnDens[k];
                        if (data->freq == job->startFreq) {
                            // a new sweep: the totals of an earlier run go
                            for (int k = 0; k < BJT_NSRCS; k++) {
                                h->nVar[OUTNOIZ][k] = 0.0;
                                h->nVar[INNOIZ][k] = 0.0;
                            }
                        }
                    } else {
                        noise_integrate_sources(data, dens, lnDens, h->nVar[LNLSTDENS], h->nVar[OUTNOIZ],
                                                h->nVar[INNOIZ], TOTNOIZ, job->ptsPerSum != 0);
                    }
                    if (data->print_summary)
                        for (int k = 0; k < BJT_NSRCS; k++) noise_put_value(data, dens[k]);
                } else if (mode == INT_NOIZ && job->ptsPerSum) {
                    for (int k = 0; k < BJT_NSRCS; k++) {
                        noise_put_value(data, h->nVar[OUTNOIZ][k]);
                        noise_put_value(data, h->nVar[INNOIZ][k]);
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
