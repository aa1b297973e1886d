// VCVS stamp, the same in DC, transient, AC and pole-zero analysis: the branch row reads
// v(V+) - v(V-) - gain (v(VC+) - v(VC-)) = 0.
#include "devices/elements/vcvs/vcvsdefs.h"

ErrorCode VCVSload(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VCVSinstance *>(i);
            *here->posBrPtr += 1.0;
            *here->brPosPtr += 1.0;
            *here->negBrPtr -= 1.0;
            *here->brNegPtr -= 1.0;
            *here->brContPosPtr -= here->gain;
            *here->brContNegPtr += here->gain;
        }
    }
    return OK;
}

ErrorCode VCVSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    return VCVSload(models, ckt);
}
