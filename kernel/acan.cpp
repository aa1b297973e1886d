// The AC analysis: the small-signal response at each frequency of a decade, octave or linear
// sweep, and the complex load and solve it shares with the noise, sensitivity and distortion.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/acan.h"
#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/mifinfo.h"
#include "kernel/smpdefs.h"

// The output run of the sweep in progress; it stays open while a sweep is paused.
static void *ac_run = nullptr;

// Contributions accumulate in place, so the matrix and both halves of the right-hand side are
// zeroed first; size + 1 entries are cleared because index 0 is ground and the equations start at
// 1. DEVices and modelLists share the index t. The first acLoad that fails ends the load with its
// error, leaving the system partly filled.
ErrorCode ckt_ac_load(SimCircuit *ckt)
{
    const int size = smp_size(ckt->matrix);
    std::memset(ckt->rhs, 0, (size_t)(size + 1) * sizeof(double));
    std::memset(ckt->irhs, 0, (size_t)(size + 1) * sizeof(double));
    smp_clear(ckt->matrix);

    const int count = ckt_type_count(ckt);
    for (int t = 0; t < count; t++) {
        DeviceType *type = DEVices[t];
        if (!type || !type->acLoad || !ckt->modelLists[t]) continue;
        ErrorCode err = type->acLoad(ckt->modelLists[t], ckt);
        if (err != OK) return err;
    }
    EnhCktData *enh = ckt->enh;
    // Added after the clear on every load, so the shunt does not build up from one frequency to
    // the next. With rshunt at 1e9 each listed entry gains 1e-9; null entries are skipped.
    if (enh && enh->shuntOn && enh->shuntList) {
        for (int k = 0; k < enh->shuntCount; k++)
            if (enh->shuntList[k]) *enh->shuntList[k] += enh->shuntConductance;
    }
    g_mif_info.flags = 0;
    // Cleared once a load has succeeded, so the value 1 that ac_analysis sets before the sweep is
    // seen by the first load and not by the later ones.
    g_mif_info.analysisInit = 0;
    return OK;
}

// Solves one frequency, taken from ckt->omega and ckt->mode, which the caller must set first. It
// normally reuses the existing pivot order; a singular result requests a reorder and goes round
// again, and the second pass takes the other branch.
ErrorCode ckt_ac_iterate(SimCircuit *ckt)
{
    ErrorCode err;
    for (;;) {
        ckt->noncon = 0;
        if ((err = ckt_ac_load(ckt)) != OK) return err;
        if (!(ckt->solverState & SOLVER_REORDER_COMPLEX)) {
            err = smp_factor_complex(ckt, ckt->matrix);
            if (err == E_SINGULAR) {
                // The failed factorisation has worked on the matrix in place, so the retry goes
                // back through ckt_ac_load instead of reordering what is left.
                ckt->solverState |= SOLVER_REORDER_COMPLEX;
                continue;
            }
            if (err != OK) return err;
        } else {
            int swaps = 0;
            err = smp_reorder_complex(ckt, ckt->matrix, ckt->pivotAbsTol, ckt->pivotRelTol, &swaps);
            // Cleared before the error test, so a failed reorder does not leave the request
            // standing for the next solve.
            ckt->solverState &= ~SOLVER_REORDER_COMPLEX;
            if (err != OK) return err;
        }
        break;
    }
    smp_solve_complex(ckt, ckt->matrix, ckt->rhs, ckt->irhs, ckt->rhsSpare, ckt->irhsSpare);
    // Ground is the reference, so entry 0 is forced to zero in every vector, whatever the solver
    // left there. The swaps then exchange pointers, not data: the new solution becomes rhsOld and
    // irhsOld, and the previous vectors are reused by the next load.
    ckt->rhs[0] = ckt->rhsSpare[0] = ckt->rhsOld[0] = 0.0;
    ckt->irhs[0] = ckt->irhsSpare[0] = ckt->irhsOld[0] = 0.0;
    std::swap(ckt->rhs, ckt->rhsOld);
    std::swap(ckt->irhs, ckt->irhsOld);
    return OK;
}

// Reads the solution from rhsOld and irhsOld, so it must follow a successful ckt_ac_iterate. With
// eqCount 4, equations 1 to 3 go to values[0] to values[2]; the allocation is at least one element
// even when there is nothing to send.
ErrorCode ckt_ac_output(SimCircuit *ckt, double frequency, void *run)
{
    const int n = ckt->eqCount - 1;
    auto *values = static_cast<ParmComplex *>(vtmem_calloc(n > 0 ? n : 1, sizeof(ParmComplex)));
    for (int i = 0; i < n; i++) {
        values[i].real = ckt->rhsOld[i + 1];
        values[i].imag = ckt->irhsOld[i + 1];
    }
    ParmValue ref{};
    ref.rValue = frequency;
    ParmValue data{};
    data.v.numValue = n;
    data.v.vec.cVec = values;
    ckt_front_end->OUTpData(run, &ref, &data);
    vtmem_free(&values);
    return OK;
}

SweepFault ac_sweep_end(bool geometric, double start, double stop, double step, double reltol, double *end,
                        double *stall)
{
    *end = stop + (geometric ? reltol * step * stop : reltol * step);
    // Keeps frequency times 2 pi finite up to the end of the sweep. Written as a negated
    // comparison so that a NaN end is refused too.
    if (!(*end <= DBL_MAX / 6.283185307179586))
        return SWEEP_RANGE;
    double count = 0.0;
    return ckt_sweep_count(geometric, start, *end, step, &count, stall);
}

ErrorCode ac_analysis(SimCircuit *ckt, int restart)
{
    auto *job = reinterpret_cast<ACJob *>(ckt->curJob);
    // The mode word is overwritten for the bias load and at each frequency, so the uic bit is
    // saved here and put back each time.
    const uint32_t uic = ckt->mode & MODE_UIC;
    g_mif_info.analysisKind = 0;
    g_mif_info.analysisInit = 1;

    if (job->numSteps <= 0) {
        StreamPrintf(ErrorStream, "Error: .ac number of steps <= 0 \n");
        return E_REFUSED;
    }
    // The negated test refuses equal limits and NaN as well as reversed ones.
    if (!(job->stopFreq > job->startFreq)) {
        StreamPrintf(ErrorStream, "Error: .ac start freq >= stop freq\n");
        return E_REFUSED;
    }
    if (job->startFreq <= 0.0) {
        StreamPrintf(ErrorStream, "Error: .ac start freq <= 0 \n");
        return E_REFUSED;
    }

    double freq = job->startFreq;
    // a resume without the run it belongs to starts the sweep afresh
    const bool resume = job->savedFreq != 0.0 && !restart && ac_run;
    // A resume keeps the freqDelta, bias point and open plot of the paused call and continues at
    // the frequency that had not yet been solved.
    if (resume) {
        freq = job->savedFreq;
    } else {
        switch (job->stepType) {
        // The step is a factor: 10 steps per decade give exp(ln 10 / 10), about 1.2589, and ten
        // multiplications make one decade.
        case STEP_DECADE: job->freqDelta = std::exp(std::log(10.0) / job->numSteps); break;
        case STEP_OCTAVE: job->freqDelta = std::exp(std::log(2.0) / job->numSteps); break;
        case STEP_LINEAR:
            // For a linear sweep numSteps counts points, both ends included: 100 to 200 in 5
            // points steps by 25. Fewer than 2 would divide by zero or less.
            if (job->numSteps < 2) job->numSteps = 2;
            job->freqDelta = (job->stopFreq - job->startFreq) / (job->numSteps - 1);
            break;
        default: return E_BADPARM;
        }
    }
    job->savedFreq = 0.0;
    const bool geometric = job->stepType != STEP_LINEAR;
    double end = 0.0;
    double stall = 0.0;
    SweepFault fault = ac_sweep_end(geometric, job->startFreq, job->stopFreq, job->freqDelta, ckt->reltol, &end,
                                    &stall);
    if (fault != SWEEP_SOUND) {
        ckt_sweep_refuse(".ac frequency sweep", fault, stall);
        return E_REFUSED;
    }

    if (!resume) {
        ErrorCode err = dcop_solve(ckt, uic);
        if (err != OK) return err;

        ckt_print_nodetable(ckt, "SMALL SIGNAL BIAS SOLUTION - AC ANALYSIS");
        // The extra load at the solved bias point prepares the devices' small-signal values, which
        // the AC loads of the sweep then use.
        ckt->mode = MODE_DCOP | MODE_INITSMSIG | uic;
        err = ckt_load(ckt);
        ckt_job_point(ckt, nullptr);
        if (err != OK) return err;

        int count = 0;
        void **names = nullptr;
        if ((err = ckt_node_names(ckt, &count, &names)) != OK) return err;
        void *refName = nullptr;
        err = ckt_front_end->newUid(ckt, &refName, nullptr, "frequency", UID_OTHER, nullptr);
        if (err == OK)
            err = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, static_cast<const char *>(ckt->curJob->name),
                                              refName, 4, count, names, 8, &ac_run);
        vtmem_free(&names);
        if (err != OK) return err;
    }

    g_mif_info.analysisInit = 1;
    g_mif_info.analysisKind = 1;

    while (freq <= end) {
        // Tested before the solve, so the saved frequency has not been output yet and a resume
        // neither repeats nor loses a point. The plot stays open in ac_run.
        if (ckt_front_end->OUTstopTest()) {
            job->savedFreq = freq;
            return E_PAUSE;
        }
        ckt->omega = freq * 6.283185307179586;
        ckt->mode = MODE_AC | uic;
        ErrorCode err = ckt_ac_iterate(ckt);
        if (err != OK) return err;
        ckt_ac_output(ckt, freq, ac_run);
        if (geometric) {
            // A factor of 1 would repeat the same frequency for ever, and the division tests for
            // overflow before the multiplication can happen: with a factor of 10, a frequency of
            // 1e308 ends the sweep.
            if (job->freqDelta == 1.0 || freq > DBL_MAX / job->freqDelta) break;
            freq *= job->freqDelta;
        } else {
            if (job->freqDelta == 0.0) break;
            freq += job->freqDelta;
        }
    }
    ckt_front_end->OUTendPlot(ac_run);
    ac_run = nullptr;
    return OK;
}
