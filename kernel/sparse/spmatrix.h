// The sparse LU matrix package: its records and the operations callers use. A matrix is built
// element by element under the caller's (external) numbers and solved through its LU factors.
#pragma once
#include <cstdint>

#include "base/errcode.h"

struct SimCircuit;

// One stored element. Callers keep the address of `real`; `imag` is the next 64-bit word.
struct MatrixElement {
    double real;
    double imag;
    int32_t row;                 // internal row; rewritten when rows are exchanged
    int32_t col;                 // internal column; valid once the row lists exist
    MatrixElement *next_in_row;  // increasing column order
    MatrixElement *next_in_col;  // increasing row order
};

// One block the matrix allocated, linked to the record before it.
struct SparseAllocation {
    void *block;
    SparseAllocation *previous;
};

// The fill-in block: its elements, their number and a link that stays null.
struct SparseFillinNode {
    MatrixElement *block;
    int32_t count;
    SparseFillinNode *next;
};

// An element's value as it stood before a factorisation (the imaginary part apart).
struct SparseSavedValue {
    MatrixElement *element;
    double real;
};

// A long column's last element while the matrix is first built.
struct SparseBuildTail {
    int32_t col;  // 0: a free slot
    MatrixElement *last;
};

constexpr uint32_t SPARSE_IDENTITY = 0x772773;

struct SparseMatrix {
    double abs_threshold;
    int32_t allocated_size;
    int32_t allocated_ext_size;
    int32_t complex;
    int32_t current_size;
    MatrixElement **diag;
    int32_t *do_complex_direct;
    int32_t *do_real_direct;
    int32_t element_count;
    int32_t error;
    int32_t ext_size;
    int32_t *ext_to_int_col;
    int32_t *ext_to_int_row;
    int32_t factored;
    int32_t fillin_count;
    MatrixElement **first_in_col;
    MatrixElement **first_in_row;
    uint32_t identity;
    double *work;                // 2 x size + 2 entries
    int32_t work_vectors_allocated;
    int32_t *int_to_ext_col;
    int32_t *int_to_ext_row;
    int32_t *markowitz_row;
    int32_t *markowitz_col;
    int32_t *markowitz_prod;     // entries 0..size+1
    int32_t lower_row_count;
    int32_t needs_ordering;
    int32_t interchanges_odd;
    int32_t partitioned;
    int32_t pivot_orig_col;
    int32_t pivot_orig_row;
    char pivot_method;           // 's', 'q', 'd' or 'e'
    int32_t previous_was_complex;
    double rel_threshold;
    int32_t reordered;
    int32_t rows_linked;
    int32_t singular_col;
    int32_t singular_row;
    int32_t singleton_count;
    int32_t size;
    MatrixElement trash_element;
    SparseAllocation *top_of_allocations;
    int32_t records_remaining;
    MatrixElement *next_element;
    int32_t elements_remaining;
    MatrixElement *next_fillin;
    int32_t fillins_remaining;
    SparseFillinNode *first_fillin_node;
    SparseFillinNode *last_fillin_node;
    // Kept for the simulator's pivot-growth guard (kernel/smpmatrix.cpp): a raised relative
    // threshold (0 until growth was seen), the values before an ordering, and each pivot
    // column's largest magnitude before it, which refactorisations check against.
    double guard_threshold;
    SparseSavedValue *guard_saved;
    double *guard_saved_imag;     // in complex mode
    double *guard_scale;          // entries 0..size
    int32_t guard_saved_capacity;
    int32_t guard_imag_capacity;
    int32_t guard_scale_capacity;
    int32_t guard_count;          // elements saved
    int32_t guard_ready;          // the scales belong to the present order
    // The factor's structure packed in elimination order (sppack.cpp): every internal column's
    // elements in row order with the pivot's position among them, and the upper part again by
    // rows. Refactorisation and solve run over these arrays; the elements get the values back.
    int32_t packed_ready;         // the arrays describe the present order
    int32_t packed_values;        // 0: stale, else 1 + complex: the mode the packed values hold
    int32_t packed_count;         // positions in use
    int32_t packed_capacity;      // positions allocated
    int32_t packed_size_capacity; // columns allocated
    int32_t *packed_col_start;    // entries 1..size + 1
    int32_t *packed_diag;         // entries 1..size
    int32_t *packed_row;          // per position
    MatrixElement **packed_element;
    double *packed_value;         // per position: the real part, or in complex mode a pair
    int32_t *packed_upper_start;  // entries 1..size + 1: where each row's upper part begins
    int32_t *packed_upper_pos;    // the positions of a row's upper part, in column order
    int32_t *packed_upper_col;
    // While the matrix is first built, before anything exchanges its rows or columns: each
    // column's length (up to one more than a short column's), the elements of long columns
    // hashed by internal row and column, and the last element of each long column, so that a
    // lookup never walks a long column and an insertion at either end of one does not either.
    uint8_t *build_count;         // entries 0..build_count_capacity
    MatrixElement **build_hash;   // slots, a power of two of them; null until a column is long
    SparseBuildTail *build_tail;  // slots, a power of two of them
    int32_t build_count_capacity;
    int32_t build_hash_capacity;
    int32_t build_hash_count;
    int32_t build_tail_capacity;
    int32_t build_tail_count;
    int32_t build_over;           // the building is over: nothing is kept for it again
    // Which ordering runs: 0 by the elements per line, 1 over the element lists, 2 over packed
    // lines. Both give the same pivots, fill and factors; tests set it to compare them.
    int32_t ordering_engine;
};

// ---- creation, queries and element access ----
// A negative size gives status 101; memory failure 8. The size may be 0: the matrix grows.
SparseMatrix *sparse_create(int32_t size, int complex, ErrorCode *status);
void sparse_destroy(SparseMatrix *matrix);
ErrorCode sparse_error(SparseMatrix *matrix);
// External row and column of the failing pivot while the status is 102, else 0 and 0.
void sparse_singular_at(SparseMatrix *matrix, int32_t *row, int32_t *col);
int32_t sparse_size(SparseMatrix *matrix, int external);
void sparse_set_real(SparseMatrix *matrix);
void sparse_set_complex(SparseMatrix *matrix);
// Zeroes every value and resets the status; structure, order and translation stay.
void sparse_clear(SparseMatrix *matrix);
// Address of the element's real part, created on first use; row or column 0 gives the trash
// element. Null only when memory ran out. The address stays valid until sparse_destroy.
double *sparse_element(SparseMatrix *matrix, int32_t row, int32_t col);

// ---- factorisation ----
// Chooses a pivot order (Markowitz, threshold pivoting) and factors. A relative threshold outside
// (0, 1] or a negative absolute one keeps the stored value. The right-hand side is not used.
ErrorCode sparse_order_and_factor(SimCircuit *ckt, SparseMatrix *matrix, double *rhs,
                                  double rel_threshold, double abs_threshold, int diag_pivoting);
// Refactors in the existing order (orders first when the structure changed). 0, 8 or 102.
ErrorCode sparse_factor(SimCircuit *ckt, SparseMatrix *matrix);

// ---- solution and utilities ----
// Vectors are indexed by external number; rhs and solution may be the same arrays. The imaginary
// vectors are used only in complex mode.
void sparse_solve(SparseMatrix *matrix, double *rhs, double *solution, double *irhs,
                  double *isolution);
// Solves the plain transpose (no conjugation).
void sparse_solve_transposed(SparseMatrix *matrix, double *rhs, double *solution, double *irhs,
                             double *isolution);
// Before the first ordering: column exchanges that put unit-valued symmetric pairs on the zero
// diagonals of voltage-source branch equations.
void sparse_mna_preorder(SparseMatrix *matrix);
// The determinant of a factored matrix as (re + i im) x 2^exponent, the mantissa's larger part
// in [0.5, 1); zero for an unfactored or singular matrix.
void sparse_determinant(SparseMatrix *matrix, double *re, double *im, int *exponent);
// result = A x vector, on an unfactored matrix.
void sparse_multiply(SparseMatrix *matrix, double *result, double *vector, double *iresult,
                     double *ivector);
