// The Resistor's noise slot: one thermal source of its conductance between its terminals.
#include <cstdio>
#include <initializer_list>

#include "devices/elements/resistor/resdefs.h"
#include "kernel/noisedefs.h"

// Evaluates each resistor's thermal noise and adds it to the integrated totals, in stages chosen
// by the operation. Opening registers the output names; calculation takes the density at one
// frequency and integrates from the previous point, or delivers the totals in the integrated mode.
// The record carries the last log density and the running totals between calls, so the points of a
// sweep must come in order.
ErrorCode RESnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    const NoiseJob *job = (const NoiseJob *)ckt->curJob;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            RESinstance *here = (RESinstance *)i;
            // An unnamed instance gets an empty string, since the name is formatted with %s.
            const char *name = i->name ? (const char *)i->name : "";
            switch (operation) {
            case N_OPEN: {
                // Per-device names exist only when summary points were requested; the totals are
                // accumulated regardless.
                if (!job->ptsPerSum)
                    break;
                ErrorCode error = OK;
                if (mode == N_DENS) {
                    error = noise_add_name(ckt, data, "onoise.%s", name);
                } else if (mode == INT_NOIZ) {
                    error = noise_add_name(ckt, data, "onoise_total.%s", name);
                    if (!error)
                        error = noise_add_name(ckt, data, "inoise_total.%s", name);
                }
                if (error)
                    return error;
                break;
            }
            case N_CALC:
                if (mode == N_DENS) {
                    double density = 0.0;
                    double logDensity = 0.0;
                    noise_eval_source(&density, &logDensity, ckt, THERMNOISE, i->nodes[0], i->nodes[1],
                                      here->conduct);
                    *outNdens += density;
                    // Zero width means there is no interval to integrate yet, so the density is
                    // only stored as the start of the next one. Totals are cleared only if this is
                    // also the start frequency.
                    if (data->delta_freq == 0.0) {
                        here->noiseLogDensity = logDensity;
                        if (data->freq == job->startFreq) {
                            // a new sweep: the totals of an earlier run go
                            here->outNoise = 0.0;
                            here->inNoise = 0.0;
                        }
                    } else {
                        const double outPart = noise_integrate(density, logDensity, here->noiseLogDensity, data);
                        // Refers the noise to the input: multiplying by gain_sq_inv becomes adding
                        // ln_gain_inv on the logarithms. The previous log density is shifted by
                        // the present point's gain too.
                        const double inPart = noise_integrate(density * data->gain_sq_inv,
                                                              logDensity + data->ln_gain_inv,
                                                              here->noiseLogDensity + data->ln_gain_inv, data);
                        here->outNoise += outPart;
                        // The data totals sum over all resistors, while the record's fields hold
                        // this one's share.
                        data->out_noise += outPart;
                        here->inNoise += inPart;
                        data->in_noise += inPart;
                        // Must follow both integrations, which still need the previous point's
                        // value.
                        here->noiseLogDensity = logDensity;
                    }
                    if (data->print_summary)
                        noise_put_value(data, density);
                } else if (mode == INT_NOIZ && job->ptsPerSum) {
                    // Output before input, the order in which N_OPEN registered the two names.
                    noise_put_value(data, here->outNoise);
                    noise_put_value(data, here->inNoise);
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
