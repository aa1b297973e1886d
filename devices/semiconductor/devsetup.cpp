// Set-up steps the semiconductor devices share.
#include "devices/semiconductor/devsetup.h"

#include "kernel/smpdefs.h"

ErrorCode DEVinternalNode(SimCircuit *ckt, Instance *inst, int32_t *node, int terminal, double resist,
                          const char *suffix)
{
    if (resist == 0.0) {
        *node = terminal;
        return OK;
    }
    // a set-up without the resistance left the terminal here: that is no internal node
    if (*node != 0 && *node != terminal) return OK;
    CircuitNode *made = nullptr;
    ErrorCode err = ckt_make_volt_node(ckt, &made, inst->name, suffix);
    if (err != OK) return err;
    *node = made->number;
    return OK;
}

void DEVdeleteInternalNode(SimCircuit *ckt, int32_t *node, int terminal)
{
    if (*node != 0 && *node != terminal) {
        ckt_delete_node(ckt, *node);
        *node = 0;
    }
}

ErrorCode DEVmatrixCells(SparseMatrix *matrix, const DevCell *cells, int count)
{
    for (int k = 0; k < count; k++)
        if (!(*cells[k].ptr = smp_element(matrix, cells[k].row, cells[k].col))) return E_NOMEM;
    return OK;
}
