// Creation and destruction of a sparse matrix, its block allocation of elements, the status
// queries and the package panic.
#include <cstdio>
#include <cstdlib>

#include "base/vtmem.h"
#include "kernel/sparse/spdefs.h"

// Owns the memory of a sparse matrix. Blocks of elements, fill-ins and the matrix record itself
// are entered in a chained list of allocation records, and destruction walks that list backwards
// from the newest. Index arrays stay out of the list because building may reallocate them, so they
// are freed through their own pointers. Running out of memory is noted in the matrix's error
// field, which callers test after a step instead of a return value. The status queries and mode
// switches stop the program through the panic when handed something that is not a matrix.
void sparse_panic(const char *module, int line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "sparse: panic in file `%s' at line %d.\n", module, line);
    std::fflush(stderr);
    std::abort();
}

// A fresh block of allocation records; its first record describes the block itself.
static void sparse_grow_allocation_list(SparseMatrix *m)
{
    SparseAllocation *records = static_cast<SparseAllocation *>(
        vtmem_zero(SP_RECORDS_PER_BLOCK, sizeof(SparseAllocation)));
    if (!records) {
        m->error = E_NOMEM;
        return;
    }
    records[0].previous = m->top_of_allocations;
    // Links are laid in advance, so recording a block later only moves the top pointer one record
    // up.
    for (int i = 1; i < SP_RECORDS_PER_BLOCK; i++)
        records[i].previous = &records[i - 1];
    // The destroy walk goes from high records to low, so the block holding the records is released
    // after everything else listed in it.
    records[0].block = records;
    m->top_of_allocations = &records[0];
    // One of the 32 records is spent on the block itself, leaving 31.
    m->records_remaining = SP_RECORDS_PER_BLOCK - 1;
}

void sparse_record_allocation(SparseMatrix *m, void *block)
{
    // A null block is accepted, which lets callers pass an allocation result straight in and test
    // only the error field.
    if (!block) {
        m->error = E_NOMEM;
        return;
    }
    if (m->records_remaining == 0) {
        sparse_grow_allocation_list(m);
        if (m->error == E_NOMEM) {
            // With no record to hold it, the block would be lost, so it is freed here and the
            // caller must not touch it again.
            vtmem_free(&block);
            return;
        }
    }
    (++m->top_of_allocations)->block = block;
    m->records_remaining--;
}

MatrixElement *sparse_alloc_element(SparseMatrix *m)
{
    // Elements are cut one after another from a block and never move, so addresses handed to
    // callers outlast later growth.
    if (m->elements_remaining == 0) {
        MatrixElement *block = static_cast<MatrixElement *>(
            vtmem_zero(SP_ELEMENTS_PER_BLOCK, sizeof(MatrixElement)));
        sparse_record_allocation(m, block);
        if (m->error == E_NOMEM)
            return nullptr;
        m->next_element = block;
        m->elements_remaining = SP_ELEMENTS_PER_BLOCK;
    }
    m->elements_remaining--;
    return m->next_element++;
}

MatrixElement *sparse_alloc_fillin(SparseMatrix *m)
{
    // Once the reserved fill-ins are used up, ordinary elements serve instead, so the reserve is
    // no upper limit.
    if (m->fillins_remaining <= 0)
        return sparse_alloc_element(m);
    m->fillins_remaining--;
    return m->next_fillin++;
}

void sparse_reserve_fillins(SparseMatrix *m, int32_t count)
{
    if (m->fillins_remaining >= count)
        return;
    MatrixElement *block = static_cast<MatrixElement *>(vtmem_zero(count, sizeof(MatrixElement)));
    // Failure here leaves the error field alone, because fill-ins can still come from the ordinary
    // elements.
    if (!block)
        return;
    sparse_record_allocation(m, block);
    if (m->error == E_NOMEM)
        return;
    m->next_fillin = block;
    m->fillins_remaining = count;
}

void sparse_init_element_blocks(SparseMatrix *m, int32_t element_count, int32_t fillin_count)
{
    MatrixElement *elements =
        static_cast<MatrixElement *>(vtmem_zero(element_count, sizeof(MatrixElement)));
    // Each block is recorded before the next is requested, so a failure midway leaves the earlier
    // ones to the destroy walk.
    sparse_record_allocation(m, elements);
    if (m->error == E_NOMEM)
        return;
    m->next_element = elements;
    m->elements_remaining = element_count;

    MatrixElement *fillins =
        static_cast<MatrixElement *>(vtmem_zero(fillin_count, sizeof(MatrixElement)));
    sparse_record_allocation(m, fillins);
    if (m->error == E_NOMEM)
        return;
    m->next_fillin = fillins;
    m->fillins_remaining = fillin_count;

    SparseFillinNode *node =
        static_cast<SparseFillinNode *>(vtmem_zero(1, sizeof(SparseFillinNode)));
    sparse_record_allocation(m, node);
    if (m->error == E_NOMEM)
        return;
    node->block = fillins;
    node->count = fillin_count;
    node->next = nullptr;
    m->first_fillin_node = node;
    m->last_fillin_node = node;
}

template <typename T> static bool take_array(SparseMatrix *m, T *&array, int32_t entries)
{
    // Zeroed entries matter: a null list head is an empty row or column, and a null diagonal is an
    // absent one.
    array = static_cast<T *>(vtmem_zero(entries, sizeof(T)));
    if (!array)
        m->error = E_NOMEM;
    return array != nullptr;
}

SparseMatrix *sparse_create(int32_t size, int complex, ErrorCode *status)
{
    *status = OK;
    if (size < 0) {
        *status = 101;
        return nullptr;
    }
    // A size of 0, as smp_create passes, still gets room for 6 equations: 7 entries per array, 36
    // elements and 24 fill-ins.
    int32_t capacity = size > SP_MIN_CAPACITY ? size : SP_MIN_CAPACITY;

    SparseMatrix *m = static_cast<SparseMatrix *>(vtmem_zero(1, sizeof(SparseMatrix)));
    if (!m) {
        *status = E_NOMEM;
        return nullptr;
    }
    // Set early, since sparse_destroy on the failure path below panics without it.
    m->identity = SPARSE_IDENTITY;
    m->complex = complex ? 1 : 0;
    m->previous_was_complex = m->complex;
    m->needs_ordering = 1;
    m->size = size;
    m->ext_size = size;
    m->allocated_size = capacity;
    m->allocated_ext_size = capacity;
    m->rel_threshold = 0.001;
    m->abs_threshold = 0.0;
    m->current_size = 0;
    // The first records come before the matrix is recorded, so a failure cannot free it twice.
    sparse_grow_allocation_list(m);
    // The list is still empty here, so the matrix is freed directly; once recorded, it belongs to
    // the walk in sparse_destroy.
    if (m->error == E_NOMEM) {
        vtmem_free(&m);
        *status = E_NOMEM;
        return nullptr;
    }
    // Record 1 of the fresh block takes the matrix; 31 records are free, so this cannot need
    // another block.
    sparse_record_allocation(m, m);
    m->trash_element = MatrixElement{};

    // Numbers start at 1, so entry 0 is extra.
    int32_t entries = capacity + 1;
    bool ok = take_array(m, m->diag, entries) && take_array(m, m->first_in_col, entries) &&
              take_array(m, m->first_in_row, entries) &&
              take_array(m, m->int_to_ext_col, entries) &&
              take_array(m, m->int_to_ext_row, entries) &&
              take_array(m, m->ext_to_int_col, entries) &&
              take_array(m, m->ext_to_int_row, entries);
    if (ok) {
        for (int32_t i = 1; i <= capacity; i++) {
            m->int_to_ext_col[i] = i;
            m->int_to_ext_row[i] = i;
            // The value -1 marks an external number not met yet; sparse_translate assigns an
            // internal one on first use.
            m->ext_to_int_col[i] = -1;
            m->ext_to_int_row[i] = -1;
        }
        m->ext_to_int_col[0] = 0;
        m->ext_to_int_row[0] = 0;
        sparse_init_element_blocks(m, 6 * capacity, 4 * capacity);
    }
    if (m->error == E_NOMEM) {
        sparse_destroy(m);
        *status = E_NOMEM;
        return nullptr;
    }
    return m;
}

void sparse_destroy(SparseMatrix *m)
{
    SPARSE_CHECK(SP_ALLOC, sparse_is_matrix(m));
    vtmem_free(&m->int_to_ext_col);
    vtmem_free(&m->int_to_ext_row);
    vtmem_free(&m->ext_to_int_col);
    vtmem_free(&m->ext_to_int_row);
    vtmem_free(&m->diag);
    vtmem_free(&m->first_in_row);
    vtmem_free(&m->first_in_col);
    vtmem_free(&m->markowitz_row);
    vtmem_free(&m->markowitz_col);
    vtmem_free(&m->markowitz_prod);
    vtmem_free(&m->do_real_direct);
    vtmem_free(&m->do_complex_direct);
    vtmem_free(&m->work);
    sparse_end_building(m);
    vtmem_free(&m->guard_saved);
    vtmem_free(&m->guard_saved_imag);
    vtmem_free(&m->guard_scale);
    sparse_free_packed(m);

    // The matrix record is one of the listed blocks: nothing of it is read once the walk starts.
    SparseAllocation *record = m->top_of_allocations;
    while (record) {
        // Read before the free, because a block's first record lies inside the memory it releases.
        SparseAllocation *previous = record->previous;
        void *block = record->block;
        vtmem_free(&block);
        record = previous;
    }
}

ErrorCode sparse_error(SparseMatrix *m)
{
    // A null matrix reads as out of memory, the status of a creation that failed.
    if (!m)
        return E_NOMEM;
    SPARSE_CHECK(SP_ALLOC, sparse_is_matrix(m));
    return m->error;
}

void sparse_singular_at(SparseMatrix *m, int32_t *row, int32_t *col)
{
    SPARSE_CHECK(SP_ALLOC, sparse_is_matrix(m));
    // The position is meaningful only while the error stands; sparse_clear resets both, so ask
    // before clearing.
    if (m->error == E_SINGULAR) {
        *row = m->singular_row;
        *col = m->singular_col;
    } else {
        *row = 0;
        *col = 0;
    }
}

int32_t sparse_size(SparseMatrix *m, int external)
{
    SPARSE_CHECK(SP_ALLOC, sparse_is_matrix(m));
    return external ? m->ext_size : m->size;
}

void sparse_set_real(SparseMatrix *m)
{
    // Only the mode changes; imaginary parts left from complex use remain until sparse_clear wipes
    // them.
    SPARSE_CHECK(SP_ALLOC, sparse_is_matrix(m));
    m->complex = 0;
}

void sparse_set_complex(SparseMatrix *m)
{
    SPARSE_CHECK(SP_ALLOC, sparse_is_matrix(m));
    m->complex = 1;
}
