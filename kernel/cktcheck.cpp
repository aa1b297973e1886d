// The check of the voltage sources' piecewise-linear times before a transient run.
#include "devices/elements/vsource/vsrcdefs.h"
#include "kernel/cktdefs.h"

ErrorCode ckt_check_sources(SimCircuit *ckt)
{
    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        Model *models = ckt->modelLists[i];
        if (!type || !type->load || !models || !models->name)
            continue;
        char first = *(const char *)models->name;
        if (first == 'V' || first == 'v') {
            ErrorCode error = VSRCpwlCheck(models, ckt);
            if (error)
                return error;
        }
    }
    return OK;
}
