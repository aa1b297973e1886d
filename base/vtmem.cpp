// The allocator's front and its heap back end, the free-memory query, the math error hook,
// the memory thunk registration and null_routine.
#include "base/vtmem.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform/osport.h"
#include "base/shellsvc.h"
#include "base/vtpool.h"
#include "base/vtslab.h"

int32_t vtmem_shared_mode = 0;

// Heap back end: the C run time's heap. Each block carries a prefix with a mark, by which a
// free knows the block is the heap's, and the size, by which a grown block is zero-filled.
// 16 bytes keep the data as aligned as the run time's own blocks. Small blocks, the most
// numerous by far (names, cards, records), come from slabs instead, without a prefix.
struct HeapPrefix {
    uint32_t mark;
    uint32_t room;  // bytes past size that are the block's too
    uint64_t size;
};
static_assert(sizeof(HeapPrefix) == 16);
constexpr uint32_t HEAP_MARK = 0x4b4d5456u;
constexpr size_t HEAP_MAX_REQUEST = SIZE_MAX - sizeof(HeapPrefix);
// Blocks from this size on (a large matrix's factors and their ordering's arrays) ask for large
// pages: with small ones, most of the time of filling them went to page faults.
constexpr size_t HEAP_LARGE_PAGES = size_t(4) << 20;

static HeapPrefix *prefix_of(void *block)
{
    return reinterpret_cast<HeapPrefix *>(static_cast<unsigned char *>(block) - sizeof(HeapPrefix));
}

static void *data_of(HeapPrefix *prefix) { return reinterpret_cast<unsigned char *>(prefix) + sizeof(HeapPrefix); }

// Heap exhaustion: the report on the process's standard error stream, then the fatal exit.
static void *heap_failure(const char *routine, size_t size)
{
    uint64_t physical, pageFile;
    StreamPrintf(stderr, "%s: Heap Allocation error\n", routine);
    StreamPrintf(stderr, "%s: Internal Error: can't allocate %llu bytes.\n", routine, (unsigned long long)size);
    os_memory_status(&physical, &pageFile);
    StreamPrintf(stderr, "   --> Available Physical Memory: %llu bytes", (unsigned long long)physical);
    StreamPrintf(stderr, "   --> Available Page File: %llu bytes", (unsigned long long)pageFile);
    AppFatalExit(1);
    return nullptr;
}

static void *heap_alloc(size_t size, const char *routine)
{
    if (void *small = SlabAlloc(size))
        return small;
    if (size > HEAP_MAX_REQUEST)
        return heap_failure(routine, size);
    HeapPrefix *prefix = static_cast<HeapPrefix *>(std::calloc(1, sizeof(HeapPrefix) + size));
    if (!prefix)
        return heap_failure(routine, size);
    if (size >= HEAP_LARGE_PAGES)
        os_advise_large(prefix, sizeof(HeapPrefix) + size);
    prefix->mark = HEAP_MARK;
    prefix->size = size;
    return data_of(prefix);
}

static bool heap_knows(void *block) { return prefix_of(block)->mark == HEAP_MARK; }

// Pool back end: the data is cleared here, since PoolAlloc leaves it as it was.
static void *pool_alloc(size_t size)
{
    void *block = PoolAlloc(size);
    if (block)
        std::memset(block, 0, size);
    return block;
}

void *vtmem_malloc(size_t size)
{
    if (vtmem_shared_mode)
        return pool_alloc(size);
    if (size == 0)
        return nullptr;
    return heap_alloc(size, "vtmem_malloc");
}

void *vtmem_calloc(size_t count, size_t size)
{
    if (count && size > SIZE_MAX / count) {
        if (vtmem_shared_mode)
            return nullptr;
        return heap_failure("vtmem_malloc", SIZE_MAX);
    }
    return vtmem_malloc(count * size);
}

// Every block comes zero-filled already; clearing it again would only touch every page early.
void *vtmem_zero(size_t count, size_t size) { return vtmem_calloc(count, size); }

// A block grown by a little at a time (a vector taking one value per point, thousands of them
// side by side) gets room for half as much again, so that its next growths stay in place
// instead of each moving it; one grown at once by its owner's own measure, or a large one,
// keeps exactly its size.
static size_t growth_room(uint64_t old, size_t size)
{
    if (VX_EXACT_BLOCKS || size <= old || size - old > old / 8 || size >= HEAP_LARGE_PAGES)
        return 0;
    return size / 2;
}

void *vtmem_realloc(void *block, size_t size)
{
    if (vtmem_shared_mode) {
        if (block && !PoolOwns(block)) {
            StreamPrintf(stderr, "vtmem_realloc: Internal Error: heap block resized in shared mode\n");
            return nullptr;
        }
        return PoolRealloc(block, size);
    }
    if (!block)
        return vtmem_malloc(size);
    if (PoolOwns(block)) {
        StreamPrintf(stderr, "vtmem_realloc: Internal Error: shared block resized in heap mode\n");
        return nullptr;
    }
    if (SlabRegion(block)) {
        if (void *same = SlabResize(block, size))
            return same;
        size_t old = SlabBlockSize(block);
        if (!old)
            return heap_failure("vtmem_realloc", size);
        void *moved = heap_alloc(size, "vtmem_realloc");
        std::memcpy(moved, block, old < size ? old : size);
        SlabFree(block);
        return moved;
    }
    if (size > HEAP_MAX_REQUEST || !heap_knows(block))
        return heap_failure("vtmem_realloc", size);
    HeapPrefix *prefix = prefix_of(block);
    uint64_t old = prefix->size;
    if (size >= old && size - old <= prefix->room) {
        std::memset(static_cast<unsigned char *>(block) + old, 0, size - old);
        prefix->room = uint32_t(prefix->room - (size - old));
        prefix->size = size;
        return block;
    }
    size_t room = growth_room(old, size);
    prefix = static_cast<HeapPrefix *>(std::realloc(prefix, sizeof(HeapPrefix) + size + room));
    if (!prefix)
        return heap_failure("vtmem_realloc", size);
    prefix->size = size;
    prefix->room = uint32_t(room);
    void *data = data_of(prefix);
    if (size >= HEAP_LARGE_PAGES && size > old)
        os_advise_large(static_cast<unsigned char *>(data) + old, size - old);
    if (size > old)
        std::memset(static_cast<unsigned char *>(data) + old, 0, size - old);
    return data;
}

// A block freed under the other setting than it was allocated under is refused: the message
// names the mistake, the block stays as it is (a leak, never a corrupted heap or pool) and the
// variable is still cleared, as the caller expects.
void vtmem_free(void *pointerAddress)
{
    if (!pointerAddress)
        return;
    void **variable = static_cast<void **>(pointerAddress);
    void *block = *variable;
    if (!block)
        return;
    if (vtmem_shared_mode) {
        if (PoolOwns(block))
            PoolFree(variable);
        else
            StreamPrintf(stderr, "vtmem_free: Internal Error: heap block freed in shared mode\n");
    } else if (PoolOwns(block)) {
        StreamPrintf(stderr, "vtmem_free: Internal Error: shared block freed in heap mode\n");
    } else if (SlabRegion(block)) {
        if (!SlabFree(block))
            StreamPrintf(stderr, "vtmem_free: HeapFree failed\n");
    } else if (heap_knows(block)) {
        HeapPrefix *prefix = prefix_of(block);
        prefix->mark = 0;
        std::free(prefix);
    } else {
        StreamPrintf(stderr, "vtmem_free: HeapFree failed\n");
    }
    *variable = nullptr;
}

void vtmem_free_block(void *block) { vtmem_free(&block); }

size_t vtmem_size(void *block)
{
    if (!block)
        return 0;
    if (PoolOwns(block))
        return PoolBlockSize(block);
    if (SlabRegion(block))
        return SlabBlockSize(block);
    return heap_knows(block) ? static_cast<size_t>(prefix_of(block)->size) : 0;
}

uint64_t vtmem_available()
{
    uint64_t physical, pageFile;
    os_memory_status(&physical, &pageFile);
    return physical + pageFile;
}

bool vtmem_can_have(double count, size_t size)
{
    double bytes = count * double(size);
    if (!(count >= 0) || !(bytes <= double(SIZE_MAX / 4)))
        return false;
    uint64_t available = vtmem_available();
    return available == 0 || bytes <= double(available);
}

uint64_t vtmem_process_bytes() { return os_process_bytes(); }

void vtmem_return_free() { os_return_free(); }

// No supported system is Win32s, so the 16-bit thunk is never registered: the first user of
// reason 1 and the last of reason 0 have nothing to do beyond the count.
int RegisterMemoryThunk(void *, int reason, void *)
{
    static int users = 0;
    if (reason == 1) {
        ++users;
        return 1;
    }
    if (reason == 0) {
        if (users > 0)
            --users;
        return 1;
    }
    return reason;
}

int null_routine() { return 0; }

int MathErrorHook(MathError *error)
{
    switch (error->kind) {
    case 1:  // domain: only log10 of a negative number has an answer, that of its magnitude
        if (error->name && std::strcmp(error->name, "log10") == 0) {
            error->retval = std::log10(-error->arg1);
            return 1;
        }
        return 0;
    case 3:
        error->retval = error->retval > 0 ? 1e200 : -1e200;
        return 1;
    case 4:
        error->retval = 0;
        return 1;
    case 5:
    case 6:
        return 1;
    default:  // 2 singularity and unknown kinds keep the library's answer
        return 0;
    }
}
