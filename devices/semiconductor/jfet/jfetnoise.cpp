// The JFET's noise slot: thermal noise of rd, rs and the channel, flicker noise of the drain
// current, with per-source names and integrated totals.
#include <cmath>
#include <cstdio>

#include "devices/semiconductor/jfet/jfetdefs.h"
#include "kernel/noisedefs.h"

namespace {

enum { LNLSTDENS, OUTNOIZ, INNOIZ };

const char *const suffixes[JFET_NSRCS] = {".rd", ".rs", ".id", ".1overf", ""};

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
    const NoiseJob *job = reinterpret_cast<const NoiseJob *>(ckt->curJob);
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<JFETmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *h = reinterpret_cast<JFETinstance *>(i);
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
                    double dens[JFET_NSRCS] = {}, lnDens[JFET_NSRCS] = {};
                    densities(ckt, m, h, data->freq, dens, lnDens);
                    *outNdens += dens[JFET_TOTNOIZ];
                    if (data->delta_freq == 0.0) {
                        for (int k = 0; k < JFET_NSRCS; k++) h->nVar[LNLSTDENS][k] = lnDens[k];
                        if (data->freq == job->startFreq) {
                            // a new sweep: the totals of an earlier run go
                            for (int k = 0; k < JFET_NSRCS; k++) {
                                h->nVar[OUTNOIZ][k] = 0.0;
                                h->nVar[INNOIZ][k] = 0.0;
                            }
                        }
                    } else {
                        noise_integrate_sources(data, dens, lnDens, h->nVar[LNLSTDENS], h->nVar[OUTNOIZ],
                                                h->nVar[INNOIZ], JFET_TOTNOIZ, job->ptsPerSum != 0);
                    }
                    if (data->print_summary)
                        for (int k = 0; k < JFET_NSRCS; k++) noise_put_value(data, dens[k]);
                } else if (mode == INT_NOIZ && job->ptsPerSum) {
                    for (int k = 0; k < JFET_NSRCS; k++) {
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
