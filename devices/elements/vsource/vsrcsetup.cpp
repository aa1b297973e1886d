// Voltage source set-up (branch equation and matrix cells), temperature pass (AC parts),
// branch lookup, time-order check and release of its records.
#include <cmath>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "devices/elements/srcwave/srcwave.h"
#include "devices/elements/vsource/vsrcdefs.h"
#include "kernel/smpdefs.h"

// The output branch equation is <name>#branch.
static const char *const BRANCH_SUFFIX = "branch";

// Gives each source its branch equation and looks up the matrix cells the load routines write
// through. The first failure ends the walk, leaving later sources without cells, so loading must
// not follow an error.
static ErrorCode take_cells(SparseMatrix *matrix, Model *models, SimCircuit *ckt, bool poleZero)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VSRCinstance *>(i);
            // The branch number has to exist before the cells, because it is the row or column
            // index of all of them.
            ErrorCode err = elem_make_branch(ckt, &here->branch, here->head.name, BRANCH_SUFFIX);
            if (err != OK) return err;
            int pos = here->head.nodes[0], neg = here->head.nodes[1], br = here->branch;
            if (!(here->posBrPtr = smp_element(matrix, pos, br))) return E_NOMEM;
            if (!(here->negBrPtr = smp_element(matrix, neg, br))) return E_NOMEM;
            if (!(here->brNegPtr = smp_element(matrix, br, neg))) return E_NOMEM;
            if (!(here->brPosPtr = smp_element(matrix, br, pos))) return E_NOMEM;
            // The diagonal is asked for in pole-zero set-up alone, where VSRCpzLoad uses it to
            // open the input source.
            if (poleZero && !(here->brBrPtr = smp_element(matrix, br, br))) return E_NOMEM;
        }
    }
    return OK;
}

ErrorCode VSRCsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    return take_cells(matrix, models, ckt, false);
}

ErrorCode VSRCpzSetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    return take_cells(matrix, models, ckt, true);
}

ErrorCode VSRCunsetup(Model *models, SimCircuit *ckt)
{
    return elem_unsetup_branches<VSRCinstance>(models, ckt);
}

int VSRCfindBranch(SimCircuit *ckt, Model *models, void *name)
{
    return elem_find_branch<VSRCinstance>(ckt, models, name, BRANCH_SUFFIX);
}

ErrorCode VSRCtemp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VSRCinstance *>(i);
            // Defaults are filled in from the given flags and not from the stored values, so an
            // explicit magnitude of 0 stays 0.
            if ((here->given & SRC_GIVEN_AC) && !(here->given & SRC_GIVEN_AC_MAG)) here->acMag = 1.0;
            if ((here->given & SRC_GIVEN_AC) && !(here->given & SRC_GIVEN_AC_PHASE)) here->acPhase = 0.0;
            // The phase is in degrees and the factor is pi / 180. Magnitude 2 at 90 degrees gives
            // a real part of about 0 and an imaginary part of 2.
            double a = here->acPhase * 0.017453292519943295;
            here->acReal = std::cos(a) * here->acMag;
            here->acImag = std::sin(a) * here->acMag;
        }
    }
    return OK;
}

// Reports piecewise-linear sources whose times do not strictly rise. It warns without failing: the
// result is OK in every case, and the coefficients are not changed.
ErrorCode VSRCpwlCheck(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VSRCinstance *>(i);
            if (here->functionType != SRC_PWL) continue;
            // Coefficients come as time and value pairs, so times sit at even indices. An odd last
            // number is left out of the count, and a single pair gives no comparison.
            int n = here->functionOrder / 2;
            for (int k = 0; k <= n - 2; k++) {
                // Equal times count as backward too. For 0 0 1 5 1 0 there are three pairs, and at
                // k = 1 the test 1 <= 1 prints the message.
                if (here->coeffs[2 * k + 2] <= here->coeffs[2 * k]) {
                    StreamPrintf(ErrorStream, "Error: pwl time order is backward\n");
                    // Leaving the loop at the first bad pair limits the output to one message per
                    // source.
                    break;
                }
            }
        }
    }
    return OK;
}

// The coefficients are a separate block reached through the record, so releasing the records first
// would leave nothing valid to find them by.
ErrorCode VSRCdestroy(Model **models)
{
    // the time function's numbers first, then the records themselves
    for (Model *m = *models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next)
            vtmem_free(&reinterpret_cast<VSRCinstance *>(i)->coeffs);
    return elem_destroy(models);
}
