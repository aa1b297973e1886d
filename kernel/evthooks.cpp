// The event layer's table of routines, as it stands before the event layer fills it.
#include "kernel/evthooks.h"

#include "base/vtmem.h"
#include "kernel/evtckt.h"

EventHooks evt_hooks = {
    [](SimCircuit *) -> ErrorCode { return OK; },
    [](SimCircuit *) {},
    [](SimCircuit *, uint32_t, uint32_t, int, int) -> ErrorCode { return OK; },
    [](SimCircuit *, int, double) {},
    [](SimCircuit *, int, double) {},
    [](SimCircuit *) -> ErrorCode { return OK; },
    [](SimCircuit *) -> ErrorCode { return OK; },
    [](SimCircuit *, double) {},
    [](SimCircuit *) { return 1e30; },
    [](SimCircuit *, double) {},
    [](SimCircuit *, double) {},
    []() { return (EvtCktState *)vtmem_calloc(1, sizeof(EvtCktState)); },
    [](SimCircuit *) { return 0; },
};
