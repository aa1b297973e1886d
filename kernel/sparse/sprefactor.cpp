// Refactorisation in an existing pivot order: no search, no fill-in, no allocation. It runs over
// the packed structure when the order has one; on the element lists each column is updated
// either through a dense scatter vector or through the addresses of its own elements.
#include "kernel/sparse/spdefs.h"

// An element address kept in the work vector; the vector also holds floats in the direct
// strategy, so accesses through this type may alias them.
typedef MatrixElement *ElementSlot __attribute__((may_alias));

// Translates the internal step into external row and column numbers, records them and hands back
// the error for the caller to return. The factored flag is left as it was. The columns before step
// already hold factors at this point, so the matrix values have to be loaded again before another
// attempt.
static ErrorCode sparse_zero_pivot(SparseMatrix *m, int32_t step)
{
    m->singular_row = m->int_to_ext_row[step];
    m->singular_col = m->int_to_ext_col[step];
    return m->error = E_SINGULAR;
}

// Direct or indirect per column, from operation counts of a mock factorisation. The Markowitz
// arrays serve as scratch.
void sparse_partition(SparseMatrix *m)
{
    // The choice depends on which elements exist, not on their values, so it holds until the flag
    // is cleared. Both modes are decided together, and a switch between real and complex needs no
    // new count.
    if (m->partitioned)
        return;
    m->partitioned = 1;
    int32_t size = m->size;
    // Per column, nc counts the elements, nm those above the diagonal (one multiplier each), and
    // no the multiply-subtract steps which those multipliers cause. Whatever the Markowitz arrays
    // held before is lost.
    int32_t *nc = m->markowitz_row, *no = m->markowitz_col, *nm = m->markowitz_prod;
    for (int32_t step = 1; step <= size; step++) {
        nc[step] = no[step] = nm[step] = 0;
        for (MatrixElement *e = m->first_in_col[step]; e; e = e->next_in_col)
            nc[step]++;
        // Column lists ascend by row and must contain the diagonal: reaching it is what ends this
        // walk, as there is no null test.
        for (MatrixElement *col = m->first_in_col[step]; col->row < step; col = col->next_in_col) {
            nm[step]++;
            for (MatrixElement *e = m->diag[col->row]->next_in_col; e; e = e->next_in_col)
                no[step]++;
        }
    }
    for (int32_t step = 1; step <= size; step++) {
        // With nc = 5, nm = 2 and no = 10, the real test is 12 > 15 - 4 = 11, so the column goes
        // direct. The complex test is 12 > 35 - 8 = 27, so there it stays indirect.
        m->do_real_direct[step] = nm[step] + no[step] > 3 * nc[step] - 2 * nm[step];
        m->do_complex_direct[step] = nm[step] + no[step] > 7 * nc[step] - 4 * nm[step];
    }
}

static ErrorCode sparse_factor_complex(SparseMatrix *m)
{
    SPARSE_CHECK(SP_FACTOR, m->complex);
    int32_t size = m->size;
    MatrixElement **diag = m->diag;

    // Column 1 has nothing above its diagonal, so only its pivot is inverted. The size must be at
    // least 1 here; sparse_factor_linked returns earlier for an empty matrix.
    MatrixElement *first = diag[1];
    if (sparse_magnitude(first) == 0.0)
        return sparse_zero_pivot(m, 1);
    sparse_reciprocal(first->real, first->imag, &first->real, &first->imag);

    for (int32_t step = 2; step <= size; step++) {
        MatrixElement *pivot = diag[step];
        if (m->do_complex_direct[step]) {
            double *dest = m->work;  // real and imaginary pair per row
            for (MatrixElement *e = m->first_in_col[step]; e; e = e->next_in_col) {
                dest[2 * e->row] = e->real;
                dest[2 * e->row + 1] = e->imag;
            }
            // Because rows ascend, the entry read for col has already received the updates of all
            // earlier pivot columns that reach its row.
            for (MatrixElement *col = m->first_in_col[step]; col->row < step;
                 col = col->next_in_col) {
                MatrixElement *e = diag[col->row];
                double dr = dest[2 * col->row], di = dest[2 * col->row + 1];
                double mr = dr * e->real - di * e->imag;
                double mi = dr * e->imag + di * e->real;
                col->real = mr;
                col->imag = mi;
                while ((e = e->next_in_col) != nullptr) {
                    dest[2 * e->row] -= mr * e->real - mi * e->imag;
                    dest[2 * e->row + 1] -= mr * e->imag + mi * e->real;
                }
            }
            for (MatrixElement *e = pivot->next_in_col; e; e = e->next_in_col) {
                e->real = dest[2 * e->row];
                e->imag = dest[2 * e->row + 1];
            }
            double pr = dest[2 * step], pi = dest[2 * step + 1];
            // The test reads the scratch pair because the pivot element itself still holds its
            // value from before the updates.
            if (std::fabs(pr) + std::fabs(pi) == 0.0)
                return sparse_zero_pivot(m, step);
            sparse_reciprocal(pr, pi, &pivot->real, &pivot->imag);
        } else {
            ElementSlot *dest = reinterpret_cast<ElementSlot *>(m->work);
            for (MatrixElement *e = m->first_in_col[step]; e; e = e->next_in_col)
                dest[e->row] = e;
            for (MatrixElement *col = m->first_in_col[step]; col->row < step;
                 col = col->next_in_col) {
                MatrixElement *e = diag[col->row];
                // Both parts are computed before either is stored, since each needs the old real
                // and imaginary values of col.
                double mr = col->real * e->real - col->imag * e->imag;
                double mi = col->real * e->imag + col->imag * e->real;
                col->real = mr;
                col->imag = mi;
                while ((e = e->next_in_col) != nullptr) {
                    MatrixElement *target = dest[e->row];
                    target->real -= mr * e->real - mi * e->imag;
                    target->imag -= mr * e->imag + mi * e->real;
                }
            }
            if (sparse_magnitude(pivot) == 0.0)
                return sparse_zero_pivot(m, step);
            sparse_reciprocal(pivot->real, pivot->imag, &pivot->real, &pivot->imag);
        }
    }
    m->factored = 1;
    return m->error = OK;
}

ErrorCode sparse_factor(SimCircuit *ckt, SparseMatrix *m)
{
    // The factored flag must have been cleared since the last success: the elements would
    // otherwise hold factors, and these would be factored a second time.
    SPARSE_CHECK(SP_FACTOR, sparse_is_valid(m) && !m->factored);
    if (m->needs_ordering)
        return sparse_order_and_factor(ckt, m, nullptr, 0.0, 0.0, 1);
    if (!m->packed_ready)
        return sparse_factor_linked(m);
    sparse_partition(m);  // a zero pivot leaves what the strategy of its column would
    return sparse_factor_packed(m);
}

// Left-looking LU, one column at a time. Elements above the diagonal become U, whose own diagonal
// is an implied 1; those below stay L, not divided by the pivot; the diagonal stores the pivot's
// reciprocal. For rows (2, 4) and (6, 15), column 1 keeps 6 and stores 0.5. In column 2 the
// multiplier is 4 * 0.5 = 2, the pivot is 15 - 2 * 6 = 3, and 1/3 is stored.
ErrorCode sparse_factor_linked(SparseMatrix *m)
{
    // Cleared ahead of every return, so it is also zero after an empty matrix or a zero pivot.
    m->packed_values = 0;
    int32_t size = m->size;
    if (size == 0) {
        m->factored = 1;
        return m->error = OK;
    }
    sparse_partition(m);
    if (m->complex)
        return sparse_factor_complex(m);

    MatrixElement **diag = m->diag;
    if (diag[1]->real == 0.0)
        return sparse_zero_pivot(m, 1);
    diag[1]->real = 1.0 / diag[1]->real;

    for (int32_t step = 2; step <= size; step++) {
        MatrixElement *pivot = diag[step];
        // Direct: the column is spread out by row in dest, updated there and gathered back, which
        // costs extra copying but makes each update a plain array access.
        if (m->do_real_direct[step]) {
            double *dest = m->work;
            for (MatrixElement *e = m->first_in_col[step]; e; e = e->next_in_col)
                dest[e->row] = e->real;
            for (MatrixElement *col = m->first_in_col[step]; col->row < step;
                 col = col->next_in_col) {
                MatrixElement *e = diag[col->row];
                double mult = dest[col->row] * e->real;
                col->real = mult;
                // Each row of L visited here must also have an element in the current column, with
                // fill-in already present. A row without one would change only a leftover scratch
                // entry, and the update would be lost.
                while ((e = e->next_in_col) != nullptr)
                    dest[e->row] -= mult * e->real;
            }
            for (MatrixElement *e = pivot->next_in_col; e; e = e->next_in_col)
                e->real = dest[e->row];
            if (dest[step] == 0.0)
                return sparse_zero_pivot(m, step);
            pivot->real = 1.0 / dest[step];
        } else {
            // Indirect: dest maps a row to this column's element, so updates land in place and
            // nothing is copied back. A row missing from the column would leave a stale address
            // from other use of the work vector, and the update would go through it.
            ElementSlot *dest = reinterpret_cast<ElementSlot *>(m->work);
            for (MatrixElement *e = m->first_in_col[step]; e; e = e->next_in_col)
                dest[e->row] = e;
            for (MatrixElement *col = m->first_in_col[step]; col->row < step;
                 col = col->next_in_col) {
                MatrixElement *e = diag[col->row];
                double mult = (col->real *= e->real);
                while ((e = e->next_in_col) != nullptr)
                    dest[e->row]->real -= mult * e->real;
            }
            if (pivot->real == 0.0)
                return sparse_zero_pivot(m, step);
            pivot->real = 1.0 / pivot->real;
        }
    }
    // Set only after the last column, so a zero pivot on the way never marks the matrix as
    // factored.
    m->factored = 1;
    return m->error = OK;
}
