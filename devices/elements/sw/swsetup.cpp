// Switch set-up: model defaults, matrix cells and the one state slot of each instance.
#include "devices/elements/sw/swdefs.h"
#include "kernel/smpdefs.h"

// Prepares switches for a run: SWsetup first fills in model values the deck left out, then gives
// each instance its four matrix cells and one slot in the state vector. The defaults leave the
// given bits clear, so a repeated set-up derives them afresh, including the off values that follow
// the circuit's current gmin. A failed cell allocation ends the set-up at once with E_NOMEM.
void sw_model_defaults(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<SWmodel *>(m);
        if (!(model->given & SW_GIVEN_THRESH)) model->threshold = 0.0;
        if (!(model->given & SW_GIVEN_HYST)) model->hysteresis = 0.0;
        if (!(model->given & SW_GIVEN_RON)) {
            model->onResistance = 1.0;
            model->onConduct = 1.0;
        }
        if (!(model->given & SW_GIVEN_ROFF)) {
            // An open switch leaks gmin by default, and the resistance is its reciprocal: a gmin
            // of 1e-12 gives 1e12 ohm.
            model->offConduct = ckt->gmin;
            model->offResistance = 1.0 / ckt->gmin;
        }
    }
}

// Reserves the 2x2 block of a conductance between pos and neg. The pointers are kept in the
// instance's common part, and those obtained before a failure stay set.
ErrorCode sw_cells(SparseMatrix *matrix, SWcommon *sw, int pos, int neg)
{
    if (!(sw->posPosPtr = smp_element(matrix, pos, pos))) return E_NOMEM;
    if (!(sw->posNegPtr = smp_element(matrix, pos, neg))) return E_NOMEM;
    if (!(sw->negPosPtr = smp_element(matrix, neg, pos))) return E_NOMEM;
    if (!(sw->negNegPtr = smp_element(matrix, neg, neg))) return E_NOMEM;
    return OK;
}

ErrorCode SWsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    sw_model_defaults(models, ckt);
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<SWinstance *>(i);
            if (ErrorCode err = sw_cells(matrix, &here->sw, i->nodes[0], i->nodes[1])) return err;
            // The counter is shared through the pointer, so each instance takes the current value
            // and moves it on: starting from 7, two switches get offsets 7 and 8.
            i->stateOffset = *states;
            *states += 1;
        }
    }
    return OK;
}

ErrorCode SWdestroy(Model **models)
{
    return elem_destroy(models);
}
