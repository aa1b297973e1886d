// Routines and checks shared by the sparse package's modules; callers use spmatrix.h only.
#pragma once
#include <cmath>
#include <cstdint>

#include "kernel/sparse/spmatrix.h"

// Module names printed by a package panic.
inline constexpr const char SP_ALLOC[] = ".\\src\\lib\\sparse\\spalloc";
inline constexpr const char SP_BUILD[] = ".\\src\\lib\\sparse\\spbuild";
inline constexpr const char SP_FACTOR[] = ".\\src\\lib\\sparse\\spfactor";
inline constexpr const char SP_SOLVE[] = ".\\src\\lib\\sparse\\spsolve";
inline constexpr const char SP_UTILS[] = ".\\src\\lib\\sparse\\sputils";

constexpr int32_t SP_FATAL = 100;           // a status above this ends the next factor or solve
constexpr int32_t SP_MAX_PRODUCT = 2147483647;
constexpr int32_t SP_MIN_CAPACITY = 6;
constexpr int32_t SP_ELEMENTS_PER_BLOCK = 31;
constexpr int32_t SP_RECORDS_PER_BLOCK = 32;
constexpr int32_t SP_TIES_MULTIPLIER = 5;

// Writes the panic message and ends the program abnormally.
[[noreturn]] void sparse_panic(const char *module, int line);
#define SPARSE_CHECK(module, condition)                                                        \
    do {                                                                                       \
        if (!(condition))                                                                      \
            sparse_panic(module, __LINE__);                                                    \
    } while (0)

inline bool sparse_is_matrix(const SparseMatrix *m)
{
    return m != nullptr && m->identity == SPARSE_IDENTITY;
}
inline bool sparse_is_valid(const SparseMatrix *m)
{
    return sparse_is_matrix(m) && m->error >= 0 && m->error <= SP_FATAL;
}

inline double sparse_magnitude(const MatrixElement *e)
{
    return std::fabs(e->real) + std::fabs(e->imag);
}

// Row count x column count, saturating instead of overflowing.
inline int32_t sparse_product(int32_t row_count, int32_t col_count)
{
    int64_t product = static_cast<int64_t>(row_count) * col_count;
    return product >= SP_MAX_PRODUCT ? SP_MAX_PRODUCT : static_cast<int32_t>(product);
}

// 1 / (a + jb), scaled so that neither square can overflow.
inline void sparse_reciprocal(double a, double b, double *real, double *imag)
{
    if ((a >= b && a > -b) || (a < b && a <= -b)) {
        double r = b / a;
        *real = 1.0 / (a + r * b);
        *imag = -r * *real;
    } else {
        double r = a / b;
        *imag = -1.0 / (b + r * a);
        *real = -r * *imag;
    }
}

// The work vector from an externally numbered vector, in internal order through the given
// translation, and back; in complex mode the work vector holds pairs.
inline void sparse_work_from(double *w, const int32_t *int_to_ext, int32_t size, int complex,
                             const double *re, const double *im)
{
    for (int32_t i = size; i > 0; i--) {
        int32_t ext = int_to_ext[i];
        if (complex) {
            w[2 * i] = re[ext];
            w[2 * i + 1] = im[ext];
        } else {
            w[i] = re[ext];
        }
    }
}
inline void sparse_work_to(const double *w, const int32_t *int_to_ext, int32_t size, int complex,
                           double *re, double *im)
{
    for (int32_t i = size; i > 0; i--) {
        int32_t ext = int_to_ext[i];
        if (complex) {
            re[ext] = w[2 * i];
            im[ext] = w[2 * i + 1];
        } else {
            re[ext] = w[i];
        }
    }
}

// ---- spalloc ----
MatrixElement *sparse_alloc_element(SparseMatrix *m);
MatrixElement *sparse_alloc_fillin(SparseMatrix *m);
// At least `count` fill-ins to hand out from one block, when memory allows; the rest of the
// present block is left unused.
void sparse_reserve_fillins(SparseMatrix *m, int32_t count);
void sparse_record_allocation(SparseMatrix *m, void *block);
void sparse_init_element_blocks(SparseMatrix *m, int32_t element_count, int32_t fillin_count);

// ---- spbuild ----
// Creates the element (row, col) and splices it in at the column link given.
MatrixElement *sparse_create_element(SparseMatrix *m, int32_t row, int32_t col,
                                     MatrixElement **link, int fillin);
// The element of the column at the row, searched from the link given; created when absent and
// create is set, else null.
MatrixElement *sparse_find_in_col(SparseMatrix *m, MatrixElement **link, int32_t row,
                                  int32_t col, int create);
void sparse_link_rows(SparseMatrix *m);
// Each list of one kind made again, in order, from the lists of the other kind (whose elements
// know their row and column numbers).
void sparse_rows_from_cols(SparseMatrix *m);
void sparse_cols_from_rows(SparseMatrix *m);
// Rows or columns are about to be exchanged: the building's hash and column ends are dropped.
void sparse_end_building(SparseMatrix *m);

// ---- spfactor, sporder, splists: the factorisation and the two orderings ----
void sparse_alloc_work_vectors(SparseMatrix *m);
// Records the singular step's external row and column; E_SINGULAR.
ErrorCode sparse_singular(SparseMatrix *m, int32_t step);
void sparse_markowitz_products(SparseMatrix *m, int32_t step);
// A fill-in at (row, col) raised both counts.
void fillin_markowitz(SparseMatrix *m, int32_t row, int32_t col);
// Keeps the singleton count when a product changes between zero and nonzero.
void adjust_singletons(SparseMatrix *m, int32_t old_product, int32_t new_product);
double sparse_largest_in_col(MatrixElement *e);  // from e down its column
// The ordering over the element lists, from `step` on; rows linked, lists in order.
ErrorCode sparse_reorder_lists(SparseMatrix *m, int32_t step, int diag_pivoting);
// The ordering over packed lines, from `step` on; the resulting status.
ErrorCode sparse_reorder_lines(SparseMatrix *m, int32_t step, int diag_pivoting);

// ---- sprefactor, spsolve: the element lists themselves ----
ErrorCode sparse_factor_linked(SparseMatrix *m);
void sparse_partition(SparseMatrix *m);
void sparse_solve_linked(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                         double *isolution);

// ---- sppack: the packed structure ----
// Packs the present order's structure and takes the elements' values; without memory, or on
// lists that are not a complete order, the packed form stays unused.
void sparse_pack(SparseMatrix *m);
void sparse_unpack(SparseMatrix *m);  // the structure changed: the packed form is dropped
// For an ordering that lays the factor out itself: room for the positions (false: the packed
// form stays unused), then, with every column's positions, pivot and values filled in, the rest.
bool sparse_pack_reserve(SparseMatrix *m, int32_t positions);
void sparse_pack_complete(SparseMatrix *m);
void sparse_free_packed(SparseMatrix *m);
// The packed values, taken from the elements if they are stale or of the other mode.
void sparse_packed_take(SparseMatrix *m);
// Refactors over the packed arrays, with the linked path's operations in its order; every
// element receives the value the linked path leaves in it, also after a zero pivot.
ErrorCode sparse_factor_packed(SparseMatrix *m);
void sparse_solve_packed(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                         double *isolution);
