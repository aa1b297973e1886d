// The factor's structure packed into index arrays in elimination order, and the refactorisation
// and solve that run over them. They repeat the element-list routines' floating-point operations
// in the same order, so the results are the same to the bit; only the pointer chasing is gone.
// Callers keep their element addresses: values are gathered from the elements and given back.
#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"

// Packs a factor held as column lists into flat arrays, then factors and solves over them. A pack
// walks the columns once for the lower parts, pivots and upper parts, then indexes the upper parts
// again by row for back substitution. Factoring goes column by column, scattering a column into
// the shared m->work, applying earlier columns and storing the result in both the packed values
// and the elements. packed_ready says the structure is usable; packed_values says which kind of
// numbers the arrays hold, 0 for none, 1 for real, 2 for complex pairs. A pack must succeed before
// factoring or solving.
template <typename T> static bool grow(T *&array, int32_t entries)
{
    T *grown = static_cast<T *>(vtmem_realloc(array, (size_t)entries * sizeof(T)));
    // On failure the caller's pointer is left as it was, so the matrix still owns the old array
    // and can free it later.
    if (!grown)
        return false;
    array = grown;
    return true;
}

static bool reserve_packed(SparseMatrix *m, int32_t columns, int32_t positions)
{
    if (columns > m->packed_size_capacity) {
        // Columns count from 1 and each ends where the next starts, so slot 0 is spare and slot
        // size + 1 holds the final end: 3 columns need indices 0 to 4, five entries.
        if (!grow(m->packed_col_start, columns + 2) || !grow(m->packed_diag, columns + 2) ||
            !grow(m->packed_upper_start, columns + 2))
            return false;
        // Recorded only after all three arrays have grown. If one fails, the old capacity stands
        // and the next call tries them all again.
        m->packed_size_capacity = columns;
    }
    if (positions > m->packed_capacity) {
        // Values get two doubles per position, so the same array serves real and complex matrices
        // without growing when the mode changes.
        if (!grow(m->packed_row, positions) || !grow(m->packed_element, positions) ||
            !grow(m->packed_value, 2 * positions) || !grow(m->packed_upper_pos, positions) ||
            !grow(m->packed_upper_col, positions))
            return false;
        m->packed_capacity = positions;
    }
    return true;
}

void sparse_free_packed(SparseMatrix *m)
{
    vtmem_free(&m->packed_col_start);
    vtmem_free(&m->packed_diag);
    vtmem_free(&m->packed_row);
    vtmem_free(&m->packed_element);
    vtmem_free(&m->packed_value);
    vtmem_free(&m->packed_upper_start);
    vtmem_free(&m->packed_upper_pos);
    vtmem_free(&m->packed_upper_col);
    // Zero capacities make the next reserve allocate again instead of trusting the released
    // arrays.
    m->packed_capacity = m->packed_size_capacity = 0;
    sparse_unpack(m);
}

// Only drops the flags. The arrays and their capacities stay, so packing again at the same size or
// smaller allocates nothing.
void sparse_unpack(SparseMatrix *m)
{
    m->packed_ready = 0;
    m->packed_values = 0;
}

// Columns in strict row order, each with its own pivot: what the refactorisation relies on.
static bool pack_columns(SparseMatrix *m)
{
    int32_t size = m->size, k = 0;
    for (int32_t col = 1; col <= size; col++) {
        m->packed_col_start[col] = k;
        m->packed_diag[col] = -1;
        int32_t last = 0;
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
            // Since last starts at 0, this turns away rows below 1, duplicates and descending rows
            // in one test.
            if (e->row <= last || e->row > size)
                return false;
            last = e->row;
            if (e->row == col) {
                // The diagonal entry found in the list must be the very element that diag records,
                // otherwise the two would disagree about where the pivot lives.
                if (e != m->diag[col])
                    return false;
                m->packed_diag[col] = k;
            }
            m->packed_row[k] = e->row;
            m->packed_element[k++] = e;
        }
        if (m->packed_diag[col] < 0)
            return false;
    }
    // The end marker lets the last column use start[col + 1] like the others.
    m->packed_col_start[size + 1] = k;
    m->packed_count = k;
    return true;
}

// The upper part by rows, each in column order, by counting.
static void pack_upper_rows(SparseMatrix *m)
{
    int32_t size = m->size;
    int32_t *start = m->packed_upper_start;
    for (int32_t i = 0; i <= size + 1; i++)
        start[i] = 0;
    // Row r is counted one slot ahead, so the running sum turns counts into starts. With size 3
    // and upper entries (1,2), (1,3), (2,3), the counts give start[2] = 2 and start[3] = 1, and
    // the sum gives 0, 2, 3, 3 for start[1] to start[4]; row 3 is empty.
    for (int32_t col = 1; col <= size; col++)
        for (int32_t k = m->packed_col_start[col]; k < m->packed_diag[col]; k++)
            start[m->packed_row[k] + 1]++;
    start[1] = 0;
    for (int32_t i = 1; i <= size; i++)
        start[i + 1] += start[i];
    // start[i] now runs ahead as row i fills; it is moved back afterwards
    for (int32_t col = 1; col <= size; col++)
        for (int32_t k = m->packed_col_start[col]; k < m->packed_diag[col]; k++) {
            int32_t slot = start[m->packed_row[k]]++;
            m->packed_upper_pos[slot] = k;
            m->packed_upper_col[slot] = col;
        }
    // After filling, start[i] holds the end of row i, which is the start of row i + 1. Going
    // downwards reads each entry before it is overwritten.
    for (int32_t i = size; i >= 1; i--)
        start[i + 1] = start[i];
    start[1] = 0;
}

// For a caller that fills the column arrays itself and then calls sparse_pack_complete. Returns
// false for an empty matrix or when memory runs out, with the matrix left marked as unpacked.
bool sparse_pack_reserve(SparseMatrix *m, int32_t positions)
{
    sparse_unpack(m);
    return m->size > 0 && reserve_packed(m, m->size, positions > 0 ? positions : 1);
}

// Expects column starts, pivots, rows, elements, count and values to be filled in already. The
// values are marked current for the present mode, so sparse_packed_take will not gather them
// again.
void sparse_pack_complete(SparseMatrix *m)
{
    pack_upper_rows(m);
    m->packed_ready = 1;
    m->packed_values = 1 + (m->complex ? 1 : 0);
}

void sparse_pack(SparseMatrix *m)
{
    sparse_unpack(m);
    if (m->size == 0)
        return;  // nothing to pack: the element-list path handles the empty matrix
    int32_t count = 0;
    for (int32_t col = 1; col <= m->size; col++)
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col)
            count++;
    // A failure is not reported as an error: packed_ready simply stays 0. The count has to come
    // first because pack_columns writes without checking for room.
    if (!reserve_packed(m, m->size, count > 0 ? count : 1) || !pack_columns(m))
        return;
    pack_upper_rows(m);
    m->packed_ready = 1;
    sparse_packed_take(m);
}

// Gathers values only when the packed copy is absent or of the other mode. Code that changes
// element values elsewhere must clear packed_values, or a later solve will use the old numbers.
void sparse_packed_take(SparseMatrix *m)
{
    int32_t mode = 1 + (m->complex ? 1 : 0);
    if (m->packed_values == mode)
        return;
    MatrixElement *const *element = m->packed_element;
    double *v = m->packed_value;
    int32_t count = m->packed_count;
    if (m->complex) {
        for (int32_t k = 0; k < count; k++) {
            v[2 * k] = element[k]->real;
            v[2 * k + 1] = element[k]->imag;
        }
    } else {
        for (int32_t k = 0; k < count; k++)
            v[k] = element[k]->real;
    }
    m->packed_values = mode;
}

// A zero pivot at the step. Earlier columns and this one's off-diagonal parts already hold their
// factor values; like the list path, the pivot is updated in place only when the column is done
// indirectly, and later columns keep what was loaded.
static ErrorCode packed_zero_pivot(SparseMatrix *m, int32_t step, const double *pivot_value)
{
    MatrixElement *pivot = m->packed_element[m->packed_diag[step]];
    bool indirect = m->complex ? !m->do_complex_direct[step] : !m->do_real_direct[step];
    if (step > 1 && indirect) {
        pivot->real = pivot_value[0];
        if (m->complex)
            pivot->imag = pivot_value[1];
    }
    // The packed array now mixes new columns with older contents, so it is dropped and the next
    // use gathers from the elements.
    m->packed_values = 0;
    m->singular_row = m->int_to_ext_row[step];
    m->singular_col = m->int_to_ext_col[step];
    return m->error = E_SINGULAR;
}

// Each column's loaded values come straight from its elements, and its factor values go straight
// back, so the elements are read and written once each; earlier columns are read packed.
static ErrorCode packed_factor_real(SparseMatrix *m)
{
    const int32_t *start = m->packed_col_start, *diag = m->packed_diag, *row = m->packed_row;
    MatrixElement *const *element = m->packed_element;
    double *v = m->packed_value, *x = m->work;
    int32_t size = m->size;
    for (int32_t step = 1; step <= size; step++) {
        int32_t first = start[step], d = diag[step], end = start[step + 1];
        // Only rows in this column's pattern are loaded; the rest of x keeps leftovers. The
        // pattern must therefore already include fill-in, because an update to a row outside it
        // would never be stored.
        for (int32_t k = first; k < end; k++)
            x[row[k]] = element[k]->real;
        // Ascending rows matter: x[r] must have received the updates of all earlier columns before
        // it is scaled.
        for (int32_t k = first; k < d; k++) {
            int32_t r = row[k];
            // Pivots are stored as reciprocals, so this is a division. For rows (2, 4) and (6,
            // 15), column 1 stores 0.5 and 6; in column 2 the multiplier is 4 * 0.5 = 2, the pivot
            // becomes 15 - 2 * 6 = 3, and 1/3 is stored.
            double mult = x[r] * v[diag[r]];
            v[k] = mult;
            element[k]->real = mult;
            for (int32_t j = diag[r] + 1, stop = start[r + 1]; j < stop; j++)
                x[row[j]] -= mult * v[j];
        }
        // Stored before the pivot test, so a singular exit still leaves this column's lower part
        // in the elements.
        for (int32_t k = d + 1; k < end; k++)
            element[k]->real = v[k] = x[row[k]];
        if (x[step] == 0.0)
            return packed_zero_pivot(m, step, &x[step]);
        element[d]->real = v[d] = 1.0 / x[step];
    }
    return OK;
}

static ErrorCode packed_factor_complex(SparseMatrix *m)
{
    const int32_t *start = m->packed_col_start, *diag = m->packed_diag, *row = m->packed_row;
    MatrixElement *const *element = m->packed_element;
    double *v = m->packed_value, *x = m->work;  // pairs
    int32_t size = m->size;
    for (int32_t step = 1; step <= size; step++) {
        int32_t first = start[step], d = diag[step], end = start[step + 1];
        for (int32_t k = first; k < end; k++) {
            x[2 * row[k]] = element[k]->real;
            x[2 * row[k] + 1] = element[k]->imag;
        }
        for (int32_t k = first; k < d; k++) {
            int32_t r = row[k];
            const double *p = &v[2 * diag[r]];
            double dr = x[2 * r], di = x[2 * r + 1];
            double mr = dr * p[0] - di * p[1];
            double mi = dr * p[1] + di * p[0];
            element[k]->real = v[2 * k] = mr;
            element[k]->imag = v[2 * k + 1] = mi;
            for (int32_t j = diag[r] + 1, stop = start[r + 1]; j < stop; j++) {
                double er = v[2 * j], ei = v[2 * j + 1];
                x[2 * row[j]] -= mr * er - mi * ei;
                x[2 * row[j] + 1] -= mr * ei + mi * er;
            }
        }
        for (int32_t k = d + 1; k < end; k++) {
            element[k]->real = v[2 * k] = x[2 * row[k]];
            element[k]->imag = v[2 * k + 1] = x[2 * row[k] + 1];
        }
        double pr = x[2 * step], pi = x[2 * step + 1];
        // The sum of magnitudes is zero only when both parts are zero, so a purely imaginary pivot
        // is accepted.
        if (std::fabs(pr) + std::fabs(pi) == 0.0)
            return packed_zero_pivot(m, step, &x[2 * step]);
        sparse_reciprocal(pr, pi, &v[2 * d], &v[2 * d + 1]);
        element[d]->real = v[2 * d];
        element[d]->imag = v[2 * d + 1];
    }
    return OK;
}

ErrorCode sparse_factor_packed(SparseMatrix *m)
{
    // Cleared first because the packed values are about to be overwritten; they count as current
    // again only if every column succeeds.
    m->packed_values = 0;
    ErrorCode status = m->complex ? packed_factor_complex(m) : packed_factor_real(m);
    if (status != OK)
        return status;
    m->packed_values = 1 + (m->complex ? 1 : 0);
    m->factored = 1;
    return m->error = OK;
}

static void packed_solve_real(SparseMatrix *m, double *rhs, double *solution)
{
    const int32_t *start = m->packed_col_start, *diag = m->packed_diag, *row = m->packed_row;
    const int32_t *upper = m->packed_upper_start, *upos = m->packed_upper_pos,
                  *ucol = m->packed_upper_col;
    const double *v = m->packed_value;
    double *w = m->work;
    int32_t size = m->size;
    sparse_work_from(w, m->int_to_ext_row, size, 0, rhs, nullptr);
    for (int32_t i = 1; i <= size; i++) {
        double t = w[i];
        // A zero here changes nothing further down, so sparse right-hand sides skip whole columns.
        if (t == 0.0)
            continue;
        t *= v[diag[i]];
        w[i] = t;
        for (int32_t j = diag[i] + 1, stop = start[i + 1]; j < stop; j++)
            w[row[j]] -= t * v[j];
    }
    // Works up by rows, so each w[ucol[k]] is already final. The upper factor has an implied unit
    // diagonal, hence no scaling. With the factor of (2, 4), (6, 15) and right-hand side (2, 9),
    // the forward pass leaves (1, 1) and this one gives 1 - 2 * 1 = -1 for the first unknown.
    for (int32_t i = size; i > 0; i--) {
        double t = w[i];
        for (int32_t k = upper[i], stop = upper[i + 1]; k < stop; k++)
            t -= v[upos[k]] * w[ucol[k]];
        w[i] = t;
    }
    sparse_work_to(w, m->int_to_ext_col, size, 0, solution, nullptr);
}

static void packed_solve_complex(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                                 double *isolution)
{
    const int32_t *start = m->packed_col_start, *diag = m->packed_diag, *row = m->packed_row;
    const int32_t *upper = m->packed_upper_start, *upos = m->packed_upper_pos,
                  *ucol = m->packed_upper_col;
    const double *v = m->packed_value;
    double *w = m->work;  // pairs
    int32_t size = m->size;
    sparse_work_from(w, m->int_to_ext_row, size, 1, rhs, irhs);
    for (int32_t i = 1; i <= size; i++) {
        double tr = w[2 * i], ti = w[2 * i + 1];
        if (tr == 0.0 && ti == 0.0)
            continue;
        const double *p = &v[2 * diag[i]];
        // The new real part waits in r because the imaginary part still needs the old tr.
        double r = tr * p[0] - ti * p[1];
        ti = tr * p[1] + ti * p[0];
        tr = r;
        w[2 * i] = tr;
        w[2 * i + 1] = ti;
        for (int32_t j = diag[i] + 1, stop = start[i + 1]; j < stop; j++) {
            double er = v[2 * j], ei = v[2 * j + 1];
            w[2 * row[j]] -= tr * er - ti * ei;
            w[2 * row[j] + 1] -= tr * ei + ti * er;
        }
    }
    for (int32_t i = size; i > 0; i--) {
        double tr = w[2 * i], ti = w[2 * i + 1];
        for (int32_t k = upper[i], stop = upper[i + 1]; k < stop; k++) {
            double er = v[2 * upos[k]], ei = v[2 * upos[k] + 1];
            double xr = w[2 * ucol[k]], xi = w[2 * ucol[k] + 1];
            tr -= er * xr - ei * xi;
            ti -= er * xi + ei * xr;
        }
        w[2 * i] = tr;
        w[2 * i + 1] = ti;
    }
    sparse_work_to(w, m->int_to_ext_col, size, 1, solution, isolution);
}

void sparse_solve_packed(SparseMatrix *m, double *rhs, double *solution, double *irhs,
                         double *isolution)
{
    // Does nothing right after a successful factorisation in the same mode; otherwise it reloads
    // the factor from the elements.
    sparse_packed_take(m);
    if (m->complex)
        packed_solve_complex(m, rhs, solution, irhs, isolution);
    else
        packed_solve_real(m, rhs, solution);
}
