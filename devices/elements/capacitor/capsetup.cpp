// Capacitor set-up (matrix cells, state slots), temperature pass (capacitance from geometry),
// initial conditions and release of its records.
#include "devices/elements/capacitor/capdefs.h"
#include "kernel/smpdefs.h"

ErrorCode CAPsetup(SparseMatrix *matrix, Model *models, SimCircuit *, int *states)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<CAPmodel *>(m);
        // Defaults go only to parameters without a given bit and leave the bit clear, so running
        // setup again gives the same result. The default width is 1e-5 m, or 10 micrometres.
        if (!(model->given & CAP_MOD_GIVEN_CJ)) model->cj = 0.0;
        if (!(model->given & CAP_MOD_GIVEN_CJSW)) model->cjsw = 0.0;
        if (!(model->given & CAP_MOD_GIVEN_DEFW)) model->defWidth = 1e-5;
        if (!(model->given & CAP_MOD_GIVEN_NARROW)) model->narrow = 0.0;

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CAPinstance *>(i);
            if (!(here->given & CAP_GIVEN_LENGTH)) here->length = 0.0;
            // The cell pointers stay valid only for this matrix; the loads write through them
            // without a test, so a failed request ends the setup.
            int pos = here->head.nodes[0], neg = here->head.nodes[1];
            if (!(here->posPosPtr = smp_element(matrix, pos, pos))) return E_NOMEM;
            if (!(here->negNegPtr = smp_element(matrix, neg, neg))) return E_NOMEM;
            if (!(here->posNegPtr = smp_element(matrix, pos, neg))) return E_NOMEM;
            if (!(here->negPosPtr = smp_element(matrix, neg, pos))) return E_NOMEM;
            // charge and current; transient sensitivity slots come with the sensitivity record
            here->head.stateOffset = *states;
            *states += 2;
        }
    }
    return OK;
}

ErrorCode CAPtemp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<CAPmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CAPinstance *>(i);
            // Relies on CAPsetup having run first, as that is where defWidth gets its default.
            if (!(here->given & CAP_GIVEN_WIDTH)) here->width = model->defWidth;
            if (!(here->given & CAP_GIVEN_CAP)) {
                // Bottom area plus sidewall perimeter. With cj = 1e-4, cjsw = 1e-10, w = 1e-5, l =
                // 2e-5 and narrow = 0, the area gives 2e-14 F and the perimeter 6e-15 F, together
                // 2.6e-14 F. A length left at 0 removes the area term, but 2*cjsw*w remains.
                double w = here->width - model->narrow;
                double l = here->length - model->narrow;
                here->capac = model->cj * w * l + 2.0 * model->cjsw * (w + l);
            }
        }
    }
    return OK;
}

ErrorCode CAPsetic(Model *models, SimCircuit *ckt)
{
    // Without a solution vector there are no voltages to take, and the initial conditions stay as
    // they are.
    if (!ckt->rhs) return OK;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CAPinstance *>(i);
            // Nodes at 3 V and 1 V give 2 V. The given bit stays clear, so a later call takes the
            // voltage afresh.
            if (!(here->given & CAP_GIVEN_IC))
                here->initCond = ckt->rhs[here->head.nodes[0]] - ckt->rhs[here->head.nodes[1]];
        }
    }
    return OK;
}

ErrorCode CAPdestroy(Model **models)
{
    // The instance owns no arrays of its own, so the common release is enough, unlike for a device
    // that allocates in setup.
    return elem_destroy(models);
}
