// The transient analysis: the initial solution, then steps planned by breakpoints, solved by
// Newton iteration and judged by the truncation error, accepted or cut, until the final time.
// A paused run keeps its whole position in the circuit and resumes from the last accepted point.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/cktnewton.h"
#include "kernel/cktsweep.h"
#include "kernel/dctran.h"
#include "kernel/evtckt.h"
#include "kernel/evthooks.h"
#include "kernel/feback.h"
#include "kernel/mifinfo.h"
#include "kernel/simiface.h"
#include "kernel/smpdefs.h"

ErrorCode tran_setup(SimCircuit *ckt, AnalysisJob *anJob)
{
    auto *job = reinterpret_cast<TranJob *>(anJob);
    ckt->finalTime = job->finalTime;
    ckt->step = job->step;

    // the message is the format: the error stream tells error lines by their format
    if (job->initTime >= job->finalTime) {
        StreamPrintf(ErrorStream, "Error: .TRAN initial time >= final time\n");
        return E_REFUSED;
    }
    if (job->step < 0) {
        StreamPrintf(ErrorStream, "Error: .TRAN step < 0\n");
        return E_REFUSED;
    }
    if (job->finalTime < 0) {
        StreamPrintf(ErrorStream, "Error: .TRAN final time < 0\n");
        return E_REFUSED;
    }
    if (job->initTime < 0) {
        StreamPrintf(ErrorStream, "Error: .TRAN initial time < 0\n");
        return E_REFUSED;
    }
    if (job->maxStep < 0) {
        StreamPrintf(ErrorStream, "Error: .TRAN max step time < 0\n");
        return E_REFUSED;
    }
    if (job->maxStep > job->finalTime) {
        StreamPrintf(ErrorStream, "Error: .TRAN tmax is too big\n");
        return E_REFUSED;
    }
    ErrorCode result = OK;
    if (job->step <= 0) {
        StreamPrintf(ErrorStream, "Error: .TRAN step time less than or equal to zero\n");
        result = E_REFUSED;
    }
    if (job->step > job->finalTime) {
        StreamPrintf(ErrorStream, "Error: .TRAN step too big\n");
        result = E_REFUSED;
    }
    ckt->initTime = job->initTime;
    ckt->maxStep = job->maxStep != 0.0 ? job->maxStep : (job->finalTime - job->initTime) * 0.02;
    ckt->delMin = ckt->maxStep * 1e-9;
    // no step is longer than the largest: a run needs at least this many time points
    double points = 0.0;
    double stall = 0.0;
    SweepFault fault = ckt_sweep_count(false, 0.0, job->finalTime, ckt->maxStep, &points, &stall);
    if (result == OK && fault != SWEEP_SOUND) {
        ckt_sweep_refuse(".TRAN time sweep", fault, stall);
        result = E_REFUSED;
    }
    ckt->mode = job->modeBits;
    return result;
}

namespace {

constexpr double kNever = 1e30;

enum class Phase { Accept, Plan, Step, Done };

// The state of one call; the circuit holds everything that outlives it.
struct TranRun {
    SimCircuit *ckt;
    TranJob *job;
    uint32_t uic;
    bool firstStep;
    bool firstOutput;
    bool resumed;   // continues a paused run: its initial solution was listed when it began
    bool altStart;
    bool events;
    double delta0;
    int bypassAtEntry;
    double newtonDelta;   // step of the previous Newton call
    double tried;         // step of the attempt being judged
    double startTime;     // time of the last accepted point
    // marks for the accounts
    double clock0;
    int32_t iter0;
    double factor0;
    double solve0;
    ErrorCode result;
};

double seconds()
{
    return ckt_front_end && ckt_front_end->OUTseconds ? ckt_front_end->OUTseconds() : 0.0;
}

void take_marks(TranRun &r)
{
    SimStats *st = r.ckt->stats;
    r.clock0 = seconds();
    r.iter0 = st->totalIter;
    r.factor0 = st->factorTime;
    r.solve0 = st->solveTime;
}

void close_accounts(TranRun &r)
{
    SimStats *st = r.ckt->stats;
    st->tranTime += seconds() - r.clock0;
    st->tranIter += st->totalIter - r.iter0;
    st->tranFactorTime += st->factorTime - r.factor0;
    st->tranSolveTime += st->solveTime - r.solve0;
}

// Ends the call: running-analysis word, accounts and the result.
Phase finish(TranRun &r, uint32_t running, ErrorCode result)
{
    r.ckt->runningAnalysis = running;
    close_accounts(r);
    r.result = result;
    return Phase::Done;
}

// State vectors in use: the maximum order, bounded as the set-up bounds it, plus two.
int state_vectors(const SimCircuit *ckt)
{
    int order = ckt->maxOrder < 1 ? 1 : (ckt->maxOrder > CKT_MAX_ORDER ? CKT_MAX_ORDER : ckt->maxOrder);
    return order + 2;
}

void copy_states(SimCircuit *ckt, int to, int from)
{
    if (ckt->stateCount > 0 && ckt->states[to] && ckt->states[from])
        std::memcpy(ckt->states[to], ckt->states[from], (size_t)ckt->stateCount * sizeof(double));
}

void mif_phase(int kind)
{
    g_mif_info.analysisInit = 1;
    g_mif_info.analysisKind = kind;
    g_mif_info.breakRequest = kNever;
    g_mif_info.breakRequestEnd = kNever;
}

// Start from the user's initial conditions: a huge integration coefficient pins every charge to
// its initial value; when that fails, an operating point with the initial conditions stands in.
ErrorCode uic_start(TranRun &r)
{
    SimCircuit *ckt = r.ckt;
    const int m = ckt->altInit;
    double a, d;
    if (m <= 1) {
        a = 1e20;
        d = 1e-20;
    } else if (m <= 10) {
        a = 1e10;
        d = 1e-10;
    } else if (m <= 29) {
        a = std::pow(10.0, m);
        d = std::pow(10.0, -m);
    } else {
        a = 1e30;
        d = 1e-30;
    }
    ckt->integCoeff[0] = a;
    ckt->integCoeff[1] = -a;
    ckt->delta = d;

    ErrorCode err = E_ITERLIM;
    if (m != 1) err = ckt_newton(ckt, ckt->dcMaxIter);
    if (err == OK) {
        ckt->delta = r.delta0;
        // the first step starts in the predictor state, like every later one
        ckt->mode = MODE_TRAN | MODE_INITPRED | r.uic;
        mif_phase(2);
        return OK;
    }

    StreamPrintf(ErrorStream, "\tTrying alternate initialization\n");
    r.altStart = true;
    copy_states(ckt, 1, 0);
    if (ckt->rhsOld) {
        int size = smp_size(ckt->matrix);
        std::memset(ckt->rhsOld, 0, (size_t)(size + 1) * sizeof(double));
    }
    ckt->integCoeff[0] = ckt->integCoeff[1] = 0.0;
    ckt->mode = MODE_TRANOP | MODE_INITJCT | r.uic;
    ckt->delta = 0.0;
    err = ckt_op(ckt, MODE_TRANOP | MODE_INITJCT | r.uic, MODE_TRANOP | MODE_INITFLOAT | r.uic, ckt->dcMaxIter);
    if (err != OK) {
        ckt_print_nodetable(ckt, "Last Operating Point");
        return err;
    }
    mif_phase(2);
    ckt->mode = MODE_TRAN | MODE_INITTRAN | r.uic;
    ckt->delta = r.delta0 * 0.01;
    ckt->delMin *= 0.01;
    return OK;
}

// Everything a fresh run does up to the point at time 0; Accept on success.
Phase fresh_start(TranRun &r)
{
    SimCircuit *ckt = r.ckt;
    TranJob *job = r.job;
    ckt->runningAnalysis = RUN_TRAN;

    ckt->timePointGrowth = 512;
    ckt->timeIndex = -1;
    double points = std::floor(ckt->finalTime / ckt->step + 0.5);
    int capacity = points > 100000.0 ? 100000 : (points < 1.0 ? 1 : (int)points);
    ckt_release(ckt->timePoints);
    ckt_release(ckt->timePointSpare);  // never filled: not kept
    ckt->timePoints = static_cast<double *>(vtmem_calloc(capacity, sizeof(double)));
    ckt->timePointCapacity = capacity;
    ckt->lastOutputTime = 0.0;

    ckt_release(ckt->breaks);
    ckt->breaks = static_cast<double *>(vtmem_calloc(2, sizeof(double)));
    if (!ckt->breaks) {
        r.result = E_NOMEM;
        return Phase::Done;
    }
    ckt->breaks[0] = 0.0;
    ckt->breaks[1] = ckt->finalTime;
    ckt->breakCount = 2;
    if (ckt->minBreak == 0.0) ckt->minBreak = ckt->maxStep * 5e-5;

    g_mif_info.analysisKind = 0;
    g_mif_info.analysisInit = 1;
    g_mif_info.breakRequest = kNever;
    g_mif_info.breakRequestEnd = kNever;

    int count = 0;
    void **names = nullptr;
    ErrorCode err = ckt_node_names(ckt, &count, &names);
    if (err != OK) {
        r.result = err;
        return Phase::Done;
    }
    void *refName = nullptr;
    err = ckt_front_end->newUid(ckt, &refName, nullptr, "time", UID_OTHER, nullptr);
    if (err == OK)
        err = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, static_cast<const char *>(ckt->curJob->name), refName,
                                          4, count, names, 4, &job->run);
    vtmem_free(&names);
    if (err != OK) {
        r.result = err;
        return Phase::Done;
    }

    ckt->time = 0.0;
    ckt->delta = 0.0;
    ckt->atBreak = 1;
    r.firstStep = true;
    if (ckt->enh && ckt->enh->rampTime > 0.0) ckt_set_break(ckt, ckt->enh->rampTime);

    ckt_job_point(ckt, "...Initial Transient Solution");
    if ((err = ckt_check_sources(ckt)) != OK) {
        r.result = err;
        return Phase::Done;
    }

    ckt->mode |= MODE_TRANOP_ACTIVE;
    const uint32_t first = MODE_TRANOP | MODE_INITJCT | r.uic, cont = MODE_TRANOP | MODE_INITFLOAT | r.uic;
    if (r.events) {
        err = evt_hooks.opAlternation(ckt, first, cont, ckt->dcMaxIter, 1);
        evt_hooks.savePoint(ckt, 0, 0.0);
    } else {
        err = ckt_op(ckt, first, cont, ckt->dcMaxIter);
    }
    if (err != OK) {
        r.result = err;
        return Phase::Done;
    }

    ckt->mode &= ~MODE_TRANOP_ACTIVE;
    mif_phase(2);
    ckt->stats->tranPoints++;
    ckt->order = 1;
    for (double &d : ckt->oldDelta) d = ckt->maxStep;
    ckt->delta = r.delta0;
    ckt->savedDelta = ckt->finalTime / 50;
    ckt->mode = MODE_TRAN | MODE_INITTRAN | r.uic;
    ckt->integCoeff[0] = ckt->integCoeff[1] = 0.0;
    copy_states(ckt, 1, 0);
    take_marks(r);
    r.altStart = false;

    if (r.uic && (err = uic_start(r)) != OK) {
        r.result = err;
        return Phase::Done;
    }
    return Phase::Accept;
}

Phase accept_point(TranRun &r)
{
    SimCircuit *ckt = r.ckt;
    if (!ckt_min_break_flag) {
        if (++ckt->timeIndex >= ckt->timePointCapacity) {
            ckt->timePointCapacity += ckt->timePointGrowth;
            ckt->timePoints = static_cast<double *>(
                vtmem_realloc(ckt->timePoints, (size_t)ckt->timePointCapacity * sizeof(double)));
        }
        ckt->timePoints[ckt->timeIndex] = ckt->time;
    }
    ErrorCode err = ckt_accept(ckt);
    if (ckt->time == g_mif_info.breakRequestEnd) ckt->order = 1;
    if (ckt->time > ckt->breaks[0]) ckt_clear_break(ckt);
    ckt->stats->acceptedPoints++;
    ckt->atBreak = 0;
    if (err != OK) return finish(r, RUN_TRAN, err);

    if (r.firstOutput && !r.altStart) {
        ckt_job_point(ckt, nullptr);
        if (!r.resumed) ckt_print_nodetable(ckt, "INITIAL TRANSIENT SOLUTION");
        ckt_job_point(ckt, "...Transient Analysis");
        r.firstOutput = false;
    }
    if (ckt->time >= ckt->initTime && !(r.firstOutput && r.altStart) &&
        (ckt->time == ckt->initTime || ckt->minStep == 0.0 || ckt->time - ckt->lastOutputTime >= ckt->minStep)) {
        ckt_dump_solution(ckt, ckt->time, r.job->run);
        ckt->lastOutputTime = ckt->time;
    }
    if (r.altStart) {
        ckt->delMin *= 100;
        ckt->delta *= 100;
        r.altStart = false;
    }
    if (r.events) evt_hooks.commitTime(ckt, ckt->time);
    ckt->stats->pointStartIter = ckt->stats->totalIter;

    if (std::fabs(ckt->time - ckt->finalTime) < ckt->minBreak) {
        ckt_front_end->OUTendPlot(r.job->run);
        return finish(r, 0, OK);
    }
    if (ckt_front_end->OUTstopTest()) return finish(r, RUN_TRAN, E_PAUSE);
    return Phase::Plan;
}

Phase plan_step(TranRun &r)
{
    SimCircuit *ckt = r.ckt;
    ckt->delta = std::fmin(ckt->delta, ckt->maxStep);
    if (ckt->time == g_mif_info.breakRequestEnd) ckt->order = 1;

    if (ckt->time == ckt->breaks[0] || ckt->breaks[0] - ckt->time <= ckt->delMin) {
        ckt->order = 1;
        double t = std::fmin(ckt->savedDelta, ckt->breaks[1] - ckt->breaks[0]);
        ckt->delta = std::fmin(ckt->delta, 0.1 * t);
        if (r.firstStep) ckt->delta /= 10;
        ckt->delta = std::fmax(ckt->delta, 2 * ckt->delMin);
    }

    if (ckt->time + ckt->delta >= g_mif_info.breakRequest) {
        ckt->savedDelta = ckt->delta;
        ckt->delta = g_mif_info.breakRequest - ckt->time;
        g_mif_info.breakRequestEnd = ckt->time + ckt->delta;
    } else {
        g_mif_info.breakRequestEnd = kNever;
    }

    // a list down to the final time stays: the step must still land on it
    while (ckt->breaks[0] <= ckt->time + ckt->minBreak && ckt->breaks[0] < ckt->finalTime) ckt_clear_break(ckt);
    const double *brk = ckt->breaks;
    if (ckt->time + ckt->delta > brk[0]) {
        ckt->atBreak = 1;
        ckt->savedDelta = ckt->delta;
        ckt->delta = brk[0] - ckt->time;
    }

    if (r.events) {
        // passes that do not settle leave the step as it is; a refused call request ends the run
        if (ckt->time == 0.0 && !ckt->evt->alternate_at_op && evt_hooks.eventPass(ckt) == E_EVT_CALL)
            return finish(r, RUN_TRAN, E_EVT_CALL);
        for (;;) {
            double next = evt_hooks.nextEventTime(ckt);
            g_mif_info.evalPoint = next;
            if (ckt->time + ckt->delta < next) break;
            // the models called in the pass lower the request word for a breakpoint of theirs
            double &request = g_mif_info.breakRequest;
            request = kNever;
            evt_hooks.dequeueDue(ckt, next);
            if (evt_hooks.eventPass(ckt) == E_EVT_CALL) return finish(r, RUN_TRAN, E_EVT_CALL);
            if (ckt->breaks[0] < request && ckt->breaks[0] > ckt->time + ckt->minBreak) request = ckt->breaks[0];
            if (ckt->time + ckt->delta > request && request > ckt->time + ckt->minBreak && request >= next) {
                ckt->savedDelta = ckt->delta;
                ckt->delta = request - ckt->time;
                g_mif_info.breakRequestEnd = ckt->time + ckt->delta;
            }
        }
    }

    for (int k = 5; k >= 0; k--) ckt->oldDelta[k + 1] = ckt->oldDelta[k];
    ckt->oldDelta[0] = ckt->delta;

    const int last = state_vectors(ckt) - 1;
    double *recycled = ckt->states[last];
    for (int i = last; i > 0; i--) ckt->states[i] = ckt->states[i - 1];
    ckt->states[0] = recycled;
    return Phase::Step;
}

// Cuts below the minimum step end the run when the step just tried was already that small.
Phase minimum_step_rule(TranRun &r)
{
    SimCircuit *ckt = r.ckt;
    if (ckt->delta <= ckt->delMin) {
        if (r.tried <= ckt->delMin) {
            ckt_print_nodetable(ckt, "Aborted... Last Matrix Solution");
            Phase done = finish(r, RUN_TRAN, E_TIMESTEP);
            char *message = troubleMessage(ckt, "Error, Timestep too small");
            if (message) {
                ckt_release(ckt_pending_message);
                ckt_pending_message = message;
            } else {
                ckt_set_pending_message("Error, Timestep too small");
            }
            return done;
        }
        ckt->delta = ckt->delMin;
    }
    if (r.events) evt_hooks.rollbackTime(ckt, ckt->time + ckt->delta);
    return Phase::Step;
}

Phase take_step(TranRun &r)
{
    SimCircuit *ckt = r.ckt;
    // a step that would stop short of the final time by less than the breakpoint spacing would
    // end the run there; it splits the rest in two instead
    double rest = ckt->finalTime - (ckt->time + ckt->delta);
    if (rest > 0.0 && rest < ckt->minBreak) ckt->delta = (ckt->finalTime - ckt->time) / 2;

    r.tried = ckt->delta;
    r.startTime = ckt->time;
    // landing on a breakpoint means landing on it exactly
    double target = ckt->time + ckt->delta;
    if (ckt->breakCount > 0 && std::fabs(target - ckt->breaks[0]) <= 1e-12 * std::fabs(ckt->breaks[0]))
        target = ckt->breaks[0];
    ckt->time = target;
    ckt->oldDelta[0] = ckt->delta;

    ckt_integration_coeffs(ckt);
    ckt_predict(ckt);
    ckt_extrapolate_states(ckt);
    if (ckt->delta != r.newtonDelta) ckt->bypass = 0;
    g_mif_info.breakRequest = kNever;
    if (r.events) g_mif_info.evalPoint = ckt->time;

    ErrorCode nr = ckt_newton(ckt, ckt->tranMaxIter);

    if (r.events) {
        g_mif_info.evalPoint = ckt->time;
        if (evt_hooks.loadHybrids(ckt) != OK) return finish(r, RUN_TRAN, E_EVT_CALL);
    }
    r.newtonDelta = ckt->delta;
    ckt->bypass = r.bypassAtEntry;
    ckt->stats->tranPoints++;
    ckt->mode = MODE_TRAN | MODE_INITPRED | r.uic;
    if (r.firstStep) {
        copy_states(ckt, 2, 1);
        copy_states(ckt, 3, 1);
    }

    // a device that can take no step of this length at all (a line with no point a delay back)
    if (nr == E_TIMESTEP) return finish(r, RUN_TRAN, nr);
    if (nr != OK) {
        if (ckt->flags & CKF_STEP_FAILED) ckt->flags |= CKF_STEP_RETRY;
        ckt->flags |= CKF_STEP_FAILED;
        ckt->time = r.startTime;
        ckt->stats->rejectedPoints++;
        ckt->delta /= 8;
        ckt->order = 1;
        return minimum_step_rule(r);
    }
    // the step's Newton iteration converged, whatever cuts the step short next
    ckt->flags &= ~(CKF_STEP_FAILED | CKF_STEP_RETRY);
    if (ckt->time > g_mif_info.breakRequest) {
        ckt->savedDelta = ckt->delta;
        ckt->time = r.startTime;
        ckt->delta = g_mif_info.breakRequest - ckt->time;
        g_mif_info.breakRequestEnd = ckt->time + ckt->delta;
        if (r.firstStep) ckt->mode = MODE_TRAN | MODE_INITTRAN | r.uic;
        ckt->order = 1;
        return minimum_step_rule(r);
    }
    if (r.firstStep) {
        r.firstStep = false;
        return Phase::Accept;
    }

    double n = ckt->delta;
    ErrorCode err = ckt_trunc(ckt, &n);
    if (err != OK) return finish(r, RUN_TRAN, err);
    if (n > 0.9 * ckt->delta) {
        // order 2 only where the state vectors hold enough history for it
        if (ckt->order == 1 && state_vectors(ckt) >= 4) {
            n = ckt->delta;
            ckt->order = 2;
            if ((err = ckt_trunc(ckt, &n)) != OK) return finish(r, RUN_TRAN, err);
            if (!(n > 1.05 * ckt->delta)) ckt->order = 1;
        }
        ckt->delta = n;
        return Phase::Accept;
    }
    ckt->time = r.startTime;
    ckt->stats->rejectedPoints++;
    ckt->delta = n;
    return minimum_step_rule(r);
}

}  // namespace

ErrorCode tran_analysis(SimCircuit *ckt, int restart)
{
    TranRun r{};
    r.ckt = ckt;
    r.job = reinterpret_cast<TranJob *>(ckt->curJob);
    r.uic = ckt->mode & MODE_UIC;
    r.firstOutput = true;
    r.events = ckt->evt && ckt->evt->inst_count > 0;
    r.delta0 = std::fmin(ckt->step, ckt->finalTime / 50) / 10;
    r.bypassAtEntry = ckt->bypass;
    r.newtonDelta = 0.0;
    // a step retried in an earlier run says nothing of this one's
    ckt->flags &= ~(CKF_STEP_FAILED | CKF_STEP_RETRY);

    Phase phase;
    // a finished run (running-analysis word 0) is not resumed but run again
    if (!restart && ckt->time != 0.0 && ckt->runningAnalysis == RUN_TRAN) {
        take_marks(r);
        r.resumed = true;
        if (ckt->minBreak == 0.0) ckt->minBreak = ckt->maxStep * 5e-5;
        // the set-up pass of the resumed job reset the mode word
        ckt->mode = MODE_TRAN | MODE_INITPRED | r.uic;
        phase = Phase::Plan;
    } else {
        phase = fresh_start(r);
    }
    while (phase != Phase::Done) {
        switch (phase) {
        case Phase::Accept: phase = accept_point(r); break;
        case Phase::Plan: phase = plan_step(r); break;
        case Phase::Step: phase = take_step(r); break;
        case Phase::Done: break;
        }
    }
    return r.result;
}
