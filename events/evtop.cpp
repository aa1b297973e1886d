// The seams between the analog solution and the event kernel: the mixed operating point, the
// stored node values of each point, hybrid calls, and the commitment and roll-back of time points.
#include "base/vtmem.h"
#include "events/evtkernel.h"
#include "kernel/cktdefs.h"
#include "kernel/cktnewton.h"

namespace {

// Also accepts a null circuit or one without event data, so the entry points that begin with this
// test do nothing for a purely analog circuit.
bool has_events(SimCircuit *ckt)
{
    return ckt && ckt->evt && ckt->evt->inst_count > 0;
}

// Moves the accepted position up to the newest record, for touched elements only. Flags and list
// are cleared together, since a flag left set would keep its element off the list from then on.
template <typename History> void commit_history(History *h)
{
    for (int k = 0; k < h->touched_count; k++) {
        int i = h->touched_list[k];
        h->accepted_pos[i] = h->last_pos[i];
        h->touched[i] = 0;
    }
    h->touched_count = 0;
}

template <typename Queue> void commit_queue(Queue &q, double time)
{
    for (int k = 0; k < q.touched_count; k++) {
        int i = q.touched_list[k];
        q.accepted_pos[i] = q.done_pos[i];
        q.touched[i] = 0;
    }
    // rollback_queue compares posting times with this time to tell which events are still
    // uncommitted.
    q.accepted_time = time;
    q.touched_count = 0;
}

// Keeps the records up to the time after the one at the last commitment; the rest go to the
// spare list. Gives the record kept newest of each touched element to `kept`.
template <typename History, typename Kept> void rollback_history(History *h, double time, Kept &&kept)
{
    for (int k = 0; k < h->touched_count; k++) {
        int i = h->touched_list[k];
        auto *r = *h->accepted_pos[i];
        if (!r)
            continue;
        auto **link = h->accepted_pos[i];
        // Records are in time order. With the accepted record at 1, later ones at 2 and 3 and a
        // roll-back to 2, the record at 2 is kept and the one at 3 goes to the spare list.
        while (r->next && r->next->step <= time) {
            link = &r->next;
            r = r->next;
        }
        auto *rest = r->next;
        while (rest) {
            auto *next = rest->next;
            rest->next = h->spare[i];
            h->spare[i] = rest;
            rest = next;
        }
        r->next = nullptr;
        // A last position is the address of the pointer that holds the newest record, not of the
        // empty link after it. Code that appends has to step over that record first.
        h->last_pos[i] = link;
        kept(i, r);
    }
    int stay = 0;
    for (int k = 0; k < h->touched_count; k++) {
        int i = h->touched_list[k];
        auto *r = *h->accepted_pos[i];
        // Records kept beyond the accepted one are still uncommitted, so their element stays
        // touched for the next commitment or roll-back.
        if (r && r->next)
            h->touched_list[stay++] = i;
        else
            h->touched[i] = 0;
    }
    h->touched_count = stay;
}

template <typename Queue, typename Restore> void rollback_queue(Queue &q, double time, Restore &&restore)
{
    for (int k = 0; k < q.touched_count; k++) {
        int i = q.touched_list[k];
        auto **link = q.accepted_pos[i];
        while (*link) {
            auto *r = *link;
            // The posting time decides, not the due time. An event posted at 1 for time 5 survives
            // a roll-back to 3, while one posted at 4 for time 5 goes to the spare list.
            if (r->posted_time > time) {
                *link = r->next;
                r->next = q.spare[i];
                q.spare[i] = r;
            } else {
                restore(r);
                link = &r->next;
            }
        }
        // Events handled after the roll-back time must become due again, so the done position
        // restarts at the accepted one and passes just the events due up to that time.
        q.done_pos[i] = q.accepted_pos[i];
        while (*q.done_pos[i] && (*q.done_pos[i])->event_time <= time)
            q.done_pos[i] = &(*q.done_pos[i])->next;
        // Every touched element is put back on the pending list, as it may have events to come
        // again. evt_rebuild_pending then drops those without any and finds the new earliest time.
        if (!q.pending[i]) {
            q.pending[i] = 1;
            q.pending_list[q.pending_count++] = i;
        }
    }
    evt_rebuild_pending(q);
    int stay = 0;
    for (int k = 0; k < q.touched_count; k++) {
        int i = q.touched_list[k];
        bool later = false;
        for (auto *r = *q.accepted_pos[i]; r && !later; r = r->next)
            later = r->posted_time > q.accepted_time;
        if (later)
            q.touched_list[stay++] = i;
        else
            q.touched[i] = 0;
    }
    q.touched_count = stay;
}

}  // namespace

int EVToutputs_changed(SimCircuit *ckt)
{
    return evt_of(ckt)->output_queue.changed_count;
}

ErrorCode EVTload_hybrids(SimCircuit *ckt)
{
    if (!has_events(ckt))
        return OK;
    // EVTload_inst reports OK in each case, so a refusal is read from refused_call after the loop.
    for (int k = 0; k < evt_of(ckt)->hybrid_count; k++)
        EVTload_inst(ckt, evt_of(ckt)->hybrids[k]);
    // a request refused here or in the analog load before it
    return evt_of(ckt)->refused_call ? E_EVT_CALL : OK;
}

ErrorCode EVTop_alternation(SimCircuit *ckt, uint32_t eventMode, uint32_t analogMode, int limit, int callAll)
{
    if (!has_events(ckt))
        return OK;
    EvtCktData *evt = evt_of(ckt);
    EvtCallQueue &cq = evt->call_queue;
    // Rewriting the whole list in index order gives each instance exactly one entry, even if some
    // were marked already.
    if (callAll) {
        for (int i = 0; i < evt->inst_count; i++) {
            cq.call_flags[i] = 1;
            cq.call_list[i] = i;
        }
        cq.call_count = evt->inst_count;
    }
    // Each round settles the events, solves the analog side and calls the hybrid instances, whose
    // changed outputs ask for another round. The first round uses the full operating point search;
    // later ones start from the present solution and fall back to that search if Newton fails.
    for (bool first = true;; first = false) {
        ckt->mode = eventMode;
        ErrorCode error = EVTevent_pass(ckt);
        if (error)
            return error;
        if (first) {
            error = ckt_op(ckt, eventMode, analogMode, limit);
            if (error)
                return error;
        } else {
            ckt->mode = analogMode;
            if (ckt_newton(ckt, limit) != OK) {
                error = ckt_op(ckt, eventMode, analogMode, limit);
                if (error)
                    return error;
            }
        }
        if ((error = EVTload_hybrids(ckt)) != OK)
            return error;
        evt->counters->op_alternations++;
        if (!evt->alternate_at_op || evt->output_queue.changed_count == 0)
            return OK;
        // The counter starts at 0 in EVTsetup and is not reset here. With a limit of 3, outputs
        // still changing after the third alternation end the loop with E_ITERLIM.
        if (evt->counters->op_alternations >= evt->alternation_limit)
            break;
    }
    evt_warn("Too many analog/event-driven solution alternations");
    evt_report_changed_outputs(evt);
    return E_ITERLIM;
}

bool evt_settled_differs(EvtCktData *evt, int node, EvtNodeValue **newest)
{
    EvtNodeHistory *h = evt->node_hist;
    *newest = h->first[node];
    if (!*newest)
        return true;
    // The chain is walked from its start rather than from last_pos, so the cost grows with the
    // number of records.
    while ((*newest)->next)
        *newest = (*newest)->next;
    int equal = 0;
    g_evt_udn_info[evt->node_by_index[node]->type_index]->compare(h->settled[node].value, (*newest)->value, &equal);
    return !equal;
}

void EVTsave_point(SimCircuit *ckt, int atOp, double step)
{
    if (!has_events(ckt))
        return;
    EvtCktData *evt = evt_of(ckt);
    EvtNodeHistory *h = evt->node_hist;
    for (int i = 0; i < evt->node_count; i++) {
        // A node without records gets its first one at the head link; otherwise the empty link
        // after the newest record is used. Either way the link is null, which makes
        // EVTnew_value_record attach a record.
        EvtNodeValue **link = &h->first[i];
        EvtNodeValue *newest = nullptr;
        if (!evt_settled_differs(evt, i, &newest))
            continue;
        if (newest)
            link = &newest->next;
        EVTnew_value_record(ckt, i, &h->settled[i], link);
        (*link)->at_op = atOp;
        (*link)->step = step;
        h->last_pos[i] = link;
    }
}

void EVTcommit_time(SimCircuit *ckt, double time)
{
    if (!has_events(ckt))
        return;
    EvtCktData *evt = evt_of(ckt);
    commit_queue(evt->call_queue, time);
    commit_queue(evt->output_queue, time);
    commit_history(evt->node_hist);
    commit_history(evt->state_hist);
    commit_history(evt->message_hist);
}

void EVTrollback_time(SimCircuit *ckt, double time)
{
    if (!has_events(ckt))
        return;
    EvtCktData *evt = evt_of(ckt);
    EvtNodeHistory *h = evt->node_hist;
    // work and settled are not list records, so pointers to them are passed. As these are not
    // null, EVTnew_value_record copies into them in place and takes no spare record.
    rollback_history(h, time, [&](int i, EvtNodeValue *r) {
        EvtNodeValue *work = &h->work[i], *settled = &h->settled[i];
        EVTnew_value_record(ckt, i, r, &work);
        EVTnew_value_record(ckt, i, r, &settled);
    });
    rollback_history(evt->state_hist, time, [](int, EvtStateRecord *) {});
    rollback_history(evt->message_hist, time, [](int, EvtMessageRecord *) {});
    rollback_queue(evt->call_queue, time, [](EvtCallEvent *) {});
    rollback_queue(evt->output_queue, time, [&](EvtOutputEvent *r) {
        // A cancellation made after the roll-back time is undone, because the event that caused it
        // was posted then and is dropped. An event cancelled at 4 is live again after a roll-back
        // to 3; one cancelled at 2 stays cancelled.
        if (r->removed && r->removed_time > time)
            r->removed = 0;
    });
    evt->counters->tran_rollbacks++;
}

void EVTfree(SimCircuit *ckt)
{
    if (!ckt || !ckt->evt)
        return;
    // Run data goes first: freeing it needs the node and output tables to find each value's type
    // and number of outputs.
    if (ckt->evt->inst_count > 0)
        evt_free_run_data(ckt);
    evt_free_registration(evt_of(ckt));
}

int EVTnode_count(const SimCircuit *ckt)
{
    return ckt && ckt->evt && evt_of(ckt)->node_by_index ? evt_of(ckt)->node_count : 0;
}

const char *EVTnode_name(const SimCircuit *ckt, int index)
{
    // The index is not checked and must lie below EVTnode_count. The string belongs to the node.
    return evt_of(ckt)->node_by_index[index]->name;
}

void EVTnode_plot_value(const SimCircuit *ckt, int index, double *value)
{
    *value = 0.0;
    // Reads the settled value. The result stays 0.0 before the histories exist or when the type
    // has no plot_value hook.
    EvtCktData *evt = evt_of(ckt);
    if (!evt->node_hist || !evt->node_hist->settled || !evt->node_hist->settled[index].value)
        return;
    UdnInfo *type = g_evt_udn_info[evt->node_by_index[index]->type_index];
    if (type->plot_value)
        type->plot_value(evt->node_hist->settled[index].value, "", value);
}
