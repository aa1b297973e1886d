// The DC operating point: a plain Newton iteration, then gmin stepping, then source stepping.
#include "kernel/cktnewton.h"
#include "kernel/feback.h"

// Finds a DC operating point by trying up to three methods, each falling through to the next on
// failure. Plain Newton comes first, then a series of solves with a shrinking extra conductance,
// then one with the sources raised from zero. Each stepping method starts in firstMode and goes
// over to continueMode after its first solve, so later solves build on the one before. The
// messages go to the front end when it has an OUTerror routine.
static void tell(int severity, const char *text)
{
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(severity, text, nullptr);
}

ErrorCode ckt_op(SimCircuit *ckt, uint32_t firstMode, uint32_t continueMode, int limit)
{
    // the transient skips its operating point when initial conditions are used
    if ((ckt->mode & MODE_UIC) && (ckt->mode & MODE_TRANOP_ACTIVE)) return OK;

    ckt->mode = firstMode;
    // with "noopiter" the plain attempt counts as failed; the code is the iteration limit's
    ErrorCode err = E_ITERLIM;
    if (!(ckt->flags & CKF_NOOPITER)) {
        err = ckt_newton(ckt, limit);
        if (err == OK) return OK;
    }

    if (ckt->gminSteps > 1) {
        ckt->mode = firstMode;
        tell(ERR_INFO, "starting Gmin stepping");
        ckt->diagGmin = ckt->gmin;
        // Raises the conductance by one decade per step: with gmin 1e-12 and 10 steps it starts at
        // 1e-2, and the 11 passes below come down to 1e-12.
        for (int k = 0; k < ckt->gminSteps; k++) ckt->diagGmin *= 10.0;
        for (int i = 0; i <= ckt->gminSteps; i++) {
            ckt->noncon = 1;
            err = ckt_newton(ckt, limit);
            if (err != OK) {
                ckt->diagGmin = 0.0;
                tell(ERR_WARNING, "Gmin step failed");
                break;
            }
            ckt->diagGmin *= 0.1;
            ckt->mode = continueMode;
            tell(ERR_INFO, "One sucessful Gmin step");
        }
        // The answer must hold without the added conductance, so a last solve runs with it at
        // zero. It runs even after a failed step, and its result decides the outcome.
        ckt->diagGmin = 0.0;
        err = ckt_newton(ckt, limit);
        if (err == OK) {
            tell(ERR_INFO, "Gmin stepping completed");
            return OK;
        }
        tell(ERR_WARNING, "Gmin stepping failed");
    }

    if (ckt->srcSteps > 1) {
        ckt->mode = firstMode;
        tell(ERR_INFO, "starting source stepping");
        for (int i = 0; i <= ckt->srcSteps; i++) {
            // Both ends are included: with 10 steps the factor goes 0, 0.1 and so on up to 1, so
            // the last solve is already at full source strength.
            ckt->srcFact = (double)i / (double)ckt->srcSteps;
            err = ckt_newton(ckt, limit);
            ckt->mode = continueMode;
            if (err != OK) {
                ckt->srcFact = 1.0;
                ckt->runningAnalysis = RUN_TRAN;
                tell(ERR_WARNING, "source stepping failed");
                return err;
            }
            tell(ERR_INFO, "One successful source step");
        }
        tell(ERR_INFO, "Source stepping completed");
        ckt->srcFact = 1.0;
        return OK;
    }
    // Reached when source stepping is turned off; err then holds the code of the last attempt
    // made.
    return err;
}
