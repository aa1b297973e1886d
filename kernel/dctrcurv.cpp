// The DCTransfer analysis: sweeps the DC value of one source, or of two nested sources, and
// hands one point per sweep value to the output. A paused sweep resumes where it stopped.
#include <climits>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/cktnewton.h"
#include "kernel/cktsweep.h"
#include "kernel/evtckt.h"
#include "kernel/evthooks.h"
#include "kernel/feback.h"
#include "kernel/mifinfo.h"
#include "kernel/srcdefs.h"

// The open run of a paused sweep: one sweep at a time.
static void *s_run = nullptr;

// The cast holds for Vsource and Isource instances, the two types DCtrCurv looks up. Returning the
// address lets callers read, save and step the value in place.
static double *dc_value(Instance *source)
{
    return &reinterpret_cast<IndepSource *>(source)->dcValue;
}

// Walks the instances of one type. A type that is not registered arrives as -1 from ckt_type_index
// and yields null, so the caller can simply try the next type.
static Instance *find_source(SimCircuit *ckt, int type, void *name)
{
    if (type < 0 || type >= ckt_type_count(ckt)) return nullptr;
    for (Model *m = ckt->modelLists[type]; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            // The names are compared by address, not by text, so the job must hold the same
            // identifier pointer as the instance.
            if (i->name == name) return i;
        }
    }
    return nullptr;
}

// Puts back the DC values of the levels found so far.
static void restore_sources(DCTJob *job, int levels)
{
    for (int k = 0; k < levels; k++) *dc_value(job->source[k]) = job->saved[k];
}

// Works like an odometer: level 0 runs fastest, and when it passes its end the next level moves
// one step and level 0 starts over. With level 0 going 0, 1, 2 and level 1 going 0, 1, the points
// are (0,0), (1,0), (2,0), (0,1), (1,1), (2,1). Returns OK once the outermost level is past its
// end and the sources are restored, or E_PAUSE with the next value already set.
ErrorCode DCtrCurv(SimCircuit *ckt, int restart)
{
    auto *job = reinterpret_cast<DCTJob *>(ckt->curJob);
    const int vs = ckt_type_index("Vsource");
    const int is = ckt_type_index("Isource");
    const uint32_t uic = ckt->mode & MODE_UIC;
    ErrorCode err;
    int i;

    // a resume without an open run starts afresh
    if (restart || job->resumeLevel < 0 || !s_run) {
        ckt->time = 0.0;
        ckt->delta = job->step[0];
        ckt->mode = MODE_DCTRANCURVE | MODE_INITJCT | uic;
        ckt->order = 1;
        for (double &d : ckt->oldDelta) d = ckt->delta;

        for (i = 0; i <= job->nesting; i++) {
            Instance *source = find_source(ckt, vs, job->name[i]);
            int type = vs;
            if (!source) {
                source = find_source(ckt, is, job->name[i]);
                type = is;
            }
            if (!source) {
                // Level i has saved nothing yet, so only the levels below it are put back; the
                // refusals further down pass i + 1 because by then level i is saved and
                // overwritten.
                restore_sources(job, i);
                const char *args[1] = {job->name[i] ? static_cast<const char *>(job->name[i]) : ""};
                ckt_front_end->OUTerror(ERR_FATAL, "DCtrCurv: source %s not in circuit", args);
                return E_NODEV;
            }
            job->source[i] = source;
            job->type[i] = type;
            double *value = dc_value(source);
            // The value must be saved before the start value replaces it, since every later
            // restore reads this copy.
            job->saved[i] = *value;
            *value = job->start[i];
            if (job->step[i] == 0.0 || !((job->stop[i] - job->start[i]) / job->step[i] > 0.0)) {
                // a refused sweep leaves the sources as it found them
                restore_sources(job, i + 1);
                StreamPrintf(ErrorStream, "Error:  .dc, can't step to end\n");
                return E_REFUSED;
            }
            // A step lost in the rounding of the swept value never reaches the end, and a plot holds
            // no more points than an int counts.
            double points = 0.0;
            double stall = 0.0;
            SweepFault fault = ckt_sweep_count(false, job->start[i], job->stop[i], job->step[i], &points, &stall);
            if (fault != SWEEP_SOUND) {
                restore_sources(job, i + 1);
                ckt_sweep_refuse(".dc sweep", fault, stall);
                return E_REFUSED;
            }
        }

        g_mif_info.analysisInit = 1;
        g_mif_info.analysisKind = 0;

        int count = 0;
        void **names = nullptr;
        if ((err = ckt_node_names(ckt, &count, &names)) != OK) return err;
        void *refName = nullptr;
        // The plot's reference is named after the source of level 0, whose value is also the
        // abscissa of each point.
        ckt_front_end->newUid(ckt, &refName, nullptr, static_cast<const char *>(job->name[0]), UID_OTHER,
                              nullptr);
        s_run = nullptr;
        err = ckt_front_end->OUTbeginPlot(ckt, &job->head, static_cast<const char *>(job->head.name), refName,
                                          4, count, names, 4, &s_run);
        vtmem_free(&names);
        if (err != OK) return err;
        i = 0;
    } else {
        i = job->resumeLevel;
    }

    // True for the first point solved after a start, a resume or a step of an outer level, when
    // the previous point is no near neighbour to continue from.
    bool first = true;
    // states 0 ... maximum order + 1, within the circuit's array whatever "maxord" said
    const int top = ckt->maxOrder + 1 < CKT_MAX_STATES ? ckt->maxOrder + 1 : CKT_MAX_STATES - 1;
    for (;;) {
        double *rotated = ckt->states[top];
        // Only pointers move, from the top down so that none is overwritten before it is copied.
        // The oldest vector is reused as states[0].
        for (int k = top; k > 0; k--) ckt->states[k] = ckt->states[k - 1];
        ckt->states[0] = rotated;

        double *value = dc_value(job->source[i]);
        const double s = job->step[i] >= 0.0 ? 1.0 : -1.0;
        // the half step absorbs rounding of the accumulated value
        if (*value * s > (job->stop[i] + job->step[i] / 2.0) * s) {
            i++;
            ckt->mode = MODE_DCTRANCURVE | MODE_INITJCT | uic;
            first = true;
            if (i > job->nesting) {
                restore_sources(job, job->nesting + 1);
                ckt_front_end->OUTendPlot(s_run);
                s_run = nullptr;
                job->resumeLevel = -1;
                return OK;
            }
        } else {
            // An outer level has just moved to a valid value, so all levels inside it begin again;
            // at level 0 the loop does nothing.
            for (int k = 0; k < i; k++) *dc_value(job->source[k]) = job->start[k];
            i = 0;

            const uint32_t firstMode = MODE_DCTRANCURVE | MODE_INITJCT | uic;
            const uint32_t contMode = MODE_DCTRANCURVE | MODE_INITFLOAT | uic;
            if (ckt->evt && ckt->evt->inst_count) {
                const double sweep = *dc_value(job->source[0]);
                g_mif_info.evalPoint = sweep;
                if (first) {
                    err = evt_hooks.opAlternation(ckt, firstMode, contMode, ckt->dcMaxIter, 1);
                    evt_hooks.sendIpcData(ckt, 0, sweep);
                    evt_hooks.savePoint(ckt, 0, sweep);
                } else {
                    // Later points try a plain Newton solution from the previous point first. An
                    // error from loading the hybrids outranks the Newton result; a Newton failure
                    // alone is retried by the alternation.
                    err = ckt_newton(ckt, ckt->dcTrcvMaxIter);
                    ErrorCode refused = evt_hooks.loadHybrids(ckt);
                    // event nodes that moved with the analog solution need another alternation
                    if (refused != OK) {
                        err = refused;
                    } else if (err != OK || evt_hooks.outputsChanged(ckt)) {
                        err = evt_hooks.opAlternation(ckt, firstMode, contMode, ckt->dcMaxIter, 0);
                        evt_hooks.sendIpcData(ckt, 1, sweep);
                        evt_hooks.savePoint(ckt, 0, sweep);
                    }
                }
            } else {
                // The previous point is the starting guess; only if Newton fails from there is a
                // full operating point sought.
                err = ckt_newton(ckt, ckt->dcTrcvMaxIter);
                if (err != OK) err = ckt_op(ckt, firstMode, contMode, ckt->dcMaxIter);
            }
            if (err != OK) {
                job->resumeLevel = -1;
                return err;
            }
            if (first) ckt_job_point(ckt, nullptr);

            ckt->mode = MODE_DCTRANCURVE | MODE_INITPRED | uic;
            // The time field carries the swept value of level 0 as the abscissa of the point.
            ckt->time = *dc_value(job->source[0]);
            ckt_dump_solution(ckt, ckt->time, s_run);
            if (first) {
                // Copying the first point's states into states[1] means that after the next
                // rotation both states[1] and states[2] hold this point, not values left from
                // another part of the sweep.
                if (ckt->stateCount > 0) {
                    for (int k = 0; k < ckt->stateCount; k++) ckt->states[1][k] = ckt->states[0][k];
                }
                first = false;
            }
        }

        *dc_value(job->source[i]) += job->step[i];
        // The stop test comes after the step, so a resume goes on with the next value and repeats
        // no point. The saved level is the one just stepped, which the loop checks against its end
        // first.
        if (ckt_front_end->OUTstopTest()) {
            job->resumeLevel = i;
            return E_PAUSE;
        }
    }
}
