// Setting the arbitrary source's expression.
#include "base/shellsvc.h"
#include "devices/elements/asrc/asrcdefs.h"
#include "kernel/ptreedefs.h"

ErrorCode ASRCparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<ASRCinstance *>(inst);
    switch (id) {
    case ASRC_V:
    case ASRC_I:
        // Both ids write the same two fields, so the later of i and v decides the form and the
        // expression.
        here->type = id == ASRC_V ? ASRC_VOLTAGE : ASRC_CURRENT;
        // Only the pointer is stored. The tree must outlive the instance, and ASRCdestroy does not
        // release it.
        here->tree = value->tValue;
        if (here->tree && here->tree->numVars == 0) {
            StreamPrintf(ErrorStream,
                         "Error,%s ignored, An arbitrary source  must reference at least one variable",
                         inst->name ? (const char *)inst->name : "");
        }
        return OK;
    default:
        return E_BADPARM;
    }
}
