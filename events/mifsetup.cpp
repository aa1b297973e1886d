// Set-up and unsetup of code-model instances: parameter defaults, per-port partial arrays,
// state indices, branch equations and the matrix elements the load stamps.
#include <cstdio>

#include "events/mifdefs.h"
#include "kernel/feback.h"
#include "kernel/smpdefs.h"

// Prepares code-model instances for analysis and later takes their branch equations back. MIFsetup
// handles one model at a time: parameter defaults first, then partial arrays and state indices,
// then branches and last the matrix elements, since an element is addressed by node and branch
// numbers that must already be known. The element pointers are kept in the ports. A port's
// eqInputBranch also records whether its own branch exists, which is what lets the set-up be
// repeated and tells MIFunsetup which nodes to delete.
static CodeModelInstance *first_instance(Model *model)
{
    return (CodeModelInstance *)model->instances;
}

static void apply_defaults_value(CodeModelValue *cell, const CodeModelParamInfo &info)
{
    switch (info.dataType) {
    case MIF_BOOLEAN: cell->bvalue = info.defaultValue.bvalue; break;
    case MIF_INTEGER: cell->ivalue = info.defaultValue.ivalue; break;
    case MIF_REAL: cell->rvalue = info.defaultValue.rvalue; break;
    case MIF_COMPLEX: cell->cvalue = info.defaultValue.cvalue; break;
    default: cell->svalue = (char *)info.defaultValue.svalue; break;  // the library's text, never freed
    }
}

// Every set-up applies the defaults anew; the defaulted flag stays set.
static ErrorCode apply_defaults(CodeModelModel *model)
{
    const DeviceType *type = DEVices[model->head.type];
    const CodeModelParamInfo *infos = mif_param_info(type);
    for (int p = 0; p < model->paramCount; p++) {
        CodeModelParamValue *value = model->param[p];
        if (!value->isDefault)
            continue;
        const CodeModelParamInfo &info = infos[p];
        // Tested before the old cells are released, so a bad type leaves this parameter as it was,
        // though parameters earlier in the list have already been renewed.
        if (info.dataType < MIF_BOOLEAN || info.dataType > MIF_STRING)
            return E_BADPARM;
        int size = 1;
        // A scalar has one cell. An array sized by a connection gets as many cells as the widest
        // instance has ports there: instances with 2 and 5 ports give 5 cells, each with the same
        // default. Without such a connection, or without instances, the size ends at 0 and no
        // cells are made.
        if (info.isArray) {
            size = 0;
            if (info.sizedByConnection)
                for (CodeModelInstance *inst = first_instance(&model->head); inst; inst = inst->next)
                    if (info.connection >= 0 && info.connection < inst->connCount &&
                        inst->conn[info.connection]->size > size)
                        size = inst->conn[info.connection]->size;
        }
        ckt_release(value->element);
        value->size = size;
        if (size > 0)
            value->element = (CodeModelValue *)vtmem_calloc((size_t)size, sizeof(CodeModelValue));
        for (int e = 0; e < size; e++)
            apply_defaults_value(&value->element[e], info);
    }
    return OK;
}

// Used by set-up and unsetup alike. The counts must fall to zero together with the release,
// because MIFtrunc walks intgr up to intgrCount and would otherwise read released memory.
void mif_free_state_lists(CodeModelInstance *inst)
{
    ckt_release(inst->state);
    inst->stateCount = 0;
    ckt_release(inst->intgr);
    inst->intgrCount = 0;
    ckt_release(inst->conv);
    inst->convCount = 0;
}

// The partial, gain and element arrays of an output port, one entry per input connection.
static void make_partial_arrays(CodeModelInstance *inst, CodeModelPort *port)
{
    if (port->partial)
        return;  // the shape follows the card, which does not change between set-ups
    // Sized by all connections, not just the inputs, so that a connection number is the index. If
    // connection 1 is the only input of three, entries 0 and 2 stay null from the zeroed
    // allocation.
    size_t n = (size_t)inst->connCount;
    port->partial = (double **)vtmem_calloc(n, sizeof(double *));
    port->acGain = (CodeModelComplex **)vtmem_calloc(n, sizeof(CodeModelComplex *));
    port->partialElements = (CodeModelElements **)vtmem_calloc(n, sizeof(CodeModelElements *));
    for (int i = 0; i < inst->connCount; i++) {
        CodeModelConnection *in = inst->conn[i];
        if (!in->isInput || in->isNull || in->size == 0)
            continue;
        port->partial[i] = (double *)vtmem_calloc((size_t)in->size, sizeof(double));
        port->acGain[i] = (CodeModelComplex *)vtmem_calloc((size_t)in->size, sizeof(CodeModelComplex));
        port->partialElements[i] = (CodeModelElements *)vtmem_calloc((size_t)in->size, sizeof(CodeModelElements));
    }
}

// The four elements joining two nodes to a branch, in stamp order; false when one cannot be made.
static bool branch_elements(SparseMatrix *matrix, const CodeModelPort *port, int branch, double **out)
{
    // The first two lie in the node rows and the branch's column, where the branch current enters
    // the node equations. The last two lie in the branch's row, where the node voltages enter its
    // equation.
    out[0] = smp_element(matrix, port->eqNode1, branch);
    out[1] = smp_element(matrix, port->eqNode2, branch);
    out[2] = smp_element(matrix, branch, port->eqNode1);
    out[3] = smp_element(matrix, branch, port->eqNode2);
    return out[0] && out[1] && out[2] && out[3];
}

// Zero in *number means no branch yet. It is written only after success, so a failed call can be
// repeated. Connection and port number keep the names within an instance apart: connection 1, port
// 0 gives branch_1_0.
static ErrorCode make_port_branch(SimCircuit *ckt, CodeModelInstance *inst, const char *format, int c, int p,
                                  int *number)
{
    if (*number)
        return OK;  // made by an earlier set-up that no unsetup took back
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, format, c, p);
    CircuitNode *node = nullptr;
    ErrorCode error = ckt_make_branch(ckt, &node, inst->name, suffix);
    if (error)
        return error;
    *number = node->number;
    return OK;
}

static ErrorCode setup_branches(SparseMatrix *matrix, SimCircuit *ckt, CodeModelInstance *inst)
{
    for (int c = 0; c < inst->connCount; c++) {
        CodeModelConnection *conn = inst->conn[c];
        if (conn->isNull)
            continue;
        for (int p = 0; p < conn->size; p++) {
            CodeModelPort *port = conn->port[p];
            if (port->isNull)
                continue;
            int type = port->type;
            if (makes_output_branch(conn, type)) {
                // An output's number also goes into eqInputBranch, so that MIFunsetup has a single
                // field to test; eqBranch is a copy. A port that passes both branch tests gets
                // just this one branch, and its current is read from there.
                ErrorCode error = make_port_branch(ckt, inst, "branch_%d_%d", c, p, &port->eqInputBranch);
                if (error)
                    return error;
                port->eqBranch = port->eqInputBranch;
                if (!branch_elements(matrix, port, port->eqBranch, port->branchElements))
                    return E_NOMEM;
            } else if (makes_input_branch(conn, type)) {
                ErrorCode error = make_port_branch(ckt, inst, "ibranch_%d_%d", c, p, &port->eqInputBranch);
                if (error)
                    return error;
                if (!branch_elements(matrix, port, port->eqInputBranch, port->inputBranchElements))
                    return E_NOMEM;
            } else if (conn->isInput && type == MIF_VSOURCE_CURRENT) {
                // This branch belongs to the named source, so it is looked up at each set-up and
                // gets no elements here. Zero means not found and ends the set-up, with the
                // instance and the source named in the message.
                port->eqInputBranch = ckt_find_branch(ckt, port->sourceName);
                if (!port->eqInputBranch) {
                    const char *args[] = {(const char *)inst->name, port->sourceName};
                    if (ckt_front_end && ckt_front_end->OUTerror)
                        ckt_front_end->OUTerror(ERR_FATAL, "%s: unknown controlling source %s", args);
                    return E_BADPARM;
                }
            }
        }
    }
    return OK;
}

// Runs after setup_branches, whose branch numbers it uses, and after make_partial_arrays, whose
// entries it fills. The output port o supplies the rows and the input port k the columns.
static ErrorCode setup_partial_elements(SparseMatrix *matrix, CodeModelInstance *inst)
{
    bool made = true;
    mif_each_partial(inst, [&](CodeModelPort *o, int ic, int ip, CodeModelPort *k) {
        double **e = o->partialElements[ic][ip].e;
        int count = 0;
        // A voltage output has one row, its branch, and a current output two, its nodes. A voltage
        // input has two columns, its nodes, and a current input one, its branch. The products give
        // the counts 2, 4, 1 and 2 below.
        switch (MIFsource_kind(k->type, o->type)) {
        case MIF_VCVS:
            e[0] = smp_element(matrix, o->eqBranch, k->eqNode1);
            e[1] = smp_element(matrix, o->eqBranch, k->eqNode2);
            count = 2;
            break;
        case MIF_VCCS:
            e[0] = smp_element(matrix, o->eqNode1, k->eqNode1);
            e[1] = smp_element(matrix, o->eqNode1, k->eqNode2);
            e[2] = smp_element(matrix, o->eqNode2, k->eqNode1);
            e[3] = smp_element(matrix, o->eqNode2, k->eqNode2);
            count = 4;
            break;
        case MIF_CCVS:
            e[0] = smp_element(matrix, o->eqBranch, k->eqInputBranch);
            count = 1;
            break;
        case MIF_CCCS:
            e[0] = smp_element(matrix, o->eqNode1, k->eqInputBranch);
            e[1] = smp_element(matrix, o->eqNode2, k->eqInputBranch);
            count = 2;
            break;
        default:
            break;
        }
        // The callback returns nothing and so cannot report a failure itself; made carries it past
        // the walk. Just the first count entries are tested, because the others are not used by
        // this kind.
        for (int j = 0; j < count; j++)
            made = made && e[j];
    });
    return made ? OK : E_NOMEM;
}

// *states is a running count: it comes in as the next free state index and goes out advanced. An
// error returns at once and leaves what was already made in place; a repeated call then finds
// finished branches by their nonzero numbers.
ErrorCode MIFsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        CodeModelModel *model = (CodeModelModel *)m;
        ErrorCode error = apply_defaults(model);
        if (error)
            return error;
        for (CodeModelInstance *inst = first_instance(m); inst; inst = inst->next) {
            mif_free_state_lists(inst);
            inst->initialized = 0;
        }
        for (CodeModelInstance *inst = first_instance(m); inst; inst = inst->next) {
            if (!inst->analog)
                continue;
            for (int c = 0; c < inst->connCount; c++) {
                CodeModelConnection *conn = inst->conn[c];
                if (conn->isNull || !conn->isOutput)
                    continue;
                for (int p = 0; p < conn->size; p++)
                    make_partial_arrays(inst, conn->port[p]);
            }
            // null and event ports of an input take an index too
            for (int c = 0; c < inst->connCount; c++) {
                // Each input port takes one index, in connection and port order. With *states at
                // 10, a three-port input gets 10, 11 and 12 and leaves 13. Connections that are
                // outputs only take none.
                CodeModelConnection *conn = inst->conn[c];
                if (conn->isNull || !conn->isInput)
                    continue;
                for (int p = 0; p < conn->size; p++)
                    conn->port[p]->stateIndex = (*states)++;
            }
        }
        for (CodeModelInstance *inst = first_instance(m); inst; inst = inst->next) {
            if (!inst->analog)
                continue;
            if ((error = setup_branches(matrix, ckt, inst)) != OK)
                return error;
            if ((error = setup_partial_elements(matrix, inst)) != OK)
                return error;
        }
    }
    return OK;
}

// The partial arrays stay, because the next set-up reuses them and looks their elements up again.
// Ports whose branch number is already zero are passed over.
ErrorCode MIFunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (CodeModelInstance *inst = first_instance(m); inst; inst = inst->next) {
            if (inst->analog) {
                for (int c = 0; c < inst->connCount; c++) {
                    CodeModelConnection *conn = inst->conn[c];
                    if (conn->isNull)
                        continue;
                    for (int p = 0; p < conn->size; p++) {
                        CodeModelPort *port = conn->port[p];
                        // A controlling source's branch number also sits in eqInputBranch but
                        // belongs to another device. A nonzero number alone is therefore no reason
                        // to delete the node.
                        bool own = makes_output_branch(conn, port->type) || makes_input_branch(conn, port->type);
                        if (port->isNull || !own || !port->eqInputBranch)
                            continue;
                        ckt_delete_node(ckt, port->eqInputBranch);
                        // Zero makes the next set-up create a new branch; a number left here would
                        // make it keep a deleted node.
                        port->eqInputBranch = 0;
                        port->eqBranch = 0;
                    }
                }
                ckt_release(inst->extra);
                inst->extraCount = 0;
            }
            mif_free_state_lists(inst);
            inst->initialized = 0;
        }
    }
    return OK;
}
