// CCVS set-up (output branch, controlling branch and matrix cells), unsetup, branch lookup and
// release.
#include "devices/elements/ccvs/ccvsdefs.h"
#include "kernel/smpdefs.h"

static ErrorCode make_branch(SimCircuit *ckt, CCVSinstance *here)
{
    if (here->branch != 0) return OK;
    CircuitNode *node = nullptr;
    ErrorCode err = ckt_make_branch(ckt, &node, here->head.name, "current");
    if (err != OK) return err;
    here->branch = node->number;
    return OK;
}

ErrorCode CCVSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CCVSinstance *>(i);
            ErrorCode err = make_branch(ckt, here);
            if (err != OK) return err;
            here->contBranch = ckt_find_branch(ckt, here->contName);
            if (here->contBranch == 0) {
                elem_message2(2, "%s: unknown controlling source %s", here->head.name, here->contName);
                return E_BADPARM;
            }
            const int *n = here->head.nodes;
            int br = here->branch;
            if (!(here->posBrPtr = smp_element(matrix, n[0], br))) return E_NOMEM;
            if (!(here->negBrPtr = smp_element(matrix, n[1], br))) return E_NOMEM;
            if (!(here->brNegPtr = smp_element(matrix, br, n[1]))) return E_NOMEM;
            if (!(here->brPosPtr = smp_element(matrix, br, n[0]))) return E_NOMEM;
            if (!(here->brContBrPtr = smp_element(matrix, br, here->contBranch))) return E_NOMEM;
        }
    }
    return OK;
}

ErrorCode CCVSunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CCVSinstance *>(i);
            if (here->branch) {
                ckt_delete_node(ckt, here->branch);
                here->branch = 0;
            }
        }
    }
    return OK;
}

int CCVSfindBranch(SimCircuit *ckt, Model *models, void *name)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            if (i->name != name) continue;
            auto *here = reinterpret_cast<CCVSinstance *>(i);
            // a branch that cannot be made is reported as no branch at all
            if (make_branch(ckt, here) != OK) return 0;
            return here->branch;
        }
    }
    return 0;
}

ErrorCode CCVSdestroy(Model **models)
{
    return elem_destroy(models);
}
