// VCCS stamp, the same in every analysis: gain (v(VC+) - v(VC-)) flows from V+ through the
// source to V-.
#include "devices/elements/vccs/vccsdefs.h"

ErrorCode VCCSload(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VCCSinstance *>(i);
            *here->posContPosPtr += here->gain;
            *here->posContNegPtr -= here->gain;
            *here->negContPosPtr -= here->gain;
            *here->negContNegPtr += here->gain;
        }
    }
    return OK;
}

ErrorCode VCCSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    return VCCSload(models, ckt);
}
