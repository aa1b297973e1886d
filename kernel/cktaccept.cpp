// Acceptance of a time point: the devices' accept slots and the history of accepted solutions.
#include <cstring>

#include "kernel/cktdefs.h"
#include "kernel/smpdefs.h"

ErrorCode ckt_accept(SimCircuit *ckt)
{
    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->accept || !ckt->modelLists[i])
            continue;
        ErrorCode error = type->accept(ckt, ckt->modelLists[i]);
        if (error)
            return error;
    }
    double *oldest = ckt->savedSol[7];
    for (int i = 7; i > 0; i--)
        ckt->savedSol[i] = ckt->savedSol[i - 1];
    ckt->savedSol[0] = oldest;
    if (oldest && ckt->rhs) {
        int size = ckt->matrix ? smp_size(ckt->matrix) : ckt->eqCount - 1;
        memcpy(oldest, ckt->rhs, (size_t)(size + 1) * sizeof(double));
    }
    return OK;
}
