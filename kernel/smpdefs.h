// The simulator's matrix interface: the only way the kernel and the device types reach a
// circuit's sparse matrix. Equation numbers are the matrix's external numbers; 0 is ground.
#pragma once

#include <vector>

#include "base/errcode.h"

struct SimCircuit;
struct SparseMatrix;

// Handle of the element (address of its real part; the imaginary part is the next double),
// created on first use and valid until smp_destroy. Row or column 0 gives the trash element.
// Null only when memory ran out.
double *smp_element(SparseMatrix *matrix, int row, int column);
void smp_clear(SparseMatrix *matrix);
void smp_clear_complex(SparseMatrix *matrix);

// Real factorisations add gmin to every existing diagonal element first; complex ones add none.
// The pivot tolerance of smp_factor is not read.
ErrorCode smp_factor(SimCircuit *ckt, SparseMatrix *matrix, double pivot_tol, double gmin);
ErrorCode smp_reorder(SimCircuit *ckt, SparseMatrix *matrix, double pivot_tol, double pivot_rel,
                      double gmin);
ErrorCode smp_factor_complex(SimCircuit *ckt, SparseMatrix *matrix);
ErrorCode smp_reorder_complex(SimCircuit *ckt, SparseMatrix *matrix, double pivot_tol,
                              double pivot_rel, int *swaps);

// Solves in place: the right-hand side becomes the solution. The spares are not used.
void smp_solve(SimCircuit *ckt, SparseMatrix *matrix, double *rhs, double *spare);
void smp_solve_complex(SimCircuit *ckt, SparseMatrix *matrix, double *rhs, double *irhs,
                       double *spare, double *ispare);
// Transposed system (no conjugation), real or complex by the matrix's mode.
void smp_solve_transposed(SparseMatrix *matrix, double *rhs, double *irhs, double *spare,
                          double *ispare);

// Largest equation number that has an element.
int smp_size(SparseMatrix *matrix);
// Whether some element lies in the equation's row or column.
bool smp_has_equation(SparseMatrix *matrix, int equation);
// An empty matrix of size 0 in complex mode; the result is 0 or 8.
ErrorCode smp_create(SparseMatrix **matrix);
// A null matrix is ignored.
void smp_destroy(SparseMatrix *matrix);
ErrorCode smp_preorder(SparseMatrix *matrix);
// External column and row of the failing pivot after status 102, else 0 and 0.
void smp_singular_at(SparseMatrix *matrix, int *column, int *row);
void smp_add_gmin(SparseMatrix *matrix, double gmin);
// The determinant after a factorisation, as (re + i im) x 2^exponent; zero when singular.
void smp_determinant(SparseMatrix *matrix, double *re, double *im, int *exponent);
// The external rows of the elements the column holds (ground excluded), in no set order.
void smp_column_rows(SparseMatrix *matrix, int column, std::vector<int> *rows);

// The fifteen solution vectors for the current matrix size; then every factorisation reorders.
ErrorCode ckt_alloc_vectors(SimCircuit *ckt);
// A fresh matrix for the circuit; the solution vectors count as not yet allocated.
ErrorCode ckt_matrix_init(SimCircuit *ckt);
