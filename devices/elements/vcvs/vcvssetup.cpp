// VCVS set-up (output branch and matrix cells), unsetup, branch lookup and release.
#include "devices/elements/vcvs/vcvsdefs.h"
#include "kernel/smpdefs.h"

static ErrorCode make_branch(SimCircuit *ckt, VCVSinstance *here)
{
    if (here->branch != 0) return OK;
    CircuitNode *node = nullptr;
    ErrorCode err = ckt_make_branch(ckt, &node, here->head.name, "branch");
    if (err != OK) return err;
    here->branch = node->number;
    return OK;
}

ErrorCode VCVSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VCVSinstance *>(i);
            ErrorCode err = make_branch(ckt, here);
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
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VCVSinstance *>(i);
            if (here->branch) {
                ckt_delete_node(ckt, here->branch);
                here->branch = 0;
            }
        }
    }
    return OK;
}

int VCVSfindBranch(SimCircuit *ckt, Model *models, void *name)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            if (i->name != name) continue;
            auto *here = reinterpret_cast<VCVSinstance *>(i);
            // a branch that cannot be made is reported as no branch at all
            if (make_branch(ckt, here) != OK) return 0;
            return here->branch;
        }
    }
    return 0;
}

ErrorCode VCVSdestroy(Model **models)
{
    return elem_destroy(models);
}
