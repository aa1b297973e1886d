// Ordering over the element lists themselves, for matrices with so few elements per line that
// the elimination makes little fill: nothing is copied into other structures and back, which
// there costs more than it saves. Pivots, fill and factors are those of the ordering over packed
// lines (spfactor.cpp) to the bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"
#include "kernel/sparse/spkeys.h"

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
struct Active {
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

static void active_free(Active *a)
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
static bool active_init(SparseMatrix *m, Active *a, int32_t step)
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
static void finish_in_col(Active *a, int32_t col, MatrixElement **link)
{
    MatrixElement *e = *link;
    *link = e->next_in_col;
    MatrixElement **end = a->col[col];
    e->next_in_col = *end;
    *end = e;
    a->col[col] = &e->next_in_col;
}

static void finish_in_row(Active *a, int32_t row, MatrixElement **link)
{
    MatrixElement *e = *link;
    *link = e->next_in_row;
    MatrixElement **end = a->row[row];
    e->next_in_row = *end;
    *end = e;
    a->row[row] = &e->next_in_row;
}

// The row lists from the column lists, each in column order.
static void rows_from_cols(SparseMatrix *m)
{
    int32_t size = m->size;
    for (int32_t i = 1; i <= size; i++)
        m->first_in_row[i] = nullptr;
    for (int32_t col = size; col >= 1; col--)
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
            e->next_in_row = m->first_in_row[e->row];
            m->first_in_row[e->row] = e;
        }
}

// Every list in order again: the rows from the columns, then the columns from the rows.
static void sparse_sort_lists(SparseMatrix *m)
{
    int32_t size = m->size;
    rows_from_cols(m);
    for (int32_t i = 1; i <= size; i++)
        m->first_in_col[i] = nullptr;
    for (int32_t row = size; row >= 1; row--)
        for (MatrixElement *e = m->first_in_row[row]; e; e = e->next_in_row) {
            e->next_in_col = m->first_in_col[e->col];
            m->first_in_col[e->col] = e;
        }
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
    rows_from_cols(m);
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
static void sparse_update_markowitz(SparseMatrix *m, Active *a)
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
static MatrixElement *sparse_create_fillin(SparseMatrix *m, Active *a, int32_t row, int32_t col)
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
static double sparse_largest_in_col_except(Active *a, MatrixElement *pivot)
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

static bool sparse_acceptable(SparseMatrix *m, Active *a, MatrixElement *pivot)
{
    double magnitude = sparse_magnitude(pivot);
    return magnitude > m->abs_threshold &&
           magnitude > m->rel_threshold * sparse_largest_in_col_except(a, pivot);
}

// The first element of a column (row) in list order after a given row (column), that is the
// one of lowest row (column) above it among the active ones; `skip` leaves one element out.
static MatrixElement *first_active_in_col(Active *a, int32_t col, int32_t after,
                                          const MatrixElement *skip)
{
    MatrixElement *first = nullptr;
    for (MatrixElement *e = *a->col[col]; e; e = e->next_in_col)
        if (e != skip && e->row > after && (!first || e->row < first->row))
            first = e;
    return first;
}

// `after` is at least step - 1, which skips the finished elements among the row's active ones.
static MatrixElement *first_active_in_row(Active *a, int32_t row, int32_t after,
                                          const MatrixElement *skip)
{
    MatrixElement *first = nullptr;
    for (MatrixElement *e = *a->row[row]; e; e = e->next_in_row)
        if (e != skip && e->col > after && (!first || e->col < first->col))
            first = e;
    return first;
}

// ---- pivot search ----
// Scans run from the highest position down, with entry size + 1 standing for the current step,
// so that the current diagonal is tried first and large products drift to the bottom. The
// keys take the scans straight to the positions that can matter.

uint32_t diagonal_key(const SparseMatrix *m, const Active *a, int32_t p)
{
    const MatrixElement *d = m->diag[p];
    if (p < a->step || !d || sparse_magnitude(d) <= m->abs_threshold)
        return NO_KEY;
    return uint32_t(m->markowitz_prod[p]);
}

uint8_t zero_key(const SparseMatrix *m, const Active *a, int32_t p)
{
    return p < a->step ? NO_ZERO : m->markowitz_prod[p] == 0 ? 0 : 1;
}

void keys_ready(const SparseMatrix *m, Active *a)
{
    keys_refresh(&a->keys, m->size, [m, a](int32_t p) { return diagonal_key(m, a, p); },
                 [m, a](int32_t p) { return zero_key(m, a, p); });
}

// The highest position in lo..hi whose key is at most `bound`, or NONE; the top few positions
// directly, where chains and ladders find theirs.
template <typename Key, typename KeyOf>
int32_t last_at_most(const SparseMatrix *m, Active *a, const Key *tree, int32_t lo, int32_t hi,
                     Key bound, KeyOf key_of)
{
    for (int32_t k = 0; k < 8 && hi >= lo; k++, hi--)
        if (key_of(m, a, hi) <= bound)
            return hi;
    if (hi < lo)
        return NONE;
    keys_ready(m, a);
    return tree_last_at_most(tree, a->keys.leaves, lo, hi, bound);
}

MatrixElement *sparse_search_singleton(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t size = m->size;
    int32_t *prod = m->markowitz_prod;
    int32_t singletons = m->singleton_count--;  // on the assumption that one will be taken

    // the next zero product at or below scan position j (size + 1 standing for the step);
    // step - 1 when there is none
    auto next_zero = [&](int32_t j) {
        if (j == size + 1) {
            if (prod[step] == 0)
                return j;
            j = size;
        }
        int32_t p = last_at_most<uint8_t>(m, a, a->keys.zero, step, j, 0, zero_key);
        return p == NONE ? step - 1 : p;
    };
    int32_t scan = size + 1;
    while (singletons-- > 0) {
        scan = next_zero(scan);
        int32_t i = scan--;
        if (i < step)
            break;
        if (i > size)
            i = step;

        MatrixElement *pivot = m->diag[i];
        if (pivot) {
            if (sparse_acceptable(m, a, pivot))
                return pivot;
            continue;
        }
        if (m->markowitz_col[i] == 0) {
            pivot = first_active_in_col(a, i, step - 1, nullptr);
            if (!pivot)
                break;
            if (sparse_acceptable(m, a, pivot))
                return pivot;
            if (m->markowitz_row[i] != 0)
                continue;
        }
        pivot = first_active_in_row(a, i, step - 1, nullptr);
        if (!pivot)
            break;
        if (sparse_acceptable(m, a, pivot))
            return pivot;
    }
    m->singleton_count++;
    return nullptr;
}

// Each candidate has a smaller product than the one before it: the keys give the next one.
// The highest position in step + 1..hi whose diagonal key is at most `bound`, or NONE.
int32_t next_diagonal(SparseMatrix *m, Active *a, int32_t step, int32_t hi, uint32_t bound)
{
    return last_at_most<uint32_t>(m, a, a->keys.diagonal, step + 1, hi, bound, diagonal_key);
}

MatrixElement *sparse_quick_search_diagonal(SparseMatrix *m, Active *a, int32_t step)
{
    uint32_t min_product = SP_MAX_PRODUCT;
    MatrixElement *chosen = nullptr;
    int32_t hi = m->size;
    for (int32_t i = step; i != NONE; i = next_diagonal(m, a, step, hi, min_product - 1)) {
        if (i != step)
            hi = i - 1;
        uint32_t product = diagonal_key(m, a, i);
        if (product >= min_product)
            continue;  // only the step itself comes here unasked
        MatrixElement *d = m->diag[i];
        if (product == 1) {
            // one other element in the row and one in the column: a symmetric pair that the
            // diagonal dominates is taken at once. The others are those next after the
            // diagonal in row and column order, or when both are absent the first ones.
            MatrixElement *in_row = first_active_in_row(a, i, i, d);
            MatrixElement *in_col = first_active_in_col(a, i, i, d);
            if (!in_row && !in_col) {
                in_row = first_active_in_row(a, i, step - 1, d);
                in_col = first_active_in_col(a, i, step - 1, d);
            }
            if (in_row && in_col && in_row->col == in_col->row) {
                double magnitude = sparse_magnitude(d);
                double off_row = sparse_magnitude(in_row), off_col = sparse_magnitude(in_col);
                if (magnitude >= (off_row > off_col ? off_row : off_col))
                    return d;
            }
        }
        min_product = product;
        chosen = d;
        if (min_product == 0)
            break;
    }
    if (chosen && sparse_magnitude(chosen) <= m->rel_threshold * sparse_largest_in_col_except(a, chosen))
        chosen = nullptr;
    return chosen;
}

// A tie with no candidate yet (both at the saturated product) takes the element.
constexpr double NO_RATIO = HUGE_VAL;

MatrixElement *sparse_search_diagonal(SparseMatrix *m, Active *a, int32_t step)
{
    uint32_t min_product = SP_MAX_PRODUCT;
    MatrixElement *chosen = nullptr;
    int32_t hi = m->size;
    double accepted_ratio = NO_RATIO;
    int64_t ties = 0;
    for (int32_t i = step; i != NONE; i = next_diagonal(m, a, step, hi, min_product)) {
        if (i != step)
            hi = i - 1;
        uint32_t product = diagonal_key(m, a, i);
        if (product > min_product)
            continue;
        MatrixElement *d = m->diag[i];
        double magnitude = sparse_magnitude(d);
        double largest = sparse_largest_in_col_except(a, d);
        if (magnitude <= m->rel_threshold * largest)
            continue;

        double ratio = largest / magnitude;
        if (product < min_product) {
            chosen = d;
            min_product = product;
            accepted_ratio = ratio;
            ties = 0;
        } else {
            ties++;
            if (ratio < accepted_ratio) {
                chosen = d;
                accepted_ratio = ratio;
            }
            if (ties >= int64_t(min_product) * SP_TIES_MULTIPLIER)
                return chosen;
        }
    }
    return chosen;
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
static MatrixElement *sparse_search_entire(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t size = m->size;
    int32_t min_product = SP_MAX_PRODUCT;
    MatrixElement *chosen = nullptr, *largest_element = nullptr;
    double largest_seen = 0.0, accepted_ratio = NO_RATIO;
    int64_t ties = 0;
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
            if (product <= min_product && magnitude > m->rel_threshold * largest_in_col &&
                magnitude > m->abs_threshold) {
                double ratio = largest_in_col / magnitude;
                if (product < min_product) {
                    chosen = e;
                    min_product = product;
                    accepted_ratio = ratio;
                    ties = 0;
                } else {
                    ties++;
                    if (ratio < accepted_ratio) {
                        chosen = e;
                        accepted_ratio = ratio;
                    }
                    if (ties >= static_cast<int64_t>(min_product) * SP_TIES_MULTIPLIER)
                        return chosen;
                }
            }
        }
    }
    if (chosen)
        return chosen;
    if (largest_seen == 0.0) {
        m->error = E_SINGULAR;
        return nullptr;
    }
    m->error = OK;  // a small pivot is accepted
    return largest_element;
}

static MatrixElement *sparse_search_pivot(SparseMatrix *m, Active *a, int32_t step,
                                          int diag_pivoting)
{
    MatrixElement *pivot;
    if (m->singleton_count > 0) {
        pivot = sparse_search_singleton(m, a, step);
        if (pivot) {
            m->pivot_method = 's';
            return pivot;
        }
    }
    if (diag_pivoting) {
        pivot = sparse_quick_search_diagonal(m, a, step);
        if (pivot) {
            m->pivot_method = 'q';
            return pivot;
        }
        pivot = sparse_search_diagonal(m, a, step);
        if (pivot) {
            m->pivot_method = 'd';
            return pivot;
        }
    }
    pivot = sparse_search_entire(m, a, step);
    m->pivot_method = 'e';
    return pivot;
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
static void sparse_swap_rows(SparseMatrix *m, Active *a, int32_t row1, int32_t row2)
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

static void sparse_swap_cols(SparseMatrix *m, Active *a, int32_t col1, int32_t col2)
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

static MatrixElement *active_diag(Active *a, int32_t i)
{
    for (MatrixElement *e = *a->col[i]; e; e = e->next_in_col)
        if (e->row == i)
            return e;
    return nullptr;
}

static void sparse_exchange_rows_cols(SparseMatrix *m, Active *a, MatrixElement *pivot,
                                      int32_t step)
{
    int32_t row = pivot->row, col = pivot->col;
    m->pivot_orig_row = row;
    m->pivot_orig_col = col;
    if (row == step && col == step)
        return;
    keys_touch(&a->keys, step);
    keys_touch(&a->keys, row);
    keys_touch(&a->keys, col);

    int32_t *prod = m->markowitz_prod;
    if (row == col) {
        sparse_swap_rows(m, a, step, row);
        sparse_swap_cols(m, a, step, col);
        std::swap(prod[step], prod[row]);
        std::swap(m->diag[row], m->diag[step]);
        return;
    }

    int32_t old_step = prod[step], old_row = prod[row], old_col = prod[col];
    if (row != step) {
        sparse_swap_rows(m, a, step, row);
        m->interchanges_odd = !m->interchanges_odd;
        prod[row] = sparse_product(m->markowitz_row[row], m->markowitz_col[row]);
        adjust_singletons(m, old_row, prod[row]);
    }
    if (col != step) {
        sparse_swap_cols(m, a, step, col);
        m->interchanges_odd = !m->interchanges_odd;
        prod[col] = sparse_product(m->markowitz_row[col], m->markowitz_col[col]);
        adjust_singletons(m, old_col, prod[col]);
        m->diag[col] = active_diag(a, col);
    }
    if (row != step)
        m->diag[row] = active_diag(a, row);
    m->diag[step] = active_diag(a, step);
    prod[step] = sparse_product(m->markowitz_row[step], m->markowitz_col[step]);
    adjust_singletons(m, old_step, prod[step]);
}

// ---- elimination ----

// Takes the pivot out of the active parts and gathers the elements below it (by row) and right
// of it (by column).
static void gather_pivot_lines(Active *a, MatrixElement *pivot, int32_t step)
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
static bool update_column(SparseMatrix *m, Active *a, MatrixElement *upper)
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
static void sparse_eliminate_step(SparseMatrix *m, Active *a, MatrixElement *pivot, int32_t step)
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

    Active a{};
    if (!active_init(m, &a, step))
        return m->error;
    for (; step <= m->size; step++) {
        a.step = step;
        MatrixElement *pivot = sparse_search_pivot(m, &a, step, diag_pivoting);
        if (!pivot) {
            sparse_singular(m, step);
            break;
        }
        sparse_exchange_rows_cols(m, &a, pivot, step);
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
