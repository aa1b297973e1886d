// Acceptance of a time point: the devices' accept slots and the history of accepted solutions.
#include <cstring>

#include "kernel/cktdefs.h"
#include "kernel/smpdefs.h"

// The circuit whose accept slots asked for the drop; applied after the last slot, so that every
// slot of the point reads the list as it was accepted.
static SimCircuit *drop_requested;

void ckt_drop_time_point(SimCircuit *ckt)
{
    drop_requested = ckt;
}

ErrorCode ckt_accept(SimCircuit *ckt)
{
    drop_requested = nullptr;
    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->accept || !ckt->modelLists[i])
            continue;
        ErrorCode error = type->accept(ckt, ckt->modelLists[i]);
        if (error)
            return error;
    }
    if (drop_requested == ckt && ckt->timeIndex >= 1) {
        ckt->timePoints[ckt->timeIndex - 1] = ckt->timePoints[ckt->timeIndex];
        ckt->timeIndex--;
    }
    drop_requested = nullptr;
    // The trapezoidal prediction reads the last two solutions only: the others are left alone,
    // and a large circuit's vectors that no step needs are never written.
    int last = ckt->method == 1 ? 1 : 7;
    double *oldest = ckt->savedSol[last];
    for (int i = last; i > 0; i--)
        ckt->savedSol[i] = ckt->savedSol[i - 1];
    ckt->savedSol[0] = oldest;
    if (oldest && ckt->rhs) {
        int size = ckt->matrix ? smp_size(ckt->matrix) : ckt->eqCount - 1;
        memcpy(oldest, ckt->rhs, (size_t)(size + 1) * sizeof(double));
    }
    return OK;
}
