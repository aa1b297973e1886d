// The event layer's routines that the analyses call, in a table the event layer fills at start.
#pragma once
#include <cstdint>

#include "base/errcode.h"

struct SimCircuit;
struct EvtCktState;

// An event instance asked to be called at a time that does not advance: the run cannot go on
// (its message is pending).
constexpr ErrorCode E_EVT_CALL = 101;

struct EventHooks {
    ErrorCode (*setup)(SimCircuit *ckt);
    void (*release)(SimCircuit *ckt);
    ErrorCode (*opAlternation)(SimCircuit *ckt, uint32_t eventMode, uint32_t analogMode, int limit, int callAll);
    void (*savePoint)(SimCircuit *ckt, int atOp, double step);
    void (*sendIpcData)(SimCircuit *ckt, int flag, double step);
    ErrorCode (*eventPass)(SimCircuit *ckt);
    ErrorCode (*loadHybrids)(SimCircuit *ckt);
    void (*dequeueDue)(SimCircuit *ckt, double time);
    double (*nextEventTime)(SimCircuit *ckt);
    void (*commitTime)(SimCircuit *ckt, double time);
    void (*rollbackTime)(SimCircuit *ckt, double time);
    // The zero-filled event record of a new circuit; none when memory runs out.
    EvtCktState *(*create)();
    // Outputs changed in the present event pass.
    int (*outputsChanged)(SimCircuit *ckt);
};

// Until the event layer fills it, no circuit has event instances: a circuit gets the bare
// record, set-up and release have nothing to do, and the other slots are not reached.
extern EventHooks evt_hooks;
