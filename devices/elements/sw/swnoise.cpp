// Switch noise: the thermal noise of the settled conductance, for both switch types.
#include <initializer_list>

#include "devices/elements/sw/swdefs.h"
#include "kernel/noisedefs.h"

// Computes the thermal noise of a switch at its settled conductance and integrates it over
// frequency, referred to both output and input. Opening registers the result names; each later
// calculation adds the density to the caller's total and extends the running integrals, which the
// integrated mode finally writes out. The log density saved in the instance links one frequency
// point to the next, so points must be processed in sweep order. SWnoise applies this to the
// switches of its models and stops at the first error.
ErrorCode sw_noise(int mode, int operation, SimCircuit *ckt, NoiseData *data, double *outNdens,
                   Instance *inst, const SWmodel *model, SWcommon *sw)
{
    const NoiseJob *job = (const NoiseJob *)ckt->curJob;
    const char *name = inst->name ? (const char *)inst->name : "";
    switch (operation) {
    case N_OPEN:
        if (!job->ptsPerSum) return OK;
        if (mode == N_DENS) return noise_add_name(ckt, data, "onoise.%s", name);
        if (mode == INT_NOIZ) {
            // Output is registered before input, the order in which the integrated values are
            // written below.
            if (ErrorCode err = noise_add_name(ckt, data, "onoise_total.%s", name)) return err;
            return noise_add_name(ckt, data, "inoise_total.%s", name);
        }
        return OK;
    case N_CALC:
        if (mode == N_DENS) {
            // The conductance follows state 0, as in the AC stamp, and not the one kept in
            // `sw->conduct`.
            const int on = (int)ckt->states[0][inst->stateOffset];
            double density = 0.0;
            double logDensity = 0.0;
            noise_eval_source(&density, &logDensity, ckt, THERMNOISE, inst->nodes[0], inst->nodes[1],
                              on ? model->onConduct : model->offConduct);
            *outNdens += density;
            // A zero step has no interval to integrate, so the point only supplies the starting
            // log density. The totals are cleared only at the sweep's start frequency.
            if (data->delta_freq == 0.0) {
                sw->noiseLogDensity = logDensity;
                if (data->freq == job->startFreq) {
                    sw->outNoise = 0.0;
                    sw->inNoise = 0.0;
                }
            } else {
                const double outPart = noise_integrate(density, logDensity, sw->noiseLogDensity, data);
                // Input noise is output noise divided by the squared gain, which in the log domain
                // is an addition. With an inverse squared gain of 0.25, a density of 4e-18 becomes
                // 1e-18.
                const double inPart = noise_integrate(density * data->gain_sq_inv, logDensity + data->ln_gain_inv,
                                                      sw->noiseLogDensity + data->ln_gain_inv, data);
                sw->outNoise += outPart;
                data->out_noise += outPart;
                sw->inNoise += inPart;
                data->in_noise += inPart;
                // Saved only after both integrals, which still need the previous point's value.
                sw->noiseLogDensity = logDensity;
            }
            if (data->print_summary)
                noise_put_value(data, density);
        } else if (mode == INT_NOIZ && job->ptsPerSum) {
            noise_put_value(data, sw->outNoise);
            noise_put_value(data, sw->inNoise);
        }
        return OK;
    default:
        return OK;
    }
}

ErrorCode SWnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next)
            if (ErrorCode err = sw_noise(mode, operation, ckt, data, outNdens, i,
                                         reinterpret_cast<const SWmodel *>(m),
                                         &reinterpret_cast<SWinstance *>(i)->sw))
                return err;
    return OK;
}
