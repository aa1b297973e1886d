// VCVS set-up (output branch and matrix cells), unsetup, branch lookup and release.
#include "devices/elements/vcvs/vcvsdefs.h"
#include "kernel/smpdefs.h"

// The output branch equation is <name>#branch.
static const char *const BRANCH_SUFFIX = "branch";

// Gives each source an equation for its output current and reserves the six matrix cells its stamp
// needs. VCVSload writes through the stored pointers without a test, so set-up has to succeed
// before the first load. Unsetup and branch lookup go through shared templates that work on
// VCVSinstance, and lookup must use the same suffix as set-up to reach the same equation.
ErrorCode VCVSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VCVSinstance *>(i);
            // Comes before the cells, as the branch number is the row or column of each of them.
            ErrorCode err = elem_make_branch(ckt, &here->branch, here->head.name, BRANCH_SUFFIX);
            if (err != OK) return err;
            const int *n = here->head.nodes;
            int br = here->branch;
            if (!(here->posBrPtr = smp_element(matrix, n[0], br))) return E_NOMEM;
            if (!(here->negBrPtr = smp_element(matrix, n[1], br))) return E_NOMEM;
            if (!(here->brNegPtr = smp_element(matrix, br, n[1]))) return E_NOMEM;
            if (!(here->brPosPtr = smp_element(matrix, br, n[0]))) return E_NOMEM;
            if (!(here->brContPosPtr = smp_element(matrix, br, n[2]))) return E_NOMEM;
            if (!(here->brContNegPtr = smp_element(matrix, br, n[3]))) return E_NOMEM;
        }
    }
    return OK;
}

ErrorCode VCVSunsetup(Model *models, SimCircuit *ckt)
{
    return elem_unsetup_branches<VCVSinstance>(models, ckt);
}

int VCVSfindBranch(SimCircuit *ckt, Model *models, void *name)
{
    return elem_find_branch<VCVSinstance>(ckt, models, name, BRANCH_SUFFIX);
}

ErrorCode VCVSdestroy(Model **models)
{
    return elem_destroy(models);
}
