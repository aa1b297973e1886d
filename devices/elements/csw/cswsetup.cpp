// Current-controlled switch set-up: model defaults, the controlling branch, matrix cells and
// the state slot; its loads and noise, which differ from the voltage switch only in the control.
#include "devices/elements/csw/cswdefs.h"

// Gives each switch its controlling branch, matrix cells and one state slot, then feeds the shared
// switch logic during analysis. CSWload passes the controlling current to sw_decide, while the AC
// and pole-zero loads pass the state slot and no control value. The loads depend on the branch
// number and offset stored here, so set-up must have succeeded first.
ErrorCode CSWsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    sw_model_defaults(models, ckt);
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CSWinstance *>(i);
            here->contBranch = ckt_find_branch(ckt, here->contName);
            if (here->contBranch == 0) {
                elem_message2(2, "%s: unknown controlling source %s", i->name, here->contName);
                return E_BADPARM;
            }
            if (ErrorCode err = sw_cells(matrix, &here->sw, i->nodes[0], i->nodes[1])) return err;
            // The counter runs on across instances and models: entered at 7, two switches get
            // offsets 7 and 8 and leave it at 9 for whoever claims slots next.
            i->stateOffset = *states;
            *states += 1;
        }
    }
    return OK;
}

ErrorCode CSWload(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        const auto *model = reinterpret_cast<const SWmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CSWinstance *>(i);
            // a flip counts as non-convergence, but the current switch names no trouble element
            sw_decide(ckt, model, &here->sw, i->stateOffset, ckt->rhsOld[here->contBranch]);
        }
    }
    return OK;
}

ErrorCode CSWacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next)
            sw_stamp_state(ckt, reinterpret_cast<const SWmodel *>(m), &reinterpret_cast<CSWinstance *>(i)->sw,
                           i->stateOffset);
    return OK;
}

ErrorCode CSWpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    return CSWacLoad(models, ckt);
}

ErrorCode CSWnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    // The first switch whose noise routine fails ends the walk, and its error code goes back to
    // the caller.
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next)
            if (ErrorCode err = sw_noise(mode, operation, ckt, data, outNdens, i,
                                         reinterpret_cast<const SWmodel *>(m),
                                         &reinterpret_cast<CSWinstance *>(i)->sw))
                return err;
    return OK;
}

// Frees the instances of each model before the model itself and sets the caller's list head to
// null, so a repeated call finds an empty list.
ErrorCode CSWdestroy(Model **models)
{
    return elem_destroy(models);
}
