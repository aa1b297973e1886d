// VCCS set-up (its four matrix cells) and release.
#include "devices/elements/vccs/vccsdefs.h"
#include "kernel/smpdefs.h"

// Reserves the four matrix cells that couple the output nodes to the controlling nodes and keeps
// their addresses in the instance. VCCSload adds through these pointers without a test, so set-up
// must succeed first.
ErrorCode VCCSsetup(SparseMatrix *matrix, Model *models, SimCircuit *, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VCCSinstance *>(i);
            const int *n = here->head.nodes;
            // The row is the output node, the column the controlling node.
            if (!(here->posContPosPtr = smp_element(matrix, n[0], n[2]))) return E_NOMEM;
            if (!(here->posContNegPtr = smp_element(matrix, n[0], n[3]))) return E_NOMEM;
            if (!(here->negContPosPtr = smp_element(matrix, n[1], n[2]))) return E_NOMEM;
            if (!(here->negContNegPtr = smp_element(matrix, n[1], n[3]))) return E_NOMEM;
        }
    }
    return OK;
}

ErrorCode VCCSdestroy(Model **models)
{
    return elem_destroy(models);
}
