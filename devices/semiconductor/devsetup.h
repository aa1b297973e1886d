// Set-up steps the semiconductor devices share: the node behind a series resistance and its
// undoing, the filling of an instance's matrix cells from a table, and the cells of a FET.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

struct SparseMatrix;

// One matrix cell of an instance: where its pointer goes, and its row and column.
struct DevCell {
    double **ptr;
    int row, col;
};

// The node behind a series resistance, made once and kept while *node holds it; the terminal
// itself without one.
ErrorCode DEVinternalNode(SimCircuit *ckt, Instance *inst, int32_t *node, int terminal, double resist,
                          const char *suffix);

// Undoes an internal node: deleted and cleared unless it is the terminal itself.
void DEVdeleteInternalNode(SimCircuit *ckt, int32_t *node, int terminal);

// Finds or makes every cell of the table; E_NOMEM at the first the matrix cannot hold.
ErrorCode DEVmatrixCells(SparseMatrix *matrix, const DevCell *cells, int count);

template <int N> ErrorCode DEVmatrixCells(SparseMatrix *matrix, const DevCell (&cells)[N])
{
    return DEVmatrixCells(matrix, cells, N);
}

// The fifteen cells of a FET with drain, gate and source and the internal drain and source behind
// its series resistances; the record names them alike for every such type.
template <class I> ErrorCode DEVfetMatrixCells(SparseMatrix *matrix, I *here, int d, int g, int s)
{
    const int dp = here->drainPrimeNode, sp = here->sourcePrimeNode;
    const DevCell cells[] = {
        {&here->drainDrainPrimePtr, d, dp},        {&here->gateDrainPrimePtr, g, dp},
        {&here->gateSourcePrimePtr, g, sp},        {&here->sourceSourcePrimePtr, s, sp},
        {&here->drainPrimeDrainPtr, dp, d},        {&here->drainPrimeGatePtr, dp, g},
        {&here->drainPrimeSourcePrimePtr, dp, sp}, {&here->sourcePrimeGatePtr, sp, g},
        {&here->sourcePrimeSourcePtr, sp, s},      {&here->sourcePrimeDrainPrimePtr, sp, dp},
        {&here->drainDrainPtr, d, d},              {&here->gateGatePtr, g, g},
        {&here->sourceSourcePtr, s, s},            {&here->drainPrimeDrainPrimePtr, dp, dp},
        {&here->sourcePrimeSourcePrimePtr, sp, sp},
    };
    return DEVmatrixCells(matrix, cells);
}
