// CCCS set-up (controlling branch and matrix cells) and release.
#include "devices/elements/cccs/cccsdefs.h"
#include "kernel/smpdefs.h"

// Resolves each instance's controlling source to a branch number and fetches the two matrix cells
// to which the load adds the gain. The first failure ends the walk, leaving later instances
// unprepared. Release goes through the shared list helper.
ErrorCode CCCSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CCCSinstance *>(i);
            here->contBranch = ckt_find_branch(ckt, here->contName);
            if (here->contBranch == 0) {
                elem_message2(2, "%s: unknown controlling source %s", here->head.name, here->contName);
                return E_BADPARM;
            }
            // Row is the terminal, column the controlling current; CCCSload writes through both
            // pointers without a test, so a null one must stop set-up here.
            if (!(here->posContBrPtr = smp_element(matrix, here->head.nodes[0], here->contBranch))) return E_NOMEM;
            if (!(here->negContBrPtr = smp_element(matrix, here->head.nodes[1], here->contBranch))) return E_NOMEM;
        }
    }
    return OK;
}

ErrorCode CCCSdestroy(Model **models)
{
    return elem_destroy(models);
}
