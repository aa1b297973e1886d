// Ordering over packed lines of the active submatrix: Markowitz pivot search with threshold
// pivoting and a preference for diagonal pivots, row and column exchanges, elimination with
// fill-ins.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"
#include "kernel/sparse/spsearch.h"

// ---- the state of one ordering pass ----
// Rows and columns keep, for the whole pass, the numbers they had when it began (their ids);
// an exchange moves only positions, which the maps translate, and the position-indexed arrays
// (Markowitz numbers and products, translations). The active submatrix is kept in packed lines:
// each active column lists its active elements with their values (row id, value, handle; in no
// order), each active row its elements' column ids, where the ids of finished columns stay until
// a walk of the row drops them. An element's value is final when it leaves the active part,
// and it goes then to one of two logs, written in order: the pivot and the elements below it
// by the pivot's column, and the pivot row's elements right of it, which so come to each column
// in row order. Elements are named by handles: those the matrix had by their records, which
// keep their ids meanwhile; the pass's fill-ins by their entries of the fill-in table, for they get records only when the pass ends. Then every element takes
// its final numbers and value from the logs, and the lists, diagonals and packed form are made
// again in order.

// A fill-in of the pass: its ids.
struct Fillin {
    int32_t row, col;
};

// An element that left the active part: the id of its row (in a column's log) or of its column
// (in the upper log), its handle and its final value.
struct Final {
    int32_t id;
    int32_t handle;
    double real;
};
struct FinalLog {
    Final *entry;
    int32_t *row;   // upper log: the element's row position
    double *imag;   // complex matrices
    size_t count, capacity;
};

// The lines of all rows, or of all columns, in one store: a line that outgrows its room moves to
// the end with twice the room, and a full store is copied, live lines only, into a larger one.
// Row lines keep only ids.
struct Line {
    uint32_t start;  // a store has fewer than 2^32 entries
    int32_t count;
    int32_t capacity;
};
struct LineStore {
    Line *line;           // by id
    int32_t *id;          // per entry: the other number's id
    int32_t *handle;      // per entry, in column lines
    double *real, *imag;  // per entry, in column lines; imag only for a complex matrix
    size_t used, capacity, live;
    int32_t lines;
};

// An element and where it stands: the pivot's lower elements with their values, the upper ones,
// and a column of the entire search with its magnitudes.
struct Placed {
    int32_t pos;
    int32_t id;      // of its row in the pivot column, of its column in the pivot row
    int32_t handle;
    double real, imag;
};

// An element of a column at the end of the pass: its final row, handle and value.
struct Placement {
    int32_t row;
    int32_t handle;
    double real, imag;
};

// The ordering's view of the active part, and its scratch for one step.
struct Active {
    LineStore cols, rows;
    MatrixElement **original;  // by handle, below `originals`
    Fillin *fill;              // by handle - originals
    MatrixElement **row_tail;  // per row: its last element so far, at the end
    Placement *column;         // one column's lower part, at the end: room for every row
    FinalLog tails, uppers;    // the two logs
    int32_t *tail_at, *tail_count;  // per column position: its part of the column log
    int32_t *stage;            // per column position: where its upper elements go at the end
    int32_t logged;            // positions up to this one have their part of the column log
    int32_t originals, fills, fill_capacity;
    int32_t *row_pos, *row_at;  // row id -> position, position -> row id
    int32_t *col_pos, *col_at;
    int32_t *diag_slot;  // per column id: the diagonal's entry in its line, or NONE
    int32_t *mark;       // per row id: k + 1 for lower[k] during a step, else 0
    uint8_t *col_done;   // per column id: finished
    Placed *lower;       // the pivot column's active elements
    Placed *upper;       // the pivot row's active elements
    double *lower_real, *lower_imag;  // of lower[k] at k + 1; entry 0 a zero for other rows
    int32_t *met;        // at k + 1: the update that last met lower[k]
    int32_t scratch;     // entries of the five above: more than the pivot's lines hold
    int32_t lower_count, upper_count, stamp, pivot_row;
    int32_t step;        // the step being taken
    int complex;
    PositionKeys keys;
};

// ---- line stores ----

static void store_free(LineStore *s)
{
    vtmem_free(&s->line);
    vtmem_free(&s->id);
    vtmem_free(&s->handle);
    vtmem_free(&s->real);
    vtmem_free(&s->imag);
}

// Arrays of `capacity` entries: ids only, or with handles and values.
static bool store_arrays(LineStore *fresh, size_t capacity, bool values, bool complex)
{
    if (capacity > UINT32_MAX)
        return false;
    fresh->id = static_cast<int32_t *>(vtmem_malloc(capacity * sizeof(int32_t)));
    bool ok = fresh->id != nullptr;
    if (values) {
        fresh->handle = static_cast<int32_t *>(vtmem_malloc(capacity * sizeof(int32_t)));
        fresh->real = static_cast<double *>(vtmem_malloc(capacity * sizeof(double)));
        ok = ok && fresh->handle && fresh->real;
    }
    if (values && complex) {
        fresh->imag = static_cast<double *>(vtmem_malloc(capacity * sizeof(double)));
        ok = ok && fresh->imag;
    }
    if (!ok) {
        vtmem_free(&fresh->id);
        vtmem_free(&fresh->handle);
        vtmem_free(&fresh->real);
        vtmem_free(&fresh->imag);
    }
    return ok;
}

// Copies `count` entries from one place to another (of the same or other arrays).
static void store_copy(const LineStore *from, size_t at, int32_t count, LineStore *to, size_t to_at)
{
    std::copy(from->id + at, from->id + at + count, to->id + to_at);
    if (from->handle) {
        std::copy(from->handle + at, from->handle + at + count, to->handle + to_at);
        std::copy(from->real + at, from->real + at + count, to->real + to_at);
    }
    if (from->imag)
        std::copy(from->imag + at, from->imag + at + count, to->imag + to_at);
}

// Moves the live lines, in id order, into fresh arrays of `capacity` entries.
static bool store_repack(LineStore *s, size_t capacity)
{
    LineStore fresh{};
    if (!store_arrays(&fresh, capacity, s->handle != nullptr, s->imag != nullptr))
        return false;
    size_t used = 0;
    for (int32_t k = 1; k < s->lines; k++) {
        Line *l = &s->line[k];
        if (l->capacity == 0)
            continue;
        store_copy(s, l->start, l->count, &fresh, used);
        l->start = uint32_t(used);
        used += size_t(l->capacity);
    }
    fresh.line = s->line;
    fresh.used = used;
    fresh.capacity = capacity;
    fresh.live = s->live;
    fresh.lines = s->lines;
    s->line = nullptr;
    store_free(s);
    *s = fresh;
    return true;
}

// Room for `more` entries in line k.
static bool store_reserve(LineStore *s, int32_t k, int32_t more = 1)
{
    Line *l = &s->line[k];
    if (l->count + more <= l->capacity)
        return true;
    int32_t room = std::max(l->capacity < 2 ? 4 : 2 * l->capacity, l->count + more);
    if (s->used + size_t(room) > s->capacity) {
        size_t live = s->live - size_t(l->capacity) + size_t(room);
        if (!store_repack(s, 2 * live))
            return false;
    }
    store_copy(s, l->start, l->count, s, s->used);
    s->live += size_t(room - l->capacity);
    l->start = uint32_t(s->used);
    l->capacity = room;
    s->used += size_t(room);
    return true;
}

// Appends an entry to a line with room for it; the entry's index in its line.
static int32_t store_push(LineStore *s, int32_t k, int32_t id, int32_t handle, double real,
                          double imag)
{
    Line *l = &s->line[k];
    size_t at = l->start + size_t(l->count);
    s->id[at] = id;
    if (s->handle) {
        s->handle[at] = handle;
        s->real[at] = real;
    }
    if (s->imag)
        s->imag[at] = imag;
    return l->count++;
}

// Takes entry k out of the line by moving the last entry into its place.
static void store_remove(LineStore *s, int32_t line, int32_t k)
{
    Line *l = &s->line[line];
    size_t last = l->start + size_t(--l->count), at = l->start + size_t(k);
    s->id[at] = s->id[last];
    if (s->handle) {
        s->handle[at] = s->handle[last];
        s->real[at] = s->real[last];
    }
    if (s->imag)
        s->imag[at] = s->imag[last];
}

static void store_drop(LineStore *s, int32_t k)
{
    s->live -= size_t(s->line[k].capacity);
    s->line[k].count = s->line[k].capacity = 0;
}

static double line_magnitude(const LineStore *s, size_t at)
{
    return std::fabs(s->real[at]) + (s->imag ? std::fabs(s->imag[at]) : 0.0);
}

// Sorts by a key that no two entries share; the short runs, by far the most, by insertion.
template <typename T, typename Key>
static void sort_by(T *first, T *last, Key key)
{
    if (last - first > 16) {
        std::sort(first, last, [key](const T &x, const T &y) { return key(x) < key(y); });
        return;
    }
    for (T *p = first + 1; p < last; p++)
        for (T *q = p; q > first && key(q[-1]) > key(*q); q--)
            std::swap(q[-1], q[0]);
}

// ---- the pass's state ----

static void log_free(FinalLog *log)
{
    vtmem_free(&log->entry);
    vtmem_free(&log->row);
    vtmem_free(&log->imag);
}

static void active_free_lines(Active *a)
{
    store_free(&a->cols);
    store_free(&a->rows);
    vtmem_free(&a->row_at);
    vtmem_free(&a->diag_slot);
    vtmem_free(&a->mark);
    vtmem_free(&a->col_done);
    vtmem_free(&a->lower);
    vtmem_free(&a->upper);
    vtmem_free(&a->lower_real);
    vtmem_free(&a->lower_imag);
    vtmem_free(&a->met);
    keys_free(&a->keys);
}

static void active_free(Active *a)
{
    active_free_lines(a);
    vtmem_free(&a->col_at);
    vtmem_free(&a->original);
    vtmem_free(&a->fill);
    log_free(&a->tails);
    log_free(&a->uppers);
    vtmem_free(&a->tail_at);
    vtmem_free(&a->tail_count);
    vtmem_free(&a->stage);
    vtmem_free(&a->row_tail);
    vtmem_free(&a->column);
    vtmem_free(&a->row_pos);
    vtmem_free(&a->col_pos);
}

// Room for `more` fill-ins in the table.
static bool fill_reserve(Active *a, int32_t more = 1)
{
    if (int64_t(a->fills) + more <= a->fill_capacity)
        return true;
    int64_t wanted = std::max(2 * int64_t(a->fill_capacity) + 1024, int64_t(a->fills) + more);
    int64_t capacity = std::min(wanted, int64_t(INT32_MAX) - a->originals);
    if (capacity < int64_t(a->fills) + more)
        return false;
    Fillin *fill = static_cast<Fillin *>(vtmem_realloc(a->fill, size_t(capacity) * sizeof(Fillin)));
    if (!fill)
        return false;
    a->fill = fill;
    a->fill_capacity = int32_t(capacity);
    return true;
}

static int32_t handle_row(const Active *a, int32_t h)
{
    return h < a->originals ? a->original[h]->row : a->fill[h - a->originals].row;
}

static int32_t handle_col(const Active *a, int32_t h)
{
    return h < a->originals ? a->original[h]->col : a->fill[h - a->originals].col;
}

// ---- the logs ----

// Room for `more` entries; a log keeps fewer entries than the matrix has elements.
static bool log_reserve(FinalLog *log, size_t more, bool rows, bool complex)
{
    if (log->count + more <= log->capacity)
        return true;
    size_t capacity = std::max({2 * log->capacity, log->count + more, size_t(1024)});
    auto grow = [capacity](auto *&array) {
        auto *grown = static_cast<std::remove_reference_t<decltype(array)>>(
            vtmem_realloc(array, capacity * sizeof(*array)));
        if (grown)
            array = grown;
        return grown != nullptr;
    };
    if (!grow(log->entry) || (rows && !grow(log->row)) || (complex && !grow(log->imag)))
        return false;
    log->capacity = capacity;
    return true;
}

// An element leaves the active part with its final value, into a log with room for it.
static size_t log_push(FinalLog *log, int32_t id, int32_t handle, double real, double imag)
{
    size_t at = log->count++;
    log->entry[at] = {id, handle, real};
    if (log->imag)
        log->imag[at] = imag;
    return at;
}

static void log_value(FinalLog *log, size_t at, double real, double imag)
{
    log->entry[at].real = real;
    if (log->imag)
        log->imag[at] = imag;
}

// An element that stays in the matrix's own order (the old pivots of a pass that restarts
// mid-way) goes to the logs as it is: a column before the restart whole to the column log, the
// rows before it in later columns to the upper log. False when the logs find no memory.
static bool log_kept(Active *a, MatrixElement *e, int32_t handle, int32_t col, int32_t step)
{
    bool upper = col >= step;
    FinalLog *log = upper ? &a->uppers : &a->tails;
    if (!log_reserve(log, 1, upper, a->complex))
        return false;
    size_t at = log_push(log, upper ? col : e->row, handle, e->real, e->imag);
    if (upper)
        log->row[at] = e->row;
    else
        a->tail_count[col]++;
    return true;
}

// Room in the step's scratch for a line of `count` entries.
static bool scratch_reserve(Active *a, int32_t count)
{
    if (count < a->scratch)
        return true;
    int32_t entries = std::max(count + 1, 2 * a->scratch);
    auto grow = [entries](auto *&array) {
        auto *grown = static_cast<std::remove_reference_t<decltype(array)>>(
            vtmem_realloc(array, size_t(entries) * sizeof(*array)));
        if (grown)
            array = grown;
        return grown != nullptr;
    };
    if (!grow(a->lower) || !grow(a->upper) || !grow(a->lower_real) || !grow(a->lower_imag) ||
        !grow(a->met))
        return false;
    a->scratch = entries;
    return true;
}

// Handles for the elements the matrix has and the Markowitz numbers, from one walk of the
// column lists that lays the active elements out in the column lines one after another; the
// row lines then from the column lines.
static bool active_init(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t size = m->size;
    size_t n = size_t(size) + 1;
    a->complex = m->complex;
    auto take = [n](auto *&array) {
        array = static_cast<std::remove_reference_t<decltype(array)>>(vtmem_calloc(n, sizeof(*array)));
        return array != nullptr;
    };
    a->originals = m->element_count;
    size_t room = size_t(a->originals) + size_t(a->originals) / 4 + 16;
    a->original = static_cast<MatrixElement **>(vtmem_malloc(size_t(a->originals + 1) * sizeof(MatrixElement *)));
    a->cols.line = static_cast<Line *>(vtmem_calloc(n, sizeof(Line)));
    a->rows.line = static_cast<Line *>(vtmem_calloc(n, sizeof(Line)));
    a->cols.lines = a->rows.lines = size + 1;
    bool ok = take(a->row_pos) && take(a->row_at) && take(a->col_pos) && take(a->col_at) &&
              take(a->diag_slot) && take(a->mark) && take(a->col_done) &&
              take(a->row_tail) && take(a->column) && take(a->tail_at) && take(a->tail_count) &&
              take(a->stage) && a->original && a->cols.line && a->rows.line &&
              fill_reserve(a) && keys_init(&a->keys, size + 1) &&
              store_arrays(&a->cols, room, true, m->complex);
    int32_t *mrow = m->markowitz_row, *mcol = m->markowitz_col;
    for (int32_t i = 1; ok && i <= size; i++) {
        a->row_pos[i] = a->row_at[i] = a->col_pos[i] = a->col_at[i] = i;
        a->diag_slot[i] = NONE;
        if (i < step)
            a->col_done[i] = 1;
        else
            mrow[i] = -1;  // the pivot itself does not count
    }
    int32_t handle = 0;
    size_t used = 0;
    LineStore *cols = &a->cols;
    for (int32_t col = 1; ok && col <= size; col++) {
        Line *l = &cols->line[col];
        l->start = uint32_t(used);
        if (col < step)
            a->tail_at[col] = int32_t(a->tails.count);
        for (MatrixElement *e = m->first_in_col[col]; e && handle < a->originals; e = e->next_in_col) {
            a->original[handle] = e;
            e->col = col;
            if (col < step || e->row < step) {
                ok = ok && log_kept(a, e, handle, col, step);
                handle++;
                continue;
            }
            cols->id[used] = e->row;
            cols->handle[used] = handle++;
            cols->real[used] = e->real;
            if (cols->imag)
                cols->imag[used] = e->imag;
            if (e->row == col)
                a->diag_slot[col] = int32_t(used - l->start);
            mrow[e->row]++;
            used++;
        }
        l->count = l->capacity = int32_t(used - l->start);
        if (col >= step)
            mcol[col] = l->count - 1;
    }
    a->originals = handle;
    a->logged = step - 1;
    cols->live = cols->used = used;
    cols->capacity = room;

    // the row lines, each entry in column order as the walk of the lists gave them
    size_t total = 0;
    for (int32_t row = step; ok && row <= size; row++) {
        a->rows.line[row].start = uint32_t(total);
        a->rows.line[row].capacity = mrow[row] + 1;
        total += size_t(mrow[row] + 1);
    }
    a->rows.live = a->rows.used = total;
    a->rows.capacity = total + total / 4 + 16;
    ok = ok && store_arrays(&a->rows, a->rows.capacity, false, false);
    for (int32_t col = step; ok && col <= size; col++) {
        const Line &l = cols->line[col];
        for (int32_t k = 0; k < l.count; k++)
            store_push(&a->rows, cols->id[l.start + k], col, NONE, 0.0, 0.0);
    }
    int32_t longest = 0;
    for (int32_t i = step; ok && i <= size; i++)
        longest = std::max({longest, mrow[i] + 1, mcol[i] + 1});
    ok = ok && scratch_reserve(a, longest);
    if (!ok) {
        active_free(a);
        m->error = E_NOMEM;
        return false;
    }
    sparse_markowitz_products(m, step);
    return true;
}

// Links an element into the lists at its final place: below the last element of its column,
// right of the last of its row.
static void place(SparseMatrix *m, MatrixElement **row_tail, MatrixElement ***link, MatrixElement *e,
                  int32_t row, int32_t col)
{
    e->row = row;
    e->col = col;
    **link = e;
    *link = &e->next_in_col;
    e->next_in_row = nullptr;
    if (row_tail[row])
        row_tail[row]->next_in_row = e;
    else
        m->first_in_row[row] = e;
    row_tail[row] = e;
    if (row == col)
        m->diag[col] = e;
}

// Without room for the packed form the elements are put in order through their lists alone:
// each, with its final numbers and value, to the front of its row's list (fill-ins take their
// records as they come); then, rows from the last, each to the front of its column's list,
// which so comes in row order; then, columns from the last, to the front of its row's again.
static void put_unpacked(SparseMatrix *m, Active *a, int32_t row, int32_t col, int32_t handle,
                         double real, double imag, int32_t *missing)
{
    MatrixElement *e;
    if (handle < a->originals) {
        e = a->original[handle];
    } else {
        e = *missing ? nullptr : sparse_alloc_fillin(m);
        if (!e) {
            ++*missing;
            return;
        }
    }
    e->real = real;
    if (a->complex)
        e->imag = imag;
    e->row = row;
    e->col = col;
    e->next_in_row = m->first_in_row[row];
    m->first_in_row[row] = e;
}

static void finish_unpacked(SparseMatrix *m, Active *a, int32_t missing)
{
    int32_t size = m->size;
    for (int32_t c = 1; c <= size; c++) {
        const Final *tail = a->tails.entry + a->tail_at[c];
        for (int32_t j = 0; j < a->tail_count[c]; j++)
            put_unpacked(m, a, a->row_pos[tail[j].id], c, tail[j].handle, tail[j].real,
                         a->complex ? a->tails.imag[a->tail_at[c] + j] : 0.0, &missing);
    }
    const FinalLog &up = a->uppers;
    for (size_t j = 0; j < up.count; j++)
        put_unpacked(m, a, up.row[j], a->col_pos[up.entry[j].id], up.entry[j].handle,
                     up.entry[j].real, a->complex ? up.imag[j] : 0.0, &missing);
    sparse_cols_from_rows(m);
    sparse_rows_from_cols(m);
    for (int32_t c = 1; c <= size; c++)
        for (MatrixElement *e = m->first_in_col[c]; e && e->row <= c; e = e->next_in_col)
            if (e->row == c)
                m->diag[c] = e;
    if (missing) {
        m->error = E_NOMEM;
        m->fillin_count -= missing;
        m->element_count -= missing;
    }
}

// The pass is over. A pass cut short gives the columns still active to the column log as they
// stand, and the lines are freed. Then, in the packed form's arrays: the upper log by columns
// in the final order (each column's rows in order, as the log has them), and column by column
// its part of the column log, sorted by row; from these every element takes its final row,
// column and value, each fill-in its record (taken in column order, so that solves and
// refactorisations walk them through memory in order), and the lists, diagonals and packed form
// are made again. Fill-ins that find no memory are left out.
static void active_finish(SparseMatrix *m, Active *a)
{
    int32_t size = m->size;
    MatrixElement **row_tail = a->row_tail;
    for (int32_t i = 1; i <= size; i++)
        m->first_in_col[i] = m->first_in_row[i] = m->diag[i] = row_tail[i] = nullptr;
    size_t left = 0;
    for (int32_t c = a->logged + 1; c <= size; c++)
        left += size_t(a->cols.line[a->col_at[c]].count);
    bool logged = log_reserve(&a->tails, left, false, a->complex);
    int32_t missing = 0;
    if (!logged)
        sparse_reserve_fillins(m, a->fills);
    for (int32_t c = a->logged + 1; c <= size; c++) {
        const Line &l = a->cols.line[a->col_at[c]];
        a->tail_at[c] = int32_t(a->tails.count);
        a->tail_count[c] = logged ? l.count : 0;
        for (int32_t k = 0; k < l.count; k++) {
            size_t at = l.start + size_t(k);
            double re = a->cols.real[at], im = a->complex ? a->cols.imag[at] : 0.0;
            if (logged)
                log_push(&a->tails, a->cols.id[at], a->cols.handle[at], re, im);
            else  // straight to the lists, before the lines go
                put_unpacked(m, a, a->row_pos[a->cols.id[at]], c, a->cols.handle[at], re, im,
                             &missing);
        }
    }
    active_free_lines(a);
    m->rows_linked = 1;
    if (size == 0)
        return;
    if (!logged || !sparse_pack_reserve(m, m->element_count)) {
        if (logged)
            sparse_reserve_fillins(m, a->fills);
        finish_unpacked(m, a, missing);
        return;
    }

    // the upper log by columns: a column's first entry at stage[c], as it is reached
    const FinalLog &up = a->uppers;
    int32_t *stage = a->stage;
    for (int32_t c = 1; c <= size; c++)
        stage[c] = 0;
    for (size_t j = 0; j < up.count; j++)
        stage[a->col_pos[up.entry[j].id]]++;
    int32_t k = 0;
    for (int32_t c = 1; c <= size; c++) {
        int32_t n = stage[c];
        stage[c] = k;
        k += n + a->tail_count[c];
    }
    int32_t *staged_row = m->packed_row, *staged_handle = m->packed_upper_pos;
    double *value = m->packed_value;
    const bool complex = a->complex;
    for (size_t j = 0; j < up.count; j++) {
        int32_t at = stage[a->col_pos[up.entry[j].id]]++;
        staged_row[at] = up.row[j];
        staged_handle[at] = up.entry[j].handle;
        if (complex) {
            value[2 * at] = up.entry[j].real;
            value[2 * at + 1] = up.imag[j];
        } else {
            value[at] = up.entry[j].real;
        }
    }

    // column by column, written over what was staged for it
    sparse_reserve_fillins(m, a->fills);
    bool pack = true;
    int32_t from = 0;
    k = 0;
    Placement *column = a->column;
    for (int32_t c = 1; c <= size; c++) {
        int32_t uppers = stage[c] - from, n = a->tail_count[c];
        const Final *tail = a->tails.entry + a->tail_at[c];
        for (int32_t j = 0; j < n; j++)
            column[j] = {a->row_pos[tail[j].id], tail[j].handle, tail[j].real,
                         complex ? a->tails.imag[a->tail_at[c] + j] : 0.0};
        sort_by(column, column + n, [](const Placement &x) { return x.row; });
        if (pack) {
            m->packed_col_start[c] = k;
            m->packed_diag[c] = -1;
        }
        MatrixElement **link = &m->first_in_col[c];
        for (int32_t j = 0; j < uppers + n; j++) {
            int32_t row, handle;
            double re, im = 0.0;
            if (j < uppers) {
                int32_t at = from + j;
                row = staged_row[at];
                handle = staged_handle[at];
                re = complex ? value[2 * at] : value[at];
                if (complex)
                    im = value[2 * at + 1];
            } else {
                const Placement &p = column[j - uppers];
                row = p.row;
                handle = p.handle;
                re = p.real;
                im = p.imag;
            }
            MatrixElement *e;
            if (handle < a->originals) {
                e = a->original[handle];
            } else {
                e = missing ? nullptr : sparse_alloc_fillin(m);
                if (!e) {
                    missing++;
                    continue;
                }
            }
            e->real = re;
            if (complex)
                e->imag = im;
            place(m, row_tail, &link, e, row, c);
            if (!pack)
                continue;
            // k trails the staged entries: what it overwrites has been read
            if (row == c)
                m->packed_diag[c] = k;
            m->packed_row[k] = row;
            m->packed_element[k] = e;
            if (complex) {
                value[2 * k] = re;
                value[2 * k + 1] = im;
            } else {
                value[k] = re;
            }
            k++;
        }
        *link = nullptr;
        from += uppers + n;
        pack = pack && m->packed_diag[c] >= 0;
    }
    if (missing) {
        m->error = E_NOMEM;
        m->fillin_count -= missing;
        m->element_count -= missing;
    } else if (pack) {
        m->packed_col_start[size + 1] = k;
        m->packed_count = k;
        sparse_pack_complete(m);
    }
}

// ---- Markowitz numbers ----

void sparse_markowitz_products(SparseMatrix *m, int32_t step)
{
    m->singleton_count = 0;
    for (int32_t i = step; i <= m->size; i++) {
        m->markowitz_prod[i] = sparse_product(m->markowitz_row[i], m->markowitz_col[i]);
        if (m->markowitz_prod[i] == 0)
            m->singleton_count++;
    }
}

// The diagonal of a position as a handle, or NONE; and its magnitude.
static int32_t diag_handle(const Active *a, int32_t pos)
{
    int32_t col = a->col_at[pos];
    return a->diag_slot[col] == NONE
               ? NONE
               : a->cols.handle[a->cols.line[col].start + size_t(a->diag_slot[col])];
}

static double diag_magnitude(const Active *a, int32_t pos)
{
    int32_t col = a->col_at[pos];
    return line_magnitude(&a->cols, a->cols.line[col].start + size_t(a->diag_slot[col]));
}

// Where the active element of a row id stands in the line of a column id, which has it.
static size_t col_entry(const Active *a, int32_t col, int32_t row)
{
    size_t at = a->cols.line[col].start;
    while (a->cols.id[at] != row)
        at++;
    return at;
}

// Likewise for an element by its handle; the walk is needed only for elements reached through
// their rows.
static size_t entry_of(const Active *a, int32_t handle)
{
    return col_entry(a, handle_col(a, handle), handle_row(a, handle));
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
        keys_touch(&a->keys, a->lower[k].pos);
    for (int32_t k = 0; k < a->upper_count; k++)
        keys_touch(&a->keys, a->upper[k].pos);
    keys_touch(&a->keys, step);
}

void fillin_markowitz(SparseMatrix *m, int32_t row, int32_t col)
{
    int32_t *mrow = m->markowitz_row, *mcol = m->markowitz_col;
    m->markowitz_prod[row] = sparse_product(++mrow[row], mcol[row]);
    if (mrow[row] == 1 && mcol[row] != 0)
        m->singleton_count--;
    m->markowitz_prod[col] = sparse_product(mrow[col], ++mcol[col]);
    if (mrow[col] != 0 && mcol[col] == 1)
        m->singleton_count--;
}

// ---- line scans ----

double sparse_largest_in_col(MatrixElement *e)
{
    double largest = 0.0;
    for (; e; e = e->next_in_col) {
        double magnitude = sparse_magnitude(e);
        if (magnitude > largest)
            largest = magnitude;
    }
    return largest;
}

// Largest magnitude in the element's active column, its own row left out; its own magnitude
// goes to `own`.
static double sparse_largest_in_col_except(const Active *a, int32_t handle, double *own)
{
    int32_t row = handle_row(a, handle);
    const Line &l = a->cols.line[handle_col(a, handle)];
    double largest = 0.0;
    for (int32_t k = 0; k < l.count; k++) {
        double magnitude = line_magnitude(&a->cols, l.start + size_t(k));
        if (a->cols.id[l.start + k] == row)
            *own = magnitude;
        else if (magnitude > largest)
            largest = magnitude;
    }
    return largest;
}

// The active element of lowest row (column) position above `after` in the column (row) at
// position `pos`; `skip` leaves one element out.
static int32_t first_active_in_col(Active *a, int32_t pos, int32_t after, int32_t skip)
{
    const Line &l = a->cols.line[a->col_at[pos]];
    int32_t first = NONE, first_pos = 0;
    for (int32_t k = 0; k < l.count; k++) {
        size_t at = l.start + size_t(k);
        int32_t row = a->row_pos[a->cols.id[at]];
        if (a->cols.handle[at] != skip && row > after && (first == NONE || row < first_pos)) {
            first = a->cols.handle[at];
            first_pos = row;
        }
    }
    return first;
}

// `after` is at least step - 1, which skips the finished columns; the walk drops their ids.
static int32_t first_active_in_row(Active *a, int32_t pos, int32_t after, int32_t skip)
{
    int32_t row = a->row_at[pos];
    int32_t skip_col = skip == NONE ? 0 : handle_col(a, skip);
    const Line &l = a->rows.line[row];
    int32_t first = 0, first_pos = 0;
    for (int32_t k = 0; k < l.count; k++) {
        int32_t id = a->rows.id[l.start + k];
        if (a->col_done[id]) {
            store_remove(&a->rows, row, k--);
            continue;
        }
        int32_t col = a->col_pos[id];
        if (id != skip_col && col > after && (!first || col < first_pos)) {
            first = id;
            first_pos = col;
        }
    }
    return first ? a->cols.handle[col_entry(a, first, row)] : NONE;
}

// Visits each active column's elements in row order.
static int32_t sparse_search_entire(SparseMatrix *m, Active *a, int32_t step)
{
    int32_t size = m->size;
    Candidate<int32_t> c{NONE};
    int32_t largest_element = NONE;
    double largest_seen = 0.0;
    for (int32_t col = step; col <= size; col++) {
        const Line &l = a->cols.line[a->col_at[col]];
        if (!scratch_reserve(a, l.count)) {
            m->error = E_NOMEM;
            return NONE;
        }
        Placed *sorted = a->lower;  // free until the elimination; the magnitude as its value
        double largest_in_col = 0.0;
        for (int32_t k = 0; k < l.count; k++) {
            size_t at = l.start + size_t(k);
            double magnitude = line_magnitude(&a->cols, at);
            sorted[k] = {a->row_pos[a->cols.id[at]], a->cols.id[at], a->cols.handle[at], magnitude, 0.0};
            if (magnitude > largest_in_col)
                largest_in_col = magnitude;
        }
        if (largest_in_col == 0.0)
            continue;
        sort_by(sorted, sorted + l.count, [](const Placed &x) { return x.pos; });
        for (int32_t k = 0; k < l.count; k++) {
            int32_t e = sorted[k].handle;
            double magnitude = sorted[k].real;
            if (magnitude > largest_seen) {
                largest_seen = magnitude;
                largest_element = e;
            }
            int32_t product = sparse_product(m->markowitz_row[sorted[k].pos], m->markowitz_col[col]);
            if (product <= c.min_product && magnitude > m->rel_threshold * largest_in_col &&
                magnitude > m->abs_threshold) {
                if (c.offer(e, product, largest_in_col / magnitude))
                    return c.chosen;
            }
        }
    }
    if (c.chosen != NONE)
        return c.chosen;
    if (largest_seen == 0.0) {
        m->error = E_SINGULAR;
        return NONE;
    }
    m->error = OK;  // a small pivot is accepted
    return largest_element;
}

// ---- exchanges ----
// Only positions move: the elements keep their ids, the diagonals their entries by column id.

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
void adjust_singletons(SparseMatrix *m, int32_t old_product, int32_t new_product)
{
    if ((new_product == 0) != (old_product == 0)) {
        if (old_product == 0)
            m->singleton_count--;
        else
            m->singleton_count++;
    }
}

// Finds the diagonal of position i again.
static void active_diag(Active *a, int32_t i)
{
    int32_t col = a->col_at[i], row = a->row_at[i];
    const Line &l = a->cols.line[col];
    a->diag_slot[col] = NONE;
    for (int32_t k = 0; k < l.count; k++)
        if (a->cols.id[l.start + k] == row) {
            a->diag_slot[col] = k;
            return;
        }
}

// What the shared pivot searches and exchanges read of this ordering.
struct LineOps {
    using Active = ::Active;
    using Ref = int32_t;  // a handle
    static constexpr Ref none = NONE;
    static Ref diag(const SparseMatrix *, const Active *a, int32_t pos) { return diag_handle(a, pos); }
    static double diag_magnitude(const SparseMatrix *, const Active *a, int32_t pos)
    {
        return ::diag_magnitude(a, pos);
    }
    static double magnitude(const SparseMatrix *, const Active *a, Ref h)
    {
        return line_magnitude(&a->cols, entry_of(a, h));
    }
    static Ref first_in_col(const SparseMatrix *, Active *a, int32_t pos, int32_t after, Ref skip)
    {
        return first_active_in_col(a, pos, after, skip);
    }
    static Ref first_in_row(const SparseMatrix *, Active *a, int32_t pos, int32_t after, Ref skip)
    {
        return first_active_in_row(a, pos, after, skip);
    }
    static int32_t row_pos(const Active *a, Ref h) { return a->row_pos[handle_row(a, h)]; }
    static int32_t col_pos(const Active *a, Ref h) { return a->col_pos[handle_col(a, h)]; }
    static double largest_except(const SparseMatrix *, const Active *a, Ref h, double *own)
    {
        return sparse_largest_in_col_except(a, h, own);
    }
    static Ref search_entire(SparseMatrix *m, Active *a, int32_t step) { return sparse_search_entire(m, a, step); }
    static void swap_rows(SparseMatrix *m, Active *a, int32_t i, int32_t j) { sparse_swap_rows(m, a, i, j); }
    static void swap_cols(SparseMatrix *m, Active *a, int32_t i, int32_t j) { sparse_swap_cols(m, a, i, j); }
    static void swap_diagonals(SparseMatrix *, Active *, int32_t, int32_t) {}  // they move with their lines
    static void find_diagonal(SparseMatrix *, Active *a, int32_t pos) { active_diag(a, pos); }
};

// ---- elimination ----

// Takes the pivot's row and column out of the active part and gathers the elements below the
// pivot (with their values, which are final) and right of it, in no order: neither the values
// nor the Markowitz numbers depend on the order of a step's updates. The pivot's column goes to
// the column log, the pivot first, whose value the step gives it; the upper log gets room for
// the pivot row. The pivot's value is returned.
static bool gather_pivot_lines(Active *a, int32_t pivot, double *pr, double *pi)
{
    int32_t pivot_row = handle_row(a, pivot), pivot_col = handle_col(a, pivot);
    const LineStore &cols = a->cols;
    const Line &col = cols.line[pivot_col];
    int32_t row_count = a->rows.line[pivot_row].count;
    if (!scratch_reserve(a, std::max(col.count, row_count)) ||
        !log_reserve(&a->tails, size_t(col.count), false, a->complex) ||
        !log_reserve(&a->uppers, size_t(row_count), true, a->complex))
        return false;
    int32_t step = a->step;
    a->tail_at[step] = int32_t(log_push(&a->tails, pivot_row, pivot, 0.0, 0.0));
    a->tail_count[step] = col.count;
    a->logged = step;
    a->lower_count = 0;
    for (int32_t k = 0; k < col.count; k++) {
        size_t at = col.start + size_t(k);
        int32_t id = cols.id[at], handle = cols.handle[at];
        double re = cols.real[at], im = a->complex ? cols.imag[at] : 0.0;
        if (id == pivot_row) {
            *pr = re;
            *pi = im;
        } else {
            log_push(&a->tails, id, handle, re, im);
            a->lower[a->lower_count++] = {a->row_pos[id], id, handle, re, im};
        }
    }
    const Line &row = a->rows.line[pivot_row];
    a->upper_count = 0;
    for (int32_t k = 0; k < row.count; k++) {
        int32_t id = a->rows.id[row.start + k];
        if (id != pivot_col && !a->col_done[id])
            a->upper[a->upper_count++] = {a->col_pos[id], id, NONE, 0.0, 0.0};
    }
    store_drop(&a->cols, pivot_col);
    store_drop(&a->rows, pivot_row);
    a->col_done[pivot_col] = 1;
    for (int32_t k = 0; k < a->lower_count; k++) {
        a->lower_real[k + 1] = a->lower[k].real;
        a->lower_imag[k + 1] = a->lower[k].imag;
    }
    a->pivot_row = pivot_row;
    return true;
}

// The fill-ins of one column update, at the lower rows the update did not meet, with their first
// values: they join the column's line (room made once for all), their rows' lines and the
// fill-in table. The column's Markowitz number grows once by their count; the singleton count
// follows each change of a product between zero and nonzero, so it ends as one at a time would
// leave it.
template <bool Complex>
static bool add_fillins(SparseMatrix *m, Active *a, const Placed &upper, double ur, double ui,
                        int32_t missing)
{
    if (!store_reserve(&a->cols, upper.id, missing) || !fill_reserve(a, missing))
        return false;
    LineStore *cols = &a->cols;
    Line &l = cols->line[upper.id];
    const double *lr = a->lower_real, *li = a->lower_imag;
    const int32_t *met = a->met;
    int32_t *mrow = m->markowitz_row, *mcol = m->markowitz_col, stamp = a->stamp, made = 0;
    bool ok = true;
    for (int32_t k = 1; k <= a->lower_count && made < missing; k++) {
        if (met[k] == stamp)
            continue;
        const Placed &lower = a->lower[k - 1];
        if (!store_reserve(&a->rows, lower.id)) {
            ok = false;
            break;
        }
        size_t at = l.start + size_t(l.count);
        cols->id[at] = lower.id;
        cols->handle[at] = a->originals + a->fills;
        if (Complex) {
            cols->real[at] = 0.0 - (ur * lr[k] - ui * li[k]);
            cols->imag[at] = 0.0 - (ur * li[k] + ui * lr[k]);
        } else {
            cols->real[at] = 0.0 - ur * lr[k];
        }
        if (lower.pos == upper.pos)
            a->diag_slot[upper.id] = l.count;
        l.count++;
        a->fill[a->fills++] = {lower.id, upper.id};
        store_push(&a->rows, lower.id, upper.id, NONE, 0.0, 0.0);
        int32_t row = lower.pos;
        m->markowitz_prod[row] = sparse_product(++mrow[row], mcol[row]);
        if (mrow[row] == 1 && mcol[row] != 0)
            m->singleton_count--;
        made++;
    }
    int32_t col = upper.pos;
    if (made && mcol[col] == 0 && mrow[col] != 0)
        m->singleton_count--;
    mcol[col] += made;
    m->markowitz_prod[col] = sparse_product(mrow[col], mcol[col]);
    m->fillin_count += made;
    m->element_count += made;
    return ok;
}

// Updates the active column of the pivot row's element `upper` with the marked pivot column:
// the pivot row's entry leaves the line, scaled by the pivot's reciprocal (its final value),
// every lower row the column has is updated, and every one it lacks gets a fill-in. The walk
// over the line has no branches: a row outside the pivot column meets entry 0 of the lower
// values, a zero whose sign makes the product +0, and x - (+0) is x to the bit. Only products
// that could be infinite or not a number (an upper value that is not finite) take a walk that
// leaves those rows alone.
template <bool Complex>
static bool update_column(SparseMatrix *m, Active *a, const Placed &upper, double pr, double pi)
{
    LineStore *cols = &a->cols;
    const Line &l = cols->line[upper.id];
    const int32_t *id = cols->id + l.start;
    const int32_t *mark = a->mark;
    int32_t hits = 0, own = 0, count = l.count, pivot_row = a->pivot_row;
    // the pivot row's entry: eight ids at a time without a branch, then one by one
    for (; own + 8 <= count; own += 8) {
        int found = 0;
        for (int32_t j = 0; j < 8; j++)
            found |= id[own + j] == pivot_row;
        if (found)
            break;
    }
    while (id[own] != pivot_row)
        own++;
    size_t at = l.start + size_t(own);
    double ur, ui = 0.0;
    if (Complex) {
        double re = cols->real[at], im = cols->imag[at];
        ur = re * pr - im * pi;
        ui = re * pi + im * pr;
    } else {
        ur = cols->real[at] * pr;
    }
    size_t logged = log_push(&a->uppers, upper.id, cols->handle[at], ur, ui);
    a->uppers.row[logged] = a->step;

    double *real = cols->real + l.start, *imag = Complex ? cols->imag + l.start : nullptr;
    double *lr = a->lower_real, *li = a->lower_imag;
    if (std::isfinite(ur) && (!Complex || std::isfinite(ui))) {
        lr[0] = li[0] = std::copysign(0.0, ur);
        for (int32_t k = 0; k < count; k++) {
            int32_t s = mark[id[k]];
            hits += s != 0;
            if (Complex) {
                real[k] -= ur * lr[s] - ui * li[s];
                imag[k] -= ur * li[s] + ui * lr[s];
            } else {
                real[k] -= ur * lr[s];
            }
        }
    } else {
        for (int32_t k = 0; k < count; k++) {
            int32_t s = mark[id[k]];
            if (s == 0)
                continue;
            hits++;
            if (Complex) {
                real[k] -= ur * lr[s] - ui * li[s];
                imag[k] -= ur * li[s] + ui * lr[s];
            } else {
                real[k] -= ur * lr[s];
            }
        }
    }
    int32_t missing = a->lower_count - hits;
    if (missing) {
        // which lower rows the column lacks: a second walk, for updates that make fill-ins only
        int32_t stamp = ++a->stamp, *met = a->met;
        for (int32_t k = 0; k < count; k++)
            met[mark[id[k]]] = stamp;
    }
    if (a->diag_slot[upper.id] == l.count - 1)
        a->diag_slot[upper.id] = own;
    store_remove(cols, upper.id, own);
    return missing == 0 || add_fillins<Complex>(m, a, upper, ur, ui, missing);
}

// One step of the ordering's elimination with the pivot at (step, step).
template <bool Complex>
static void sparse_eliminate_step(SparseMatrix *m, Active *a, int32_t pivot, int32_t step)
{
    double pr = 0.0, pi = 0.0;
    if (!gather_pivot_lines(a, pivot, &pr, &pi)) {
        m->error = E_NOMEM;
        return;
    }
    size_t own = size_t(a->tail_at[step]);
    if (Complex ? std::fabs(pr) + std::fabs(pi) == 0.0 : pr == 0.0) {
        log_value(&a->tails, own, pr, pi);
        sparse_singular(m, step);
        return;
    }
    if (Complex)
        sparse_reciprocal(pr, pi, &pr, &pi);
    else
        pr = 1.0 / pr;
    log_value(&a->tails, own, pr, pi);

    for (int32_t k = 0; k < a->lower_count; k++)
        a->mark[a->lower[k].id] = k + 1;
    bool ok = true;
    for (int32_t k = 0; k < a->upper_count && ok; k++)
        ok = update_column<Complex>(m, a, a->upper[k], pr, pi);
    for (int32_t k = 0; k < a->lower_count; k++)
        a->mark[a->lower[k].id] = 0;
    if (!ok)
        m->error = E_NOMEM;
}

// Orders from `step` on over packed lines: pivot search, exchange, elimination; the resulting
// status.
ErrorCode sparse_reorder_lines(SparseMatrix *m, int32_t step, int diag_pivoting)
{
    m->lower_row_count = -1;

    Active a{};
    if (!active_init(m, &a, step))
        return m->error;
    for (; step <= m->size; step++) {
        a.step = step;
        int32_t pivot = PivotSearch<LineOps>::pivot(m, &a, step, diag_pivoting);
        if (pivot == NONE) {
            if (m->error != E_NOMEM)
                sparse_singular(m, step);
            break;
        }
        exchange_rows_cols<LineOps>(m, &a, pivot, step);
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
