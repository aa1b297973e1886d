// The check of the voltage sources' piecewise-linear times before a transient run.
#include "kernel/cktdefs.h"

// Runs the installed check on the model lists of device types whose first model's name starts with
// V, and stops at the first error.
ErrorCode (*ckt_vsource_check)(Model *, SimCircuit *) = [](Model *, SimCircuit *) -> ErrorCode { return OK; };

ErrorCode ckt_check_sources(SimCircuit *ckt)
{
    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        Model *models = ckt->modelLists[i];
        // An empty list has no head whose name could be read below.
        if (!type || !type->load || !models || !models->name)
            continue;
        // Only the head's name is tested; it decides for the whole list.
        char first = *(const char *)models->name;
        if (first == 'V' || first == 'v') {
            ErrorCode error = ckt_vsource_check(models, ckt);
            if (error)
                return error;
        }
    }
    return OK;
}
