// Resistor stamps: one conductance between its terminals, the same in DC, transient, AC and
// pole-zero analysis.
#include "devices/elements/resistor/resdefs.h"

ErrorCode RESload(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<RESinstance *>(i);
            double g = here->conduct;
            *here->posPosPtr += g;
            *here->negNegPtr += g;
            *here->posNegPtr -= g;
            *here->negPosPtr -= g;
        }
    }
    return OK;
}

ErrorCode RESpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    return RESload(models, ckt);
}
