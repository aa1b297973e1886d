// The NOISE analysis: output and input-referred noise densities over a frequency sweep by one
// adjoint solve per frequency, the integrated totals, and the routines the device slots share.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/shellsvc.h"
#include "kernel/acan.h"
#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/noisedefs.h"
#include "kernel/smpdefs.h"
#include "kernel/srcdefs.h"

// The record and density plot of a paused sweep, kept for its resumption.
static NoiseData *paused_data;
// Compared with the circuit's current job before a resumption, so that a record paused by one
// noise job is not picked up by another.
static AnalysisJob *paused_job;

// Does nothing when no record is held, so it serves paths with and without a paused sweep. The two
// arrays go before the record that points to them; the names listed in name_list are not deleted
// here.
static void free_data(NoiseData **data)
{
    if (!*data)
        return;
    ckt_release((*data)->out_vector);
    ckt_release((*data)->name_list);
    vtmem_free(data);
}

static ErrorCode make_name(SimCircuit *ckt, void **uid, const char *text)
{
    return ckt_front_end->newUid(ckt, uid, nullptr, text, UID_OTHER, nullptr);
}

// The format must contain one %s for the name, and a null name is written as an empty string. Text
// beyond 511 characters is cut.
ErrorCode noise_add_name(SimCircuit *ckt, NoiseData *data, const char *format, const char *name)
{
    char text[512];
    snprintf(text, sizeof text, format, name ? name : "");
    void **grown = (void **)vtmem_realloc(data->name_list, (size_t)(data->plot_count + 1) * sizeof(void *));
    if (!grown)
        return E_NOMEM;
    // Stored only once the growth has succeeded; on failure the record still holds its old list,
    // which free_data releases.
    data->name_list = grown;
    data->name_list[data->plot_count] = nullptr;
    ErrorCode error = make_name(ckt, &data->name_list[data->plot_count], text);
    if (error)
        return error;
    // Counted only after the name was made, so plot_count never includes a failed entry and the
    // next call would use the same place.
    data->plot_count++;
    return OK;
}

// Called at the end of an open pass, when plot_count is final. At least one entry is requested, so
// that a null result can only mean that memory ran out.
static ErrorCode open_vector(NoiseData *data)
{
    ckt_release(data->out_vector);
    data->out_vector = (double *)vtmem_calloc((size_t)(data->plot_count > 0 ? data->plot_count : 1), sizeof(double));
    return data->out_vector ? OK : E_NOMEM;
}

// The place number advances even when the value does not fit, so later values keep their
// positions; hand_out limits the length it reports to plot_count.
static void put_value(NoiseData *data, double value)
{
    if (data->out_number < data->plot_count)
        data->out_vector[data->out_number] = value;
    data->out_number++;
}

static ErrorCode hand_out(NoiseData *data, double reference)
{
    ParmValue ref{};
    ref.rValue = reference;
    ParmValue values{};
    values.v.numValue = data->out_number < data->plot_count ? data->out_number : data->plot_count;
    values.v.vec.rVec = data->out_vector;
    return ckt_front_end->OUTpData(data->plot, &ref, &values);
}

// The device slots run before the circuit-wide part in every pass. In the open pass their names
// thus precede the two overall ones, and in the calculate pass their values do too, which keeps
// each value under its own name. Each slot adds its devices' output density to outNdens, and the
// first error ends the pass.
ErrorCode noise_devices(SimCircuit *ckt, int mode, int operation, NoiseData *data)
{
    double outNdens = 0.0;
    const int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->noise || !ckt->modelLists[i])
            continue;
        ErrorCode error = type->noise(mode, operation, ckt->modelLists[i], ckt, data, &outNdens);
        if (error)
            return error;
    }

    const NoiseJob *job = (const NoiseJob *)ckt->curJob;
    switch (operation) {
    case N_OPEN:
        if (mode != N_DENS && mode != INT_NOIZ)
            return E_PANIC;
        {
            static const char *const totals[2][2] = {{"onoise", "inoise"}, {"onoise_total", "inoise_total"}};
            for (const char *name : totals[mode == N_DENS ? 0 : 1]) {
                ErrorCode error = noise_add_name(ckt, data, "%s", name);
                if (error)
                    return error;
            }
        }
        return open_vector(data);
    case N_CALC:
        if (mode == N_DENS) {
            // With summaries on, a point between two reports has still been integrated by the
            // device slots above; only its output is left out. With ptsPerSum 0 every point is
            // output.
            if (job->ptsPerSum && !data->print_summary)
                return OK;
            put_value(data, outNdens);
            put_value(data, outNdens * data->gain_sq_inv);
            return hand_out(data, data->freq);
        }
        if (mode == INT_NOIZ) {
            put_value(data, data->out_noise);
            put_value(data, data->in_noise);
            // The integrated plot is a single point opened without a reference vector, so the
            // reference is just 0.
            return hand_out(data, 0.0);
        }
        return E_PANIC;
    case N_CLOSE:
        if (mode != N_DENS && mode != INT_NOIZ)
            return E_PANIC;
        return ckt_front_end->OUTendPlot(data->plot);
    default:
        return E_PANIC;
    }
}

// One transposed solve yields the transfer from a current between any two equations to the output,
// read as a difference of two entries. This replaces a separate solve per noise source. It uses
// the matrix of the last AC point, so ckt_ac_iterate must have run for this frequency.
void noise_adjoint_solve(SimCircuit *ckt, int posEq, int negEq)
{
    const int size = smp_size(ckt->matrix);
    // The arrays hold size + 1 entries, entry 0 being ground, hence the inclusive bound.
    for (int i = 0; i <= size; i++) {
        ckt->rhs[i] = 0.0;
        ckt->irhs[i] = 0.0;
    }
    ckt->rhs[posEq] = 1.0;
    ckt->rhs[negEq] = -1.0;
    smp_solve_transposed(ckt->matrix, ckt->rhs, ckt->irhs, ckt->rhsSpare, ckt->irhsSpare);
    // Ground must read as zero in noise_eval_source, but entry 0 received the -1 above when the
    // output is referred to ground.
    ckt->rhs[0] = 0.0;
    ckt->irhs[0] = 0.0;
}

// Relies on the right-hand sides left by noise_adjoint_solve. For example, a conductance of 1e-3
// at 300 K with a squared transfer of 1e6 gives 1e6 * 5.5224904e-23 * 300 * 1e-3, about 1.66e-17.
// The floor keeps the logarithm finite for a density of zero, at about -87.5.
void noise_eval_source(double *density, double *logDensity, SimCircuit *ckt, int type, int node1,
                       int node2, double param)
{
    const double re = ckt->rhs[node1] - ckt->rhs[node2];
    const double im = ckt->irhs[node1] - ckt->irhs[node2];
    const double gain = re * re + im * im;
    switch (type) {
    case SHOTNOISE:
        *density = gain * NOISE_TWO_Q * std::fabs(param);
        *logDensity = std::log(std::fmax(*density, NOISE_LOG_FLOOR));
        break;
    case THERMNOISE:
        *density = gain * NOISE_FOUR_K * ckt->temperature * param;
        *logDensity = std::log(std::fmax(*density, NOISE_LOG_FLOOR));
        break;
    case N_GAIN:
        *density = gain;
        break;
    default:
        break;
    }
}

// Fits density = a * f^exponent through the interval's two ends and integrates it in closed form.
// From 1 at 1 Hz to 4 at 2 Hz the exponent is 2 and a is 1, giving (8 - 1) / 3. delta_ln_freq must
// not be zero, so a sweep's first point may not come here.
double noise_integrate(double density, double logDensity, double lastLogDensity, NoiseData *data)
{
    const double exponent = (logDensity - lastLogDensity) / data->delta_ln_freq;
    if (std::fabs(exponent) < 1e-10)
        return density * data->delta_freq;
    const double a = std::exp(logDensity - exponent * data->ln_freq);
    const double e1 = exponent + 1.0;
    // At exponent -1 the general formula would divide by zero; the integral is then a logarithm. A
    // density falling from 4 at 1 Hz to 2 at 2 Hz gives 4 * ln 2, about 2.77.
    if (std::fabs(e1) < 1e-10)
        return a * (data->ln_freq - data->ln_last_freq);
    return a * (std::exp(e1 * data->ln_freq) - std::exp(e1 * data->ln_last_freq)) / e1;
}

ErrorCode noise_query(SimCircuit *, AnalysisJob *anJob, int id, ParmValue *value)
{
    const NoiseJob *job = (const NoiseJob *)anJob;
    switch (id) {
    case 1: value->sValue = job->output; return OK;
    case 2: value->sValue = job->outputRef; return OK;
    case 3: value->sValue = job->input; return OK;
    case 4: value->rValue = job->startFreq; return OK;
    case 5: value->rValue = job->stopFreq; return OK;
    case 6: value->iValue = job->numSteps; return OK;
    case 7: value->iValue = job->ptsPerSum; return OK;
    // Parameters 8, 9 and 10 are flags for step types 1, 2 and 3; the one matching the job's step
    // type reads 1, the others 0.
    case 8:
    case 9:
    case 10: value->iValue = job->stepType == id - 7 ? 1 : 0; return OK;
    default: return E_BADPARM;
    }
}

// The comparison is exact, including case. When no node matches, the number is left as the caller
// set it.
static bool find_node_number(SimCircuit *ckt, const char *name, int *number)
{
    for (CircuitNode *node = ckt->nodes; node; node = node->next)
        if (node->name && strcmp((const char *)node->name, name) == 0) {
            *number = node->number;
            return true;
        }
    return false;
}

// The input source of that name among the voltage sources, then the current sources; the
// result tells whether it carries an AC excitation.
static bool input_has_ac(SimCircuit *ckt, const char *name)
{
    const char *typeNames[] = {"Vsource", "Isource"};
    for (const char *typeName : typeNames) {
        int type = ckt_type_index(typeName);
        if (type < 0 || type >= ckt_type_count(ckt))
            continue;
        for (Model *model = ckt->modelLists[type]; model; model = model->next)
            for (Instance *inst = model->instances; inst; inst = inst->next)
                if (inst->name && strcmp((const char *)inst->name, name) == 0) {
                    uint32_t given = ((IndepSource *)inst)->given;
                    // The first source with the name decides: a voltage source without AC gives
                    // false, and the current sources are not searched.
                    return (given & SRC_GIVEN_AC) != 0;
                }
    }
    return false;
}

static ErrorCode refuse(const char *message, ErrorCode code)
{
    ckt_set_pending_message(message);
    return code;
}

// The step of the sweep; 7 for an unknown step type or a sweep that would never end.
static ErrorCode sweep_step(const NoiseJob *job, double *step)
{
    const int n = job->numSteps;
    switch (job->stepType) {
    case STEP_DECADE:
    case STEP_OCTAVE:
        // A geometric sweep cannot leave a start of zero; the negated test also turns away a NaN.
        // Ten points per decade give a factor of 10^(1/10), about 1.259.
        if (n < 1 || !(job->startFreq > 0))
            return E_BADPARM;
        *step = std::pow(job->stepType == STEP_DECADE ? 10.0 : 2.0, 1.0 / n);
        return OK;
    case STEP_LINEAR:
        // Here the count is of points between the ends, so zero is allowed. From 100 to 200 with 4
        // steps the increment is 100 / 5 = 20, and with 0 it is the whole span.
        if (n < 0)
            return E_BADPARM;
        *step = (job->stopFreq - job->startFreq) / (n + 1);
        return OK;
    default:
        return E_BADPARM;
    }
}

// Finds the bias point, loads the small-signal values at it, then creates the record and opens the
// density plot. The caller owns the record, which is set only on success.
static ErrorCode fresh_start(SimCircuit *ckt, NoiseJob *job, NoiseData **out)
{
    const uint32_t uic = ckt->mode & MODE_UIC;
    ErrorCode error = ckt_op(ckt, MODE_DCOP | MODE_INITJCT | uic, MODE_DCOP | MODE_INITFLOAT | uic, ckt->dcMaxIter);
    // Printed before the error is tested, so the listing shows the node voltages even when the
    // operating point failed.
    ckt_print_nodetable(ckt, "SMALL SIGNAL BIAS SOLUTION - NOISE");
    if (error)
        return error;
    ckt->mode = MODE_DCOP | MODE_INITSMSIG | uic;
    error = ckt_load(ckt);
    if (error)
        return error;
    ckt_job_point(ckt, nullptr);

    NoiseData *data = (NoiseData *)vtmem_calloc(1, sizeof(NoiseData));
    if (!data)
        return E_NOMEM;
    data->freq = job->startFreq;
    void *scale = nullptr;
    error = make_name(ckt, &scale, "frequency");
    data->plot_count = 0;
    // The names must exist before the plot is opened, since OUTbeginPlot takes their count and
    // list.
    if (!error)
        error = noise_devices(ckt, N_DENS, N_OPEN, data);
    if (!error)
        error = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, "Noise Spectral Density Curves - (V^2 or A^2)/Hz",
                                            scale, 4, data->plot_count, data->name_list, 4, &data->plot);
    if (error) {
        free_data(&data);
        return error;
    }
    *out = data;
    return OK;
}

// Checks the job, resumes or starts the sweep, integrates as it goes, and closes the density plot
// before opening the one for the totals. A pause returns from inside the loop with the record
// kept; other ways out of the loop reach the free at the end.
ErrorCode noise_analysis(SimCircuit *ckt, int restart)
{
    NoiseJob *job = (NoiseJob *)ckt->curJob;

    int outEq = 0;
    int refEq = 0;
    if (!job->output || !find_node_number(ckt, job->output, &outEq))
        return refuse("noise output node is not defined", 113);
    // Without a reference node refEq stays 0, so the output is measured against ground.
    if (job->outputRef && !find_node_number(ckt, job->outputRef, &refEq))
        return refuse("noise output node is not defined", 113);
    if (!job->input || !input_has_ac(ckt, job->input))
        return refuse("no AC input source for noise analysis", 114);

    if (job->ptsPerSum < 0) {
        StreamPrintf(ErrorStream, "Error: .noise points per summary report %d < 0\n", job->ptsPerSum);
        return E_REFUSED;
    }
    double step = 0.0;
    ErrorCode error = sweep_step(job, &step);
    if (error)
        return error;
    const bool geometric = job->stepType != STEP_LINEAR;
    double end = 0.0;
    double stall = 0.0;
    SweepFault fault = ac_sweep_end(geometric, job->startFreq, job->stopFreq, step, ckt->reltol, &end, &stall);
    if (fault != SWEEP_SOUND) {
        ckt_sweep_refuse(".noise frequency sweep", fault, stall);
        return E_REFUSED;
    }

    // A paused sweep goes on with its own record, plot and frequencies, so the result is the
    // one an uninterrupted sweep gives; the saved index only counts the points.
    NoiseData *data = nullptr;
    int index = 0;
    if (!restart && paused_data && paused_job == ckt->curJob) {
        data = paused_data;
        // The index is restored so that summaries keep their spacing across the pause.
        index = (int)job->savedIndex;
        data->out_noise = job->savedOutNoise;
        data->in_noise = job->savedInNoise;
        job->savedIndex = 0;
        // The record now belongs to this call, which frees it at the end or hands it back at
        // another pause.
        paused_data = nullptr;
    } else {
        free_data(&paused_data);
        paused_job = nullptr;
        job->freqDelta = step;
        job->savedIndex = 0;
        error = fresh_start(ckt, job, &data);
        if (error)
            return error;
        // Makes the first point's delta_freq exactly zero, the sign by which noise_keep_sources
        // stores the log densities instead of integrating.
        data->last_freq = data->freq;
    }

    const uint32_t uic = ckt->mode & MODE_UIC;

    while (data->freq <= end) {
        // Tested before any work on the frequency, so a resumed sweep begins with this same point
        // and no interval is counted twice or lost.
        if (ckt_front_end->OUTstopTest && ckt_front_end->OUTstopTest()) {
            job->savedIndex = index;
            job->savedOutNoise = data->out_noise;
            job->savedInNoise = data->in_noise;
            paused_data = data;
            paused_job = ckt->curJob;
            return E_PAUSE;
        }
        ckt->omega = 6.283185307179586 * data->freq;
        ckt->mode = MODE_AC | uic;
        error = ckt_ac_iterate(ckt);
        if (error)
            break;

        const double re = ckt->rhsOld[outEq] - ckt->rhsOld[refEq];
        const double im = ckt->irhsOld[outEq] - ckt->irhsOld[refEq];
        // An output magnitude of 10 gives 0.01. The floor limits the factor to 1e20 when the input
        // hardly reaches the output.
        data->gain_sq_inv = 1.0 / std::fmax(re * re + im * im, 1e-20);
        data->ln_gain_inv = std::log(data->gain_sq_inv);

        data->delta_freq = data->freq - data->last_freq;
        // A linear sweep may start at 0 Hz, whose logarithm would be infinite without the floor.
        data->ln_freq = std::log(std::fmax(data->freq, NOISE_LOG_FLOOR));
        data->ln_last_freq = std::log(std::fmax(data->last_freq, NOISE_LOG_FLOOR));
        data->delta_ln_freq = data->ln_freq - data->ln_last_freq;

        // With 5 points per summary, the points of index 0, 5 and 10 are reported; with 0 the
        // division is never made.
        data->print_summary = job->ptsPerSum && index % job->ptsPerSum == 0 ? 1 : 0;
        data->out_number = 0;

        // Must precede the calculate pass, in which the devices read their transfers from the
        // solved right-hand sides.
        noise_adjoint_solve(ckt, outEq, refEq);
        error = noise_devices(ckt, N_DENS, N_CALC, data);
        if (error)
            break;

        data->last_freq = data->freq;
        index++;
        if (!geometric) {
            // A linear sweep whose start equals its stop has a zero step and would repeat its one
            // point forever.
            if (step == 0.0)
                break;
            data->freq += step;
        } else {
            // Tests by division, because the product itself could overflow.
            if (data->freq > DBL_MAX / step)
                break;
            data->freq *= step;
        }
    }

    if (!error)
        error = noise_devices(ckt, N_DENS, N_CLOSE, data);
    if (!error) {
        // The second plot numbers its names and values from zero again.
        data->plot_count = 0;
        data->out_number = 0;
        ckt_release(data->name_list);
        // A single frequency spans no interval, so there are no totals to plot.
        if (job->startFreq != job->stopFreq) {
            error = noise_devices(ckt, INT_NOIZ, N_OPEN, data);
            if (!error)
                error = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, "Integrated Noise - V^2 or A^2", nullptr, 0,
                                                    data->plot_count, data->name_list, 4, &data->plot);
            if (!error)
                error = noise_devices(ckt, INT_NOIZ, N_CALC, data);
            if (!error)
                error = noise_devices(ckt, INT_NOIZ, N_CLOSE, data);
        }
    }
    free_data(&data);
    return error;
}

void noise_put_value(NoiseData *data, double value)
{
    if (data->out_number < data->plot_count && data->out_vector)
        data->out_vector[data->out_number] = value;
    data->out_number++;
}

void noise_integrate_sources(NoiseData *data, const double *density, const double *logDensity,
                             double *lastLogDensity, double *outRow, double *inRow, int count,
                             bool keepSums)
{
    for (int k = 0; k < count; k++) {
        const double last = lastLogDensity[k];
        const double outPart = noise_integrate(density[k], logDensity[k], last, data);
        // The present gain is applied to both ends, so the exponent is unchanged and the input
        // part equals the output part times gain_sq_inv.
        const double inPart = noise_integrate(density[k] * data->gain_sq_inv, logDensity[k] + data->ln_gain_inv,
                                              last + data->ln_gain_inv, data);
        lastLogDensity[k] = logDensity[k];
        data->out_noise += outPart;
        data->in_noise += inPart;
        // The run's totals grow in any case. The rows need count + 1 entries, as entry count
        // gathers the device's sum.
        if (keepSums) {
            outRow[k] += outPart;
            outRow[count] += outPart;
            inRow[k] += inPart;
            inRow[count] += inPart;
        }
    }
}

ErrorCode noise_add_source_names(SimCircuit *ckt, NoiseData *data, int mode, const char *name,
                                 const char *const *suffixes, int count)
{
    // the suffix goes into the format, so only the name list's own bound cuts a long name
    auto add = [&](const char *prefix, const char *suffix) {
        char format[64];
        // With a suffix "_x" the format becomes "onoise.%s_x". A suffix must be short enough for
        // the 64 bytes and contain no percent sign.
        snprintf(format, sizeof format, "%s%%s%s", prefix, suffix);
        return noise_add_name(ckt, data, format, name);
    };
    for (int k = 0; k < count; k++) {
        ErrorCode err = OK;
        if (mode == N_DENS) {
            err = add("onoise.", suffixes[k]);
        } else if (mode == INT_NOIZ) {
            err = add("onoise_total.", suffixes[k]);
            // The output and input names alternate for each source, the order in which
            // noise_put_totals writes the values.
            if (err == OK) err = add("inoise_total.", suffixes[k]);
        }
        if (err != OK) return err;
    }
    return OK;
}

void noise_keep_sources(NoiseData *data, const NoiseJob *job, const double *density, const double *logDensity,
                        double *lastLogDensity, double *outRow, double *inRow, int count)
{
    // The exact comparison is sound because last_freq is a copy of freq at the first point.
    if (data->delta_freq == 0.0) {
        for (int k = 0; k < count; k++) lastLogDensity[k] = logDensity[k];
        if (data->freq == job->startFreq) {
            // a new sweep: the totals of an earlier run go
            for (int k = 0; k < count; k++) {
                outRow[k] = 0.0;
                inRow[k] = 0.0;
            }
        }
    } else {
        // The last entry is the device's total and is not integrated itself: with 4 entries,
        // sources 0 to 2 are integrated and their sum goes to entry 3.
        noise_integrate_sources(data, density, logDensity, lastLogDensity, outRow, inRow, count - 1,
                                job->ptsPerSum != 0);
    }
    if (data->print_summary)
        for (int k = 0; k < count; k++) noise_put_value(data, density[k]);
}

// Here count includes the device's total, so 4 entries write 8 values.
void noise_put_totals(NoiseData *data, const double *outRow, const double *inRow, int count)
{
    for (int k = 0; k < count; k++) {
        noise_put_value(data, outRow[k]);
        noise_put_value(data, inRow[k]);
    }
}
