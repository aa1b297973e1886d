// Utilities of the sparse package: the pre-ordering that modified nodal analysis needs before
// the first factorisation, and matrix times vector.
#include <cmath>
#include <utility>

#include "kernel/sparse/spdefs.h"

// Symmetric pairs of unit magnitude between column col and the column of their row. Counting
// stops at 2; the first pair is returned with each element's `col` set to its column.
static int sparse_count_twins(SparseMatrix *m, int32_t col, MatrixElement **twin1,
                              MatrixElement **twin2)
{
    // A partner for the element at (row, col) can only be at (col, row), so the search goes down
    // column `row` for an entry in row `col`. With a 1 at row 5 of column 3, column 5 is searched
    // for a unit entry at row 3.
    int twins = 0;
    for (MatrixElement *t1 = m->first_in_col[col]; t1; t1 = t1->next_in_col) {
        if (std::fabs(t1->real) != 1.0)
            continue;
        int32_t row = t1->row;
        MatrixElement *t2 = m->first_in_col[row];
        while (t2 && t2->row != col)
            t2 = t2->next_in_col;
        // The count is raised and tested before the pointers are stored, so a second pair cannot
        // replace the first one in twin1 and twin2.
        if (t2 && std::fabs(t2->real) == 1.0) {
            if (++twins >= 2)
                return twins;
            (*twin1 = t1)->col = col;
            (*twin2 = t2)->col = row;
        }
    }
    return twins;
}

// Exchanging the two columns puts both elements of the pair on the diagonal.
static void sparse_swap_twins(SparseMatrix *m, MatrixElement *twin1, MatrixElement *twin2)
{
    // twin1 lies at (col2, col1) and twin2 at (col1, col2). Exchanging the list heads moves twin2
    // to (col1, col1) and twin1 to (col2, col2), which is why the diagonal entries are set
    // crosswise below.
    int32_t col1 = twin1->col, col2 = twin2->col;
    std::swap(m->first_in_col[col1], m->first_in_col[col2]);
    std::swap(m->int_to_ext_col[col1], m->int_to_ext_col[col2]);
    // The inverse map is rebuilt from the values already swapped. If internal columns 2 and 5 held
    // external 2 and 5, int_to_ext_col[5] is now 2, so ext_to_int_col[2] becomes 5.
    m->ext_to_int_col[m->int_to_ext_col[col2]] = col2;
    m->ext_to_int_col[m->int_to_ext_col[col1]] = col1;
    m->diag[col1] = twin2;
    m->diag[col2] = twin1;
    // Each column exchange flips the sign of the determinant, and sparse_determinant starts from
    // -1 when this flag is set.
    m->interchanges_odd = !m->interchanges_odd;
}

void sparse_mna_preorder(SparseMatrix *m)
{
    SPARSE_CHECK(SP_UTILS, sparse_is_valid(m) && !m->factored);
    // The exchange moves only column heads and leaves row lists alone, so the pre-ordering has to
    // come before the rows are linked; afterwards it does nothing.
    if (m->rows_linked)
        return;
    sparse_end_building(m);
    int32_t size = m->size;
    m->reordered = 1;

    int32_t start = 1;
    bool another_pass;
    do {
        another_pass = false;
        bool swapped = false;
        MatrixElement *twin1 = nullptr, *twin2 = nullptr;
        // lone pairs first
        for (int32_t j = start; j <= size; j++) {
            if (m->diag[j])
                continue;
            int twins = sparse_count_twins(m, j, &twin1, &twin2);
            if (twins == 1) {
                sparse_swap_twins(m, twin1, twin2);
                swapped = true;
            } else if (twins > 1 && !another_pass) {
                // A column with several pairs is put off, because exchanges made for lone pairs
                // may settle which partner it gets. Only the first such column is recorded, and
                // the next pass starts there.
                another_pass = true;
                start = j;
            }
        }
        // then one column with several pairs, when nothing else moved
        if (another_pass) {
            // This runs only when no lone pair moved, and it stops after one exchange so that the
            // next pass can recount. Column `start` still has its pairs then, so every repeated
            // pass fills at least one empty diagonal and the loop ends.
            for (int32_t j = start; !swapped && j <= size; j++) {
                if (m->diag[j])
                    continue;
                if (sparse_count_twins(m, j, &twin1, &twin2) > 0) {
                    sparse_swap_twins(m, twin1, twin2);
                    swapped = true;
                }
            }
        }
    } while (another_pass);
}

static void sparse_multiply_complex(SparseMatrix *m, double *result, double *vector,
                                    double *iresult, double *ivector)
{
    double *w = m->work;
    int32_t size = m->size;
    for (int32_t i = size; i > 0; i--) {
        int32_t ext = m->int_to_ext_col[i];
        // Real and imaginary parts are interleaved from index 2 on, as numbering starts at 1, so
        // the work array must reach index 2 * size + 1. The whole operand is copied before a
        // result is written, so both may share an array.
        w[2 * i] = vector[ext];
        w[2 * i + 1] = ivector[ext];
    }
    for (int32_t i = size; i > 0; i--) {
        double sr = 0.0, si = 0.0;
        for (MatrixElement *e = m->first_in_row[i]; e; e = e->next_in_row) {
            double xr = w[2 * e->col], xi = w[2 * e->col + 1];
            sr += e->real * xr - e->imag * xi;
            si += e->real * xi + e->imag * xr;
        }
        int32_t ext = m->int_to_ext_row[i];
        result[ext] = sr;
        iresult[ext] = si;
    }
}

void sparse_multiply(SparseMatrix *m, double *result, double *vector, double *iresult,
                     double *ivector)
{
    SPARSE_CHECK(SP_UTILS, sparse_is_matrix(m) && !m->factored);
    // The products are summed along rows, which needs the row links; building with columns alone
    // is not enough.
    if (!m->rows_linked)
        sparse_link_rows(m);
    if (!m->work_vectors_allocated) {
        sparse_alloc_work_vectors(m);
        if (m->error == E_NOMEM)
            return;
    }
    if (m->complex) {
        sparse_multiply_complex(m, result, vector, iresult, ivector);
        return;
    }
    double *w = m->work;
    int32_t size = m->size;
    for (int32_t i = size; i > 0; i--)
        w[i] = vector[m->int_to_ext_col[i]];
    for (int32_t i = size; i > 0; i--) {
        double sum = 0.0;
        for (MatrixElement *e = m->first_in_row[i]; e; e = e->next_in_row)
            sum += e->real * w[e->col];
        result[m->int_to_ext_row[i]] = sum;
    }
}

void sparse_determinant(SparseMatrix *m, double *re, double *im, int *exponent)
{
    SPARSE_CHECK(SP_UTILS, sparse_is_valid(m));
    *re = *im = 0.0;
    *exponent = 0;
    if (!m->factored || m->error == E_SINGULAR)
        return;
    // products of many pivots leave the double range: keep the mantissa near 1
    double pr = m->interchanges_odd ? -1.0 : 1.0, pi = 0.0;
    // Stored diagonals are reciprocals of the pivots, so each is inverted before it is multiplied
    // in. Pivots 8 and 4 are stored as 0.125 and 0.25; the product goes to 0.5 with e = 4, then
    // 0.5 with e = 6, and 0.5 * 2^6 is 32.
    int e = 0;
    for (int32_t k = 1; k <= m->size; k++) {
        const MatrixElement *d = m->diag[k];
        double ar, ai;
        if (m->complex) {
            sparse_reciprocal(d->real, d->imag, &ar, &ai);
        } else {
            ar = 1.0 / d->real;
            ai = 0.0;
        }
        const double tr = pr * ar - pi * ai;
        pi = pr * ai + pi * ar;
        pr = tr;
        const double big = std::fabs(pr) > std::fabs(pi) ? std::fabs(pr) : std::fabs(pi);
        if (big == 0.0)
            return;
        int shift;
        // frexp returns the power of two that brings the larger part into [0.5, 1). Both parts get
        // the same shift, which keeps their ratio.
        std::frexp(big, &shift);
        pr = std::ldexp(pr, -shift);
        pi = std::ldexp(pi, -shift);
        e += shift;
    }
    *re = pr;
    *im = pi;
    *exponent = e;
}
