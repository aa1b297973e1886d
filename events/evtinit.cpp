// Registration of the event-driven ports of A cards, and the set-up of a built circuit's event
// tables, queue arrays and iteration limits.
#include <cstring>

#include "base/vtmem.h"
#include "events/evtkernel.h"
#include "kernel/cktdefs.h"

namespace {

// A null text is copied as an empty string, so an entry's name is still a string of its own. The
// size n counts the terminator: "ab" takes 3 bytes. The entry that receives the copy owns it until
// evt_free_registration releases it.
char *copy_text(const char *text)
{
    size_t n = std::strlen(text ? text : "") + 1;
    char *copy = (char *)vtmem_malloc(n);
    std::memcpy(copy, text ? text : "", n);
    return copy;
}

// Appends an entry at the end of a singly linked list; gives its index.
template <typename Entry> int append(Entry **list, Entry *entry)
{
    int index = 0;
    // The walk moves the address of the link, not the entry, so an empty list and the end of a
    // long one are the same case. Each entry passed adds one: appending to a list of three gives
    // index 3. The new entry must arrive with a null next, which its zero-filled allocation
    // provides.
    while (*list) {
        list = &(*list)->next;
        index++;
    }
    *list = entry;
    return index;
}

// Fills a table with the entries of a list, by index; an empty list gives a null table.
template <typename Entry> ErrorCode build_table(Entry *list, int count, Entry ***table)
{
    *table = nullptr;
    if (count <= 0)
        return OK;
    *table = (Entry **)vtmem_calloc((size_t)count, sizeof(Entry *));
    if (!*table)
        return E_NOMEM;
    // Both limits matter: count keeps the writes inside the table, and the test of list stops at
    // the last entry. The table only points at the entries; the list keeps owning them.
    for (int i = 0; list && i < count; list = list->next)
        (*table)[i++] = list;
    return OK;
}

// Frees the entries but not the strings or lists they hold, so those must be released first. The
// next link is read before its entry goes, and the list head ends as null.
template <typename Entry> void free_list(Entry **list)
{
    Entry *e = *list;
    while (e) {
        Entry *next = e->next;
        vtmem_free(&e);
        e = next;
    }
    *list = nullptr;
}

// Null stands both for a count of zero and for a failed allocation; callers test the count as well
// to tell them apart.
int32_t *alloc_words(int count)
{
    return count > 0 ? (int32_t *)vtmem_calloc((size_t)count, sizeof(int32_t)) : nullptr;
}

CodeModelPort *port_of(CodeModelInstance *inst, int connIndex, int portIndex)
{
    return inst->conn[connIndex]->port[portIndex];
}

// An instance is known by its address and entered once, however many event connections it has:
// later calls find it and give the same index. Entries are only appended, so an index stays valid
// and later serves as the position in inst_by_index.
int EVTadd_inst(SimCircuit *ckt, CodeModelInstance *inst)
{
    EvtCktData *evt = evt_of(ckt);
    int index = 0;
    for (EvtInstEntry *e = evt->insts; e; e = e->next, index++)
        if (e->inst == inst)
            return index;
    EvtInstEntry *entry = (EvtInstEntry *)vtmem_calloc(1, sizeof(EvtInstEntry));
    entry->inst = inst;
    index = append(&evt->insts, entry);
    evt->inst_count++;
    inst->eventIndex = index;
    return index;
}

// Gives null on success, otherwise the reason for the refusal. The checks come before any change
// to the node list, so a refused connection neither adds a node nor alters one. The two results
// are written only on success.
const char *EVTadd_node(SimCircuit *ckt, CodeModelInstance *inst, int instIndex, const char *nodeName,
                        const char *typeName, int connIndex, int portIndex, int *nodeIndex, int *outputNumber)
{
    EvtCktData *evt = evt_of(ckt);
    int type = -1;
    // The test of type ends the search at the first match; empty slots of the type table are
    // skipped.
    for (int i = 0; i < g_evt_udn_count && type < 0; i++)
        if (g_evt_udn_info[i] && std::strcmp(g_evt_udn_info[i]->name, typeName) == 0)
            type = i;
    if (type < 0)
        return "Unrecognized connection type";
    CodeModelConnection *conn = inst->conn[connIndex];
    CodeModelPort *port = conn->port[portIndex];
    if (port->invert && !g_evt_udn_info[type]->invert)
        return "Connection type cannot be inverted";

    int index = 0;
    EvtNodeEntry *node = evt->nodes;
    // The index counts along with the walk, so for a node already present it is the position in
    // the list. For a new node the value from append replaces it.
    for (; node && std::strcmp(node->name, nodeName) != 0; node = node->next)
        index++;
    if (node && node->type_index != type)
        return "Node cannot have two different types";
    if (!node) {
        node = (EvtNodeEntry *)vtmem_calloc(1, sizeof(EvtNodeEntry));
        node->name = copy_text(nodeName);
        node->type_index = type;
        index = append(&evt->nodes, node);
        evt->node_count++;
    }
    // Only input ports contribute, and once one of them has set the mark, later ports leave it
    // alone.
    if (conn->isInput && !node->inverted)
        node->inverted = port->invert;
    node->port_count++;
    // Raised before the output number is derived from it below: the node's first output gets 1 - 1
    // = 0 and the third gets 2.
    if (conn->isOutput)
        node->output_count++;
    if (conn->isInput) {
        // One reader is kept per instance, not per port: an instance with two inputs on this node
        // appears once. When the search fails, link is the empty slot at the end of the list,
        // where the new reader is attached.
        EvtReaderEntry **link = &node->readers;
        while (*link && (*link)->inst_index != instIndex)
            link = &(*link)->next;
        if (!*link) {
            *link = (EvtReaderEntry *)vtmem_calloc(1, sizeof(EvtReaderEntry));
            (*link)->inst_index = instIndex;
            node->reader_count++;
        }
    }
    port->eventNode = index;
    *nodeIndex = index;
    *outputNumber = conn->isOutput ? node->output_count - 1 : 0;
    return nullptr;
}

// Every connection gets its own entry, with no search for an earlier one. The entry owns copies of
// its three names, and its index is written back into the port.
int EVTadd_port(SimCircuit *ckt, CodeModelInstance *inst, int instIndex, int nodeIndex, const char *nodeName,
                int connIndex, int portIndex)
{
    EvtCktData *evt = evt_of(ckt);
    EvtPortEntry *entry = (EvtPortEntry *)vtmem_calloc(1, sizeof(EvtPortEntry));
    entry->inst_index = instIndex;
    entry->node_index = nodeIndex;
    entry->node_name = copy_text(nodeName);
    entry->inst_name = copy_text((const char *)inst->name);
    entry->conn_name = copy_text(inst->conn[connIndex]->name);
    entry->port_number = portIndex;
    int index = append(&evt->ports, entry);
    evt->port_count++;
    port_of(inst, connIndex, portIndex)->eventPort = index;
    return index;
}

// Two port numbers meet here: portIndex is the position in the circuit's list of event ports and
// goes into the entry, while connPortIndex is the position within the connection and finds the
// port to update.
void EVTadd_output(SimCircuit *ckt, CodeModelInstance *inst, int instIndex, int nodeIndex, int portIndex,
                   int outputNumber, int connIndex, int connPortIndex)
{
    EvtCktData *evt = evt_of(ckt);
    EvtOutputEntry *entry = (EvtOutputEntry *)vtmem_calloc(1, sizeof(EvtOutputEntry));
    entry->node_index = nodeIndex;
    entry->output_number = outputNumber;
    entry->inst_index = instIndex;
    entry->port_index = portIndex;
    int index = append(&evt->outputs, entry);
    evt->output_count++;
    CodeModelPort *port = port_of(inst, connIndex, connPortIndex);
    port->eventOutput = index;
    port->outputNumber = outputNumber;
}

// Starts from zero, so a repeated call does not add to old totals. Table building needs the first
// count and the alternation limit the second, so this must run before both.
void EVTcount_hybrids(EvtCktData *evt)
{
    evt->hybrid_count = 0;
    evt->hybrid_output_count = 0;
    for (EvtInstEntry *e = evt->insts; e; e = e->next) {
        if (!(e->inst->analog && e->inst->event))
            continue;
        evt->hybrid_count++;
        mif_each_output(e->inst, [&](CodeModelPort *) { evt->hybrid_output_count++; });
    }
}

// Compares each event node with each named analog node, exactly and with case, and stops at the
// first clash.
ErrorCode EVTcheck_nodes(SimCircuit *ckt)
{
    for (EvtNodeEntry *e = evt_of(ckt)->nodes; e; e = e->next)
        for (CircuitNode *n = ckt->nodes; n; n = n->next)
            if (n->name && std::strcmp((const char *)n->name, e->name) == 0) {
                const char *head = "ERROR - node ";
                const char *tail = " cannot be both analog and digital";
                size_t length = std::strlen(head) + std::strlen(e->name) + std::strlen(tail);
                // One byte more for the terminator: for a node "a1" the parts are 13 + 2 + 34 = 49
                // characters, so 50 bytes are needed.
                char *text = (char *)vtmem_malloc(length + 1);
                std::strcpy(text, head);
                std::strcat(text, e->name);
                std::strcat(text, tail);
                ckt_set_pending_message(text);
                vtmem_free(&text);
                return E_EVT_NODE;
            }
    return OK;
}

// Stops at the first failure. What was already allocated stays in the event data, where
// evt_free_registration releases it.
ErrorCode EVTbuild_tables(EvtCktData *evt)
{
    ErrorCode error = build_table(evt->insts, evt->inst_count, &evt->inst_by_index);
    if (!error)
        error = build_table(evt->nodes, evt->node_count, &evt->node_by_index);
    if (!error)
        error = build_table(evt->ports, evt->port_count, &evt->port_by_index);
    if (!error)
        error = build_table(evt->outputs, evt->output_count, &evt->output_by_index);
    if (error)
        return error;
    evt->hybrids = alloc_words(evt->hybrid_count);
    if (evt->hybrid_count > 0 && !evt->hybrids)
        return E_NOMEM;
    // The index follows the list order, so the numbers stored are positions in inst_by_index; the
    // bound on n keeps the writes inside the array.
    int n = 0, index = 0;
    for (EvtInstEntry *e = evt->insts; e; e = e->next, index++)
        if (e->inst->analog && n < evt->hybrid_count)
            evt->hybrids[n++] = index;
    return OK;
}

// With no elements the four pointers keep the null they had from the zero-filled record. If one
// allocation fails, the others remain stored in the queue for evt_free_registration.
template <typename Event> ErrorCode alloc_event_arrays(int count, Event ***first, Event ****done, Event ****accepted,
                                                       Event ***spare)
{
    if (count <= 0)
        return OK;
    *first = (Event **)vtmem_calloc((size_t)count, sizeof(Event *));
    *done = (Event ***)vtmem_calloc((size_t)count, sizeof(Event **));
    *accepted = (Event ***)vtmem_calloc((size_t)count, sizeof(Event **));
    *spare = (Event **)vtmem_calloc((size_t)count, sizeof(Event *));
    return *first && *done && *accepted && *spare ? OK : E_NOMEM;
}

// Call arrays are sized by instances, evaluation arrays by nodes and output arrays by outputs.
// Each step tests the error first, so nothing more is allocated after a failure.
ErrorCode EVTalloc_queues(EvtCktData *evt)
{
    EvtCallQueue &cq = evt->call_queue;
    ErrorCode error = alloc_event_arrays(evt->inst_count, &cq.first, &cq.done_pos, &cq.accepted_pos, &cq.spare);
    // The list holds the addresses of the queue's fields, so that the loop stores each new array
    // directly in the queue.
    int32_t **callWords[] = {&cq.touched_list, &cq.touched, &cq.pending_list, &cq.pending, &cq.call_list,
                             &cq.call_flags};
    for (int32_t **w : callWords)
        if (!error && !(*w = alloc_words(evt->inst_count)) && evt->inst_count > 0)
            error = E_NOMEM;
    EvtEvalQueue &eq = evt->eval_queue;
    int32_t **evalWords[] = {&eq.eval_list, &eq.eval_flags, &eq.changed_list, &eq.changed_flags};
    for (int32_t **w : evalWords)
        if (!error && !(*w = alloc_words(evt->node_count)) && evt->node_count > 0)
            error = E_NOMEM;
    EvtOutputQueue &oq = evt->output_queue;
    if (!error)
        error = alloc_event_arrays(evt->output_count, &oq.first, &oq.done_pos, &oq.accepted_pos, &oq.spare);
    int32_t **outWords[] = {&oq.touched_list, &oq.touched, &oq.pending_list, &oq.pending, &oq.changed_list,
                            &oq.changed_flags};
    for (int32_t **w : outWords)
        if (!error && !(*w = alloc_words(evt->output_count)) && evt->output_count > 0)
            error = E_NOMEM;
    return error;
}

// One more than the number of outputs that can change: 5 outputs allow 6 passes, and a circuit
// without hybrid outputs gets 1 alternation.
void EVTset_limits(EvtCktData *evt)
{
    evt->pass_limit = evt->output_count + 1;
    evt->alternation_limit = evt->hybrid_output_count + 1;
}

}  // namespace

void EVTadd_connection(SimCircuit *ckt, CodeModelInstance *inst, const char *nodeName, const char *typeName,
                       int connIndex, int portIndex, const char **errorText)
{
    *errorText = nullptr;
    // The instance comes first because the node's readers and the port and output entries all
    // record its index.
    int instIndex = EVTadd_inst(ckt, inst);
    int nodeIndex = 0, outputNumber = 0;
    *errorText = EVTadd_node(ckt, inst, instIndex, nodeName, typeName, connIndex, portIndex, &nodeIndex, &outputNumber);
    if (*errorText)
        return;
    int port = EVTadd_port(ckt, inst, instIndex, nodeIndex, nodeName, connIndex, portIndex);
    if (inst->conn[connIndex]->isOutput)
        EVTadd_output(ckt, inst, instIndex, nodeIndex, port, outputNumber, connIndex, portIndex);
}

// The zero fill is what registration starts from: null lists and counts of 0. The record is
// allocated as the full EvtCktData, which the cast in evt_of relies on.
EvtCktState *EVTcreate()
{
    return (EvtCktData *)vtmem_calloc(1, sizeof(EvtCktData));
}

ErrorCode EVTinit(SimCircuit *ckt)
{
    EvtCktData *evt = ckt ? evt_of(ckt) : nullptr;
    if (!evt || evt->inst_count == 0)
        return OK;
    EVTcount_hybrids(evt);
    ErrorCode error = EVTcheck_nodes(ckt);
    if (!error)
        error = EVTbuild_tables(evt);
    if (!error)
        error = EVTalloc_queues(evt);
    if (!error) {
        // limits an option already set (its line came before the tables) are kept
        int pass = evt->pass_limit, alternation = evt->alternation_limit;
        // This overwrites both limits, hence the saved copies. Zero means not set: with 3 outputs
        // a saved pass limit of 50 is put back, while 0 leaves the computed 4.
        EVTset_limits(evt);
        if (pass > 0)
            evt->pass_limit = pass;
        if (alternation > 0)
            evt->alternation_limit = alternation;
    }
    return error;
}

// Names and reader lists go first, since they are reached through the entries. Of the queues only
// the arrays are released; events linked from them are not walked here.
void evt_free_registration(EvtCktData *evt)
{
    for (EvtNodeEntry *n = evt->nodes; n; n = n->next) {
        vtmem_free(&n->name);
        free_list(&n->readers);
    }
    for (EvtPortEntry *p = evt->ports; p; p = p->next) {
        vtmem_free(&p->node_name);
        vtmem_free(&p->inst_name);
        vtmem_free(&p->conn_name);
    }
    free_list(&evt->insts);
    free_list(&evt->nodes);
    free_list(&evt->ports);
    free_list(&evt->outputs);
    vtmem_free(&evt->hybrids);
    vtmem_free(&evt->inst_by_index);
    vtmem_free(&evt->node_by_index);
    vtmem_free(&evt->port_by_index);
    vtmem_free(&evt->output_by_index);
    EvtCallQueue &cq = evt->call_queue;
    void *callArrays[] = {cq.first, cq.done_pos, cq.accepted_pos, cq.spare, cq.touched_list, cq.touched,
                          cq.pending_list, cq.pending, cq.call_list, cq.call_flags};
    EvtEvalQueue &eq = evt->eval_queue;
    void *evalArrays[] = {eq.eval_list, eq.eval_flags, eq.changed_list, eq.changed_flags};
    EvtOutputQueue &oq = evt->output_queue;
    void *outArrays[] = {oq.first, oq.done_pos, oq.accepted_pos, oq.spare, oq.touched_list, oq.touched,
                         oq.pending_list, oq.pending, oq.changed_list, oq.changed_flags};
    for (void *a : callArrays)
        vtmem_free_block(a);
    for (void *a : evalArrays)
        vtmem_free_block(a);
    for (void *a : outArrays)
        vtmem_free_block(a);
    // The arrays were freed through copies of their pointers, so the fields still hold the old
    // addresses; the reset clears these together with the counts and times.
    evt->call_queue = EvtCallQueue{};
    evt->eval_queue = EvtEvalQueue{};
    evt->output_queue = EvtOutputQueue{};
}
