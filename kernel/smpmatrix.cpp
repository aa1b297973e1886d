// The smp_ routines: the simulator's conventions (gmin on the diagonal, in-place solves, mode
// per factorisation) laid over the sparse package.
#include "kernel/smpdefs.h"

#include <cmath>

#include "base/vtmem.h"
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

namespace {

// A pivot that many times the largest magnitude its column held before the factorisation means
// the elimination amplified rounding beyond what the solution survives. Diagonal pivots on an
// odd ring of high-gain stages do this: the cycle closes with the stage gain as factor per step.
constexpr double GROWTH_LIMIT = 1e10;
// The relative threshold an ordering is raised to once it has shown such growth.
constexpr double GUARD_THRESHOLD = 0.5;

double magnitude(double real, double imag, int complex)
{
    return complex ? std::fabs(real) + std::fabs(imag) : std::fabs(real);
}

template <typename T> bool reserve(T *&block, int32_t &capacity, int32_t need)
{
    if (need <= capacity)
        return true;
    T *grown = static_cast<T *>(vtmem_realloc(block, (size_t)need * sizeof(T)));
    if (!grown)
        return false;
    block = grown;
    capacity = need;
    return true;
}

// Every element and its values, so an ordering that grew can be done again from the same matrix.
bool save_values(SparseMatrix *m)
{
    if (!reserve(m->guard_scale, m->guard_scale_capacity, m->size + 1) ||
        !reserve(m->guard_saved, m->guard_saved_capacity, m->element_count) ||
        (m->complex && !reserve(m->guard_saved_imag, m->guard_imag_capacity, m->element_count)))
        return false;
    int32_t k = 0;
    for (int32_t col = 1; col <= m->size; col++)
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
            if (m->complex)
                m->guard_saved_imag[k] = e->imag;
            m->guard_saved[k++] = {e, e->real};
        }
    m->guard_count = k;
    return true;
}

// After an ordering: each internal column's largest saved magnitude. Fill-ins the ordering
// made held zero.
void scales_from_saved(SparseMatrix *m)
{
    for (int32_t k = 0; k <= m->size; k++)
        m->guard_scale[k] = 0.0;
    for (int32_t k = 0; k < m->guard_count; k++) {
        const SparseSavedValue &saved = m->guard_saved[k];
        const int32_t col = saved.element->col;
        const double v = magnitude(saved.real, m->complex ? m->guard_saved_imag[k] : 0.0, m->complex);
        if (col >= 1 && col <= m->size && v > m->guard_scale[col])
            m->guard_scale[col] = v;
    }
}

void restore_values(SparseMatrix *m)
{
    sparse_clear(m);
    for (int32_t k = 0; k < m->guard_count; k++) {
        const SparseSavedValue &saved = m->guard_saved[k];
        saved.element->real = saved.real;
        if (m->complex)
            saved.element->imag = m->guard_saved_imag[k];
    }
    m->needs_ordering = 1;
}

// True when a factored pivot (stored as its reciprocal) outgrew its column's scale.
bool pivots_grew(const SparseMatrix *m)
{
    if (m->packed_ready && m->packed_values == 1) {
        // real values packed: the pivots in order, without a pointer per pivot
        const double *v = m->packed_value;
        const int32_t *diag = m->packed_diag;
        for (int32_t k = 1; k <= m->size; k++)
            if (m->guard_scale[k] > 0.0 && std::fabs(v[diag[k]]) * GROWTH_LIMIT * m->guard_scale[k] < 1.0)
                return true;
        return false;
    }
    for (int32_t k = 1; k <= m->size; k++) {
        const MatrixElement *pivot = m->diag[k];
        if (m->guard_scale[k] > 0.0 &&
            magnitude(pivot->real, pivot->imag, m->complex) * GROWTH_LIMIT * m->guard_scale[k] < 1.0)
            return true;
    }
    return false;
}

double in_force(const SparseMatrix *m, double rel)
{
    if (rel <= 0.0 || rel > 1.0)
        rel = m->rel_threshold;
    return rel < m->guard_threshold ? m->guard_threshold : rel;
}

// The saved values serve one ordering only: a large matrix does not keep them through the run.
void drop_saved(SparseMatrix *m)
{
    vtmem_free(&m->guard_saved);
    vtmem_free(&m->guard_saved_imag);
    m->guard_saved_capacity = m->guard_imag_capacity = m->guard_count = 0;
}

// Orders and factors. An order whose pivots grew is done again, once, with the raised threshold,
// which then stays for the matrix.
ErrorCode order_checked(SimCircuit *ckt, SparseMatrix *m, double rel, double abs)
{
    const double threshold = in_force(m, rel);
    const bool guarded = threshold < GUARD_THRESHOLD && save_values(m);
    m->guard_ready = 0;
    ErrorCode err = sparse_order_and_factor(ckt, m, nullptr, threshold, abs, 1);
    if (err != OK || !guarded) {
        drop_saved(m);
        return err;
    }
    scales_from_saved(m);
    if (!pivots_grew(m)) {
        drop_saved(m);
        m->guard_ready = 1;
        return OK;
    }
    m->guard_threshold = GUARD_THRESHOLD;
    restore_values(m);
    drop_saved(m);
    return sparse_order_and_factor(ckt, m, nullptr, GUARD_THRESHOLD, abs, 1);
}

// The ordering's own arrays are freed by now: a large matrix's would otherwise stay resident.
ErrorCode guarded_order(SimCircuit *ckt, SparseMatrix *m, double rel, double abs)
{
    ErrorCode err = order_checked(ckt, m, rel, abs);
    vtmem_return_free();
    return err;
}

// Refactors in the old order. Pivots that grew give E_SINGULAR, on which every caller loads
// again and reorders.
ErrorCode guarded_factor(SimCircuit *ckt, SparseMatrix *m)
{
    if (m->needs_ordering)
        return guarded_order(ckt, m, 0.0, 0.0);
    const bool guarded = m->guard_ready && in_force(m, 0.0) < GUARD_THRESHOLD;
    ErrorCode err = sparse_factor(ckt, m);
    if (err == OK && guarded && pivots_grew(m))
        return E_SINGULAR;
    return err;
}

}  // namespace

ErrorCode smp_factor(SimCircuit *ckt, SparseMatrix *matrix, double, double gmin)
{
    sparse_set_real(matrix);
    smp_add_gmin(matrix, gmin);
    return guarded_factor(ckt, matrix);
}

ErrorCode smp_reorder(SimCircuit *ckt, SparseMatrix *matrix, double pivot_tol, double pivot_rel,
                      double gmin)
{
    sparse_set_real(matrix);
    smp_add_gmin(matrix, gmin);
    return guarded_order(ckt, matrix, pivot_rel, pivot_tol);
}

ErrorCode smp_factor_complex(SimCircuit *ckt, SparseMatrix *matrix)
{
    sparse_set_complex(matrix);
    return guarded_factor(ckt, matrix);
}

ErrorCode smp_reorder_complex(SimCircuit *ckt, SparseMatrix *matrix, double pivot_tol,
                              double pivot_rel, int *swaps)
{
    *swaps = 1;
    sparse_set_complex(matrix);
    return guarded_order(ckt, matrix, pivot_rel, pivot_tol);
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

bool smp_has_equation(SparseMatrix *matrix, int equation)
{
    return equation >= 1 && equation <= matrix->ext_size && matrix->ext_to_int_row[equation] != -1;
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

void smp_determinant(SparseMatrix *matrix, double *re, double *im, int *exponent)
{
    sparse_determinant(matrix, re, im, exponent);
}

void smp_column_rows(SparseMatrix *matrix, int column, std::vector<int> *rows)
{
    rows->clear();
    if (column < 1 || column > matrix->ext_size)
        return;
    const int32_t internal = matrix->ext_to_int_col[column];
    if (internal < 1)
        return;
    for (const MatrixElement *e = matrix->first_in_col[internal]; e; e = e->next_in_col)
        rows->push_back(matrix->int_to_ext_row[e->row]);
}
