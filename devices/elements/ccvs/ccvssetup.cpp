// CCVS set-up (output branch, controlling branch and matrix cells), unsetup, branch lookup and
// release.
#include "devices/elements/ccvs/ccvsdefs.h"
#include "kernel/smpdefs.h"

// The output branch equation is <name>#current.
static const char *const BRANCH_SUFFIX = "current";

ErrorCode CCVSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CCVSinstance *>(i);
            // CCVSfindBranch may have made this equation already; a non-zero branch number is
            // kept, so the instance does not get a second one.
            ErrorCode err = elem_make_branch(ckt, &here->branch, here->head.name, BRANCH_SUFFIX);
            if (err != OK) return err;
            here->contBranch = ckt_find_branch(ckt, here->contName);
            if (here->contBranch == 0) {
                elem_message2(2, "%s: unknown controlling source %s", here->head.name, here->contName);
                return E_BADPARM;
            }
            const int *n = here->head.nodes;
            int br = here->branch;
            // The two terminal rows take the branch current; the branch row holds v(H+) - v(H-) -
            // gain × controlling current = 0.
            if (!(here->posBrPtr = smp_element(matrix, n[0], br))) return E_NOMEM;
            if (!(here->negBrPtr = smp_element(matrix, n[1], br))) return E_NOMEM;
            if (!(here->brNegPtr = smp_element(matrix, br, n[1]))) return E_NOMEM;
            if (!(here->brPosPtr = smp_element(matrix, br, n[0]))) return E_NOMEM;
            if (!(here->brContBrPtr = smp_element(matrix, br, here->contBranch))) return E_NOMEM;
        }
    }
    return OK;
}

// Each branch number goes back to 0 once its equation is deleted, so the next set-up makes a new
// one instead of keeping a dead number.
ErrorCode CCVSunsetup(Model *models, SimCircuit *ckt)
{
    return elem_unsetup_branches<CCVSinstance>(models, ckt);
}

// Makes the branch on demand, so it can be found before set-up reaches the instance. Names are
// compared as pointers, not as text.
int CCVSfindBranch(SimCircuit *ckt, Model *models, void *name)
{
    return elem_find_branch<CCVSinstance>(ckt, models, name, BRANCH_SUFFIX);
}

// Leaves the branch equations in the circuit; giving them back is the work of CCVSunsetup.
ErrorCode CCVSdestroy(Model **models)
{
    return elem_destroy(models);
}
