// Ordering over the element lists themselves, for matrices with so few elements per line that
// the elimination makes little fill: nothing is copied into other structures and back, which
// there costs more than it saves. Pivots, fill and factors are those of the ordering over packed
// lines (sporder.cpp) to the bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"
#include "kernel/sparse/spsearch.h"

namespace {

// ---- the state of one ordering pass ----
// While ordering, every column holds first its finished elements (rows before the current
// step, in order) and then its active ones in no particular order; `col` gives the link where
// the active part begins. Rows are kept the same way, except that elements left of the current
// step stay among the active ones and are skipped there. Exchanges then only renumber, and the
// finished parts grow at their end. Where the search or the elimination must see the active
// elements in list order, it sorts them; at the end all lists are put back in order.

// Fill-ins made by one ordering pass live in these chunks until the pass ends; then they are
// placed column by column, in row order, into the matrix's fill-in storage, so that the solves
// and refactorisations walk them through memory in order. None of them can have been handed
// out before that, so no address a caller holds ever changes.
constexpr int FILLIN_CHUNKS = 64;
constexpr int32_t FILLIN_CHUNK_MAX = 1 << 20;
struct FillinPool {
    MatrixElement *chunk[FILLIN_CHUNKS];
    int32_t capacity[FILLIN_CHUNKS];
    int32_t chunks;
    int32_t used;  // of the last chunk
};

// The ordering's view of the active part, and its scratch for one step.
struct Pass {
    FillinPool pool;
    MatrixElement ***col;
    MatrixElement ***row;
    MatrixElement **mark;   // per row: the pivot column's element in it, during a step
    int32_t *seen;          // per row: the update that last met the row
    MatrixElement **lower;  // the pivot column's active elements, by row
    MatrixElement **upper;  // the pivot row's active elements, by column
    int32_t lower_count, upper_count, stamp;
    int32_t step;           // the step being taken
    PositionKeys keys;
};

static void active_free(Pass *a)
{
    vtmem_free(&a->col);
    vtmem_free(&a->row);
    vtmem_free(&a->mark);
    vtmem_free(&a->seen);
    vtmem_free(&a->lower);
    vtmem_free(&a->upper);
    keys_free(&a->keys);
}

// The lists are in order when ordering starts.
static bool active_init(SparseMatrix *m, Pass *a, int32_t step)
{
    int32_t n = m->size + 1;
    a->col = static_cast<MatrixElement ***>(vtmem_zero(n, sizeof(MatrixElement **)));
    a->row = static_cast<MatrixElement ***>(vtmem_zero(n, sizeof(MatrixElement **)));
    a->mark = static_cast<MatrixElement **>(vtmem_zero(n, sizeof(MatrixElement *)));
    a->seen = static_cast<int32_t *>(vtmem_zero(n, sizeof(int32_t)));
    a->lower = static_cast<MatrixElement **>(vtmem_zero(n, sizeof(MatrixElement *)));
    a->upper = static_cast<MatrixElement **>(vtmem_zero(n, sizeof(MatrixElement *)));
    if (!a->col || !a->row || !a->mark || !a->seen || !a->lower || !a->upper ||
        !keys_init(&a->keys, n)) {
        active_free(a);
        m->error = E_NOMEM;
        return false;
    }
    for (int32_t i = 1; i < n; i++) {
        MatrixElement **link = &m->first_in_col[i];
        while (*link && (*link)->row < step)
            link = &(*link)->next_in_col;
        a->col[i] = link;
        link = &m->first_in_row[i];
        while (*link && (*link)->col < step)
            link = &(*link)->next_in_row;
        a->row[i] = link;
    }
    return true;
}

// Null when the chunks are used up; the fill-in then goes straight to the matrix's storage.
static MatrixElement *pool_take(FillinPool *pool)
{
    if (pool->chunks == 0 || pool->used == pool->capacity[pool->chunks - 1]) {
        if (pool->chunks == FILLIN_CHUNKS)
            return nullptr;
        int32_t size = pool->chunks == 0 ? 1024 : pool->capacity[pool->chunks - 1] * 2;
        if (size > FILLIN_CHUNK_MAX)
            size = FILLIN_CHUNK_MAX;
        MatrixElement *chunk = static_cast<MatrixElement *>(vtmem_zero(size, sizeof(MatrixElement)));
        if (!chunk)
            return nullptr;
        pool->chunk[pool->chunks] = chunk;
        pool->capacity[pool->chunks++] = size;
        pool->used = 0;
    }
    return &pool->chunk[pool->chunks - 1][pool->used++];
}

static bool pool_owns(const FillinPool *pool, const MatrixElement *e)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(e);
    for (int32_t k = 0; k < pool->chunks; k++) {
        uintptr_t first = reinterpret_cast<uintptr_t>(pool->chunk[k]);
        if (address >= first && address < first + pool->capacity[k] * sizeof(MatrixElement))
            return true;
    }
    return false;
}

// Moves the element at *link (in column col's active part) to the end of the finished part.
static void finish_in_col(Pass *a, int32_t col, MatrixElement **link)
{
    MatrixElement *e = *link;
    *link = e->next_in_col;
    MatrixElement **end = a->col[col];
    e->next_in_col = *end;
    *end = e;
    a->col[col] = &e->next_in_col;
}

static void finish_in_row(Pass *a, int32_t row, MatrixElement **link)
{
    MatrixElement *e = *link;
    *link = e->next_in_row;
    MatrixElement **end = a->row[row];
    e->next_in_row = *end;
    *end = e;
    a->row[row] = &e->next_in_row;
}

// Every list in order again: the rows from the columns, then the columns from the rows.
static void sparse_sort_lists(SparseMatrix *m)
{
    sparse_rows_from_cols(m);
    sparse_cols_from_rows(m);
}

// The pass's fill-ins into the matrix's own storage, column by column; lists are in order. If
// memory runs out the remaining chunks are kept as blocks of the matrix.
static void place_fillins(SparseMatrix *m, FillinPool *pool)
{
    bool placed = true;
    for (int32_t col = 1; col <= m->size && placed; col++) {
        for (MatrixElement **link = &m->first_in_col[col]; *link; link = &(*link)->next_in_col) {
            MatrixElement *e = *link;
            if (!pool_owns(pool, e))
                continue;
            MatrixElement *home = sparse_alloc_fillin(m);
            if (!home) {
                m->error = E_NOMEM;
                placed = false;
                break;
            }
            *home = *e;
            if (m->diag[col] == e)
                m->diag[col] = home;
            *link = home;
        }
    }
    sparse_rows_from_cols(m);
    for (int32_t k = 0; k < pool->chunks; k++) {
        if (placed)
            vtmem_free(&pool->chunk[k]);
        else
            sparse_record_allocation(m, pool->chunk[k]);
    }
    pool->chunks = 0;
}

// ---- Markowitz numbers ----

static void sparse_count_markowitz(SparseMatrix *m, int32_t step)
{
    int32_t size = m->size;
    for (int32_t i = step; i <= size; i++) {
        int32_t count = -1;  // the pivot itself does not count
        MatrixElement *e = m->first_in_row[i];
        while (e && e->col < step)
            e = e->next_in_row;
        for (; e; e = e->next_in_row)
            count++;
        m->markowitz_row[i] = count;
    }
    for (int32_t i = step; i <= size; i++) {
        int32_t count = -1;
        MatrixElement *e = m->first_in_col[i];
        while (e && e->row < step)
            e = e->next_in_col;
        for (; e; e = e->next_in_col)
            count++;
        m->markowitz_col[i] = count;
    }
}

// After the step: the pivot column's elements below it and the pivot row's right of it.
static void sparse_update_markowitz(SparseMatrix *m, Pass *a)
{
    int32_t *mrow = m->markowitz_row, *mcol = m->markowitz_col;
    for (int32_t k = 0; k < a->lower_count; k++) {
        int32_t row = a->lower[k]->row;
        --mrow[row];
        m->markowitz_prod[row] = sparse_product(mrow[row], mcol[row]);
        if (mrow[row] == 0)
            m->singleton_count++;
    }
    for (int32_t k = 0; k < a->upper_count; k++) {
        int32_t col = a->upper[k]->col;
        --mcol[col];
        m->markowitz_prod[col] = sparse_product(mrow[col], mcol[col]);
        if (mcol[col] == 0 && mrow[col] != 0)
            m->singleton_count++;
    }
    // the products, and the diagonals' values, changed only on these positions
    for (int32_t k = 0; k < a->lower_count; k++)
        keys_touch(&a->keys, a->lower[k]->row);
    for (int32_t k = 0; k < a->upper_count; k++)
        keys_touch(&a->keys, a->upper[k]->col);
    keys_touch(&a->keys, a->step);
}

// A fill-in during ordering: it joins the active parts of its row and column.
static MatrixElement *sparse_create_fillin(SparseMatrix *m, Pass *a, int32_t row, int32_t col)
{
    MatrixElement *e = pool_take(&a->pool);
    if (!e)
        e = sparse_alloc_fillin(m);
    if (!e)
        return nullptr;
    m->fillin_count++;
    if (row == col)
        m->diag[row] = e;
    e->row = row;
    e->col = col;
    e->real = 0.0;
    e->imag = 0.0;
    e->next_in_col = *a->col[col];
    *a->col[col] = e;
    e->next_in_row = *a->row[row];
    *a->row[row] = e;
    m->element_count++;
    fillin_markowitz(m, row, col);
    return e;
}

// ---- column scans ----

// Largest magnitude in the element's active column, the element's own row left out.
static double sparse_largest_in_col_except(Pass *a, MatrixElement *pivot)
{
    int32_t row = pivot->row;
    double largest = 0.0;
    for (MatrixElement *e = *a->col[pivot->col]; e; e = e->next_in_col) {
        double magnitude = sparse_magnitude(e);
        if (magnitude > largest && e->row != row)
            largest = magnitude;
    }
    return largest;
}

// The first element of a column (row) in list order after a given row (column), that is the
// one of lowest row (column) above it among the active ones; `skip` leaves one element out.
static MatrixElement *first_active_in_col(Pass *a, int32_t col, int32_t after,
                                          const MatrixElement *skip)
{
    MatrixElement *first = nullptr;
    for (MatrixElement *e = *a->col[col]; e; e = e->next_in_col)
        if (e != skip && e->row > after && (!first || e->row < first->row))
            first = e;
    return first;
}

// `after` is at least step - 1, which skips the finished elements among the row's active ones.
static MatrixElement *first_active_in_row(Pass *a, int32_t row, int32_t after,
                                          const MatrixElement *skip)
{
    MatrixElement *first = nullptr;
    for (MatrixElement *e = *a->row[row]; e; e = e->next_in_row)
        if (e != skip && e->col > after && (!first || e->col < first->col))
            first = e;
    return first;
}

static bool by_row(const MatrixElement *x, const MatrixElement *y)
{
    return x->row < y->row;
}
static bool by_col(const MatrixElement *x, const MatrixElement *y)
{
    return x->col < y->col;
}

// Visits each active column's elements in row order.
static MatrixElement *sparse_search_entire(SparseMatrix *m, Pass *a, int32_t step)
{
    int32_t size = m->size;
    Candidate<MatrixElement *> c{nullptr};
    MatrixElement *largest_element = nullptr;
    double largest_seen = 0.0;
    MatrixElement **sorted = a->lower;  // free until the elimination

    for (int32_t col = step; col <= size; col++) {
        int32_t count = 0;
        for (MatrixElement *e = *a->col[col]; e; e = e->next_in_col)
            sorted[count++] = e;
        double largest_in_col = sparse_largest_in_col(*a->col[col]);
        if (largest_in_col == 0.0)
            continue;
        std::sort(sorted, sorted + count, by_row);
        for (int32_t k = 0; k < count; k++) {
            MatrixElement *e = sorted[k];
            double magnitude = sparse_magnitude(e);
            if (magnitude > largest_seen) {
                largest_seen = magnitude;
                largest_element = e;
            }
            int32_t product = sparse_product(m->markowitz_row[e->row], m->markowitz_col[col]);
            if (product <= c.min_product && magnitude > m->rel_threshold * largest_in_col &&
                magnitude > m->abs_threshold) {
                if (c.offer(e, product, largest_in_col / magnitude))
                    return c.chosen;
            }
        }
    }
    if (c.chosen)
        return c.chosen;
    if (largest_seen == 0.0) {
        m->error = E_SINGULAR;
        return nullptr;
    }
    m->error = OK;  // a small pivot is accepted
    return largest_element;
}

// ---- exchanges ----

// Swaps two head slots and the active links that pointed at them.
static void swap_heads(MatrixElement **heads, MatrixElement ***links, int32_t i, int32_t j)
{
    std::swap(heads[i], heads[j]);
    MatrixElement **li = links[i], **lj = links[j];
    links[i] = lj == &heads[j] ? &heads[i] : lj;
    links[j] = li == &heads[i] ? &heads[j] : li;
}

// Row `step` and a row below it trade numbers; no element of either is finished in a column,
// so the columns need no relinking.
static void sparse_swap_rows(SparseMatrix *m, Pass *a, int32_t row1, int32_t row2)
{
    for (MatrixElement *e = m->first_in_row[row1]; e; e = e->next_in_row)
        e->row = row2;
    for (MatrixElement *e = m->first_in_row[row2]; e; e = e->next_in_row)
        e->row = row1;
    if (m->work_vectors_allocated)
        std::swap(m->markowitz_row[row1], m->markowitz_row[row2]);
    swap_heads(m->first_in_row, a->row, row1, row2);
    std::swap(m->int_to_ext_row[row1], m->int_to_ext_row[row2]);
    m->ext_to_int_row[m->int_to_ext_row[row1]] = row1;
    m->ext_to_int_row[m->int_to_ext_row[row2]] = row2;
}

static void sparse_swap_cols(SparseMatrix *m, Pass *a, int32_t col1, int32_t col2)
{
    for (MatrixElement *e = m->first_in_col[col1]; e; e = e->next_in_col)
        e->col = col2;
    for (MatrixElement *e = m->first_in_col[col2]; e; e = e->next_in_col)
        e->col = col1;
    if (m->work_vectors_allocated)
        std::swap(m->markowitz_col[col1], m->markowitz_col[col2]);
    swap_heads(m->first_in_col, a->col, col1, col2);
    std::swap(m->int_to_ext_col[col1], m->int_to_ext_col[col2]);
    m->ext_to_int_col[m->int_to_ext_col[col1]] = col1;
    m->ext_to_int_col[m->int_to_ext_col[col2]] = col2;
}

static MatrixElement *active_diag(Pass *a, int32_t i)
{
    for (MatrixElement *e = *a->col[i]; e; e = e->next_in_col)
        if (e->row == i)
            return e;
    return nullptr;
}

// What the shared pivot searches and exchanges read of this ordering.
struct ListOps {
    using Active = Pass;
    using Ref = MatrixElement *;
    static constexpr Ref none = nullptr;
    static Ref diag(const SparseMatrix *m, const Pass *, int32_t pos) { return m->diag[pos]; }
    static double diag_magnitude(const SparseMatrix *m, const Pass *, int32_t pos)
    {
        return sparse_magnitude(m->diag[pos]);
    }
    static double magnitude(const SparseMatrix *, const Pass *, Ref e) { return sparse_magnitude(e); }
    static Ref first_in_col(const SparseMatrix *, Pass *a, int32_t pos, int32_t after, Ref skip)
    {
        return first_active_in_col(a, pos, after, skip);
    }
    static Ref first_in_row(const SparseMatrix *, Pass *a, int32_t pos, int32_t after, Ref skip)
    {
        return first_active_in_row(a, pos, after, skip);
    }
    static int32_t row_pos(const Pass *, Ref e) { return e->row; }
    static int32_t col_pos(const Pass *, Ref e) { return e->col; }
    static double largest_except(const SparseMatrix *, Pass *a, Ref e, double *own)
    {
        *own = sparse_magnitude(e);
        return sparse_largest_in_col_except(a, e);
    }
    static Ref search_entire(SparseMatrix *m, Pass *a, int32_t step) { return sparse_search_entire(m, a, step); }
    static void swap_rows(SparseMatrix *m, Pass *a, int32_t i, int32_t j) { sparse_swap_rows(m, a, i, j); }
    static void swap_cols(SparseMatrix *m, Pass *a, int32_t i, int32_t j) { sparse_swap_cols(m, a, i, j); }
    static void swap_diagonals(SparseMatrix *m, Pass *, int32_t i, int32_t j) { std::swap(m->diag[i], m->diag[j]); }
    static void find_diagonal(SparseMatrix *m, Pass *a, int32_t pos) { m->diag[pos] = active_diag(a, pos); }
};

// ---- elimination ----

// Takes the pivot out of the active parts and gathers the elements below it (by row) and right
// of it (by column).
static void gather_pivot_lines(Pass *a, MatrixElement *pivot, int32_t step)
{
    MatrixElement **pivot_link = nullptr;
    a->lower_count = 0;
    for (MatrixElement **link = a->col[step]; *link; link = &(*link)->next_in_col) {
        if (*link == pivot)
            pivot_link = link;
        else
            a->lower[a->lower_count++] = *link;
    }
    finish_in_col(a, step, pivot_link);
    a->upper_count = 0;
    for (MatrixElement **link = a->row[step]; *link; link = &(*link)->next_in_row) {
        if (*link == pivot)
            pivot_link = link;
        else if ((*link)->col > step)
            a->upper[a->upper_count++] = *link;
    }
    finish_in_row(a, step, pivot_link);
    std::sort(a->lower, a->lower + a->lower_count, by_row);
    std::sort(a->upper, a->upper + a->upper_count, by_col);
}

// Updates column `col` of the active part with the pivot row's element `upper` (already
// scaled) and the marked pivot column: each row the column lacks gets a fill-in, created in
// increasing row order.
template <bool Complex>
static bool update_column(SparseMatrix *m, Pass *a, MatrixElement *upper)
{
    int32_t col = upper->col;
    int32_t stamp = ++a->stamp;
    double ur = upper->real, ui = upper->imag;
    MatrixElement **upper_link = nullptr;
    for (MatrixElement **link = a->col[col]; *link; link = &(*link)->next_in_col) {
        MatrixElement *e = *link;
        if (e == upper) {
            upper_link = link;
            continue;
        }
        MatrixElement *lower = a->mark[e->row];
        if (!lower)
            continue;
        a->seen[e->row] = stamp;
        if (Complex) {
            e->real -= ur * lower->real - ui * lower->imag;
            e->imag -= ur * lower->imag + ui * lower->real;
        } else {
            e->real -= ur * lower->real;
        }
    }
    finish_in_col(a, col, upper_link);
    for (int32_t k = 0; k < a->lower_count; k++) {
        MatrixElement *lower = a->lower[k];
        if (a->seen[lower->row] == stamp)
            continue;
        MatrixElement *e = sparse_create_fillin(m, a, lower->row, col);
        if (!e)
            return false;
        if (Complex) {
            e->real -= ur * lower->real - ui * lower->imag;
            e->imag -= ur * lower->imag + ui * lower->real;
        } else {
            e->real -= ur * lower->real;
        }
    }
    return true;
}

// One step of the ordering's elimination with the pivot at (step, step).
template <bool Complex>
static void sparse_eliminate_step(SparseMatrix *m, Pass *a, MatrixElement *pivot, int32_t step)
{
    gather_pivot_lines(a, pivot, step);
    if (Complex ? sparse_magnitude(pivot) == 0.0 : pivot->real == 0.0) {
        sparse_singular(m, pivot->row);
        return;
    }
    if (Complex)
        sparse_reciprocal(pivot->real, pivot->imag, &pivot->real, &pivot->imag);
    else
        pivot->real = 1.0 / pivot->real;
    double pr = pivot->real, pi = pivot->imag;

    for (int32_t k = 0; k < a->lower_count; k++)
        a->mark[a->lower[k]->row] = a->lower[k];
    bool ok = true;
    for (int32_t k = 0; k < a->upper_count && ok; k++) {
        MatrixElement *upper = a->upper[k];
        if (Complex) {
            double ur = upper->real * pr - upper->imag * pi;
            upper->imag = upper->real * pi + upper->imag * pr;
            upper->real = ur;
        } else {
            upper->real *= pr;
        }
        ok = update_column<Complex>(m, a, upper);
    }
    for (int32_t k = 0; k < a->lower_count; k++)
        a->mark[a->lower[k]->row] = nullptr;
    if (!ok)
        m->error = E_NOMEM;
}

}  // namespace

// Orders from `step` on: pivot search, exchange, elimination; the resulting status.
ErrorCode sparse_reorder_lists(SparseMatrix *m, int32_t step, int diag_pivoting)
{
    sparse_count_markowitz(m, step);
    sparse_markowitz_products(m, step);
    m->lower_row_count = -1;

    Pass a{};
    if (!active_init(m, &a, step))
        return m->error;
    for (; step <= m->size; step++) {
        a.step = step;
        MatrixElement *pivot = PivotSearch<ListOps>::pivot(m, &a, step, diag_pivoting);
        if (!pivot) {
            sparse_singular(m, step);
            break;
        }
        exchange_rows_cols<ListOps>(m, &a, pivot, step);
        if (m->complex)
            sparse_eliminate_step<true>(m, &a, pivot, step);
        else
            sparse_eliminate_step<false>(m, &a, pivot, step);
        if (m->error == E_NOMEM || m->error == E_SINGULAR)
            break;
        sparse_update_markowitz(m, &a);
    }
    active_free(&a);
    sparse_sort_lists(m);
    if (a.pool.chunks)
        place_fillins(m, &a.pool);
    return m->error;
}
