// Equation nodes: the interface routines on nodes and the node and branch helpers of device set-up.
#include "kernel/feback.h"
#include "kernel/simiface.h"

// Keeps the circuit's singly linked list of equation nodes and gives the parser and device set-up
// their ways into it. The list starts with ground, number 0, made on demand the first time a node
// is linked or ground is asked for; each later node goes to the tail and takes its number from
// eqCount. Named nodes come in through newNode, while internal voltage and branch nodes get a name
// from the front end first and then join by the same link step. Instances record node numbers
// rather than pointers, so lookups walk the list by number or by name handle.
ErrorCode ckt_alloc_node(SimCircuit *, CircuitNode **node)
{
    *node = (CircuitNode *)vtmem_calloc(1, sizeof(CircuitNode));
    return *node ? OK : E_NOMEM;
}

static ErrorCode make_ground(SimCircuit *ckt)
{
    CircuitNode *ground;
    ErrorCode error = ckt_alloc_node(ckt, &ground);
    if (error)
        return error;
    ground->type = NODE_VOLTAGE;
    ground->number = 0;
    ckt->nodes = ckt->lastNode = ground;
    return OK;
}

// Ground is made before the node is checked, so even a null node leaves the list with its ground.
// Ground does not draw on eqCount; a linked node takes the present value and moves it on, so with
// eqCount at 5 the node becomes 5 and the next one 6.
ErrorCode ckt_link_node(SimCircuit *ckt, CircuitNode *node)
{
    if (!ckt->nodes) {
        ErrorCode error = make_ground(ckt);
        if (error)
            return error;
    }
    if (!node)
        return E_BADPARM;
    node->next = nullptr;
    ckt->lastNode->next = node;
    ckt->lastNode = node;
    node->number = ckt->eqCount++;
    return OK;
}

// Links a node just made and hands it out; a node that cannot be linked is freed.
static ErrorCode link_new_node(SimCircuit *ckt, CircuitNode *node, CircuitNode **out)
{
    ErrorCode error = ckt_link_node(ckt, node);
    if (error) {
        // The node is not on the list at this point, so freeing it here leaves no dangling link.
        vtmem_free(&node);
        return error;
    }
    if (out)
        *out = node;
    return OK;
}

// The name is stored as the handle given, without a check for a node that already has it; findNode
// is the way to test for that first.
ErrorCode newNode(SimCircuit *ckt, CircuitNode **out, void *name)
{
    CircuitNode *node;
    ErrorCode error = ckt_alloc_node(ckt, &node);
    if (error)
        return error;
    node->name = name;
    node->type = NODE_VOLTAGE;
    return link_new_node(ckt, node, out);
}

// Names the ground node, making it if needed. The node is handed out before the name test, so a
// caller that gets E_EXISTS still receives the ground and the earlier name stays.
ErrorCode groundNode(SimCircuit *ckt, CircuitNode **out, void *name)
{
    if (!ckt->nodes) {
        ErrorCode error = make_ground(ckt);
        if (error)
            return error;
    }
    CircuitNode *ground = ckt->nodes;
    if (out)
        *out = ground;
    if (ground->name)
        return E_EXISTS;
    ground->name = name;
    ground->type = NODE_VOLTAGE;
    return OK;
}

// Reads through inst->model without a test, so callers must have ruled out a null instance or
// model. A type without a terminal count gives 0, which makes every terminal number invalid.
static int terminal_count(Instance *inst)
{
    DeviceType *type = DEVices[inst->model->type];
    return type && type->terminalCount ? *type->terminalCount : 0;
}

ErrorCode bindNode(SimCircuit *, Instance *inst, int terminal, CircuitNode *node)
{
    if (!inst || !inst->model)
        return E_NODEV;
    // Terminals count from 1 while inst->nodes counts from 0, so terminal 1 goes to nodes[0]. The
    // type's own count and the fixed maximum both bound the index.
    if (terminal <= 0 || terminal > terminal_count(inst) || terminal > CKT_MAX_TERMINALS)
        return E_NOTERM;
    if (!node)
        return E_NOTFOUND;
    inst->nodes[terminal - 1] = node->number;
    return OK;
}

// Compares the name handles as pointers, not their text, so the caller must pass the very handle
// the node was given. The first match wins, and out is left alone when nothing matches.
ErrorCode findNode(SimCircuit *ckt, CircuitNode **out, void *name)
{
    for (CircuitNode *node = ckt->nodes; node; node = node->next)
        if (node->name == name) {
            if (out)
                *out = node;
            return OK;
        }
    return E_NOTFOUND;
}

CircuitNode *ckt_find_node(SimCircuit *ckt, int number)
{
    for (CircuitNode *node = ckt->nodes; node; node = node->next)
        if (node->number == number)
            return node;
    return nullptr;
}

ErrorCode terminalNode(SimCircuit *ckt, Instance *inst, int terminal, CircuitNode **outNode, void **outName)
{
    if (!inst || !inst->model)
        return E_NODEV;
    if (terminal <= 0 || terminal > terminal_count(inst) || terminal > CKT_MAX_TERMINALS)
        return E_NOTERM;
    CircuitNode *node = ckt_find_node(ckt, inst->nodes[terminal - 1]);
    if (!node)
        return E_NOTFOUND;
    if (outNode)
        *outNode = node;
    if (outName)
        *outName = node->name;
    return OK;
}

// Parameters 1 and 2 also raise a flag, because a value of 0 is a legal nodeset or initial
// condition; ckt_ic goes by the flags to tell a node that was given a value from one that was not.
ErrorCode setNodeParm(SimCircuit *, CircuitNode *node, int id, ParmValue *value)
{
    if (!node || !value)
        return E_BADPARM;
    switch (id) {
    case 1:
        node->nodeset = value->rValue;
        node->flags |= NODEF_NODESET;
        return OK;
    case 2:
        node->ic = value->rValue;
        node->flags |= NODEF_IC;
        return OK;
    case 3:
        node->type = value->iValue;
        return OK;
    default:
        return E_BADPARM;
    }
}

// Hands back the stored field whether or not its flag is set, so a node without a nodeset or
// initial condition still answers with OK.
ErrorCode askNodeParm(SimCircuit *, CircuitNode *node, int id, ParmValue *value)
{
    if (!node || !value)
        return E_BADPARM;
    switch (id) {
    case 1:
        value->rValue = node->nodeset;
        return OK;
    case 2:
        value->rValue = node->ic;
        return OK;
    case 3:
        value->iValue = node->type;
        return OK;
    default:
        return E_BADPARM;
    }
}

// The walk does not stop at a match, so the last node with the number is the one removed. A number
// that no node has counts as success.
ErrorCode ckt_delete_node(SimCircuit *ckt, int number)
{
    CircuitNode *previous = nullptr, *found = nullptr, *foundPrevious = nullptr;
    for (CircuitNode *node = ckt->nodes; node; previous = node, node = node->next)
        if (node->number == number) {
            found = node;
            foundPrevious = previous;
        }
    if (!found)
        return OK;
    if (foundPrevious)
        foundPrevious->next = found->next;
    else
        ckt->nodes = found->next;
    if (ckt->lastNode == found)
        ckt->lastNode = foundPrevious;
    ckt->eqCount--;
    // The name must be saved before the node is freed, since the front end needs it to drop the
    // identifier.
    void *name = found->name;
    vtmem_free(&found);
    if (ckt_front_end && ckt_front_end->deleteUid)
        return ckt_front_end->deleteUid(ckt, name, UID_SIGNAL);
    return OK;
}

ErrorCode deleteNode(SimCircuit *ckt, CircuitNode *node)
{
    if (!node)
        return E_BADPARM;
    return ckt_delete_node(ckt, node->number);
}

static ErrorCode make_node(SimCircuit *ckt, CircuitNode **out, void *baseName, const char *suffix, int type)
{
    CircuitNode *node;
    ErrorCode error = ckt_alloc_node(ckt, &node);
    if (error)
        return error;
    void *uid = nullptr;
    CircuitNode *existing = nullptr;
    // Without a front end able to make identifiers the result is E_PANIC. On failure the unused
    // node is freed and the caller gets whatever node newUid put in existing, or null if it put
    // none there.
    error = ckt_front_end && ckt_front_end->newUid
                ? ckt_front_end->newUid(ckt, &uid, baseName, suffix, UID_SIGNAL, &existing)
                : E_PANIC;
    if (error) {
        vtmem_free(&node);
        if (out)
            *out = existing;
        return error;
    }
    node->name = uid;
    node->type = type;
    return link_new_node(ckt, node, out);
}

ErrorCode ckt_make_volt_node(SimCircuit *ckt, CircuitNode **node, void *baseName, const char *suffix)
{
    return make_node(ckt, node, baseName, suffix, NODE_VOLTAGE);
}

ErrorCode ckt_make_branch(SimCircuit *ckt, CircuitNode **node, void *baseName, const char *suffix)
{
    return make_node(ckt, node, baseName, suffix, NODE_CURRENT);
}

// Asks each device type that has models in the circuit and a findBranch slot, and returns the
// first nonzero equation number. Zero means not found, which cannot clash with a branch because 0
// is the ground's number.
int ckt_find_branch(SimCircuit *ckt, void *name)
{
    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->findBranch || !ckt->modelLists[i])
            continue;
        int branch = type->findBranch(ckt, ckt->modelLists[i], name);
        if (branch)
            return branch;
    }
    return 0;
}
