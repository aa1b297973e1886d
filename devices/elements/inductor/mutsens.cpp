// The mutual inductance's sensitivity set-up: numbers the couplings that asked for a sensitivity.
#include "devices/elements/inductor/inddefs.h"
#include "kernel/sensdefs.h"

ErrorCode MUTsenSetup(SensInfo *info, Model *models)
{
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next) {
            MUTinstance *here = (MUTinstance *)i;
            if (here->MUTsenParmNo)
                here->MUTsenParmNo = ++info->parmCount;
        }
    return OK;
}
