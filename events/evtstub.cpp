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

// Without event instances there is nothing to alternate, store, send, schedule or take back;
// the analyses call these only for a circuit that has event instances, which EVTsetup refuses.
ErrorCode EVTop_alternation(SimCircuit *ckt, uint32_t, uint32_t, int, int)
{
    if (!ckt || !ckt->evt || ckt->evt->inst_count == 0)
        return OK;
    return E_UNSUPP;
}

void EVTsave_point(SimCircuit *, int, double) {}

void EVTsend_ipc_data(SimCircuit *, int, double) {}

ErrorCode EVTevent_pass(SimCircuit *)
{
    return OK;
}

void EVTload_hybrids(SimCircuit *) {}

void EVTdequeue_due(SimCircuit *, double) {}

double EVTnext_event_time(SimCircuit *)
{
    return 1e30;
}

void EVTcommit_time(SimCircuit *, double) {}

void EVTrollback_time(SimCircuit *, double) {}
