// The event-driven part of a circuit, the event routines the kernel calls and the event node
// values the output reads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/errcode.h"
#include "kernel/cktdefs.h"
#include "kernel/evtckt.h"
#include "kernel/evthooks.h"
#include "kernel/mifinfo.h"

struct SimCircuit;
struct Instance;
struct EvtInstEntry;
struct EvtNodeEntry;
struct EvtPortEntry;
struct EvtOutputEntry;
struct EvtCallEvent;
struct EvtOutputEvent;
struct EvtNodeHistory;
struct EvtStateHistory;
struct EvtMessageHistory;
struct EvtCounters;

// Instance calls that instances asked for; arrays have one element per event-driven instance.
struct EvtCallQueue {
    EvtCallEvent **first;
    EvtCallEvent ***done_pos;
    EvtCallEvent ***accepted_pos;
    EvtCallEvent **spare;
    double accepted_time;
    double next_time;
    int32_t touched_count;
    int32_t *touched_list;
    int32_t *touched;
    int32_t pending_count;
    int32_t *pending_list;
    int32_t *pending;
    int32_t call_count;
    int32_t *call_list;
    int32_t *call_flags;
};

// Nodes to evaluate in the present pass.
struct EvtEvalQueue {
    int32_t eval_count;
    int32_t *eval_list;
    int32_t *eval_flags;
    int32_t changed_count;
    int32_t *changed_list;
    int32_t *changed_flags;
};

// Output changes posted with a delay; arrays have one element per event-driven output.
struct EvtOutputQueue {
    EvtOutputEvent **first;
    EvtOutputEvent ***done_pos;
    EvtOutputEvent ***accepted_pos;
    EvtOutputEvent **spare;
    double accepted_time;
    double next_time;
    int32_t touched_count;
    int32_t *touched_list;
    int32_t *touched;
    int32_t pending_count;
    int32_t *pending_list;
    int32_t *pending;
    int32_t changed_count;   // outputs changed in the present pass: the event-activity word
    int32_t *changed_list;
    int32_t *changed_flags;
};

// Made zero-filled with the circuit (EVTcreate); inst_count 0 means the circuit has no
// event-driven part.
struct EvtCktData : EvtCktState {
    int32_t hybrid_count;
    int32_t hybrid_output_count;
    int32_t node_count;
    int32_t port_count;
    int32_t output_count;
    EvtInstEntry *insts;
    EvtNodeEntry *nodes;
    EvtPortEntry *ports;
    EvtOutputEntry *outputs;
    int32_t *hybrids;
    EvtInstEntry **inst_by_index;
    EvtNodeEntry **node_by_index;
    EvtPortEntry **port_by_index;
    EvtOutputEntry **output_by_index;
    EvtCallQueue call_queue;
    EvtEvalQueue eval_queue;
    EvtOutputQueue output_queue;
    EvtNodeHistory *node_hist;
    EvtStateHistory *state_hist;
    EvtMessageHistory *message_hist;
    EvtCounters *counters;
    int32_t refused_call;        // 1 once a call request was refused (its message pending)
};

// The event data of a circuit, none before the circuit has it.
inline EvtCktData *evt_of(const SimCircuit *ckt) { return static_cast<EvtCktData *>(ckt->evt); }

// The zero-filled event record of a new circuit.
EvtCktState *EVTcreate();
// Builds the event tables, queue arrays and limits of a built circuit; 100 for a node that is
// both analog and event-driven (its message pending).
ErrorCode EVTinit(SimCircuit *ckt);
// Frees every registration entry, table, queue and history of the circuit's event data.
void EVTfree(SimCircuit *ckt);
// Event set-up before the analyses of a run; 0 for a circuit without event instances.
ErrorCode EVTsetup(SimCircuit *ckt);

// ---- calls of the analog analyses into the event layer ----
// Operating point of a circuit with event instances: event passes and analog solutions alternate.
ErrorCode EVTop_alternation(SimCircuit *ckt, uint32_t eventMode, uint32_t analogMode, int limit, int callAll);
// Appends the event node values that changed since their last stored record.
void EVTsave_point(SimCircuit *ckt, int atOp, double step);
// Sends the event-node dictionary (once per run) and the event data to the sibling programs.
void EVTsend_ipc_data(SimCircuit *ckt, int flag, double step);
// Event passes at the present evaluation point until no event node changes; E_ITERLIM when
// they do not settle, E_EVT_CALL when an instance asked to be called at a time that does not
// advance (the run cannot go on: its message is pending).
ErrorCode EVTevent_pass(SimCircuit *ckt);
// Calls every hybrid instance after an analog solution; E_EVT_CALL after a refused call request.
ErrorCode EVTload_hybrids(SimCircuit *ckt);
// Moves the events due at that time into the to-do lists of the next pass.
void EVTdequeue_due(SimCircuit *ckt, double time);
// Earliest pending event time; 1e30 when none.
double EVTnext_event_time(SimCircuit *ckt);
// Confirms the event data up to an accepted transient time point.
void EVTcommit_time(SimCircuit *ckt, double time);
// Takes back the event data later than the time (after a cut transient step).
void EVTrollback_time(SimCircuit *ckt, double time);
// Outputs changed in the present event pass.
int EVToutputs_changed(SimCircuit *ckt);

// ---- event node values for the output ----
int EVTnode_count(const SimCircuit *ckt);
const char *EVTnode_name(const SimCircuit *ckt, int index);
// The plot value of the node's present (settled) value; 0 before the first pass.
void EVTnode_plot_value(const SimCircuit *ckt, int index, double *value);
