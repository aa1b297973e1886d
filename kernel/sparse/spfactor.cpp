// Ordering and factorisation of a sparse matrix: Markowitz pivot search with threshold pivoting
// and a preference for diagonal pivots, row and column exchanges, elimination with fill-ins.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "kernel/sparse/spdefs.h"
#include "kernel/vtmem.h"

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

static ErrorCode sparse_singular(SparseMatrix *m, int32_t step)
{
    m->singular_row = m->int_to_ext_row[step];
    m->singular_col = m->int_to_ext_col[step];
    return m->error = E_SINGULAR;
}

// ---- the state of one ordering pass ----
// Rows and columns keep, for the whole pass, the numbers they had when it began (their ids,
// which the elements' `row` and `col` hold meanwhile); an exchange moves only positions, which
// the maps translate, and the position-indexed arrays (Markowitz numbers, products, diagonals,
// translations). The active submatrix is kept in packed lines: each active column lists its
// active elements (row id and element, in no order), each active row likewise by column id,
// where entries of finished columns stay until a walk of the row drops them. The linked lists
// only collect each column's elements, fill-ins included; when the pass ends every element
// takes its final numbers and the lists are rebuilt in order.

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

// The lines of all rows, or of all columns, in one store: a line that outgrows its room moves to
// the end with twice the room, and a full store is copied, live lines only, into a larger one.
struct Line {
    size_t start;
    int32_t count;
    int32_t capacity;
};
struct LineStore {
    Line *line;               // by id
    int32_t *id;              // per entry: the other number's id
    MatrixElement **element;  // per entry
    size_t used, capacity, live;
    int32_t lines;
};

// A position and the element there, for lists sorted by position.
struct Placed {
    int32_t pos;
    int32_t id;
    MatrixElement *element;
};

// Per position a key, and the highest position in a range whose key is at most a bound: the
// pivot searches visit positions from the top down and skip all whose keys cannot matter.
struct PositionTree {
    int64_t *node;  // node 1 the root; the leaf of position p at leaves + p
    int32_t leaves;
};

// The ordering's view of the active part, and its scratch for one step.
struct Active {
    FillinPool pool;
    LineStore cols, rows;
    int32_t *row_pos, *row_at;  // row id -> position, position -> row id
    int32_t *col_pos, *col_at;
    int32_t *mark;      // per row id: k + 1 for lower[k] during a step, -1 once finished
    uint8_t *col_done;  // per column id: finished
    int32_t *seen;      // per row id: the update that last met the row
    Placed *lower;      // the pivot column's active elements, by row position
    Placed *upper;      // the pivot row's active elements, by column position
    double *lower_real, *lower_imag;
    int32_t lower_count, upper_count, stamp;
    PositionTree zeros;      // 0 where the Markowitz product is 0, else 1
    PositionTree diagonals;  // the product where a usable diagonal stands, else INT64_MAX
};

constexpr int64_t NO_KEY = INT64_MAX;

static void tree_set(PositionTree *t, int32_t p, int64_t key)
{
    int32_t i = t->leaves + p;
    t->node[i] = key;
    for (i >>= 1; i >= 1; i >>= 1) {
        int64_t least = std::min(t->node[2 * i], t->node[2 * i + 1]);
        if (t->node[i] == least)
            break;
        t->node[i] = least;
    }
}

static int64_t tree_key(const PositionTree *t, int32_t p)
{
    return t->node[t->leaves + p];
}

// The highest position in lo..hi whose key is at most `bound`, or -1.
static int32_t tree_last_at_most(const PositionTree *t, int32_t lo, int32_t hi, int64_t bound)
{
    if (lo > hi)
        return -1;
    int32_t i = t->leaves + hi;
    for (;;) {
        if (t->node[i] <= bound) {
            while (i < t->leaves)
                i = t->node[2 * i + 1] <= bound ? 2 * i + 1 : 2 * i;
            int32_t p = i - t->leaves;
            return p >= lo ? p : -1;
        }
        // on to the subtree just left of this one
        while ((i & 1) == 0)
            i >>= 1;
        if (i == 1)
            return -1;
        i--;
    }
}

static bool tree_init(PositionTree *t, int32_t positions)
{
    t->leaves = 1;
    while (t->leaves < positions)
        t->leaves *= 2;
    t->node = static_cast<int64_t *>(vtmem_malloc(2 * size_t(t->leaves) * sizeof(int64_t)));
    if (!t->node)
        return false;
    std::fill(t->node, t->node + 2 * size_t(t->leaves), NO_KEY);
    return true;
}

static void store_free(LineStore *s)
{
    vtmem_free(&s->line);
    vtmem_free(&s->id);
    vtmem_free(&s->element);
}

// Moves the live lines, in id order, into fresh arrays of `capacity` entries.
static bool store_repack(LineStore *s, size_t capacity)
{
    int32_t *id = static_cast<int32_t *>(vtmem_malloc(capacity * sizeof(int32_t)));
    MatrixElement **element =
        static_cast<MatrixElement **>(vtmem_malloc(capacity * sizeof(MatrixElement *)));
    if (!id || !element) {
        vtmem_free(&id);
        vtmem_free(&element);
        return false;
    }
    size_t used = 0;
    for (int32_t k = 1; k < s->lines; k++) {
        Line *l = &s->line[k];
        if (l->capacity == 0)
            continue;
        if (l->count) {
            std::copy(s->id + l->start, s->id + l->start + l->count, id + used);
            std::copy(s->element + l->start, s->element + l->start + l->count, element + used);
        }
        l->start = used;
        used += size_t(l->capacity);
    }
    vtmem_free(&s->id);
    vtmem_free(&s->element);
    s->id = id;
    s->element = element;
    s->used = used;
    s->capacity = capacity;
    return true;
}

// Room for one more entry in line k.
static bool store_reserve(LineStore *s, int32_t k)
{
    Line *l = &s->line[k];
    if (l->count < l->capacity)
        return true;
    int32_t room = l->capacity < 2 ? 4 : 2 * l->capacity;
    if (s->used + size_t(room) > s->capacity) {
        size_t live = s->live - size_t(l->capacity) + size_t(room);
        if (!store_repack(s, 2 * live))
            return false;
    }
    std::copy(s->id + l->start, s->id + l->start + l->count, s->id + s->used);
    std::copy(s->element + l->start, s->element + l->start + l->count, s->element + s->used);
    s->live += size_t(room - l->capacity);
    l->start = s->used;
    l->capacity = room;
    s->used += size_t(room);
    return true;
}

static void store_push(LineStore *s, int32_t k, int32_t id, MatrixElement *e)
{
    Line *l = &s->line[k];
    s->id[l->start + l->count] = id;
    s->element[l->start + l->count] = e;
    l->count++;
}

static void store_drop(LineStore *s, int32_t k)
{
    s->live -= size_t(s->line[k].capacity);
    s->line[k].count = s->line[k].capacity = 0;
}

// Lines for every row (by_rows) or column from `step` on, from lists in order: the elements from
// the step on, with room for as many again.
static bool store_init(SparseMatrix *m, LineStore *s, int32_t step, bool by_rows)
{
    int32_t size = m->size;
    s->lines = size + 1;
    s->line = static_cast<Line *>(vtmem_zero(size_t(size) + 1, sizeof(Line)));
    if (!s->line)
        return false;
    size_t total = 0;
    for (int32_t k = step; k <= size; k++) {
        int32_t count = 0;
        if (by_rows) {
            for (MatrixElement *e = m->first_in_row[k]; e; e = e->next_in_row)
                count += e->col >= step;
        } else {
            for (MatrixElement *e = m->first_in_col[k]; e; e = e->next_in_col)
                count += e->row >= step;
        }
        s->line[k].start = total;
        s->line[k].capacity = 2 * count + 2;
        total += size_t(s->line[k].capacity);
    }
    s->live = s->used = total;
    s->capacity = total + total / 2 + 16;
    s->id = static_cast<int32_t *>(vtmem_malloc(s->capacity * sizeof(int32_t)));
    s->element = static_cast<MatrixElement **>(vtmem_malloc(s->capacity * sizeof(MatrixElement *)));
    if (!s->id || !s->element)
        return false;
    for (int32_t k = step; k <= size; k++) {
        if (by_rows) {
            for (MatrixElement *e = m->first_in_row[k]; e; e = e->next_in_row)
                if (e->col >= step)
                    store_push(s, k, e->col, e);
        } else {
            for (MatrixElement *e = m->first_in_col[k]; e; e = e->next_in_col)
                if (e->row >= step)
                    store_push(s, k, e->row, e);
        }
    }
    return true;
}

static void active_free(Active *a)
{
    store_free(&a->cols);
    store_free(&a->rows);
    vtmem_free(&a->row_pos);
    vtmem_free(&a->row_at);
    vtmem_free(&a->col_pos);
    vtmem_free(&a->col_at);
    vtmem_free(&a->mark);
    vtmem_free(&a->col_done);
    vtmem_free(&a->seen);
    vtmem_free(&a->lower);
    vtmem_free(&a->upper);
    vtmem_free(&a->lower_real);
    vtmem_free(&a->lower_imag);
    vtmem_free(&a->zeros.node);
    vtmem_free(&a->diagonals.node);
}

static void position_keys(SparseMatrix *m, Active *a, int32_t p);

// The lists are in order when ordering starts.
static bool active_init(SparseMatrix *m, Active *a, int32_t step)
{
    size_t n = size_t(m->size) + 1;
    a->row_pos = static_cast<int32_t *>(vtmem_zero(n, sizeof(int32_t)));
    a->row_at = static_cast<int32_t *>(vtmem_zero(n, sizeof(int32_t)));
    a->col_pos = static_cast<int32_t *>(vtmem_zero(n, sizeof(int32_t)));
    a->col_at = static_cast<int32_t *>(vtmem_zero(n, sizeof(int32_t)));
    a->mark = static_cast<int32_t *>(vtmem_zero(n, sizeof(int32_t)));
    a->col_done = static_cast<uint8_t *>(vtmem_zero(n, sizeof(uint8_t)));
    a->seen = static_cast<int32_t *>(vtmem_zero(n, sizeof(int32_t)));
    a->lower = static_cast<Placed *>(vtmem_zero(n, sizeof(Placed)));
    a->upper = static_cast<Placed *>(vtmem_zero(n, sizeof(Placed)));
    a->lower_real = static_cast<double *>(vtmem_zero(n, sizeof(double)));
    a->lower_imag = static_cast<double *>(vtmem_zero(n, sizeof(double)));
    bool ok = a->row_pos && a->row_at && a->col_pos && a->col_at && a->mark && a->col_done &&
              a->seen && a->lower && a->upper && a->lower_real && a->lower_imag &&
              tree_init(&a->zeros, m->size + 1) && tree_init(&a->diagonals, m->size + 1) &&
              store_init(m, &a->cols, step, false) && store_init(m, &a->rows, step, true);
    if (!ok) {
        active_free(a);
        m->error = E_NOMEM;
        return false;
    }
    for (int32_t i = 1; i <= m->size; i++) {
        a->row_pos[i] = a->row_at[i] = a->col_pos[i] = a->col_at[i] = i;
        if (i < step) {
            a->mark[i] = -1;
            a->col_done[i] = 1;
        } else {
            position_keys(m, a, i);
        }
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

// The pass is over: every element takes its final row and column, and the lists their order.
static void active_finish(SparseMatrix *m, Active *a)
{
    int32_t size = m->size;
    MatrixElement **heads = m->first_in_row;  // free: the rows are made again from the columns
    for (int32_t c = 1; c <= size; c++)
        heads[a->col_pos[c]] = m->first_in_col[c];
    for (int32_t p = 1; p <= size; p++) {
        m->first_in_col[p] = heads[p];
        for (MatrixElement *e = heads[p]; e; e = e->next_in_col) {
            e->row = a->row_pos[e->row];
            e->col = p;
        }
    }
    sparse_sort_lists(m);
    if (a->pool.chunks)
        place_fillins(m, &a->pool);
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

static void sparse_markowitz_products(SparseMatrix *m, int32_t step)
{
    m->singleton_count = 0;
    for (int32_t i = step; i <= m->size; i++) {
        m->markowitz_prod[i] = sparse_product(m->markowitz_row[i], m->markowitz_col[i]);
        if (m->markowitz_prod[i] == 0)
            m->singleton_count++;
    }
}

// The search keys of a position whose product or diagonal may have changed.
static void position_keys(SparseMatrix *m, Active *a, int32_t p)
{
    int32_t product = m->markowitz_prod[p];
    tree_set(&a->zeros, p, product == 0 ? 0 : 1);
    MatrixElement *d = m->diag[p];
    bool usable = d && !(sparse_magnitude(d) <= m->abs_threshold);
    tree_set(&a->diagonals, p, usable ? product : NO_KEY);
}

// After the step: the pivot column's elements below it and the pivot row's right of it.
static void sparse_update_markowitz(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t *mrow = m->markowitz_row, *mcol = m->markowitz_col;
    for (int32_t k = 0; k < a->lower_count; k++) {
        int32_t row = a->lower[k].pos;
        --mrow[row];
        m->markowitz_prod[row] = sparse_product(mrow[row], mcol[row]);
        if (mrow[row] == 0)
            m->singleton_count++;
    }
    for (int32_t k = 0; k < a->upper_count; k++) {
        int32_t col = a->upper[k].pos;
        --mcol[col];
        m->markowitz_prod[col] = sparse_product(mrow[col], mcol[col]);
        if (mcol[col] == 0 && mrow[col] != 0)
            m->singleton_count++;
    }
    // the products, and the diagonals' values, changed only on these positions
    for (int32_t k = 0; k < a->lower_count; k++)
        position_keys(m, a, a->lower[k].pos);
    for (int32_t k = 0; k < a->upper_count; k++)
        position_keys(m, a, a->upper[k].pos);
    tree_set(&a->zeros, step, NO_KEY);
    tree_set(&a->diagonals, step, NO_KEY);
}

static void fillin_markowitz(SparseMatrix *m, int32_t row, int32_t col)
{
    int32_t *mrow = m->markowitz_row, *mcol = m->markowitz_col;
    m->markowitz_prod[row] = sparse_product(++mrow[row], mcol[row]);
    if (mrow[row] == 1 && mcol[row] != 0)
        m->singleton_count--;
    m->markowitz_prod[col] = sparse_product(mrow[col], ++mcol[col]);
    if (mrow[col] != 0 && mcol[col] == 1)
        m->singleton_count--;
}

// A fill-in during ordering at the row and column given by id and position: it joins both
// lines and its column's list.
static MatrixElement *sparse_create_fillin(SparseMatrix *m, Active *a, const Placed &row,
                                           int32_t col_id, int32_t col_pos)
{
    if (!store_reserve(&a->cols, col_id) || !store_reserve(&a->rows, row.id))
        return nullptr;
    MatrixElement *e = pool_take(&a->pool);
    if (!e)
        e = sparse_alloc_fillin(m);
    if (!e)
        return nullptr;
    m->fillin_count++;
    if (row.pos == col_pos)
        m->diag[col_pos] = e;
    e->row = row.id;
    e->col = col_id;
    e->real = 0.0;
    e->imag = 0.0;
    e->next_in_col = m->first_in_col[col_id];
    m->first_in_col[col_id] = e;
    store_push(&a->cols, col_id, row.id, e);
    store_push(&a->rows, row.id, col_id, e);
    m->element_count++;
    fillin_markowitz(m, row.pos, col_pos);
    return e;
}

// ---- line scans ----

static double sparse_largest_in_col(MatrixElement *e)
{
    double largest = 0.0;
    for (; e; e = e->next_in_col) {
        double magnitude = sparse_magnitude(e);
        if (magnitude > largest)
            largest = magnitude;
    }
    return largest;
}

// Largest magnitude in the element's active column, the element's own row left out.
static double sparse_largest_in_col_except(Active *a, MatrixElement *pivot)
{
    const Line &l = a->cols.line[pivot->col];
    const int32_t *id = a->cols.id + l.start;
    MatrixElement *const *element = a->cols.element + l.start;
    double largest = 0.0;
    for (int32_t k = 0; k < l.count; k++) {
        double magnitude = sparse_magnitude(element[k]);
        if (magnitude > largest && id[k] != pivot->row)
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

// The active element of lowest row (column) position above `after` in the column (row) at
// position `pos`; `skip` leaves one element out.
static MatrixElement *first_active_in_col(Active *a, int32_t pos, int32_t after,
                                          const MatrixElement *skip)
{
    const Line &l = a->cols.line[a->col_at[pos]];
    const int32_t *id = a->cols.id + l.start;
    MatrixElement *const *element = a->cols.element + l.start;
    MatrixElement *first = nullptr;
    int32_t first_pos = 0;
    for (int32_t k = 0; k < l.count; k++) {
        int32_t row = a->row_pos[id[k]];
        if (element[k] != skip && row > after && (!first || row < first_pos)) {
            first = element[k];
            first_pos = row;
        }
    }
    return first;
}

// `after` is at least step - 1, which skips the finished columns; the walk drops their entries.
static MatrixElement *first_active_in_row(Active *a, int32_t pos, int32_t after,
                                          const MatrixElement *skip)
{
    Line &l = a->rows.line[a->row_at[pos]];
    int32_t *id = a->rows.id + l.start;
    MatrixElement **element = a->rows.element + l.start;
    MatrixElement *first = nullptr;
    int32_t first_pos = 0;
    for (int32_t k = 0; k < l.count; k++) {
        if (a->col_done[id[k]]) {
            l.count--;
            id[k] = id[l.count];
            element[k] = element[l.count];
            k--;
            continue;
        }
        int32_t col = a->col_pos[id[k]];
        if (element[k] != skip && col > after && (!first || col < first_pos)) {
            first = element[k];
            first_pos = col;
        }
    }
    return first;
}

// ---- pivot search ----
// Scans run from the highest position down, with entry size + 1 standing for the current step,
// so that the current diagonal is tried first and large products drift to the bottom. The
// trees take the scans straight to the positions that can matter.

static MatrixElement *sparse_search_singleton(SparseMatrix *m, Active *a, int32_t step)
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
        int32_t p = tree_last_at_most(&a->zeros, step, j, 0);
        return p < 0 ? step - 1 : p;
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

// Each candidate has a smaller product than the one before it: the tree finds the next one.
static MatrixElement *sparse_quick_search_diagonal(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t size = m->size;
    int64_t min_product = SP_MAX_PRODUCT;
    MatrixElement *chosen = nullptr;
    int32_t hi = size;
    for (int32_t i = step; i > 0; i = tree_last_at_most(&a->diagonals, step + 1, hi, min_product - 1)) {
        if (i != step)
            hi = i - 1;
        int64_t product = tree_key(&a->diagonals, i);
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
            if (in_row && in_col && a->col_pos[in_row->col] == a->row_pos[in_col->row]) {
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
static constexpr double NO_RATIO = HUGE_VAL;

static MatrixElement *sparse_search_diagonal(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t size = m->size;
    int64_t min_product = SP_MAX_PRODUCT;
    MatrixElement *chosen = nullptr;
    double accepted_ratio = NO_RATIO;
    int64_t ties = 0;
    int32_t hi = size;
    for (int32_t i = step; i > 0; i = tree_last_at_most(&a->diagonals, step + 1, hi, min_product)) {
        if (i != step)
            hi = i - 1;
        int64_t product = tree_key(&a->diagonals, i);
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
            if (ties >= min_product * SP_TIES_MULTIPLIER)
                return chosen;
        }
    }
    return chosen;
}

static bool by_pos(const Placed &x, const Placed &y)
{
    return x.pos < y.pos;
}

// Visits each active column's elements in row order.
static MatrixElement *sparse_search_entire(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t size = m->size;
    int32_t min_product = SP_MAX_PRODUCT;
    MatrixElement *chosen = nullptr, *largest_element = nullptr;
    double largest_seen = 0.0, accepted_ratio = NO_RATIO;
    int64_t ties = 0;
    Placed *sorted = a->lower;  // free until the elimination

    for (int32_t col = step; col <= size; col++) {
        const Line &l = a->cols.line[a->col_at[col]];
        double largest_in_col = 0.0;
        for (int32_t k = 0; k < l.count; k++) {
            MatrixElement *e = a->cols.element[l.start + k];
            int32_t id = a->cols.id[l.start + k];
            sorted[k] = {a->row_pos[id], id, e};
            double magnitude = sparse_magnitude(e);
            if (magnitude > largest_in_col)
                largest_in_col = magnitude;
        }
        if (largest_in_col == 0.0)
            continue;
        std::sort(sorted, sorted + l.count, by_pos);
        for (int32_t k = 0; k < l.count; k++) {
            MatrixElement *e = sorted[k].element;
            double magnitude = sparse_magnitude(e);
            if (magnitude > largest_seen) {
                largest_seen = magnitude;
                largest_element = e;
            }
            int32_t product = sparse_product(m->markowitz_row[sorted[k].pos], m->markowitz_col[col]);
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
// Only positions move: the elements keep their ids.

static void sparse_swap_rows(SparseMatrix *m, Active *a, int32_t row1, int32_t row2)
{
    std::swap(a->row_at[row1], a->row_at[row2]);
    a->row_pos[a->row_at[row1]] = row1;
    a->row_pos[a->row_at[row2]] = row2;
    if (m->work_vectors_allocated)
        std::swap(m->markowitz_row[row1], m->markowitz_row[row2]);
    std::swap(m->int_to_ext_row[row1], m->int_to_ext_row[row2]);
    m->ext_to_int_row[m->int_to_ext_row[row1]] = row1;
    m->ext_to_int_row[m->int_to_ext_row[row2]] = row2;
}

static void sparse_swap_cols(SparseMatrix *m, Active *a, int32_t col1, int32_t col2)
{
    std::swap(a->col_at[col1], a->col_at[col2]);
    a->col_pos[a->col_at[col1]] = col1;
    a->col_pos[a->col_at[col2]] = col2;
    if (m->work_vectors_allocated)
        std::swap(m->markowitz_col[col1], m->markowitz_col[col2]);
    std::swap(m->int_to_ext_col[col1], m->int_to_ext_col[col2]);
    m->ext_to_int_col[m->int_to_ext_col[col1]] = col1;
    m->ext_to_int_col[m->int_to_ext_col[col2]] = col2;
}

// Keeps the singleton count in step when a position's product changes between zero and nonzero.
static void adjust_singletons(SparseMatrix *m, int32_t old_product, int32_t new_product)
{
    if ((new_product == 0) != (old_product == 0)) {
        if (old_product == 0)
            m->singleton_count--;
        else
            m->singleton_count++;
    }
}

static MatrixElement *active_diag(Active *a, int32_t i)
{
    const Line &l = a->cols.line[a->col_at[i]];
    int32_t row = a->row_at[i];
    for (int32_t k = 0; k < l.count; k++)
        if (a->cols.id[l.start + k] == row)
            return a->cols.element[l.start + k];
    return nullptr;
}

static void sparse_exchange_rows_cols(SparseMatrix *m, Active *a, MatrixElement *pivot,
                                      int32_t step)
{
    int32_t row = a->row_pos[pivot->row], col = a->col_pos[pivot->col];
    m->pivot_orig_row = row;
    m->pivot_orig_col = col;
    if (row == step && col == step)
        return;

    int32_t *prod = m->markowitz_prod;
    if (row == col) {
        sparse_swap_rows(m, a, step, row);
        sparse_swap_cols(m, a, step, col);
        std::swap(prod[step], prod[row]);
        std::swap(m->diag[row], m->diag[step]);
    } else {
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
    position_keys(m, a, step);
    position_keys(m, a, row);
    position_keys(m, a, col);
}

// ---- elimination ----

// Takes the pivot's row and column out of the active part and gathers the elements below the
// pivot (by row) and right of it (by column).
static void gather_pivot_lines(Active *a, MatrixElement *pivot)
{
    int32_t pivot_row = pivot->row, pivot_col = pivot->col;
    const Line &col = a->cols.line[pivot_col];
    a->lower_count = 0;
    for (int32_t k = 0; k < col.count; k++) {
        int32_t id = a->cols.id[col.start + k];
        if (id != pivot_row)
            a->lower[a->lower_count++] = {a->row_pos[id], id, a->cols.element[col.start + k]};
    }
    const Line &row = a->rows.line[pivot_row];
    a->upper_count = 0;
    for (int32_t k = 0; k < row.count; k++) {
        int32_t id = a->rows.id[row.start + k];
        if (id != pivot_col && !a->col_done[id])
            a->upper[a->upper_count++] = {a->col_pos[id], id, a->rows.element[row.start + k]};
    }
    store_drop(&a->cols, pivot_col);
    store_drop(&a->rows, pivot_row);
    a->mark[pivot_row] = -1;
    a->col_done[pivot_col] = 1;
    std::sort(a->lower, a->lower + a->lower_count, by_pos);
    std::sort(a->upper, a->upper + a->upper_count, by_pos);
}

// Updates the active column of the pivot row's element `upper` (already scaled) with the
// marked pivot column, and drops the pivot row's entry from it: each lower row the column lacks
// gets a fill-in, created in increasing row order.
template <bool Complex>
static bool update_column(SparseMatrix *m, Active *a, const Placed &upper)
{
    int32_t stamp = ++a->stamp;
    double ur = upper.element->real, ui = upper.element->imag;
    const double *lr = a->lower_real, *li = a->lower_imag;
    Line &l = a->cols.line[upper.id];
    int32_t *id = a->cols.id + l.start;
    MatrixElement **element = a->cols.element + l.start;
    int32_t met = 0;
    for (int32_t k = 0; k < l.count; k++) {
        int32_t row = id[k];
        int32_t s = a->mark[row];
        if (s == 0)
            continue;
        if (s < 0) {  // the pivot row
            l.count--;
            id[k] = id[l.count];
            element[k] = element[l.count];
            k--;
            continue;
        }
        a->seen[row] = stamp;
        met++;
        MatrixElement *e = element[k];
        if (Complex) {
            e->real -= ur * lr[s - 1] - ui * li[s - 1];
            e->imag -= ur * li[s - 1] + ui * lr[s - 1];
        } else {
            e->real -= ur * lr[s - 1];
        }
    }
    if (met == a->lower_count)
        return true;
    for (int32_t k = 0; k < a->lower_count; k++) {
        const Placed &lower = a->lower[k];
        if (a->seen[lower.id] == stamp)
            continue;
        MatrixElement *e = sparse_create_fillin(m, a, lower, upper.id, upper.pos);
        if (!e)
            return false;
        if (Complex) {
            e->real -= ur * lr[k] - ui * li[k];
            e->imag -= ur * li[k] + ui * lr[k];
        } else {
            e->real -= ur * lr[k];
        }
    }
    return true;
}

// One step of the ordering's elimination with the pivot at (step, step).
template <bool Complex>
static void sparse_eliminate_step(SparseMatrix *m, Active *a, MatrixElement *pivot, int32_t step)
{
    gather_pivot_lines(a, pivot);
    if (Complex ? sparse_magnitude(pivot) == 0.0 : pivot->real == 0.0) {
        sparse_singular(m, step);
        return;
    }
    if (Complex)
        sparse_reciprocal(pivot->real, pivot->imag, &pivot->real, &pivot->imag);
    else
        pivot->real = 1.0 / pivot->real;
    double pr = pivot->real, pi = pivot->imag;

    for (int32_t k = 0; k < a->lower_count; k++) {
        const Placed &lower = a->lower[k];
        a->mark[lower.id] = k + 1;
        a->lower_real[k] = lower.element->real;
        a->lower_imag[k] = lower.element->imag;
    }
    bool ok = true;
    for (int32_t k = 0; k < a->upper_count && ok; k++) {
        MatrixElement *upper = a->upper[k].element;
        if (Complex) {
            double ur = upper->real * pr - upper->imag * pi;
            upper->imag = upper->real * pi + upper->imag * pr;
            upper->real = ur;
        } else {
            upper->real *= pr;
        }
        ok = update_column<Complex>(m, a, a->upper[k]);
    }
    for (int32_t k = 0; k < a->lower_count; k++)
        a->mark[a->lower[k].id] = 0;
    if (!ok)
        m->error = E_NOMEM;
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

// Orders from `step` on: pivot search, exchange, elimination; the resulting status.
static ErrorCode sparse_reorder_from(SparseMatrix *m, int32_t step, int diag_pivoting)
{
    sparse_count_markowitz(m, step);
    sparse_markowitz_products(m, step);
    m->lower_row_count = -1;

    Active a{};
    if (!active_init(m, &a, step))
        return m->error;
    for (; step <= m->size; step++) {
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
        sparse_update_markowitz(m, &a, step);
    }
    active_finish(m, &a);
    active_free(&a);
    return m->error;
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
    } else if (!m->rows_linked) {
        sparse_link_rows(m);
    }
    if (step <= size || m->needs_ordering) {
        if (!m->work_vectors_allocated)
            sparse_alloc_work_vectors(m);
        if (m->error != OK)
            return m->error;
        ErrorCode status = sparse_reorder_from(m, step, diag_pivoting);
        if (status == E_NOMEM || status == E_SINGULAR)
            return status;
    }
    m->needs_ordering = 0;
    m->reordered = 1;
    m->factored = 1;
    sparse_pack(m);
    return m->error;
}
