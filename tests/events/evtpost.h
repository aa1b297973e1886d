// Event kernel tests driving the queues by hand: the start of a transient and posted changes.
#pragma once
#include "base/vtmem.h"
#include "events/evtkernel.h"
#include "tests/events/digmodels.h"

extern UdnInfo UDNd_info;

inline EvtOutputEvent *evt_post(SimCircuit *ckt, int output, int state, double posted, double at)
{
    EvtOutputEvent *r = (EvtOutputEvent *)vtmem_calloc(1, sizeof(EvtOutputEvent));
    UDNd_info.create(&r->value);
    *(DigitalValue *)r->value = {state, 0};
    EVTqueue_output(ckt, output, 0, r, posted, at);
    return r;
}

// The event set-up of a built circuit, then transient calls at the given time.
inline ErrorCode evt_begin_transient(SimCircuit *ckt, double at)
{
    ErrorCode error = EVTsetup(ckt);
    g_mif_info.analysisKind = 2;
    g_mif_info.evalPoint = at;
    return error;
}
