// The distortion analysis: operating point and device set-ups, then per frequency the first-order
// solve and the product solves driven by the devices' injections, and one plot per product.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/acan.h"
#include "kernel/cktnewton.h"
#include "kernel/distoan.h"
#include "kernel/feback.h"
#include "kernel/smpdefs.h"
#include "kernel/srcdefs.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
// The sources give their distortion phases in degrees, while cos and sin take radians.
constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
// Returned by sweep() when the second tone is wanted but no source has an f2 input.
constexpr ErrorCode E_NO_F2_SOURCE = 115;

// Responses in job order; each index is the real part and the next one the imaginary part.
enum : int {
    // The order carries meaning: it matches the table in response(), n & ~1 gives the product and
    // n & 1 marks the imaginary part, and prepare() takes everything from R_F2 upwards as needing
    // the second tone.
    R_F1 = 0,
    R_2F1 = 2,
    R_3F1 = 4,
    R_F2 = 6,
    R_F1PLUSF2 = 8,
    R_F1MINUSF2 = 10,
    R_2F1MINUSF2 = 12,
    RESPONSES = 14,
};

// Gives a reference to the job's own pointer, so that callers can assign it or swap it, not just
// read through it.
double *&response(DistoJob *job, int n)
{
    double **fields[RESPONSES] = {
        &job->f1Re,      &job->f1Im,
        &job->twoF1Re,   &job->twoF1Im,
        &job->threeF1Re, &job->threeF1Im,
        &job->f2Re,      &job->f2Im,
        &job->sumRe,     &job->sumIm,
        &job->diffRe,    &job->diffIm,
        &job->twoF1MinusF2Re, &job->twoF1MinusF2Im,
    };
    return *fields[n];
}

// One run. The job's response vectors and the result arrays with every vector in them belong to
// the run and are freed by release(); the circuit only ever borrows them while a point is output.
struct DistoRun {
    SimCircuit *ckt;
    DistoJob *job;
    // Added to the stop frequency so that rounding in the accumulated frequency does not drop the
    // last point.
    double slack;
    // An estimate that sizes the result arrays; it does not limit the sweep.
    int planned;
    // Points stored completely, the only ones output() reads.
    int stored;
    int capacity;  // entries of each result array
    int size;      // matrix size
    bool inUse[RESPONSES];
};

// Also fits a run that stopped part way. Arrays not yet allocated are null and skipped, and the
// walk covers the whole capacity, not just the stored points, because a point that failed half way
// has left vectors beyond that count.
void release(DistoRun &run)
{
    DistoJob *job = run.job;
    for (int n = 0; n < RESPONSES; n++) {
        if (job->results[n]) {
            for (int k = 0; k < run.capacity; k++)
                ckt_release(job->results[n][k]);
            vtmem_free(&job->results[n]);
        }
        ckt_release(response(job, n));
    }
}

// The entries start at zero; null when memory runs out.
double *new_vector(int entries)
{
    return static_cast<double *>(vtmem_calloc((size_t)entries, sizeof(double)));
}

// Allocates only what the job will solve: f1, 2f1 and 3f1 for one tone, or f1, 2f1, f2 and the
// three mixed products for two. A failure leaves a partial set that release() can free.
ErrorCode prepare(DistoRun &run)
{
    DistoJob *job = run.job;
    const bool f2 = job->f2Wanted != 0;
    for (int n = 0; n < RESPONSES; n++) {
        const int product = n & ~1;
        // A plan of 100 points gives 102 entries, and one of 10000 gives 4098, after which
        // store_point() doubles the arrays on demand.
        run.inUse[n] = product == R_F1 || product == R_2F1 || (!f2 && product == R_3F1) ||
                       (f2 && product >= R_F2);
    }
    // a plan past a few thousand points is left to the arrays' growth
    run.capacity = (run.planned < 4096 ? run.planned : 4096) + 2;
    run.size = smp_size(run.ckt->matrix);
    for (int n = 0; n < RESPONSES; n++) {
        if (!run.inUse[n])
            continue;
        job->results[n] = static_cast<double **>(vtmem_calloc((size_t)run.capacity, sizeof(double *)));
        if (!job->results[n])
            return E_NOMEM;
        // A vector the job already holds is kept, and only a missing one is allocated.
        if (!response(job, n) && !(response(job, n) = new_vector(run.size + 3)))
            return E_NOMEM;
    }
    return OK;
}

// One solve at the angular frequency, its right-hand side built by the mode; the solution is
// exchanged into the job's response vectors.
ErrorCode solve_at(DistoRun &run, double omega, int mode, int product)
{
    // The order is fixed: the matrix is loaded at this frequency first, then disto_devices()
    // clears the right-hand side and fills in the sources or injections, and disto_solve() leaves
    // the solution in rhsOld and irhsOld.
    SimCircuit *ckt = run.ckt;
    ckt->omega = omega;
    ErrorCode err = ckt_ac_load(ckt);
    if (err == OK)
        err = disto_devices(ckt, mode);
    if (err == OK)
        err = disto_solve(ckt);
    if (err != OK)
        return err;
    // Pointers are exchanged, not copied. The job now owns the solution, and the circuit takes the
    // job's former vector for its next solve, so neither is left without one.
    std::swap(ckt->rhsOld, response(run.job, product));
    std::swap(ckt->irhsOld, response(run.job, product + 1));
    return OK;
}

// A sweep that goes on past its plan (a tolerance large enough to admit more points) gets room.
ErrorCode grow_results(DistoRun &run)
{
    const int capacity = run.capacity * 2;
    for (int n = 0; n < RESPONSES; n++) {
        if (!run.job->results[n])
            continue;
        auto **grown = static_cast<double **>(vtmem_realloc(run.job->results[n], (size_t)capacity * sizeof(double *)));
        if (!grown)
            return E_NOMEM;
        // The new tail must be null because release() walks every entry up to the capacity.
        for (int k = run.capacity; k < capacity; k++)
            grown[k] = nullptr;
        run.job->results[n] = grown;
    }
    // Raised only when all arrays have grown. If one realloc fails, those already enlarged are
    // still valid for the old capacity that release() uses.
    run.capacity = capacity;
    return OK;
}

// The responses of this point go into the result arrays; the job takes fresh vectors.
ErrorCode store_point(DistoRun &run, double f)
{
    if (run.stored >= run.capacity) {
        ErrorCode err = grow_results(run);
        if (err != OK)
            return err;
    }
    DistoJob *job = run.job;
    for (int n = 0; n < RESPONSES; n++) {
        if (!run.inUse[n])
            continue;
        // The slot first takes a fresh zeroed vector, and the swap then moves the response into
        // the slot and leaves the fresh vector with the job.
        double *&slot = job->results[n][run.stored];
        if (!(slot = new_vector(run.size + 1)))
            return E_NOMEM;
        std::swap(slot, response(job, n));
        // Entry 0 belongs to ground and carries no result, so the real part keeps the frequency
        // there; output() reads it back as the abscissa.
        slot[0] = (n & 1) ? 0.0 : f;
    }
    run.stored++;
    return OK;
}

// Solves every wanted product at each f1 and stores the point only when all solves succeed. The
// first-order solves run before the products that mix them. The second tone stays fixed: with f1
// starting at 1000 Hz and a ratio of 0.9, f2 is 900 Hz throughout, so the first point's products
// lie at 1900, 100 and 1100 Hz.
ErrorCode sweep(DistoRun &run)
{
    SimCircuit *ckt = run.ckt;
    DistoJob *job = run.job;
    const uint32_t uic = ckt->mode & MODE_UIC;
    const bool geometric = job->stepType != STEP_LINEAR;
    double f = job->startFreq;
    while (f <= job->stopFreq + run.slack) {
        job->omega1 = TWO_PI * f;
        ckt->mode = MODE_AC | uic;
        const double w1 = job->omega1, w2 = job->omega2;
        ErrorCode err = solve_at(run, w1, DISTO_INPUT_F1, R_F1);
        if (err == OK)
            err = solve_at(run, 2.0 * w1, DISTO_2F1, R_2F1);
        if (err == OK && !job->f2Wanted)
            err = solve_at(run, 3.0 * w1, DISTO_3F1, R_3F1);
        if (err == OK && job->f2Wanted) {
            // The flag is fresh here because the f1 solve above cleared it and then looked at the
            // f2 inputs of all sources.
            if (!job->f2InputPresent) {
                ckt_set_pending_message("No source with distortion input");
                return E_NO_F2_SOURCE;
            }
            err = solve_at(run, w2, DISTO_INPUT_F2, R_F2);
            if (err == OK)
                err = solve_at(run, w1 + w2, DISTO_F1PLUSF2, R_F1PLUSF2);
            if (err == OK)
                err = solve_at(run, w1 - w2, DISTO_F1MINUSF2, R_F1MINUSF2);
            if (err == OK)
                err = solve_at(run, 2.0 * w1 - w2, DISTO_2F1MINUSF2, R_2F1MINUSF2);
        }
        if (err == OK)
            err = store_point(run, f);
        if (err != OK)
            return err;
        if (geometric) {
            // A factor of 1, like an increment of 0 below, would leave f where it is and the loop
            // would not end.
            if (job->freqDelta == 1.0)
                break;
            f *= job->freqDelta;
        } else {
            if (job->freqDelta == 0.0)
                break;
            f += job->freqDelta;
        }
    }
    return OK;
}

// Ties a plot's title to the mode that chooses its scale factor and to the index of its real part
// in the results.
struct ProductPlot {
    const char *name;
    int mode;
    int product;
};

// The first-order responses are solved and stored but get no plot of their own, and the same holds
// for 2f1 in a two-tone run.
const ProductPlot harmonic_plots[] = {
    {"DISTORTION - 2nd harmonic", DISTO_2F1, R_2F1},
    {"DISTORTION - 3rd harmonic", DISTO_3F1, R_3F1},
};
const ProductPlot intermod_plots[] = {
    {"DISTORTION - IM: f1+f2", DISTO_F1PLUSF2, R_F1PLUSF2},
    {"DISTORTION - IM: f1-f2", DISTO_F1MINUSF2, R_F1MINUSF2},
    {"DISTORTION - IM: 2f1-f2", DISTO_2F1MINUSF2, R_2F1MINUSF2},
};

// Each point is output through the circuit's previous-solution vectors, lent for the call only; at
// the end the circuit's own vectors hold a copy of the last point output (ground entry 0).
ErrorCode output(DistoRun &run)
{
    SimCircuit *ckt = run.ckt;
    DistoJob *job = run.job;
    const ProductPlot *plots = job->f2Wanted ? intermod_plots : harmonic_plots;
    const int plotCount = job->f2Wanted ? 3 : 2;
    // Kept so that the circuit gets its own vectors back after every point.
    double *const ownRe = ckt->rhsOld, *const ownIm = ckt->irhsOld;
    const double *lastRe = nullptr, *lastIm = nullptr;

    for (int p = 0; p < plotCount; p++) {
        const ProductPlot &plot = plots[p];
        int count = 0;
        void **names = nullptr;
        ErrorCode err = ckt_node_names(ckt, &count, &names);
        if (err != OK)
            return err;
        void *refName = nullptr;
        void *plotRun = nullptr;
        err = ckt_front_end->newUid(ckt, &refName, nullptr, "frequency", UID_OTHER, nullptr);
        if (err == OK)
            err = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, plot.name, refName, 4, count, names, 8, &plotRun);
        vtmem_free(&names);
        if (err != OK)
            return err;
        for (int k = 0; k < run.stored && err == OK; k++) {
            double *re = job->results[plot.product][k], *im = job->results[plot.product + 1][k];
            // The scaling is done in place, so a stored product may pass through here only once.
            disto_scale(plot.mode, re, im, run.size, job);
            ckt->rhsOld = re;
            ckt->irhsOld = im;
            err = ckt_ac_output(ckt, re[0], plotRun);
            // Put back before the loop tests the error, so a failed output does not leave the
            // circuit pointing at vectors that release() frees.
            ckt->rhsOld = ownRe;
            ckt->irhsOld = ownIm;
            lastRe = re;
            lastIm = im;
        }
        // The plot is closed on failure too, and only then is the error returned.
        ckt_front_end->OUTendPlot(plotRun);
        if (err != OK)
            return err;
    }
    // The last point must be copied, since release() frees the result vectors right after this
    // routine. With no stored point there is nothing to copy.
    if (lastRe && ownRe && ownIm) {
        std::memcpy(ownRe + 1, lastRe + 1, (size_t)run.size * sizeof(double));
        std::memcpy(ownIm + 1, lastIm + 1, (size_t)run.size * sizeof(double));
        ownRe[0] = ownIm[0] = 0.0;
    }
    return OK;
}

// The frequency step, the end slack and the planned point count; E_BADPARM for an unknown step
// type, E_REFUSED after the message for a sweep whose frequencies are past the number range, stand
// still or cannot be counted.
ErrorCode plan(DistoRun &run, double reltol)
{
    // Depends on the checks in disto_analysis(): at least one step, a positive start and a stop
    // above it, or the divisions and logarithms here have no usable result.
    DistoJob *job = run.job;
    const int n = job->numSteps;
    double count;
    switch (job->stepType) {
    case STEP_DECADE:
    case STEP_OCTAVE: {
        const double base = std::log(job->stepType == STEP_DECADE ? 10.0 : 2.0);
        // The factor repeated n times covers one decade or octave: 10 steps per decade give about
        // 1.2589.
        job->freqDelta = std::exp(base / n);
        run.slack = reltol * job->freqDelta * job->stopFreq;
        // From 1 to 1000 with 10 steps per decade and a reltol of 0.001, the slack is about 1.26,
        // the quotient about 30.005, and the count 31.
        count = std::floor(std::log((job->stopFreq + run.slack) / job->startFreq) * n / base) + 1;
        break;
    }
    case STEP_LINEAR:
        // The steps counted here lie between the ends: 100 to 1000 with 8 steps gives 900 / 9 =
        // 100.
        job->freqDelta = (job->stopFreq - job->startFreq) / (n + 1);
        run.slack = reltol * job->freqDelta;
        count = std::floor(run.slack / job->freqDelta) + n + 1;
        break;
    default: return E_BADPARM;
    }
    // the third harmonic of the last frequency must still be a number
    if (!((job->stopFreq + run.slack) * 3.0 * TWO_PI <= DBL_MAX)) {
        // The condition is a negated comparison, so a NaN is refused here as well as an infinite
        // value.
        ckt_sweep_refuse(".disto frequency sweep", SWEEP_RANGE, 0.0);
        return E_REFUSED;
    }
    double points = 0.0;
    double stall = 0.0;
    SweepFault fault = ckt_sweep_count(job->stepType != STEP_LINEAR, job->startFreq, job->stopFreq + run.slack,
                                       job->freqDelta, &points, &stall);
    if (fault != SWEEP_SOUND) {
        ckt_sweep_refuse(".disto frequency sweep", fault, stall);
        return E_REFUSED;
    }
    // Bounded before the cast, because converting a double outside the range of int is undefined;
    // a NaN also takes the fallback.
    run.planned = count >= 0 && count < 1e9 ? (int)count : 1000000000;
    return OK;
}

// The sources' distortion inputs at f1 (mode 9) or f2 (mode 10). A current source's input has the
// opposite sign to its AC excitation.
void source_inputs(SimCircuit *ckt, DistoJob *job, int mode, int size)
{
    // Cleared only in the f1 pass, the first solve of each point, so that the f2 pass does not
    // lose what was found.
    if (mode == DISTO_INPUT_F1)
        job->f2InputPresent = 0;
    std::memset(ckt->rhs, 0, (size_t)(size + 1) * sizeof(double));
    std::memset(ckt->irhs, 0, (size_t)(size + 1) * sizeof(double));

    // Works out one source's phasor for the current mode and returns false, leaving re and im
    // unset, when the source has no input for that tone.
    auto input = [&](uint32_t given, double f1Mag, double f1Phase, double f2Mag, double f2Phase, double *re,
                     double *im) {
        if (!(given & SRC_GIVEN_DISTO))
            return false;
        // Noted in either mode and before the mode is tested, which is how the f1 pass can tell
        // sweep() whether an f2 input exists.
        if (given & SRC_GIVEN_D_F2)
            job->f2InputPresent = 1;
        double m, p;
        if (mode == DISTO_INPUT_F1 && (given & SRC_GIVEN_D_F1)) {
            m = f1Mag;
            p = f1Phase;
        } else if (mode == DISTO_INPUT_F2 && (given & SRC_GIVEN_D_F2)) {
            m = f2Mag;
            p = f2Phase;
        } else {
            return false;
        }
        // The phasor has half the given magnitude: magnitude 1 at 90 degrees gives a real part of
        // 0 and an imaginary part of 0.5.
        const double a = p * RADIANS_PER_DEGREE;
        *re = 0.5 * m * std::cos(a);
        *im = 0.5 * m * std::sin(a);
        return true;
    };

    const int types = ckt_type_count(ckt);
    const int vsrc = ckt_type_index("Vsource");
    if (vsrc >= 0 && vsrc < types) {
        for (Model *m = ckt->modelLists[vsrc]; m; m = m->next) {
            for (Instance *i = m->instances; i; i = i->next) {
                auto *s = reinterpret_cast<IndepSource *>(i);
                double re, im;
                if (input(s->given, s->distoF1Mag, s->distoF1Phase, s->distoF2Mag, s->distoF2Phase, &re, &im)) {
                    // Each voltage source has its own branch row, so plain assignment is enough
                    // here.
                    ckt->rhs[s->branch] = re;
                    ckt->irhs[s->branch] = im;
                }
            }
        }
    }
    const int isrc = ckt_type_index("Isource");
    if (isrc >= 0 && isrc < types) {
        for (Model *m = ckt->modelLists[isrc]; m; m = m->next) {
            for (Instance *i = m->instances; i; i = i->next) {
                auto *s = reinterpret_cast<IndepSource *>(i);
                double re, im;
                if (input(s->given, s->distoF1Mag, s->distoF1Phase, s->distoF2Mag, s->distoF2Phase, &re, &im)) {
                    const int pos = s->head.nodes[0], neg = s->head.nodes[1];
                    // Several current sources can meet at one node, so their inputs are added up.
                    // What falls on ground lands in entry 0, which disto_solve() sets to zero.
                    ckt->rhs[pos] += re;
                    ckt->rhs[neg] -= re;
                    ckt->irhs[pos] += im;
                    ckt->irhs[neg] -= im;
                }
            }
        }
    }
}

}  // namespace

// The step-type values double as parameter ids: ids 1 to 3 each ask whether that type is the one
// in use and answer 1 or 0.
ErrorCode disto_query(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    auto *disto = reinterpret_cast<DistoJob *>(job);
    switch (id) {
    case 1:
    case 2:
    case 3: value->iValue = disto->stepType == id ? 1 : 0; return OK;
    case 4: value->rValue = disto->startFreq; return OK;
    case 5: value->rValue = disto->stopFreq; return OK;
    case 6: value->iValue = disto->numSteps; return OK;
    case 7: value->rValue = disto->f2overf1; return OK;
    default: return E_BADPARM;
    }
}

// The input modes touch only the independent sources and return at once. The product modes clear
// the right-hand side and let each device type with a disto slot add its injections, while the
// set-up mode calls the same slots without clearing anything. The first error ends the walk.
ErrorCode disto_devices(SimCircuit *ckt, int mode)
{
    auto *job = reinterpret_cast<DistoJob *>(ckt->curJob);
    const int size = smp_size(ckt->matrix);
    switch (mode) {
    case DISTO_INPUT_F1:
    case DISTO_INPUT_F2: source_inputs(ckt, job, mode, size); return OK;
    case DISTO_2F1:
    case DISTO_3F1:
    case DISTO_F1PLUSF2:
    case DISTO_F1MINUSF2:
    case DISTO_2F1MINUSF2:
        std::memset(ckt->rhs + 1, 0, (size_t)size * sizeof(double));
        std::memset(ckt->irhs + 1, 0, (size_t)size * sizeof(double));
        break;
    case DISTO_SETUP: break;
    default: return E_BADPARM;
    }
    const int count = ckt_type_count(ckt);
    for (int t = 0; t < count; t++) {
        // A type without a distortion routine, or without models in this circuit, contributes
        // nothing.
        DeviceType *type = DEVices[t];
        if (!type || !type->disto || !ckt->modelLists[t])
            continue;
        ErrorCode err = type->disto(mode, ckt->modelLists[t], ckt);
        if (err != OK)
            return err;
    }
    return OK;
}

// Expects a loaded matrix and the right-hand side in rhs and irhs; on success the solution is in
// rhsOld and irhsOld.
ErrorCode disto_solve(SimCircuit *ckt)
{
    ckt->noncon = 0;
    ErrorCode err;
    bool reorder = (ckt->solverState & SOLVER_REORDER_COMPLEX) != 0;
    if (!reorder) {
        err = smp_factor_complex(ckt, ckt->matrix);
        if (err == E_SINGULAR) {
            // the factorisation spoilt the matrix: load it again, keeping the right-hand sides
            std::swap(ckt->rhs, ckt->rhsSpare);
            // The right-hand side is parked in the spare vectors during the reload and swapped
            // back before any error is returned.
            std::swap(ckt->irhs, ckt->irhsSpare);
            ckt->solverState |= SOLVER_REORDER_COMPLEX;
            ckt->noncon = 0;
            err = ckt_ac_load(ckt);
            std::swap(ckt->rhs, ckt->rhsSpare);
            std::swap(ckt->irhs, ckt->irhsSpare);
            if (err != OK)
                return err;
            reorder = true;
        } else if (err != OK) {
            return err;
        }
    }
    if (reorder) {
        int swaps = 0;
        err = smp_reorder_complex(ckt, ckt->matrix, ckt->pivotAbsTol, ckt->pivotRelTol, &swaps);
        // Cleared whether or not the reordering succeeded, so the next solve tries the plain
        // factorisation first.
        ckt->solverState &= ~SOLVER_REORDER_COMPLEX;
        if (err != OK)
            return err;
    }
    smp_solve_complex(ckt, ckt->matrix, ckt->rhs, ckt->irhs, ckt->rhsSpare, ckt->irhsSpare);
    ckt->rhs[0] = ckt->rhsOld[0] = ckt->rhsSpare[0] = 0.0;
    ckt->irhs[0] = ckt->irhsOld[0] = ckt->irhsSpare[0] = 0.0;
    // The solver writes the solution over the right-hand side, and this exchange moves it to where
    // solve_at() picks it up.
    std::swap(ckt->rhs, ckt->rhsOld);
    std::swap(ckt->irhs, ckt->irhsOld);
    return OK;
}

// The source phasors were halved, so a factor of 2 restores a harmonic's amplitude. The mixed
// products also count the orders of their tones: two for f1 and f2, giving 4, and three for f1, f1
// and f2, giving 6.
ErrorCode disto_scale(int mode, double *re, double *im, int size, DistoJob *)
{
    double factor;
    switch (mode) {
    case 2:
    case 3:
    case DISTO_2F1:
    case DISTO_3F1: factor = 2.0; break;
    case DISTO_F1PLUSF2:
    case DISTO_F1MINUSF2: factor = 4.0; break;
    case DISTO_2F1MINUSF2: factor = 6.0; break;
    default: return E_BADPARM;
    }
    // Starts at 1 because entry 0 of a stored real vector holds the frequency, which must not be
    // scaled.
    for (int i = 1; i <= size; i++) {
        re[i] *= factor;
        im[i] *= factor;
    }
    return OK;
}

// The second argument is ignored, so each call runs the whole analysis from the beginning. The
// sweep is planned before the operating point, so a refused one costs no solution.
ErrorCode disto_analysis(SimCircuit *ckt, int)
{
    auto *job = reinterpret_cast<DistoJob *>(ckt->curJob);
    if (job->numSteps < 1) {
        StreamPrintf(ErrorStream, "Error: .disto number of steps <= 0 \n");
        return E_REFUSED;
    }
    // Negated so that a NaN is refused too; equal frequencies are refused as well.
    if (!(job->startFreq < job->stopFreq)) {
        StreamPrintf(ErrorStream, "Error: .disto start freq >= stop freq\n");
        return E_REFUSED;
    }
    if (job->startFreq <= 0.0) {
        StreamPrintf(ErrorStream, "Error: .disto start freq <= 0 \n");
        return E_REFUSED;
    }
    DistoRun run{};
    run.ckt = ckt;
    run.job = job;
    if (ErrorCode planned = plan(run, ckt->reltol))
        return planned;

    void *name = job->head.name;
    // The job lends its name to the operating-point run and gets its own back before the error is
    // tested, so a failure does not leave the wrong name behind.
    job->head.name = const_cast<char *>("DISTORTION - operating pt.");
    ErrorCode err = dcop_analysis(ckt, 1);
    job->head.name = name;
    if (err != OK)
        return err;
    ckt_print_nodetable(ckt, "Operating point for Distortion Analysis");
    // The device set-up follows the operating point, whose solution is then in the circuit.
    if ((err = disto_devices(ckt, DISTO_SETUP)) != OK)
        return err;

    // Derived from the start frequency, not from the current f1, and therefore constant over the
    // sweep.
    if (job->f2Wanted)
        job->omega2 = job->f2overf1 * job->startFreq * TWO_PI;
    err = prepare(run);
    if (err == OK)
        err = sweep(run);
    if (err == OK)
        err = output(run);
    // Reached after success and after any failure from prepare() onwards, so the run's memory is
    // freed on all these paths.
    release(run);
    return err;
}
