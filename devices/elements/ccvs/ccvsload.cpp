// CCVS stamp, the same in every analysis: v(H+) - v(H-) = gain × controlling current.
#include "devices/elements/ccvs/ccvsdefs.h"

ErrorCode CCVSload(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<CCVSinstance *>(i);
            *here->posBrPtr += 1.0;
            *here->brPosPtr += 1.0;
            *here->negBrPtr -= 1.0;
            *here->brNegPtr -= 1.0;
            *here->brContBrPtr -= here->gain;
        }
    }
    return OK;
}

ErrorCode CCVSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    return CCVSload(models, ckt);
}
