// Newton iteration at one analysis point: load, factor, solve and convergence test, stepping
// the mode word through its initialisation states.
#include <cmath>
#include <cstdio>

#include "base/shellsvc.h"
#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/smpdefs.h"

// Solves the nonlinear circuit equations at one point. ckt_newton repeats load, factoring and
// solving, while the initialisation bits in the mode word move from their starting state towards
// MODE_INITFLOAT, the only state in which it may report success. ckt_newton_conv compares the last
// two solutions node by node and then asks the devices through ckt_conv_test.
static double clock_now()
{
    return ckt_front_end && ckt_front_end->OUTseconds ? ckt_front_end->OUTseconds() : 0.0;
}

// Only the initialisation bits change; analysis bits such as MODE_DC stay.
static void switch_init(SimCircuit *ckt, uint32_t state)
{
    ckt->mode = (ckt->mode & ~MODE_INIT) | state;
}

// "singular matrix:  check nodes %s and %s\n", column node first, bounded whatever the names.
static void report_singular(SimCircuit *ckt)
{
    int column = 0, row = 0;
    smp_singular_at(ckt->matrix, &column, &row);
    const char *first = ckt_node_name(ckt, column);
    const char *second = ckt_node_name(ckt, row);
    char message[1000];
    // each name gets at most half of what the fixed text leaves, so the line end always fits
    const int room = (int)(sizeof(message) - sizeof("singular matrix:  check nodes  and \n")) / 2;
    snprintf(message, sizeof(message), "singular matrix:  check nodes %.*s and %.*s\n", room, first, room,
             second);
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(ERR_WARNING, message, nullptr);
}

// On success the solution is in rhs and the one before it in rhsOld, because the return comes
// ahead of the swap at the loop's end. Each way out adds the iterations made to the statistics.
ErrorCode ckt_newton(SimCircuit *ckt, int limit)
{
    int n = 0;
    int pass = 0;
    ErrorCode err;
    SimStats *stats = ckt->stats;

    if (ckt->solverState & SOLVER_UNINIT) {
        if ((err = ckt_alloc_vectors(ckt)) != OK) return err;
    }
    for (;;) {
        n++;
        // Cleared before the load, so a count found after it comes from this iteration; a nonzero
        // one skips the convergence test.
        ckt->noncon = 0;
        if ((err = ckt_load(ckt)) != OK) {
            stats->totalIter += n;
            return err;
        }
        // This waits for the first load, as it works on the filled matrix, and is done once for as
        // long as the flag stands.
        if (!(ckt->solverState & SOLVER_PREORDERED)) {
            if ((err = smp_preorder(ckt->matrix)) != OK) {
                stats->totalIter += n;
                return err;
            }
            ckt->solverState |= SOLVER_PREORDERED;
        }
        const uint32_t init = ckt->mode & MODE_INIT;
        if (init == MODE_INITJCT || (init == MODE_INITTRAN && n == 1)) ckt->solverState |= SOLVER_REORDER;

        if (ckt->solverState & SOLVER_REORDER) {
            double start = clock_now();
            err = smp_reorder(ckt, ckt->matrix, ckt->pivotAbsTol, ckt->pivotRelTol, ckt->diagGmin);
            stats->reorderTime += clock_now() - start;
            if (err != OK) {
                report_singular(ckt);
                stats->totalIter += n;
                return err;
            }
            ckt->solverState &= ~SOLVER_REORDER;
        } else {
            double start = clock_now();
            err = smp_factor(ckt, ckt->matrix, ckt->pivotAbsTol, ckt->diagGmin);
            stats->factorTime += clock_now() - start;
            // The retry keeps the mode and both vectors but counts as an iteration. It cannot go
            // round forever: the next pass takes the reorder branch, where a failure is final.
            if (err == E_SINGULAR) {
                // a fresh load, then reorder
                ckt->solverState |= SOLVER_REORDER;
                continue;
            }
            if (err != OK) {
                stats->totalIter += n;
                return err;
            }
        }

        SimTimeSlice();
        double start = clock_now();
        smp_solve(ckt, ckt->matrix, ckt->rhs, ckt->rhsSpare);
        stats->solveTime += clock_now() - start;
        // Entry 0 belongs to no equation, and the convergence test starts at 1. It is zeroed in
        // both vectors since they are about to trade places.
        ckt->rhs[0] = 0.0;
        ckt->rhsSpare[0] = 0.0;
        ckt->rhsOld[0] = 0.0;

        // The check comes before the convergence test: with a limit of 100, iteration 101 is
        // solved and then fails, however close it came.
        if (n > limit) {
            stats->totalIter += n;
            ckt->troubleSeen = 1;
            ckt_set_pending_message("Too many iterations without convergence");
            return E_ITERLIM;
        }

        // the first iteration always counts as unconverged
        if (ckt->noncon == 0 && n != 1) {
            ckt->noncon = ckt_newton_conv(ckt);
        } else {
            ckt->noncon = 1;
        }

        switch (ckt->mode & MODE_INIT) {
        case MODE_INITFLOAT:
            // with nodesets, one more iteration follows their release
            if ((ckt->mode & MODE_DC) && (ckt->flags & CKF_NODESETS) && pass) {
                ckt->noncon = pass;
                pass = 0;
            }
            if (ckt->noncon == 0) {
                stats->totalIter += n;
                return OK;
            }
            break;
        case MODE_INITJCT:
            // The usual path from here is INITJCT once, INITFIX until an iteration converges, then
            // INITFLOAT.
            switch_init(ckt, MODE_INITFIX);
            ckt->solverState |= SOLVER_REORDER;
            break;
        case MODE_INITFIX:
            if (ckt->noncon == 0) switch_init(ckt, MODE_INITFLOAT);
            // Remembered for the INITFLOAT case, which with nodesets discards one converged result
            // and then clears it.
            pass = 1;
            break;
        case MODE_INITSMSIG:
            switch_init(ckt, MODE_INITFLOAT);
            break;
        case MODE_INITTRAN:
            // The first transient iteration has already reordered; this asks for it again on the
            // second.
            if (n <= 1) ckt->solverState |= SOLVER_REORDER;
            switch_init(ckt, MODE_INITFLOAT);
            break;
        case MODE_INITPRED:
            switch_init(ckt, MODE_INITFLOAT);
            break;
        default:
            // No initialisation bit, or several at once, is a broken mode word.
            stats->totalIter += n;
            return E_PANIC;
        }

        // The new solution becomes the old one for the next iteration, and the next load clears
        // and refills the older buffer. Swapping pointers avoids a copy.
        double *fresh = ckt->rhs;
        ckt->rhs = ckt->rhsOld;
        ckt->rhsOld = fresh;
    }
}

int ckt_newton_conv(SimCircuit *ckt)
{
    const int size = smp_size(ckt->matrix);
    const double *fresh = ckt->rhs;
    const double *old = ckt->rhsOld;
    // The list's head goes with entry 0, so its successor is matched with equation 1 and the two
    // advance together.
    CircuitNode *node = ckt->nodes ? ckt->nodes->next : nullptr;
    for (int i = 1; i <= size && node; i++, node = node->next) {
        double a = fresh[i], b = old[i];
        // std::fmax of two magnitudes, a NaN among them included; inline, where fmax is a call
        double larger = std::fabs(a) < std::fabs(b) || a != a ? std::fabs(b) : std::fabs(a);
        // With reltol 1e-3 and voltTol 1e-6, a node going from 4.996 to 5 has a tolerance of
        // 0.005001 and passes with a change of 0.004.
        double tol = ckt->reltol * larger +
                     (node->type == NODE_VOLTAGE ? ckt->voltTol : ckt->abstol);
        // written so that a NaN never passes
        if (!(std::fabs(a - b) <= tol)) {
            // Only voltage nodes are recorded; another kind of unknown fails the test but leaves
            // the earlier entry.
            if (node->type == NODE_VOLTAGE) ckt->troubleNode = node->number;
            return 1;
        }
    }
    // the device tests report through the count, which the caller overwrites with this result
    ErrorCode err = ckt_conv_test(ckt);
    if (err != OK) return err;
    return ckt->noncon ? 1 : 0;
}

// The count must be zero on entry, which ckt_newton checks before testing; otherwise the search
// would end after the first type tested.
ErrorCode ckt_conv_test(SimCircuit *ckt)
{
    const int types = ckt_type_count(ckt);
    for (int t = 0; t < types; t++) {
        DevLoadFn test = DEVices[t]->convTest;
        if (!test || !ckt->modelLists[t]) continue;
        ErrorCode err = test(ckt->modelLists[t], ckt);
        if (err != OK) return err;
        // One unconverged type settles the matter, so the remaining types are not asked.
        if (ckt->noncon) return OK;
    }
    return OK;
}
