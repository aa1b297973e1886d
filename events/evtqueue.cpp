// The event-driven kernel: per-analysis set-up, the instance-call and output queues, event passes
// and the event-side calls of code-model instances.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/vtmem.h"
#include "events/evtkernel.h"
#include "kernel/cktdefs.h"
#include "kernel/feback.h"

// Needed for its address alone, which free_value compares to recognise the built-in type.
extern UdnInfo UDNd_info;

namespace {

// The same value evt_rebuild_pending leaves in next_time when no event is pending.
constexpr double NEVER = 1e30;

// This test picks between two ways of working. In a transient, outputs become queued events with
// delays and node values are recorded for roll-back; in other analyses outputs take effect at
// once.
bool transient()
{
    return g_mif_info.analysisKind == 2;
}

UdnInfo *type_of(EvtCktData *evt, int node)
{
    return g_evt_udn_info[evt->node_by_index[node]->type_index];
}

// Sets a flag and appends the index to its list, once.
void mark(int32_t *flags, int32_t *list, int32_t *count, int index)
{
    // The flag means that the index is on the list, so code that empties a list must clear its
    // flags too. Because an index enters once, a list with one slot for each element cannot
    // overflow.
    if (flags[index])
        return;
    flags[index] = 1;
    list[(*count)++] = index;
}

// Only the built-in type's allocator is known; library values stay theirs (release is never called).
void free_value(UdnInfo *type, void *value)
{
    if (type == &UDNd_info)
        vtmem_free_block(value);
}

// Makes the values a node record needs. Work and settled values are initialised; history records
// are not, since EVTnew_value_record copies over every one of their values straight away.
void create_values(EvtNodeEntry *node, EvtNodeValue *record, bool initialize)
{
    UdnInfo *type = g_evt_udn_info[node->type_index];
    auto make = [&](void **v) {
        type->create(v);
        if (initialize)
            type->initialize(*v);
    };
    // Separate output values exist only where several outputs drive the node and must be resolved.
    // With a single output, value itself is what that output writes.
    if (node->output_count > 1) {
        record->output_values = (void **)vtmem_calloc((size_t)node->output_count, sizeof(void *));
        for (int i = 0; i < node->output_count; i++)
            make(&record->output_values[i]);
    }
    make(&record->value);
    if (node->inverted)
        make(&record->inverted_value);
}

// Frees the values but not the record. List records are freed by free_chain, while work and
// settled are elements of arrays freed as a whole.
void free_values(EvtNodeEntry *node, EvtNodeValue *record)
{
    UdnInfo *type = g_evt_udn_info[node->type_index];
    if (record->output_values)
        for (int i = 0; i < node->output_count; i++)
            free_value(type, record->output_values[i]);
    vtmem_free(&record->output_values);
    free_value(type, record->value);
    free_value(type, record->inverted_value);
}

template <typename Record, typename Free> void free_chain(Record *r, Free &&freeRecord)
{
    while (r) {
        // The link is read before the record is freed, and vtmem_free is given the address of r,
        // so neither can be used to go on.
        Record *next = r->next;
        freeRecord(r);
        vtmem_free(&r);
        r = next;
    }
}

void free_node_history(EvtCktData *evt)
{
    EvtNodeHistory *h = evt->node_hist;
    // No history exists before the first EVTsetup, and that function frees old run data each time
    // it starts.
    if (!h)
        return;
    for (int i = 0; i < evt->node_count; i++) {
        EvtNodeEntry *node = evt->node_by_index[i];
        auto values = [&](EvtNodeValue *r) { free_values(node, r); };
        // Spare records own values just like those in use, so both chains are freed before the
        // arrays that hold their heads.
        free_chain(h->first[i], values);
        free_chain(h->spare[i], values);
        free_values(node, &h->work[i]);
        free_values(node, &h->settled[i]);
    }
    void *arrays[] = {h->first, h->last_pos, h->accepted_pos, h->spare, h->touched_list,
                      h->touched, h->work, h->settled, h->load_sum};
    for (void *a : arrays)
        vtmem_free_block(a);
    vtmem_free(&evt->node_hist);
}

// Frees a state or message history with what each record owns.
template <typename History, typename Owned> void free_history(History *&h, int count, Owned &&owned)
{
    if (!h)
        return;
    // Frees the chains and the arrays common to both kinds of history. The history block itself is
    // left to the caller, which frees it through its own pointer.
    for (int i = 0; i < count; i++) {
        free_chain(h->first[i], owned);
        free_chain(h->spare[i], owned);
    }
    void *arrays[] = {h->first, h->last_pos, h->accepted_pos, h->spare, h->touched_list, h->touched};
    for (void *a : arrays)
        vtmem_free_block(a);
}

void free_state_history(EvtCktData *evt)
{
    EvtStateHistory *h = evt->state_hist;
    // These two arrays exist in the state history alone, so the shared routine does not know them.
    if (h) {
        vtmem_free(&h->state_size);
        vtmem_free(&h->state_desc);
    }
    free_history(h, evt->inst_count, [](EvtStateRecord *r) { vtmem_free(&r->block); });
    vtmem_free(&evt->state_hist);
}

void free_message_history(EvtCktData *evt)
{
    free_history(evt->message_hist, evt->port_count, [](EvtMessageRecord *r) { vtmem_free(&r->text); });
    vtmem_free(&evt->message_hist);
}

// Frees the call and output events and empties both queues.
void free_queue_events(EvtCktData *evt)
{
    EvtCallQueue &cq = evt->call_queue;
    auto none = [](auto *) {};
    for (int i = 0; i < evt->inst_count; i++) {
        free_chain(cq.first[i], none);
        free_chain(cq.spare[i], none);
        // The heads are cleared because the queue arrays outlive the run: reset_queue points the
        // positions at these heads again for the next analysis.
        cq.first[i] = cq.spare[i] = nullptr;
    }
    EvtOutputQueue &oq = evt->output_queue;
    for (int i = 0; i < evt->output_count; i++) {
        // An event's value can be freed only through its type, which is found from the output's
        // node.
        UdnInfo *type = type_of(evt, evt->output_by_index[i]->node_index);
        auto value = [&](EvtOutputEvent *r) { free_value(type, r->value); };
        free_chain(oq.first[i], value);
        free_chain(oq.spare[i], value);
        oq.first[i] = oq.spare[i] = nullptr;
    }
}

template <typename History> History *new_history(int count)
{
    History *h = (History *)vtmem_calloc(1, sizeof(History));
    // At least one element is allocated, so a count of 0 does not lead to a request for zero
    // bytes.
    size_t n = count > 0 ? (size_t)count : 1;
    h->first = (decltype(h->first))vtmem_calloc(n, sizeof(*h->first));
    h->last_pos = (decltype(h->last_pos))vtmem_calloc(n, sizeof(*h->last_pos));
    h->accepted_pos = (decltype(h->accepted_pos))vtmem_calloc(n, sizeof(*h->accepted_pos));
    h->spare = (decltype(h->spare))vtmem_calloc(n, sizeof(*h->spare));
    h->touched_list = (int32_t *)vtmem_calloc(n, sizeof(int32_t));
    h->touched = (int32_t *)vtmem_calloc(n, sizeof(int32_t));
    // Both positions start at the head link, which is still null. Code that appends tells from
    // this null that there is no record to step over.
    for (int i = 0; i < count; i++)
        h->last_pos[i] = h->accepted_pos[i] = &h->first[i];
    return h;
}

// Sets positions, flags and counters but does not touch the events. The chains have to be emptied
// before, as free_queue_events does, or old events would be due again.
template <typename Queue> void reset_queue(Queue &q, int count)
{
    for (int i = 0; i < count; i++) {
        q.done_pos[i] = q.accepted_pos[i] = &q.first[i];
        q.touched[i] = q.pending[i] = 0;
    }
    q.accepted_time = q.next_time = 0.0;
    q.touched_count = q.pending_count = 0;
}

// Walks every event-driven port of every event-driven instance.
template <typename Visit> void each_event_port(EvtCktData *evt, Visit &&visit)
{
    for (int i = 0; i < evt->inst_count; i++)
        mif_each_port(evt->inst_by_index[i]->inst, [&](CodeModelConnection *conn, CodeModelPort *port) {
            if (port->type == MIF_DIGITAL || port->type == MIF_USER_DEFINED)
                visit(conn, port);
        });
}

template <typename Queue> void note_event_time(Queue &q, double eventTime)
{
    // With nothing pending, next_time is left over from before and must not win the comparison.
    // Callers therefore note the time before they mark the element as pending.
    if (q.pending_count == 0 || q.next_time > eventTime)
        q.next_time = eventTime;
}

void EVTrecord_message(SimCircuit *ckt, int portIndex, const char *text)
{
    EvtMessageHistory *h = evt_of(ckt)->message_hist;
    // The position moves on only if it holds a record, so the first message lands in the head link
    // and later ones behind the newest.
    if (*h->last_pos[portIndex])
        h->last_pos[portIndex] = &(*h->last_pos[portIndex])->next;
    EvtMessageRecord *r = h->spare[portIndex];
    if (r) {
        // A reused record gives up its old text, as the new one may be longer.
        h->spare[portIndex] = r->next;
        vtmem_free(&r->text);
    } else {
        r = (EvtMessageRecord *)vtmem_calloc(1, sizeof(EvtMessageRecord));
    }
    r->next = nullptr;
    r->at_op = 0;
    r->step = 0.0;
    // A message from an operating point is marked as such and keeps step 0; any other carries the
    // present evaluation point.
    if (ckt->mode & MODE_DCOP)
        r->at_op = 1;
    else
        r->step = g_mif_info.evalPoint;
    // The text is copied, so the record does not depend on how long the model keeps its own
    // string.
    size_t n = std::strlen(text) + 1;
    r->text = (char *)vtmem_malloc(n);
    std::memcpy(r->text, text, n);
    *h->last_pos[portIndex] = r;
    // Only a transient commits and rolls back, so other analyses need no touched mark.
    if (transient())
        mark(h->touched, h->touched_list, &h->touched_count, portIndex);
}

void *EVTget_output_value(SimCircuit *ckt, int nodeIndex, int outputIndex)
{
    EvtOutputQueue &q = evt_of(ckt)->output_queue;
    // Makes sure the output has a spare event and lends out its value while the event stays on the
    // spare list. EVTschedule_output takes that same event if the output changed; otherwise it
    // waits there for the next call.
    if (!q.spare[outputIndex]) {
        EvtOutputEvent *r = (EvtOutputEvent *)vtmem_calloc(1, sizeof(EvtOutputEvent));
        type_of(evt_of(ckt), nodeIndex)->create(&r->value);
        q.spare[outputIndex] = r;
    }
    return q.spare[outputIndex]->value;
}

void EVTschedule_output(SimCircuit *ckt, int changed, int outputIndex, int invert, double delay)
{
    // An unchanged output needs no clean-up, since its event never left the spare list.
    if (!changed)
        return;
    EvtCktData *evt = evt_of(ckt);
    EvtOutputEntry *out = evt->output_by_index[outputIndex];
    UdnInfo *type = type_of(evt, out->node_index);
    EvtOutputQueue &q = evt->output_queue;
    if (transient()) {
        if (delay <= 0.0) {
            std::printf("\nERROR - Output delay <= 0 not allowed - output ignored!\n");
            return;
        }
        // Takes the event whose value the model has just filled in. The spare list is not tested,
        // so EVTget_output_value must have run for this output before.
        EvtOutputEvent *r = q.spare[outputIndex];
        q.spare[outputIndex] = r->next;
        r->next = nullptr;
        if (invert)
            type->invert(r->value);
        double now = g_mif_info.evalPoint;
        // The delay counts from the present point: at 1e-6 with a delay of 1e-9 the event is due
        // at 1.001e-6.
        EVTqueue_output(ckt, outputIndex, out->node_index, r, now, now + delay);
        return;
    }
    // Outside a transient the delay is not used. The model wrote straight into the work value,
    // because EVTsetup pointed the port there, and that is compared with the settled one.
    EvtNodeEntry *node = evt->node_by_index[out->node_index];
    EvtNodeValue &work = evt->node_hist->work[out->node_index];
    EvtNodeValue &settled = evt->node_hist->settled[out->node_index];
    bool several = node->output_count > 1;
    void *written = several ? work.output_values[out->output_number] : work.value;
    void *held = several ? settled.output_values[out->output_number] : settled.value;
    // Inversion comes before the comparison because the settled value is already held in inverted
    // form.
    if (invert)
        type->invert(written);
    int equal = 0;
    type->compare(written, held, &equal);
    // An output that repeats its value is not marked as changed. This is what lets EVTevent_pass
    // come to an end.
    if (equal)
        return;
    type->copy(written, held);
    mark(q.changed_flags, q.changed_list, &q.changed_count, outputIndex);
}

// The state history stays empty: nothing gives an instance event state.
void EVTrotate_state(SimCircuit *ckt, int instIndex)
{
    EvtStateHistory *h = evt_of(ckt)->state_hist;
    // Instances without a state description have no state to keep and get no record.
    if (!h->state_desc[instIndex])
        return;
    EvtStateRecord *newest = *h->last_pos[instIndex];
    EvtStateRecord *r = h->spare[instIndex];
    if (r)
        h->spare[instIndex] = r->next;
    else {
        r = (EvtStateRecord *)vtmem_calloc(1, sizeof(EvtStateRecord));
        r->block = (char *)vtmem_calloc(1, (size_t)h->state_size[instIndex]);
    }
    r->next = nullptr;
    r->previous = newest;
    if (newest) {
        // The new record starts as a copy of the newest, so state that the model does not write
        // carries over.
        std::memcpy(r->block, newest->block, (size_t)h->state_size[instIndex]);
        newest->next = r;
        // The position moves to the link that now holds the new record, which keeps it pointing at
        // the newest one.
        h->last_pos[instIndex] = &newest->next;
    } else {
        *h->last_pos[instIndex] = r;
    }
    r->step = g_mif_info.evalPoint;
    mark(h->touched, h->touched_list, &h->touched_count, instIndex);
}

// "\n    Instance: ...\n    Connection: ...\n    Port: n" for one output, reported at its node.
void report_output(EvtCktData *evt, int outputIndex)
{
    EvtPortEntry *port = evt->port_by_index[evt->output_by_index[outputIndex]->port_index];
    std::string text = std::string("\n    Instance: ") + port->inst_name + "\n    Connection: " + port->conn_name +
                       "\n    Port: " + std::to_string(port->port_number);
    ENHreport_conv_prob(1, port->node_name, text.c_str());
}

}  // namespace

void evt_report_changed_outputs(EvtCktData *evt)
{
    // Works from the changed list, so it has to be called while the list still holds the outputs
    // that did not settle.
    EvtOutputQueue &q = evt->output_queue;
    for (int k = 0; k < q.changed_count; k++)
        report_output(evt, q.changed_list[k]);
}

void evt_warn(const char *text)
{
    if (ckt_front_end && ckt_front_end->OUTerror)
        ckt_front_end->OUTerror(ERR_WARNING, text, nullptr);
}

void evt_free_run_data(SimCircuit *ckt)
{
    EvtCktData *evt = evt_of(ckt);
    // The queue arrays are tested because this also runs for a circuit that has none yet. Freeing
    // the events needs the instance and output tables, so those must still exist.
    if (evt->call_queue.first || evt->output_queue.first)
        free_queue_events(evt);
    free_node_history(evt);
    free_state_history(evt);
    free_message_history(evt);
    vtmem_free(&evt->counters);
}

ErrorCode EVTsetup(SimCircuit *ckt)
{
    EvtCktData *evt = ckt ? evt_of(ckt) : nullptr;
    if (!evt || evt->inst_count == 0)
        return OK;
    // The old run is freed first: the code below overwrites the history pointers and resets the
    // queue positions, after which the old records could no longer be reached.
    evt_free_run_data(ckt);
    evt->refused_call = 0;
    reset_queue(evt->call_queue, evt->inst_count);
    evt->call_queue.call_count = 0;
    // reset_queue covers the fields common to both queues. The lists of instances to call and of
    // changed outputs have flags of their own and are cleared separately.
    for (int i = 0; i < evt->inst_count; i++)
        evt->call_queue.call_flags[i] = 0;
    reset_queue(evt->output_queue, evt->output_count);
    evt->output_queue.changed_count = 0;
    for (int i = 0; i < evt->output_count; i++)
        evt->output_queue.changed_flags[i] = 0;
    EvtEvalQueue &eq = evt->eval_queue;
    eq.eval_count = eq.changed_count = 0;
    for (int i = 0; i < evt->node_count; i++)
        eq.eval_flags[i] = eq.changed_flags[i] = 0;

    evt->node_hist = new_history<EvtNodeHistory>(evt->node_count);
    evt->state_hist = new_history<EvtStateHistory>(evt->inst_count);
    evt->message_hist = new_history<EvtMessageHistory>(evt->port_count);
    evt->counters = (EvtCounters *)vtmem_calloc(1, sizeof(EvtCounters));
    EvtNodeHistory *h = evt->node_hist;
    size_t n = evt->node_count > 0 ? (size_t)evt->node_count : 1;
    h->work = (EvtNodeValue *)vtmem_calloc(n, sizeof(EvtNodeValue));
    h->settled = (EvtNodeValue *)vtmem_calloc(n, sizeof(EvtNodeValue));
    h->load_sum = (double *)vtmem_calloc(n, sizeof(double));
    EvtStateHistory *s = evt->state_hist;
    s->state_size = (int32_t *)vtmem_calloc((size_t)evt->inst_count, sizeof(int32_t));
    s->state_desc = (int32_t *)vtmem_calloc((size_t)evt->inst_count, sizeof(int32_t));
    if (!h->work || !h->settled || !h->load_sum || !s->state_size || !s->state_desc || !evt->counters)
        return E_NOMEM;
    for (int i = 0; i < evt->node_count; i++) {
        // Work and settled values both begin at the type's initial value, so a first output equal
        // to it does not count as a change.
        create_values(evt->node_by_index[i], &h->work[i], true);
        create_values(evt->node_by_index[i], &h->settled[i], true);
    }
    // Inputs point at settled values and outputs at work values. A model thus reads a stable
    // picture of its nodes while it writes, and the difference between the two shows what changed.
    // In a transient, EVTload_inst replaces the output pointers for each call.
    each_event_port(evt, [&](CodeModelConnection *conn, CodeModelPort *port) {
        int node = port->eventNode;
        bool several = evt->node_by_index[node]->output_count > 1;
        // An inverted input reads the node's inverted copy, which EVTevent_pass refreshes along
        // with the settled value.
        if (conn->isInput)
            port->input.pvalue = port->invert ? h->settled[node].inverted_value : h->settled[node].value;
        if (conn->isOutput)
            port->output.pvalue = several ? h->work[node].output_values[port->outputNumber] : h->work[node].value;
    });
    // an analysis runs as though it were the run's first: each instance's first call of it is an
    // initialisation call, and the total loads are summed again from it
    for (int i = 0; i < evt->inst_count; i++)
        evt->inst_by_index[i]->inst->initialized = 0;
    g_mif_info.evalPoint = 0.0;
    // EVTload_inst copies this bit into the init value of each instance's first call. It is added
    // only while bit 1 is clear.
    if (!(g_mif_info.flags & 1))
        g_mif_info.flags |= 2;
    return OK;
}

// A transient's time that lies at least the minimum time step after the present one, and so
// advances it.
static bool past_minimum_step(const SimCircuit *ckt, double t, double now)
{
    // The second test matters when the minimum step is 0 or when rounding makes both times equal:
    // a difference of 0 would pass the first test without any advance.
    return t - now >= ckt->delMin && t > now;
}

// In a transient a call must come later than the present time by at least the minimum time step:
// one that does not would be made again and again at the same point for ever. An operating point
// or sweep makes no queued call, and keeps those from time 0 on for the transient. A time that is
// not finite (a model that divides by a zero period) is no time to call at. The first refusal is
// kept as the pending message; the run stops at its end.
static bool call_advances(SimCircuit *ckt, int instIndex, double eventTime)
{
    EvtCktData *evt = evt_of(ckt);
    // The index is checked before anything else, since the messages below look up the instance's
    // name by it.
    if (instIndex < 0 || instIndex >= evt->inst_count) {
        if (!evt->refused_call)
            ckt_set_pending_message("Error: a call was requested for an instance with no event connections");
        evt->refused_call = 1;
        return false;
    }
    const bool tran = transient();
    const double now = tran ? g_mif_info.evalPoint : 0.0;
    const bool finite = std::isfinite(eventTime);
    // Finiteness is tested first because an infinite time is later than the present and would pass
    // the other tests.
    if (finite && (tran ? past_minimum_step(ckt, eventTime, now) : eventTime >= now))
        return true;
    if (!evt->refused_call) {
        const char *name = (const char *)evt->inst_by_index[instIndex]->inst->name;
        // The name is cut to 100 characters so that the numbers behind it still fit into the text.
        char text[256];
        if (!finite)
            std::snprintf(text, sizeof text, "Error: instance %.100s asks to be called at a time that is not finite",
                          name);
        else if (eventTime >= now)
            std::snprintf(text, sizeof text,
                          "Error: instance %.100s asks to be called at time %g, less than the minimum time step "
                          "%g after the present time %g",
                          name, eventTime, ckt->delMin, now);
        else
            std::snprintf(text, sizeof text,
                          "Error: instance %.100s asks to be called at time %g, before the present time %g", name,
                          eventTime, now);
        ckt_set_pending_message(text);
    }
    // The flag stays set until the next EVTsetup. EVTevent_pass and EVTload_hybrids turn it into
    // E_EVT_CALL, which is how the refusal reaches the analysis.
    evt->refused_call = 1;
    return false;
}

// An output delay in a transient comes under the same rule as a call: an output that changes
// closer to the present than the minimum time step would let a ring of gates run for ever at
// one point. A delay of 0 or less keeps its own message in EVTschedule_output.
static bool delay_advances(SimCircuit *ckt, const CodeModelInstance *inst, double delay)
{
    EvtCktData *evt = evt_of(ckt);
    const double now = g_mif_info.evalPoint;
    // The sum is tested rather than the delay, since a small delay can vanish when added to a
    // large time. With a minimum step of 1e-12, a delay of 1e-13 is refused.
    if (!(delay > 0.0) || past_minimum_step(ckt, now + delay, now))
        return true;
    if (!evt->refused_call) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Error: instance %.100s gives an output delay of %g, less than the minimum time step %g "
                      "at the present time %g",
                      (const char *)inst->name, delay, ckt->delMin, now);
        ckt_set_pending_message(text);
    }
    evt->refused_call = 1;
    return false;
}

void EVTqueue_inst_call(SimCircuit *ckt, int instIndex, double postedTime, double eventTime)
{
    if (!call_advances(ckt, instIndex, eventTime))
        return;
    EvtCallQueue &q = evt_of(ckt)->call_queue;
    // Noted before the instance is marked as pending, because note_event_time relies on the count
    // from before this event.
    note_event_time(q, eventTime);
    EvtCallEvent *r = q.spare[instIndex];
    if (r)
        q.spare[instIndex] = r->next;
    else
        r = (EvtCallEvent *)vtmem_calloc(1, sizeof(EvtCallEvent));
    r->event_time = eventTime;
    r->posted_time = postedTime;
    // The search starts at the done position. Events before it have been handled and remain in the
    // chain only for a roll-back.
    EvtCallEvent **link = q.done_pos[instIndex];
    while (*link && (*link)->event_time < eventTime)
        link = &(*link)->next;
    // One call at a given time is enough. With events at 2 and 5, a request for 3 goes between
    // them, while a second one for 5 returns its record to the spare list.
    if (*link && (*link)->event_time == eventTime) {
        r->next = q.spare[instIndex];
        q.spare[instIndex] = r;
        return;
    }
    r->next = *link;
    *link = r;
    // The touched mark lets commitment and roll-back find the instance; the pending mark lets
    // EVTdequeue_due find it.
    mark(q.touched, q.touched_list, &q.touched_count, instIndex);
    mark(q.pending, q.pending_list, &q.pending_count, instIndex);
}

void EVTqueue_output(SimCircuit *ckt, int outputIndex, int, EvtOutputEvent *event, double postedTime,
                     double eventTime)
{
    EvtOutputQueue &q = evt_of(ckt)->output_queue;
    event->event_time = eventTime;
    event->posted_time = postedTime;
    event->removed = 0;
    note_event_time(q, eventTime);
    // The event goes in front of any that is due at the same time, so the latest decision for that
    // time wins and the older event is cancelled below.
    EvtOutputEvent **link = q.done_pos[outputIndex];
    while (*link && (*link)->event_time < eventTime)
        link = &(*link)->next;
    event->next = *link;
    *link = event;
    // A new output value overrides what was planned for the same time or later. With events at 5
    // and 8, one posted at 3 for time 6 leaves the first alone and cancels the second. Cancelled
    // events stay in the chain so that a roll-back can revive them.
    for (EvtOutputEvent *later = event->next; later; later = later->next)
        if (!later->removed) {
            later->removed = 1;
            // Events cancelled earlier are skipped and keep their first cancellation time. A later
            // one would make a roll-back to a point between the two revive them wrongly.
            later->removed_time = postedTime;
        }
    mark(q.touched, q.touched_list, &q.touched_count, outputIndex);
    mark(q.pending, q.pending_list, &q.pending_count, outputIndex);
}

void EVTapply_output(SimCircuit *ckt, int outputIndex, void *value)
{
    EvtCktData *evt = evt_of(ckt);
    EvtOutputEntry *out = evt->output_by_index[outputIndex];
    UdnInfo *type = type_of(evt, out->node_index);
    EvtNodeValue &work = evt->node_hist->work[out->node_index];
    EvtNodeValue &settled = evt->node_hist->settled[out->node_index];
    bool several = evt->node_by_index[out->node_index]->output_count > 1;
    void *w = several ? work.output_values[out->output_number] : work.value;
    void *s = several ? settled.output_values[out->output_number] : settled.value;
    int equal = 0;
    // Compares with what this output last delivered, not with the resolved value of the node. An
    // equal value triggers no evaluation.
    type->compare(value, s, &equal);
    if (equal)
        return;
    // Both copies are written: the resolution in EVTevent_pass reads the work values, and a node
    // with one output is read directly from its settled value.
    type->copy(value, w);
    type->copy(value, s);
    EvtOutputQueue &q = evt->output_queue;
    mark(q.changed_flags, q.changed_list, &q.changed_count, outputIndex);
}

void EVTdequeue_due(SimCircuit *ckt, double time)
{
    EvtCktData *evt = evt_of(ckt);
    if (!evt || evt->inst_count == 0)
        return;
    EvtOutputQueue &oq = evt->output_queue;
    // The comparison is exact, so the caller has to land on the time given by EVTnext_event_time.
    // A time that is merely close finds nothing due.
    if (oq.pending_count > 0 && oq.next_time == time) {
        for (int k = 0; k < oq.pending_count; k++) {
            int o = oq.pending_list[k];
            EvtOutputEvent *r = *oq.done_pos[o];
            if (!r || r->event_time != time)
                continue;
            EVTapply_output(ckt, o, r->value);
            // The handled event stays in the chain, and only the position moves past it.
            // rollback_queue can then make it due again.
            oq.done_pos[o] = &r->next;
            // Cancelled events are passed over here, so they are neither applied nor counted
            // towards the next event time.
            while (*oq.done_pos[o] && (*oq.done_pos[o])->removed)
                oq.done_pos[o] = &(*oq.done_pos[o])->next;
            mark(oq.touched, oq.touched_list, &oq.touched_count, o);
        }
        evt_rebuild_pending(oq);
    }
    EvtCallQueue &cq = evt->call_queue;
    if (cq.pending_count > 0 && cq.next_time == time) {
        for (int k = 0; k < cq.pending_count; k++) {
            int i = cq.pending_list[k];
            EvtCallEvent *r = *cq.done_pos[i];
            if (!r || r->event_time != time)
                continue;
            // The call is not made here. The instance is put on the call list, and the next
            // EVTevent_pass works through it.
            mark(cq.call_flags, cq.call_list, &cq.call_count, i);
            cq.done_pos[i] = &r->next;
            mark(cq.touched, cq.touched_list, &cq.touched_count, i);
        }
        evt_rebuild_pending(cq);
    }
}

double EVTnext_event_time(SimCircuit *ckt)
{
    EvtCktData *evt = evt_of(ckt);
    double next = NEVER;
    if (!evt || evt->inst_count == 0)
        return next;
    // The count must be tested because next_time is 0 after a reset, which would look like an
    // event due at time 0.
    if (evt->call_queue.pending_count > 0 && evt->call_queue.next_time < NEVER)
        next = evt->call_queue.next_time;
    // The earlier of the two queues wins; NEVER comes back when neither has anything pending.
    if (evt->output_queue.pending_count > 0 && evt->output_queue.next_time < next)
        next = evt->output_queue.next_time;
    return next;
}

void EVTnew_value_record(SimCircuit *ckt, int nodeIndex, const EvtNodeValue *source, EvtNodeValue **link)
{
    EvtCktData *evt = evt_of(ckt);
    EvtNodeEntry *node = evt->node_by_index[nodeIndex];
    // A null link means that a new record is attached there, from the spare list if possible.
    // Otherwise the record already behind the link is overwritten in place, which is how a
    // roll-back restores work and settled values.
    if (!*link) {
        EvtNodeValue *r = evt->node_hist->spare[nodeIndex];
        if (r) {
            evt->node_hist->spare[nodeIndex] = r->next;
        } else {
            r = (EvtNodeValue *)vtmem_calloc(1, sizeof(EvtNodeValue));
            create_values(node, r, false);
        }
        r->next = nullptr;
        *link = r;
    }
    EvtNodeValue *r = *link;
    UdnInfo *type = g_evt_udn_info[node->type_index];
    r->at_op = source->at_op;
    r->step = source->step;
    // The outputs' own values are copied along with the resolved one, so a node restored from this
    // record can be resolved again correctly.
    if (node->output_count > 1)
        for (int i = 0; i < node->output_count; i++)
            type->copy(source->output_values[i], r->output_values[i]);
    type->copy(source->value, r->value);
    if (node->inverted)
        type->copy(source->inverted_value, r->inverted_value);
}

ErrorCode EVTevent_pass(SimCircuit *ckt)
{
    EvtCktData *evt = evt_of(ckt);
    if (!evt || evt->inst_count == 0)
        return OK;
    EvtOutputQueue &oq = evt->output_queue;
    EvtEvalQueue &eq = evt->eval_queue;
    EvtCallQueue &cq = evt->call_queue;
    EvtNodeHistory *h = evt->node_hist;
    // One pass turns changed outputs into nodes to evaluate, evaluated nodes into instances to
    // call, and calls into newly changed outputs. It repeats until a pass leaves no output changed
    // or the limit is reached.
    for (int pass = 0; pass < evt->pass_limit; pass++) {
        for (int k = 0; k < oq.changed_count; k++) {
            int o = oq.changed_list[k];
            // Two changed outputs of the same node lead to a single evaluation.
            mark(eq.eval_flags, eq.eval_list, &eq.eval_count, evt->output_by_index[o]->node_index);
            oq.changed_flags[o] = 0;
        }
        oq.changed_count = 0;
        for (int k = 0; k < eq.eval_count; k++) {
            int n = eq.eval_list[k];
            EvtNodeEntry *node = evt->node_by_index[n];
            UdnInfo *type = g_evt_udn_info[node->type_index];
            // With one output the settled value was already replaced when the output was marked,
            // so the node counts as changed without another comparison.
            bool changed = true;
            if (node->output_count > 1) {
                // Several outputs are combined first. If one of them changed but the result is the
                // same as before, the readers are not called.
                type->resolve(node->output_count, h->work[n].output_values, h->work[n].value);
                int equal = 0;
                type->compare(h->work[n].value, h->settled[n].value, &equal);
                if (equal)
                    changed = false;
                else
                    type->copy(h->work[n].value, h->settled[n].value);
            }
            if (changed) {
                // The inverted copy is renewed before any reader is called, since inverted inputs
                // point straight at it.
                if (node->inverted) {
                    type->copy(h->settled[n].value, h->settled[n].inverted_value);
                    type->invert(h->settled[n].inverted_value);
                }
                for (EvtReaderEntry *r = node->readers; r; r = r->next)
                    mark(cq.call_flags, cq.call_list, &cq.call_count, r->inst_index);
            }
            // In a transient a record is made even if the resolved value stayed the same, because
            // an output's own value may have changed and a roll-back has to restore that too.
            if (transient()) {
                if (*h->last_pos[n])
                    h->last_pos[n] = &(*h->last_pos[n])->next;
                EVTnew_value_record(ckt, n, &h->settled[n], h->last_pos[n]);
                (*h->last_pos[n])->step = g_mif_info.evalPoint;
                (*h->last_pos[n])->at_op = 0;
                mark(h->touched, h->touched_list, &h->touched_count, n);
            }
            eq.eval_flags[n] = 0;
        }
        eq.eval_count = 0;
        // calls may mark further instances of this list only through later passes
        for (int k = 0; k < cq.call_count; k++) {
            int i = cq.call_list[k];
            cq.call_flags[i] = 0;
            EVTload_inst(ckt, i);
        }
        cq.call_count = 0;
        if (g_mif_info.analysisKind == 0)
            evt->counters->op_passes++;
        // Tested after the calls of the pass, since they are what can be refused, and before a
        // quiet circuit is reported as a success.
        if (evt->refused_call)
            return E_EVT_CALL;
        // In a transient, EVTschedule_output puts outputs into the queue instead of on this list,
        // so their effect waits until the events are due.
        if (oq.changed_count == 0)
            return OK;
    }
    evt_report_changed_outputs(evt);
    evt_warn("Too many iteration passes in event-driven circuits");
    return E_ITERLIM;
}

ErrorCode EVTload_inst(SimCircuit *ckt, int instIndex)
{
    EvtCktData *evt = evt_of(ckt);
    CodeModelInstance *inst = evt->inst_by_index[instIndex]->inst;
    bool tran = transient();
    // The call gets its own copy of the global record, so that the flags and the current instance
    // set below do not alter the original before the model runs.
    MifInfo local = g_mif_info;
    CodeModelCall call{};
    if (inst->initialized) {
        call.init = 0;
    } else {
        // A first call has bit 1 set, with bit 2 taken from the global flags: flags of 2 give 3,
        // and flags of 0 give 1.
        call.init = (g_mif_info.flags & 2) | 1;
        local.flags = call.init;
    }
    call.analysisKind = g_mif_info.analysisKind;
    call.analysisInit = 0;
    call.callKind = 1;
    call.time = tran ? g_mif_info.evalPoint : 0.0;
    // The circuit's temperature is in kelvin, while the model gets degrees Celsius: 300.15 becomes
    // 27.
    call.temperature = ckt->temperature - 273.15;
    mif_call_arrays(call, inst);
    call.info = &local;
    local.callKind = 1;
    local.currentInstance = inst;
    local.circuit = ckt;
    local.message = (char *)"";
    // A new state record is started before the model runs, so an uncommitted call does not
    // overwrite the older state. The first call of an analysis has none to carry on from.
    if (tran && inst->initialized)
        EVTrotate_state(ckt, instIndex);
    EvtNodeHistory *h = evt->node_hist;
    mif_each_port(inst, [&](CodeModelConnection *conn, CodeModelPort *port) {
        if (port->type == MIF_DIGITAL || port->type == MIF_USER_DEFINED) {
            port->message = nullptr;
            port->load = 0.0;
            // The model sees the sum of loads gathered so far by the first calls of the instances
            // on this node.
            port->totalLoad = h->load_sum[port->eventNode];
            if (conn->isOutput) {
                // An output counts as changed unless the model clears this itself.
                port->changed = 1;
                // The model writes into the value of a spare event, so the result can be queued
                // without copying and the node keeps its present value until the event is due.
                if (tran)
                    port->output.pvalue = EVTget_output_value(ckt, port->eventNode, port->eventOutput);
            }
        } else if (ckt->mode & MODE_INITJCT) {
            port->input.rvalue = 0.0;
        }
    });
    // The prepared copy becomes the global record for the length of the call, since code called
    // from the model reads its time and current instance from there.
    g_mif_info = local;
    ((CodeModelFunction)DEVices[inst->model->type]->cmModelFunction)(&call);
    mif_keep_break_request(g_mif_info, local);
    mif_each_port(inst, [&](CodeModelConnection *conn, CodeModelPort *port) {
        bool event = port->type == MIF_DIGITAL || port->type == MIF_USER_DEFINED;
        if (port->message && event)
            EVTrecord_message(ckt, port->eventPort, port->message);
        if (!event)
            return;
        // Loads are added in an instance's first call only; repeated calls would otherwise add the
        // same load again.
        if (!inst->initialized)
            h->load_sum[port->eventNode] += port->load;
        if (conn->isOutput) {
            // The delay rule applies only to an output that changed in a transient. A refused
            // output is not scheduled, and its event stays on the spare list.
            if (!tran || !port->changed || delay_advances(ckt, inst, port->delay))
                EVTschedule_output(ckt, port->changed, port->eventOutput, port->invert, port->delay);
            // The value now belongs to a queued or spare event, so the port must not keep pointing
            // at it after the call.
            if (tran)
                port->output.pvalue = nullptr;
        }
    });
    if (tran)
        evt->counters->tran_calls++;
    else if (g_mif_info.analysisKind == 0)
        evt->counters->op_calls++;
    // Set last, because the loop over the ports above still has to know whether this was the first
    // call.
    inst->initialized = 1;
    return OK;
}
