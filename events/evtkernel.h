// The records of the event-driven kernel: registration lists, queue events, node, state and
// message histories, and the routines that work on them.
#pragma once
#include <cstdint>

#include "events/evtdefs.h"
#include "events/mifdefs.h"
#include "events/udninfo.h"

// An event node is refused by the set-up; the engine's pending message says why.
constexpr ErrorCode E_EVT_NODE = 100;

struct EvtInstEntry {
    EvtInstEntry *next;
    CodeModelInstance *inst;
};

struct EvtReaderEntry {
    EvtReaderEntry *next;
    int32_t inst_index;
};

struct EvtNodeEntry {
    EvtNodeEntry *next;
    char *name;
    int32_t type_index;
    int32_t inverted;
    int32_t port_count;
    int32_t output_count;
    int32_t reader_count;
    EvtReaderEntry *readers;
};

struct EvtPortEntry {
    EvtPortEntry *next;
    int32_t inst_index;
    int32_t node_index;
    char *node_name;
    char *inst_name;
    char *conn_name;
    int32_t port_number;
};

struct EvtOutputEntry {
    EvtOutputEntry *next;
    int32_t node_index;
    int32_t output_number;
    int32_t inst_index;
    int32_t port_index;
};

struct EvtCallEvent {
    EvtCallEvent *next;
    double event_time;
    double posted_time;
};

struct EvtOutputEvent {
    EvtOutputEvent *next;
    double event_time;
    double posted_time;
    int32_t removed;
    double removed_time;
    void *value;
};

struct EvtNodeValue {
    EvtNodeValue *next;
    int32_t at_op;
    double step;
    void **output_values;
    void *value;
    void *inverted_value;
};

struct EvtNodeHistory {
    EvtNodeValue **first;
    EvtNodeValue ***last_pos;
    EvtNodeValue ***accepted_pos;
    EvtNodeValue **spare;
    int32_t touched_count;
    int32_t *touched_list;
    int32_t *touched;
    EvtNodeValue *work;
    EvtNodeValue *settled;
    double *load_sum;
};

struct EvtStateRecord {
    EvtStateRecord *next;
    EvtStateRecord *previous;
    double step;
    char *block;
};

struct EvtStateHistory {
    EvtStateRecord **first;
    EvtStateRecord ***last_pos;
    EvtStateRecord ***accepted_pos;
    EvtStateRecord **spare;
    int32_t touched_count;
    int32_t *touched_list;
    int32_t *touched;
    int32_t *state_size;
    int32_t *state_desc;
};

struct EvtMessageRecord {
    EvtMessageRecord *next;
    int32_t at_op;
    double step;
    char *text;
};

struct EvtMessageHistory {
    EvtMessageRecord **first;
    EvtMessageRecord ***last_pos;
    EvtMessageRecord ***accepted_pos;
    EvtMessageRecord **spare;
    int32_t touched_count;
    int32_t *touched_list;
    int32_t *touched;
};

struct EvtCounters {
    int32_t op_alternations;
    int32_t op_calls;
    int32_t op_passes;
    int32_t tran_calls;
    int32_t tran_rollbacks;
};

// ---- registration while A cards are parsed, and the set-up of a built circuit ----
void EVTadd_connection(SimCircuit *ckt, CodeModelInstance *inst, const char *nodeName, const char *typeName,
                       int connIndex, int portIndex, const char **errorText);

// ---- queues, passes and event-side calls ----
void EVTqueue_inst_call(SimCircuit *ckt, int instIndex, double postedTime, double eventTime);
void EVTqueue_output(SimCircuit *ckt, int outputIndex, int typeIndex, EvtOutputEvent *event, double postedTime,
                     double eventTime);
void EVTapply_output(SimCircuit *ckt, int outputIndex, void *value);
ErrorCode EVTload_inst(SimCircuit *ckt, int instIndex);
void EVTnew_value_record(SimCircuit *ckt, int nodeIndex, const EvtNodeValue *source, EvtNodeValue **link);

// Shared by the passes and the alternation: the convergence report of every output still
// changing, a warning through the front end, and the release of one run's queues and histories.
void evt_report_changed_outputs(EvtCktData *evt);
void evt_warn(const char *text);
void evt_free_run_data(SimCircuit *ckt);
void evt_free_registration(EvtCktData *evt);
// Whether the node's settled value differs from its newest history record (or it has none);
// gives that record.
bool evt_settled_differs(EvtCktData *evt, int node, EvtNodeValue **newest);

// The pending list keeps only elements with events after done_pos; next_time their earliest.
template <typename Queue> void evt_rebuild_pending(Queue &q)
{
    int kept = 0;
    q.next_time = 1e30;
    for (int k = 0; k < q.pending_count; k++) {
        int i = q.pending_list[k];
        auto *next = *q.done_pos[i];
        if (!next) {
            q.pending[i] = 0;
            continue;
        }
        q.pending_list[kept++] = i;
        if (next->event_time < q.next_time)
            q.next_time = next->event_time;
    }
    q.pending_count = kept;
}

