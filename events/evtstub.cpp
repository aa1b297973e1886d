// The event layer's no-event path: the per-run event set-up of a circuit that has no event-driven
// instances. The event-driven kernel replaces this file.
#include "events/evtdefs.h"
#include "kernel/cktdefs.h"

ErrorCode EVTsetup(SimCircuit *ckt)
{
    if (!ckt || !ckt->evt || ckt->evt->inst_count == 0)
        return OK;
    // queues, node data and port pointers come with the event-driven kernel
    return E_UNSUPP;
}
