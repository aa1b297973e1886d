// The record the noise analysis shares with every device noise slot, the slot protocol's modes
// and operations, and the routines the slots use to evaluate and integrate their sources.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

// Modes and operations handed to every noise slot.
enum : int {
    N_DENS = 1,       // spectral density at one frequency
    INT_NOIZ = 2,     // noise integrated over the sweep
    N_OPEN = 1,
    N_CALC = 2,
    N_CLOSE = 3,
};

// Source kinds of noise_eval_source.
enum : int {
    SHOTNOISE = 1,    // parameter: the direct current through the junction
    THERMNOISE = 2,   // parameter: the conductance
    N_GAIN = 3,       // power gain only; flicker noise is formed from it by the device
};

constexpr double NOISE_TWO_Q = 3.2043836e-19;      // twice the electron charge
constexpr double NOISE_FOUR_K = 5.5224904e-23;     // four times Boltzmann's constant
constexpr double NOISE_LOG_FLOOR = 1e-38;

struct NoiseData {
    double freq;
    double last_freq;       // equal to freq at the first point
    double delta_freq;      // freq - last_freq; 0 at the first point
    double out_noise;       // output noise integrated so far, summed by the devices
    double in_noise;        // input-referred noise integrated so far
    double gain_sq_inv;     // 1 / |output / input|^2 at freq
    double ln_gain_inv;
    double ln_freq;
    double ln_last_freq;
    double delta_ln_freq;
    int32_t out_number;     // next free entry of out_vector in a calculate pass
    int32_t plot_count;     // output vectors named in the open pass
    int32_t print_summary;  // this point's per-source densities are output
    double *out_vector;     // plot_count entries
    void *plot;             // the run of OUTbeginPlot
    void **name_list;       // unique names of the output vectors, in output order
};

// Run and query routines of the NOISE record.
ErrorCode noise_analysis(SimCircuit *ckt, int restart);
ErrorCode noise_query(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);

// Every device type's noise slot, then the circuit-wide totals and output.
ErrorCode noise_devices(SimCircuit *ckt, int mode, int operation, NoiseData *data);
// The adjoint of the last AC point's system for a unit current pair at the output, into the
// circuit's right-hand sides.
void noise_adjoint_solve(SimCircuit *ckt, int posEq, int negEq);
// Density and log density of one source between two equations; type 3 writes no log density.
void noise_eval_source(double *density, double *logDensity, SimCircuit *ckt, int type, int node1,
                       int node2, double param);
// A density assumed to vary as a power of frequency, integrated from last_freq to freq.
double noise_integrate(double density, double logDensity, double lastLogDensity, NoiseData *data);

// Appends "format" with the name, made a unique name, to name_list; 8 when the list cannot grow.
// Stores one value of a device's noise output at the next place of the present point.
void noise_put_value(NoiseData *data, double value);

// Integrates `count` noise sources of one device over the last frequency interval: each
// source's output- and input-referred parts go into the run's totals and, when the job keeps
// summaries, into the device's rows (entry `count` of each row is the device's total).
void noise_integrate_sources(NoiseData *data, const double *density, const double *logDensity,
                             double *lastLogDensity, double *outRow, double *inRow, int count,
                             bool keepSums);

ErrorCode noise_add_name(SimCircuit *ckt, NoiseData *data, const char *format, const char *name);

// The bookkeeping every many-source device shares; the last of its `count` sources is its total.
// Names "onoise.<name><suffix>" for densities, or the output- and input-referred totals of each
// source for the integrated run; a long name is cut by the name list's bound alone.
ErrorCode noise_add_source_names(SimCircuit *ckt, NoiseData *data, int mode, const char *name,
                                 const char *const *suffixes, int count);
// At a sweep's first point keeps the log densities (clearing an earlier sweep's totals), else
// integrates the interval; then writes the summary row when the run asks for one.
void noise_keep_sources(NoiseData *data, const NoiseJob *job, const double *density, const double *logDensity,
                        double *lastLogDensity, double *outRow, double *inRow, int count);
// The integrated totals, output and input part of each source in turn.
void noise_put_totals(NoiseData *data, const double *outRow, const double *inRow, int count);

// One instance's part of a noise slot. `rows` are its kept rows (last log density, output and
// input totals); `densities(dens, lnDens)` fills the present point's densities, total last.
template <int N, class Densities>
ErrorCode noise_device_instance(int mode, int operation, SimCircuit *ckt, NoiseData *data, double *outNdens,
                                const char *name, const char *const (&suffixes)[N], double (&rows)[3][N],
                                Densities densities)
{
    const NoiseJob *job = reinterpret_cast<const NoiseJob *>(ckt->curJob);
    if (operation == N_OPEN)
        return job->ptsPerSum ? noise_add_source_names(ckt, data, mode, name, suffixes, N) : OK;
    if (operation != N_CALC) return OK;
    if (mode == N_DENS) {
        double dens[N] = {}, lnDens[N] = {};
        densities(dens, lnDens);
        *outNdens += dens[N - 1];
        noise_keep_sources(data, job, dens, lnDens, rows[0], rows[1], rows[2], N);
    } else if (mode == INT_NOIZ && job->ptsPerSum) {
        noise_put_totals(data, rows[1], rows[2], N);
    }
    return OK;
}

// A device type's whole noise slot: each instance's part, its densities from
// densities(ckt, model, instance, freq, dens, lnDens) and its kept rows from rows(instance).
template <class M, class I, int N, class Rows, class Densities>
ErrorCode noise_device_slot(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data,
                            double *outNdens, const char *const (&suffixes)[N], Rows rows, Densities densities)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<M *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<I *>(i);
            const char *name = i->name ? static_cast<const char *>(i->name) : "";
            ErrorCode err = noise_device_instance(mode, operation, ckt, data, outNdens, name, suffixes, rows(here),
                                                  [&](double *dens, double *lnDens) {
                                                      densities(ckt, model, here, data->freq, dens, lnDens);
                                                  });
            if (err != OK) return err;
        }
    }
    return OK;
}
