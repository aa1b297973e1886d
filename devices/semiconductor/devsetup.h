// Set-up steps the semiconductor devices share: the node behind a series resistance and the
// filling of an instance's matrix cells from a table.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

struct SparseMatrix;

// One matrix cell of an instance: where its pointer goes, and its row and column.
struct DevCell {
    double **ptr;
    int row, col;
};

// The node behind a series resistance, made once and kept while *node is set; the terminal
// itself without one.
ErrorCode DEVinternalNode(SimCircuit *ckt, Instance *inst, int32_t *node, int terminal, double resist,
                          const char *suffix);

// Finds or makes every cell of the table; E_NOMEM at the first the matrix cannot hold.
ErrorCode DEVmatrixCells(SparseMatrix *matrix, const DevCell *cells, int count);

template <int N> ErrorCode DEVmatrixCells(SparseMatrix *matrix, const DevCell (&cells)[N])
{
    return DEVmatrixCells(matrix, cells, N);
}
