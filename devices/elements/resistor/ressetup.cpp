// Resistor set-up (matrix cells), temperature pass (conductance) and release of its records.
#include <cmath>

#include "devices/elements/resistor/resdefs.h"
#include "kernel/smpdefs.h"

// Prepares resistors for loading in two passes. The first obtains pointers to the four matrix
// cells that join an instance's two nodes, stopping with E_NOMEM when one can't be had. The second
// fills in the parameters the user left out, models before their instances because instance width
// and resistance depend on model values, and reduces the result to one conductance at the instance
// temperature. Release is left to the shared element routine.
ErrorCode RESsetup(SparseMatrix *matrix, Model *models, SimCircuit *, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<RESinstance *>(i);
            int pos = here->head.nodes[0], neg = here->head.nodes[1];
            if (!(here->posPosPtr = smp_element(matrix, pos, pos))) return E_NOMEM;
            if (!(here->negNegPtr = smp_element(matrix, neg, neg))) return E_NOMEM;
            if (!(here->posNegPtr = smp_element(matrix, pos, neg))) return E_NOMEM;
            if (!(here->negPosPtr = smp_element(matrix, neg, pos))) return E_NOMEM;
        }
    }
    return OK;
}

ErrorCode REStemp(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<RESmodel *>(m);
        // Defaults are written without raising the `given` bit, so a later pass fills them in
        // afresh and picks up a changed nominal temperature.
        if (!(model->given & RES_MOD_GIVEN_TNOM)) model->tnom = ckt->nominalTemp;
        if (!(model->given & RES_MOD_GIVEN_TC1)) model->tc1 = 0.0;
        if (!(model->given & RES_MOD_GIVEN_TC2)) model->tc2 = 0.0;
        if (!(model->given & RES_MOD_GIVEN_RSH)) model->sheetRes = 0.0;
        if (!(model->given & RES_MOD_GIVEN_DEFW)) model->defWidth = 1e-5;
        if (!(model->given & RES_MOD_GIVEN_NARROW)) model->narrow = 0.0;

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<RESinstance *>(i);
            if (!(here->given & RES_GIVEN_TEMP)) here->temp = ckt->temperature;
            if (!(here->given & RES_GIVEN_WIDTH)) here->width = model->defWidth;
            if (!(here->given & RES_GIVEN_LENGTH)) here->length = 0.0;
            // Only a resistance that was not given is computed here. An explicit 0 skips this
            // block and is refused further down.
            if (!(here->given & RES_GIVEN_RESIST)) {
                if ((model->given & RES_MOD_GIVEN_RSH) && model->sheetRes != 0.0 && here->length != 0.0) {
                    // Narrowing shortens both dimensions: sheet resistance 50, length 11 um, width
                    // 6 um and narrowing 1 um give 50 * 10 / 5 = 100 ohms. A width equal to the
                    // narrowing divides by zero, which the finite check below catches.
                    here->resist = model->sheetRes * (here->length - model->narrow) / (here->width - model->narrow);
                } else {
                    elem_message(1, "%s: resistance=0, set to 1000", here->head.name);
                    // Still a nominal value, so the temperature coefficients apply to it as well.
                    here->resist = 1000.0;
                }
            }
            double dt = here->temp - model->tnom;
            // For example, 1000 ohms with tc1 0.001, tc2 0 and a 50 degree rise gives 1050 ohms.
            double effective = here->resist * (1.0 + model->tc1 * dt + model->tc2 * dt * dt);
            // a zero (or undefined) resistance would put an infinite conductance into the matrix
            if (effective == 0.0 || !std::isfinite(effective)) {
                elem_message(2, "%s: resistance is zero or undefined at the instance temperature",
                             here->head.name);
                here->conduct = 0.0;
                // Ends the whole pass, so instances later in the lists are not updated.
                return E_PARMVAL;
            }
            here->conduct = 1.0 / effective;
        }
    }
    return OK;
}

ErrorCode RESdestroy(Model **models)
{
    return elem_destroy(models);
}
