// Building a sparse matrix: element lookup and creation under external numbers, the growth of
// the arrays, the row links and clearing.
#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"

// Builds the matrix as sorted linked columns, addressed by external row and column numbers. A
// request is translated to internal numbers, handed out in order of first use with the arrays
// growing as needed, and then the element is looked up or spliced into its column. While building
// lasts, long columns are served by a hash table and a note of their last element, and short ones
// are walked. Linking the rows ends that phase for good: the aids are dropped, and later
// insertions walk the column and keep the row lists sorted too. Clearing zeroes values but keeps
// the structure and the order.
template <typename T> static bool resize_array(SparseMatrix *m, T *&array, int32_t entries)
{
    T *grown = static_cast<T *>(vtmem_realloc(array, static_cast<size_t>(entries) * sizeof(T)));
    // The caller's pointer is replaced only on success, so on failure the old array is still the
    // one sparse_destroy frees.
    if (!grown) {
        m->error = E_NOMEM;
        return false;
    }
    array = grown;
    return true;
}

static int32_t grown_capacity(int32_t requested, int32_t old_capacity)
{
    // Growing by half keeps reallocations few: from 6, a request for 7 gives 9, while a request
    // for 20 gives 20.
    int32_t larger = static_cast<int32_t>(1.5 * old_capacity);
    return requested > larger ? requested : larger;
}

// The Markowitz arrays, direct flags and work vector are dropped: factorisation rebuilds them.
static void sparse_enlarge(SparseMatrix *m, int32_t new_size)
{
    int32_t old = m->allocated_size;
    m->size = new_size;
    if (new_size <= old)
        return;
    int32_t capacity = grown_capacity(new_size, old);
    if (!resize_array(m, m->int_to_ext_col, capacity + 1) ||
        !resize_array(m, m->int_to_ext_row, capacity + 1) ||
        !resize_array(m, m->diag, capacity + 1) ||
        !resize_array(m, m->first_in_col, capacity + 1) ||
        !resize_array(m, m->first_in_row, capacity + 1))
        return;
    // Raised only after all five arrays have grown, so it never promises entries that one of them
    // lacks.
    m->allocated_size = capacity;

    vtmem_free(&m->markowitz_row);
    vtmem_free(&m->markowitz_col);
    vtmem_free(&m->markowitz_prod);
    vtmem_free(&m->do_real_direct);
    vtmem_free(&m->do_complex_direct);
    vtmem_free(&m->work);
    m->work_vectors_allocated = 0;

    // Reallocated memory is not zeroed, so the new entries get the same starting state that
    // sparse_create gives.
    for (int32_t i = old + 1; i <= capacity; i++) {
        m->int_to_ext_col[i] = i;
        m->int_to_ext_row[i] = i;
        m->diag[i] = nullptr;
        m->first_in_col[i] = nullptr;
        m->first_in_row[i] = nullptr;
    }
}

static void sparse_expand_ext(SparseMatrix *m, int32_t new_size)
{
    int32_t old = m->allocated_ext_size;
    m->ext_size = new_size;
    if (new_size <= old)
        return;
    int32_t capacity = grown_capacity(new_size, old);
    if (!resize_array(m, m->ext_to_int_row, capacity + 1) ||
        !resize_array(m, m->ext_to_int_col, capacity + 1))
        return;
    // As with the internal arrays, the capacity is raised only when both translations have room.
    m->allocated_ext_size = capacity;
    for (int32_t i = old + 1; i <= capacity; i++) {
        m->ext_to_int_row[i] = -1;
        m->ext_to_int_col[i] = -1;
    }
}

// One external number gets one internal number, used for its row and its column alike.
static bool sparse_assign(SparseMatrix *m, int32_t ext)
{
    // On a new matrix, asking for (5, 3) first makes external 5 internal 1 and external 3 internal
    // 2.
    int32_t internal = ++m->current_size;
    m->ext_to_int_row[ext] = internal;
    m->ext_to_int_col[ext] = internal;
    // A matrix created with size 0 grows its size by one here for each new number; the arrays
    // themselves move only past their capacity, first at 7.
    if (internal > m->size) {
        sparse_enlarge(m, internal);
        if (m->error == E_NOMEM)
            return false;
    }
    // Written after the enlargement, because entry internal may not have existed before it.
    m->int_to_ext_row[internal] = ext;
    m->int_to_ext_col[internal] = ext;
    return true;
}

// External to internal numbers, assigned on first use; false when memory ran out.
static bool sparse_translate(SparseMatrix *m, int32_t *row, int32_t *col)
{
    int32_t ext_row = *row, ext_col = *col;
    int32_t larger = ext_row > ext_col ? ext_row : ext_col;
    // The translation arrays must cover both numbers before either is looked up below.
    if (larger > m->allocated_ext_size) {
        sparse_expand_ext(m, larger);
        if (m->error == E_NOMEM)
            return false;
    }
    if (larger > m->ext_size)
        m->ext_size = larger;

    if (m->ext_to_int_row[ext_row] == -1 && !sparse_assign(m, ext_row))
        return false;
    // For a diagonal request the row's assignment has already filled both translations, so no
    // second number is spent.
    if (m->ext_to_int_col[ext_col] == -1 && !sparse_assign(m, ext_col))
        return false;
    *row = m->ext_to_int_row[ext_row];
    *col = m->ext_to_int_col[ext_col];
    return true;
}

MatrixElement *sparse_create_element(SparseMatrix *m, int32_t row, int32_t col,
                                     MatrixElement **link, int fillin)
{
    MatrixElement *e;
    // The packed form knows nothing of the new element, so it is dropped before the lists change.
    sparse_unpack(m);
    if (m->rows_linked) {
        if (fillin) {
            e = sparse_alloc_fillin(m);
            if (e)
                m->fillin_count++;
        } else {
            e = sparse_alloc_element(m);
            m->needs_ordering = 1;  // the structure changed after ordering
        }
    } else {
        e = sparse_alloc_element(m);
    }
    if (!e)
        return nullptr;

    // The diagonal table gives sparse_element its shortcut and smp_add_gmin its targets, so a new
    // diagonal must be entered here.
    if (row == col)
        m->diag[row] = e;
    e->row = row;
    e->col = col;
    e->real = 0.0;
    e->imag = 0.0;
    // The link must be the place that keeps rows ascending; the caller has found it, and nothing
    // here checks it.
    e->next_in_col = *link;
    *link = e;

    if (m->rows_linked) {
        // The row list is kept ascending by column, which needs its own walk since the caller
        // knows only the place in the column.
        MatrixElement **row_link = &m->first_in_row[row];
        while (*row_link && (*row_link)->col < col)
            row_link = &(*row_link)->next_in_row;
        e->next_in_row = *row_link;
        *row_link = e;
    }
    // save_values sizes its arrays by this count and then fills them from the lists, so each
    // element spliced in must be counted.
    m->element_count++;
    return e;
}

// ---- the building's aids ----

constexpr int32_t SP_SHORT_COLUMN = 8;  // a column this long is walked, a longer one hashed

static uint32_t build_slot(int32_t row, int32_t col, int32_t capacity)
{
    // Row and column are joined into one 64-bit key and the upper half of the product is taken.
    // The mask works only for a capacity that is a power of two, which build_room ensures by
    // doubling from 1024.
    uint64_t key = (uint64_t(uint32_t(row)) << 32 | uint32_t(col)) * 0x9E3779B97F4A7C15ull;
    return uint32_t(key >> 32) & uint32_t(capacity - 1);
}

static void build_insert(SparseMatrix *m, MatrixElement *e)
{
    uint32_t i = build_slot(e->row, e->col, m->build_hash_capacity);
    // Probing ends because build_room keeps the table at most half full. Duplicates are not looked
    // for: the caller inserts only elements not yet entered.
    while (m->build_hash[i])
        i = (i + 1) & uint32_t(m->build_hash_capacity - 1);
    m->build_hash[i] = e;
    m->build_hash_count++;
}

// The tail slot of a long column: its own, or the free one where it goes.
static SparseBuildTail *build_tail_of(const SparseMatrix *m, int32_t col)
{
    uint32_t i = build_slot(0, col, m->build_tail_capacity);
    // Columns start at 1, so a zero column marks a free slot.
    while (m->build_tail[i].col && m->build_tail[i].col != col)
        i = (i + 1) & uint32_t(m->build_tail_capacity - 1);
    return &m->build_tail[i];
}

void sparse_end_building(SparseMatrix *m)
{
    vtmem_free(&m->build_count);
    vtmem_free(&m->build_hash);
    vtmem_free(&m->build_tail);
    m->build_count_capacity = m->build_hash_capacity = m->build_hash_count = 0;
    m->build_tail_capacity = m->build_tail_count = 0;
    // This flag makes build_ready refuse from now on, so lookups fall back to walking the columns
    // and the aids are not built again.
    m->build_over = 1;
}

// The column lengths cover `col`, counted from the lists the first time; false (and the aids
// dropped: lookups walk the columns) without memory.
static bool build_ready(SparseMatrix *m, int32_t col)
{
    if (m->build_over || m->rows_linked)
        return false;
    if (col <= m->build_count_capacity)
        return true;
    int32_t capacity = m->allocated_size > col ? m->allocated_size : col;
    auto *count = static_cast<uint8_t *>(vtmem_realloc(m->build_count, size_t(capacity) + 1));
    if (!count) {
        // The old count array still hangs on the matrix after a failed reallocation and is freed
        // with the other aids.
        sparse_end_building(m);
        return false;
    }
    for (int32_t c = m->build_count_capacity + 1; c <= capacity; c++) {
        count[c] = 0;
        // Counting stops at 8, which therefore means eight or more elements, not hashed yet; only
        // 9 says that the column is in the hash.
        for (MatrixElement *e = c <= m->size ? m->first_in_col[c] : nullptr;
             e && count[c] < SP_SHORT_COLUMN; e = e->next_in_col)
            count[c]++;
    }
    m->build_count = count;
    m->build_count_capacity = capacity;
    return true;
}

// Room for `more` entries in a table of slots that doubles at half full: the slots afresh,
// zeroed, with the old ones handed back for entering again; false without memory.
template <typename Slot>
static bool build_room(Slot *&slots, int32_t &capacity, int32_t &count, int32_t more, Slot **old,
                       int32_t *old_capacity)
{
    *old = nullptr;
    *old_capacity = 0;
    // A table of 1024 slots takes 512 entries; the 513th makes 2 * 513 = 1026 exceed it and
    // doubles it to 2048.
    if (2 * (int64_t(count) + more) <= capacity)
        return true;
    int64_t grown = capacity ? 2 * int64_t(capacity) : 1024;
    while (grown < 2 * (int64_t(count) + more))
        grown *= 2;
    // The capacity is kept in 32 bits, so a table beyond that range counts as out of memory and
    // the present one stays in place.
    Slot *fresh = grown > INT32_MAX ? nullptr
                                    : static_cast<Slot *>(vtmem_zero(size_t(grown), sizeof(Slot)));
    if (!fresh)
        return false;
    *old = slots;
    *old_capacity = capacity;
    slots = fresh;
    capacity = int32_t(grown);
    // Starts again from zero, since entering the old slots afresh counts them once more.
    count = 0;
    return true;
}

static bool build_hash_room(SparseMatrix *m, int32_t more)
{
    MatrixElement **old;
    int32_t old_capacity;
    if (!build_room(m->build_hash, m->build_hash_capacity, m->build_hash_count, more, &old,
                    &old_capacity))
        return false;
    // A slot depends on the capacity, so elements cannot be copied across by position. Without
    // growth the old capacity is 0 and nothing is done.
    for (int32_t i = 0; i < old_capacity; i++)
        if (old[i])
            build_insert(m, old[i]);
    vtmem_free(&old);
    return true;
}

static bool build_tail_room(SparseMatrix *m)
{
    SparseBuildTail *old;
    int32_t old_capacity;
    if (!build_room(m->build_tail, m->build_tail_capacity, m->build_tail_count, 1, &old,
                    &old_capacity))
        return false;
    for (int32_t i = 0; i < old_capacity; i++)
        if (old[i].col) {
            *build_tail_of(m, old[i].col) = old[i];
            // build_tail_of only finds the slot, so the count is kept by hand, unlike in
            // build_insert.
            m->build_tail_count++;
        }
    vtmem_free(&old);
    return true;
}

static MatrixElement *build_find(const SparseMatrix *m, int32_t row, int32_t col)
{
    // An empty slot proves absence, as entries are not removed singly. The keys hold only while
    // row and column numbers stay put, so the table must go before any exchange.
    for (uint32_t i = build_slot(row, col, m->build_hash_capacity); m->build_hash[i];
         i = (i + 1) & uint32_t(m->build_hash_capacity - 1)) {
        MatrixElement *e = m->build_hash[i];
        if (e->row == row && e->col == col)
            return e;
    }
    return nullptr;
}

// The element found through the hash in a long column and by a short walk in another; a new
// one goes after a long column's last element or before its first without a walk, elsewhere
// where a walk finds its place.
static MatrixElement *build_element(SparseMatrix *m, int32_t row, int32_t col)
{
    uint8_t *count = &m->build_count[col];
    // A count of 9 means hashed; it does not rise further, so eight bits are enough.
    bool hashed = *count > SP_SHORT_COLUMN;
    MatrixElement **link = &m->first_in_col[col];
    SparseBuildTail *tail = nullptr;
    if (hashed) {
        if (MatrixElement *e = build_find(m, row, col))
            return e;
        tail = build_tail_of(m, col);
        // Past the last element the link is a null pointer, so the walk below ends at once;
        // filling a column in ascending order then costs no walk.
        if (tail->last->row < row)
            link = &tail->last->next_in_col;
    }
    while (*link && (*link)->row < row)
        link = &(*link)->next_in_col;
    // Only a short column can match here; for a long one the hash has already shown the element to
    // be absent.
    if (*link && (*link)->row == row)
        return *link;
    if (*count == SP_SHORT_COLUMN || hashed) {
        // a column that becomes long has all its elements hashed and its last element kept
        int32_t length = 1;
        // For a column of eight turning long, the length becomes 9: the eight present and the new
        // one. A column already hashed needs room for one.
        for (MatrixElement *e = hashed ? nullptr : m->first_in_col[col]; e; e = e->next_in_col)
            length++;
        // Room is secured before the element exists, so the inserts that follow cannot fail. A
        // hashed column skips the tail table's growth, which would leave the tail pointer found
        // above dangling.
        if (!build_hash_room(m, length) || (!hashed && !build_tail_room(m))) {
            sparse_end_building(m);
            // The count pointer died with the aids, so this returns directly, searching again from
            // the column's head.
            return sparse_find_in_col(m, &m->first_in_col[col], row, col, 1);
        }
        if (!hashed) {
            // Looked up after build_tail_room, which may have moved the table.
            tail = build_tail_of(m, col);
            *tail = {col, nullptr};
            m->build_tail_count++;
            for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
                build_insert(m, e);
                tail->last = e;
            }
        }
    }
    MatrixElement *e = sparse_create_element(m, row, col, link, 0);
    if (!e)
        return nullptr;
    // The ninth element takes the count from 8 to 9, the mark of a hashed column, where it stays.
    if (*count <= SP_SHORT_COLUMN)
        ++*count;
    if (tail) {
        build_insert(m, e);
        // An element with no successor is the column's new end; otherwise the next append would be
        // spliced in at the wrong place.
        if (!e->next_in_col)
            tail->last = e;
    }
    return e;
}

MatrixElement *sparse_find_in_col(SparseMatrix *m, MatrixElement **link, int32_t row,
                                  int32_t col, int create)
{
    MatrixElement *e = *link;
    while (e) {
        // The link trails the walk so that it ends where a new element belongs. With rows 2, 5 and
        // 9 and a request for 7, it stops at the pointer leaving row 5.
        if (e->row < row) {
            link = &e->next_in_col;
            e = *link;
        } else if (e->row == row) {
            return e;
        } else {
            break;
        }
    }
    return create ? sparse_create_element(m, row, col, link, 0) : nullptr;
}

double *sparse_element(SparseMatrix *m, int32_t row, int32_t col)
{
    SPARSE_CHECK(SP_BUILD, sparse_is_matrix(m) && row >= 0 && col >= 0);
    // Row or column 0 leads to one shared dummy, so callers can add values there without a test;
    // no equation sees them.
    if (row == 0 || col == 0)
        return &m->trash_element.real;
    if (!sparse_translate(m, &row, &col))
        return nullptr;
    // Diagonals are found without a search, whatever the column's length.
    if (row == col && m->diag[row])
        return &m->diag[row]->real;
    // A refusal means the building is over or memory ran out for the counts; the plain walk gives
    // the same element, only slower.
    if (build_ready(m, col)) {
        MatrixElement *e = build_element(m, row, col);
        return e ? &e->real : nullptr;
    }
    MatrixElement *e = sparse_find_in_col(m, &m->first_in_col[col], row, col, 1);
    return e ? &e->real : nullptr;
}

void sparse_link_rows(SparseMatrix *m)
{
    sparse_end_building(m);
    // Columns are taken from last to first and each element goes to the front, so rows come out
    // ascending: columns 1 and 3 of a row are pushed as 3, then 1. The row heads must be empty
    // beforehand.
    for (int32_t col = m->size; col >= 1; col--) {
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
            e->col = col;
            e->next_in_row = m->first_in_row[e->row];
            m->first_in_row[e->row] = e;
        }
    }
    m->rows_linked = 1;
}

void sparse_rows_from_cols(SparseMatrix *m)
{
    int32_t size = m->size;
    // Old heads must go first, or the new lists would run on into the old ones.
    for (int32_t i = 1; i <= size; i++)
        m->first_in_row[i] = nullptr;
    for (int32_t col = size; col >= 1; col--)
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
            e->next_in_row = m->first_in_row[e->row];
            m->first_in_row[e->row] = e;
        }
}

void sparse_cols_from_rows(SparseMatrix *m)
{
    int32_t size = m->size;
    for (int32_t i = 1; i <= size; i++)
        m->first_in_col[i] = nullptr;
    // The walk follows row links while only column links are rewritten, so it is not disturbed;
    // going from the last row down leaves the columns ascending.
    for (int32_t row = size; row >= 1; row--)
        for (MatrixElement *e = m->first_in_row[row]; e; e = e->next_in_row) {
            e->next_in_col = m->first_in_col[e->col];
            m->first_in_col[e->col] = e;
        }
}

void sparse_clear(SparseMatrix *m)
{
    SPARSE_CHECK(SP_BUILD, sparse_is_matrix(m));
    // The first clear after a switch from complex to real must still wipe the imaginary parts; the
    // flag set at the end lets later real clears skip them.
    if (m->complex || m->previous_was_complex) {
        for (int32_t col = m->size; col >= 1; col--)
            for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
                e->real = 0.0;
                e->imag = 0.0;
            }
    } else if (m->packed_ready) {
        // the packed positions hold every element, with addresses that need no walk of a list
        MatrixElement *const *element = m->packed_element;
        for (int32_t k = 0, count = m->packed_count; k < count; k++)
            element[k]->real = 0.0;
    } else {
        for (int32_t col = m->size; col >= 1; col--)
            for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col)
                e->real = 0.0;
    }
    m->trash_element.real = 0.0;
    m->trash_element.imag = 0.0;
    m->error = OK;
    m->factored = 0;
    // Marks the packed values stale while the packed structure stays usable for the next
    // factorisation.
    m->packed_values = 0;
    m->singular_row = 0;
    m->singular_col = 0;
    m->previous_was_complex = m->complex;
}
