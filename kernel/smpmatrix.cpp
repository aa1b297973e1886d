// The smp_ routines: the simulator's conventions (gmin on the diagonal, in-place solves, mode
// per factorisation) laid over the sparse package.
#include "kernel/smpdefs.h"
#include "kernel/sparse/spmatrix.h"

double *smp_element(SparseMatrix *matrix, int row, int column)
{
    return sparse_element(matrix, row, column);
}

void smp_clear(SparseMatrix *matrix)
{
    sparse_clear(matrix);
}

void smp_clear_complex(SparseMatrix *matrix)
{
    sparse_clear(matrix);
}

ErrorCode smp_factor(SimCircuit *ckt, SparseMatrix *matrix, double, double gmin)
{
    sparse_set_real(matrix);
    smp_add_gmin(matrix, gmin);
    return sparse_factor(ckt, matrix);
}

ErrorCode smp_reorder(SimCircuit *ckt, SparseMatrix *matrix, double pivot_tol, double pivot_rel,
                      double gmin)
{
    sparse_set_real(matrix);
    smp_add_gmin(matrix, gmin);
    return sparse_order_and_factor(ckt, matrix, nullptr, pivot_rel, pivot_tol, 1);
}

ErrorCode smp_factor_complex(SimCircuit *ckt, SparseMatrix *matrix)
{
    sparse_set_complex(matrix);
    return sparse_factor(ckt, matrix);
}

ErrorCode smp_reorder_complex(SimCircuit *ckt, SparseMatrix *matrix, double pivot_tol,
                              double pivot_rel, int *swaps)
{
    *swaps = 1;
    sparse_set_complex(matrix);
    return sparse_order_and_factor(ckt, matrix, nullptr, pivot_rel, pivot_tol, 1);
}

void smp_solve(SimCircuit *, SparseMatrix *matrix, double *rhs, double *)
{
    sparse_solve(matrix, rhs, rhs, nullptr, nullptr);
}

void smp_solve_complex(SimCircuit *, SparseMatrix *matrix, double *rhs, double *irhs, double *,
                       double *)
{
    sparse_solve(matrix, rhs, rhs, irhs, irhs);
}

void smp_solve_transposed(SparseMatrix *matrix, double *rhs, double *irhs, double *, double *)
{
    sparse_solve_transposed(matrix, rhs, rhs, irhs, irhs);
}

int smp_size(SparseMatrix *matrix)
{
    return sparse_size(matrix, 1);
}

ErrorCode smp_create(SparseMatrix **matrix)
{
    ErrorCode status = OK;
    *matrix = sparse_create(0, 1, &status);
    return status;
}

void smp_destroy(SparseMatrix *matrix)
{
    if (matrix)
        sparse_destroy(matrix);
}

ErrorCode smp_preorder(SparseMatrix *matrix)
{
    sparse_mna_preorder(matrix);
    return sparse_error(matrix);
}

void smp_singular_at(SparseMatrix *matrix, int *column, int *row)
{
    sparse_singular_at(matrix, row, column);
}

void smp_add_gmin(SparseMatrix *matrix, double gmin)
{
    if (gmin == 0.0)
        return;
    for (int i = matrix->size; i > 0; i--)
        if (MatrixElement *d = matrix->diag[i])
            d->real += gmin;
}
