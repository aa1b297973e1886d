// Building a sparse matrix: element lookup and creation under external numbers, the growth of
// the arrays, the row links and clearing.
#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"

template <typename T> static bool resize_array(SparseMatrix *m, T *&array, int32_t entries)
{
    T *grown = static_cast<T *>(vtmem_realloc(array, static_cast<size_t>(entries) * sizeof(T)));
    if (!grown) {
        m->error = E_NOMEM;
        return false;
    }
    array = grown;
    return true;
}

static int32_t grown_capacity(int32_t requested, int32_t old_capacity)
{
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
    m->allocated_size = capacity;

    vtmem_free(&m->markowitz_row);
    vtmem_free(&m->markowitz_col);
    vtmem_free(&m->markowitz_prod);
    vtmem_free(&m->do_real_direct);
    vtmem_free(&m->do_complex_direct);
    vtmem_free(&m->work);
    m->work_vectors_allocated = 0;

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
    m->allocated_ext_size = capacity;
    for (int32_t i = old + 1; i <= capacity; i++) {
        m->ext_to_int_row[i] = -1;
        m->ext_to_int_col[i] = -1;
    }
}

// One external number gets one internal number, used for its row and its column alike.
static bool sparse_assign(SparseMatrix *m, int32_t ext)
{
    int32_t internal = ++m->current_size;
    m->ext_to_int_row[ext] = internal;
    m->ext_to_int_col[ext] = internal;
    if (internal > m->size) {
        sparse_enlarge(m, internal);
        if (m->error == E_NOMEM)
            return false;
    }
    m->int_to_ext_row[internal] = ext;
    m->int_to_ext_col[internal] = ext;
    return true;
}

// External to internal numbers, assigned on first use; false when memory ran out.
static bool sparse_translate(SparseMatrix *m, int32_t *row, int32_t *col)
{
    int32_t ext_row = *row, ext_col = *col;
    int32_t larger = ext_row > ext_col ? ext_row : ext_col;
    if (larger > m->allocated_ext_size) {
        sparse_expand_ext(m, larger);
        if (m->error == E_NOMEM)
            return false;
    }
    if (larger > m->ext_size)
        m->ext_size = larger;

    if (m->ext_to_int_row[ext_row] == -1 && !sparse_assign(m, ext_row))
        return false;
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

    if (row == col)
        m->diag[row] = e;
    e->row = row;
    e->col = col;
    e->real = 0.0;
    e->imag = 0.0;
    e->next_in_col = *link;
    *link = e;

    if (m->rows_linked) {
        MatrixElement **row_link = &m->first_in_row[row];
        while (*row_link && (*row_link)->col < col)
            row_link = &(*row_link)->next_in_row;
        e->next_in_row = *row_link;
        *row_link = e;
    }
    m->element_count++;
    return e;
}

MatrixElement *sparse_find_in_col(SparseMatrix *m, MatrixElement **link, int32_t row,
                                  int32_t col, int create)
{
    MatrixElement *e = *link;
    while (e) {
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
    if (row == 0 || col == 0)
        return &m->trash_element.real;
    if (!sparse_translate(m, &row, &col))
        return nullptr;
    if (row == col && m->diag[row])
        return &m->diag[row]->real;
    MatrixElement *e = sparse_find_in_col(m, &m->first_in_col[col], row, col, 1);
    return e ? &e->real : nullptr;
}

void sparse_link_rows(SparseMatrix *m)
{
    for (int32_t col = m->size; col >= 1; col--) {
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
            e->col = col;
            e->next_in_row = m->first_in_row[e->row];
            m->first_in_row[e->row] = e;
        }
    }
    m->rows_linked = 1;
}

void sparse_clear(SparseMatrix *m)
{
    SPARSE_CHECK(SP_BUILD, sparse_is_matrix(m));
    if (m->complex || m->previous_was_complex) {
        for (int32_t col = m->size; col >= 1; col--)
            for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
                e->real = 0.0;
                e->imag = 0.0;
            }
    } else {
        for (int32_t col = m->size; col >= 1; col--)
            for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col)
                e->real = 0.0;
    }
    m->trash_element.real = 0.0;
    m->trash_element.imag = 0.0;
    m->error = OK;
    m->factored = 0;
    m->packed_values = 0;
    m->singular_row = 0;
    m->singular_col = 0;
    m->previous_was_complex = m->complex;
}
