// Factorisation of a sparse matrix: in the old order while its pivots pass the threshold test,
// the rest handed to one of the two orderings; the work vectors both use.
#include <cstdint>
#include <type_traits>

#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"

// Sized by the capacity, which growth re-creates them for, so that a matrix that grows within
// its capacity never outruns them.
void sparse_alloc_work_vectors(SparseMatrix *m)
{
    int32_t n = m->allocated_size;
    auto take = [m](auto *&array, int32_t entries) {
        if (array)
            return;
        array = static_cast<std::remove_reference_t<decltype(array)>>(
            vtmem_zero(entries, sizeof(*array)));
        if (!array)
            m->error = E_NOMEM;
    };
    take(m->markowitz_row, n + 1);
    take(m->markowitz_col, n + 1);
    take(m->markowitz_prod, n + 2);
    take(m->do_real_direct, n + 1);
    take(m->do_complex_direct, n + 1);
    take(m->work, 2 * n + 2);
    if (m->error != E_NOMEM)
        m->work_vectors_allocated = 1;
}

ErrorCode sparse_singular(SparseMatrix *m, int32_t step)
{
    m->singular_row = m->int_to_ext_row[step];
    m->singular_col = m->int_to_ext_col[step];
    return m->error = E_SINGULAR;
}

// Elimination in the old order, on lists in order. The structure holds every fill-in of that
// order already; one that is missing all the same is created in place.
static void sparse_eliminate_in_order(SparseMatrix *m, MatrixElement *pivot)
{
    if (m->complex) {
        sparse_reciprocal(pivot->real, pivot->imag, &pivot->real, &pivot->imag);
    } else {
        pivot->real = 1.0 / pivot->real;
    }
    double pr = pivot->real, pi = pivot->imag;
    for (MatrixElement *upper = pivot->next_in_row; upper; upper = upper->next_in_row) {
        if (m->complex) {
            double ur = upper->real * pr - upper->imag * pi;
            upper->imag = upper->real * pi + upper->imag * pr;
            upper->real = ur;
        } else {
            upper->real *= pr;
        }
        double ur = upper->real, ui = upper->imag;
        MatrixElement **link = &upper->next_in_col;
        for (MatrixElement *lower = pivot->next_in_col; lower; lower = lower->next_in_col) {
            while (*link && (*link)->row < lower->row)
                link = &(*link)->next_in_col;
            MatrixElement *sub = *link;
            if (!sub || sub->row > lower->row) {
                sub = sparse_create_element(m, lower->row, upper->col, link, 1);
                if (!sub) {
                    m->error = E_NOMEM;
                    return;
                }
            }
            link = &sub->next_in_col;
            if (m->complex) {
                sub->real -= ur * lower->real - ui * lower->imag;
                sub->imag -= ur * lower->imag + ui * lower->real;
            } else {
                sub->real -= ur * lower->real;
            }
        }
    }
}

// A matrix with at most three and a half elements per column on average (chains and ladders:
// three) is ordered over its lists: its elimination makes almost no fill, and the packed
// lines' copying in and out would be most of the work.
static bool orders_on_lists(const SparseMatrix *m)
{
    if (m->ordering_engine)
        return m->ordering_engine == 1;
    return 2 * int64_t(m->element_count) <= 7 * int64_t(m->size);
}

ErrorCode sparse_order_and_factor(SimCircuit *, SparseMatrix *m, double *, double rel_threshold,
                                  double abs_threshold, int diag_pivoting)
{
    SPARSE_CHECK(SP_FACTOR, sparse_is_valid(m) && !m->factored);
    m->error = OK;
    sparse_unpack(m);
    int32_t size = m->size;
    if (rel_threshold <= 0.0 || rel_threshold > 1.0)
        rel_threshold = m->rel_threshold;
    m->rel_threshold = rel_threshold;
    if (abs_threshold < 0.0)
        abs_threshold = m->abs_threshold;
    m->abs_threshold = abs_threshold;

    int32_t step = 1;
    if (!m->needs_ordering) {
        // the old order, until a pivot fails the relative test
        for (; step <= size; step++) {
            MatrixElement *pivot = m->diag[step];
            if (!pivot ||
                !(sparse_largest_in_col(pivot->next_in_col) * rel_threshold <
                  sparse_magnitude(pivot)))
                break;
            sparse_eliminate_in_order(m, pivot);
            if (m->error == E_NOMEM)
                return m->error;
        }
    }
    const bool lists = orders_on_lists(m);
    if (m->needs_ordering) {
        if (!lists)
            sparse_end_building(m);  // the ordering makes the row lists
        else if (!m->rows_linked)
            sparse_link_rows(m);
    }
    if (step <= size || m->needs_ordering) {
        if (!m->work_vectors_allocated)
            sparse_alloc_work_vectors(m);
        if (m->error != OK)
            return m->error;
        ErrorCode status = lists ? sparse_reorder_lists(m, step, diag_pivoting)
                                 : sparse_reorder_lines(m, step, diag_pivoting);
        if (status == E_NOMEM || status == E_SINGULAR)
            return status;
    }
    m->needs_ordering = 0;
    m->reordered = 1;
    m->factored = 1;
    if (!m->packed_ready)
        sparse_pack(m);
    return m->error;
}
