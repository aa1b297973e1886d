// CCCS stamp, the same in every analysis: gain × controlling current flows from F+ through the
// source to F-.
#include "devices/elements/cccs/cccsdefs.h"

ErrorCode CCCSload(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CCCSinstance *>(i);
            *here->posContBrPtr += here->gain;
            *here->negContBrPtr -= here->gain;
        }
    }
    return OK;
}

ErrorCode CCCSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    return CCCSload(models, ckt);
}
