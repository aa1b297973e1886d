// Pool back end of the allocator: first-fit pools of 15,032 bytes cut from the shared object,
// so that blocks handed out in shared mode lie in memory the sibling programs map.
#include "base/vtpool.h"

#include <cstring>

#include "base/shellsvc.h"

#if UINTPTR_MAX != 0xffffffffu
unsigned char *g_pool_anchor = nullptr;
#endif

static PoolHeader *first_pool = nullptr;
static PoolHeader *current_pool = nullptr;
static uintptr_t region_start = 0;
static uintptr_t region_end = 0;

static unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }
static unsigned char *data_of(PoolBlockHeader *h) { return bytes(h) + POOL_BLOCK_HEADER_BYTES; }
static unsigned char *pool_end(PoolHeader *pool) { return bytes(pool) + POOL_BYTES; }
static uint32_t round8(uint32_t n) { return (n + 7u) & ~7u; }
static uint32_t round256(uint32_t n) { return (n + 255u) & ~255u; }
static uint32_t footprint(const PoolBlockHeader *h) { return uint32_t(h->size) + h->slack; }

// The largest request whose region (rounded up to 256, plus its header) still has a 32-bit size.
constexpr size_t POOL_MAX_REQUEST = 0xffffff00u - 8u;

// A block of the shared heap can be referred to from the pool records.
static bool reachable(void *block, size_t length)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (region_end && (address < region_start || address > region_end || length > region_end - address))
        return false;
#if UINTPTR_MAX == 0xffffffffu
    (void)block;
    (void)length;
    return true;
#else
    if (!g_pool_anchor)
        return true;
    intptr_t low = reinterpret_cast<intptr_t>(block) - reinterpret_cast<intptr_t>(g_pool_anchor);
    intptr_t high = low + static_cast<intptr_t>(length);
    return low > INT32_MIN && high < INT32_MAX;
#endif
}

// The pool whose block area holds the header, or NULL.
static PoolHeader *pool_of(const void *header)
{
    if (!first_pool)
        return nullptr;
    uintptr_t h = reinterpret_cast<uintptr_t>(header);
    PoolHeader *pool = first_pool;
    do {
        uintptr_t base = reinterpret_cast<uintptr_t>(pool);
        if (h >= base + POOL_HEADER_BYTES && h <= base + POOL_BYTES - POOL_BLOCK_HEADER_BYTES)
            return pool;
        pool = pool->next.get();
    } while (pool != first_pool);
    return nullptr;
}

static PoolHeader *make_pool()
{
    void *memory = SharedAlloc(POOL_BYTES);
    if (!memory)
        return nullptr;
    if (!reachable(memory, POOL_BYTES)) {
        SharedFree(memory);
        return nullptr;
    }
#if UINTPTR_MAX != 0xffffffffu
    if (!g_pool_anchor)
        g_pool_anchor = bytes(memory);
#endif
    PoolHeader *pool = static_cast<PoolHeader *>(memory);
    std::memset(pool, 0, sizeof *pool);
    PoolBlockHeader *block = reinterpret_cast<PoolBlockHeader *>(bytes(memory) + POOL_HEADER_BYTES);
    block->size = POOL_FRESH_SIZE;
    block->tag = POOL_TAG_FREE;
    block->slack = POOL_BLOCK_HEADER_BYTES;
    block->next.set(block);
    pool->next.set(pool);
    pool->scan.set(block);
    pool->first.set(block);
    return pool;
}

static bool PoolFirst()
{
    PoolHeader *pool = make_pool();
    if (!pool)
        return false;
    first_pool = current_pool = pool;
    return true;
}

// Adds a pool after the current one; it becomes the current pool.
static bool PoolNext()
{
    PoolHeader *pool = make_pool();
    if (!pool)
        return false;
    pool->next.set(current_pool->next.get());
    current_pool->next.set(pool);
    current_pool = pool;
    return true;
}

// Joins the free blocks that follow q (in address order, without wrapping) into q. The stop
// block is never absorbed: a search that started there must find it again to end.
static void PoolMerge(PoolHeader *pool, PoolBlockHeader *q, PoolBlockHeader *stop)
{
    if (!pool)
        return;
    PoolBlockHeader *prev = q;
    PoolBlockHeader *next = q->next.get();
    bool absorbed = false;
    while (next != stop && next > prev && next->tag == POOL_TAG_FREE) {
        if (pool->scan.get() == next)
            pool->scan.set(q);
        absorbed = true;
        prev = next;
        next = next->next.get();
    }
    if (!absorbed)
        return;
    // The last block of a pool reaches to the pool's end.
    unsigned char *end = next > q ? bytes(next) : pool_end(pool);
    q->size = static_cast<uint16_t>(end - bytes(q) - POOL_BLOCK_HEADER_BYTES);
    q->slack = POOL_BLOCK_HEADER_BYTES;
    q->next.set(next);
}

// Takes block p for a request of n bytes with footprint a, splitting off what is left.
static void *take_block(PoolHeader *pool, PoolBlockHeader *p, uint32_t a, uint32_t n)
{
    uint32_t old_size = p->size;
    unsigned char *rest;
    p->tag = POOL_TAG_USED;
    if (n <= POOL_MAX_SMALL) {
        p->size = static_cast<uint16_t>(n);
        p->slack = static_cast<uint8_t>(a - n);
        rest = bytes(p) + a;
    } else {
        p->size = POOL_LARGE_MARK;
        p->slack = POOL_STUB_FOOTPRINT;
        rest = bytes(p) + POOL_STUB_FOOTPRINT;
    }
    if (old_size > a + 32 && rest + 24 < pool_end(pool)) {
        PoolBlockHeader *r = reinterpret_cast<PoolBlockHeader *>(rest);
        r->size = static_cast<uint16_t>(old_size - a - 8);
        r->tag = POOL_TAG_FREE;
        r->slack = POOL_BLOCK_HEADER_BYTES;
        r->next.set(p->next.get());
        p->next.set(r);
    }
    pool->scan.set(p->next.get());
    return data_of(p);
}

// First fit in one pool, from the start block round its circular list.
static void *PoolSplit(PoolHeader *pool, uint32_t a, PoolBlockHeader *start, uint32_t n)
{
    PoolBlockHeader *p = start;
    PoolBlockHeader *last = start;
    do {
        if (p->tag == POOL_TAG_FREE) {
            PoolMerge(pool, p, start);
            if (p->size != POOL_LARGE_MARK && footprint(p) >= a)
                return take_block(pool, p, a, n);
        }
        last = p;
        p = p->next.get();
    } while (p != start);
    pool->scan.set(last);
    return nullptr;
}

// Makes the space between the block's footprint and the next block a free block, when it is
// worth a header. The last block of a pool keeps its tail.
static void PoolShrink(PoolBlockHeader *h)
{
    PoolBlockHeader *next = h->next.get();
    if (next <= h)
        return;
    unsigned char *end = bytes(h) + footprint(h);
    ptrdiff_t space = bytes(next) - end;
    if (space < 32)
        return;
    PoolBlockHeader *f = reinterpret_cast<PoolBlockHeader *>(end);
    f->size = static_cast<uint16_t>(space - POOL_BLOCK_HEADER_BYTES);
    f->tag = POOL_TAG_FREE;
    f->slack = POOL_BLOCK_HEADER_BYTES;
    f->next.set(next);
    h->next.set(f);
}

static bool is_large(const void *data)
{
    uint16_t word;
    std::memcpy(&word, static_cast<const unsigned char *>(data) - POOL_BLOCK_HEADER_BYTES, sizeof word);
    return word == POOL_LARGE_MARK;
}

static PoolRegionHeader *region_of(void *data)
{
    return reinterpret_cast<PoolRegionHeader *>(bytes(data) - sizeof(PoolRegionHeader));
}

// A region for a large block of the given capacity, linked to its stub; NULL when no room.
static unsigned char *new_region(PoolLargeStub *stub, uint32_t capacity)
{
    void *memory = SharedAlloc(capacity + sizeof(PoolRegionHeader));
    if (!memory)
        return nullptr;
    if (!reachable(memory, capacity + sizeof(PoolRegionHeader))) {
        SharedFree(memory);
        return nullptr;
    }
    PoolRegionHeader *region = static_cast<PoolRegionHeader *>(memory);
    region->mark = POOL_LARGE_MARK;
    region->reserved = 0;
    region->stub.set(stub);
    stub->region.set(region);
    stub->capacity = capacity;
    return bytes(memory) + sizeof(PoolRegionHeader);
}

static PoolLargeStub *stub_of(void *data) { return region_of(data)->stub.get(); }

void *PoolAlloc(size_t size)
{
    if (size > POOL_MAX_REQUEST)
        return nullptr;
    uint32_t n = static_cast<uint32_t>(size);
    if (!first_pool && !PoolFirst())
        return nullptr;
    uint32_t a = n > POOL_MAX_SMALL ? POOL_STUB_FOOTPRINT : round8(n) + POOL_BLOCK_HEADER_BYTES;

    void *data = PoolSplit(current_pool, a, current_pool->scan.get(), n);
    for (PoolHeader *pool = current_pool->next.get(); !data && pool != current_pool; pool = pool->next.get()) {
        data = PoolSplit(pool, a, pool->first.get(), n);
        if (data)
            current_pool = pool;
    }
    if (!data) {
        if (!PoolNext())
            return nullptr;
        data = PoolSplit(current_pool, a, current_pool->first.get(), n);
        if (!data)
            return nullptr;
    }
    if (n <= POOL_MAX_SMALL)
        return data;

    PoolLargeStub *stub = static_cast<PoolLargeStub *>(data);
    stub->size = n;
    stub->reserved = 0;
    unsigned char *region = new_region(stub, round256(n));
    if (!region) {
        PoolBlockHeader *h = PoolHeaderOf(data);
        h->size = 0;
        h->tag = POOL_TAG_FREE;
    }
    return region;
}

void PoolFree(void **pointerAddress)
{
    void *data = *pointerAddress;
    if (!data)
        return;
    if (is_large(data)) {
        PoolLargeStub *stub = stub_of(data);
        SharedFree(region_of(data));
        // The stub can later serve requests of up to 16 bytes.
        PoolBlockHeader *h = PoolHeaderOf(stub);
        h->size = 0;
        h->tag = POOL_TAG_FREE;
        return;
    }
    PoolHeaderOf(data)->tag = POOL_TAG_FREE;  // joined lazily by later searches
}

static void *realloc_large(void *data, uint32_t n)
{
    PoolLargeStub *stub = stub_of(data);
    uint32_t old = stub->size;
    if (n <= stub->capacity) {
        if (n > old)
            std::memset(bytes(data) + old, 0, n - old);
        stub->size = n;
        return data;
    }
    PoolRegionHeader *old_region = region_of(data);
    unsigned char *moved = new_region(stub, round256(n));
    if (!moved)
        return nullptr;
    std::memcpy(moved, data, old);
    std::memset(moved + old, 0, n - old);
    SharedFree(old_region);
    stub->size = n;
    return moved;
}

void *PoolRealloc(void *block, size_t size)
{
    if (size > POOL_MAX_REQUEST)
        return nullptr;
    uint32_t n = static_cast<uint32_t>(size);
    if (!block) {
        void *data = PoolAlloc(n);
        if (data)
            std::memset(data, 0, n);
        return data;
    }
    if (is_large(block))
        return realloc_large(block, n);

    PoolBlockHeader *h = PoolHeaderOf(block);
    uint32_t old = h->size;
    uint8_t old_slack = h->slack;
    if (n == old)
        return block;

    h->tag = POOL_TAG_FREE;
    PoolMerge(pool_of(h), h, nullptr);
    h->tag = POOL_TAG_USED;

    if (n > old) {
        uint32_t a = round8(n) + POOL_BLOCK_HEADER_BYTES;
        if (n <= POOL_MAX_SMALL && footprint(h) >= a) {
            h->size = static_cast<uint16_t>(n);
            h->slack = static_cast<uint8_t>(a - n);
            PoolShrink(h);
            std::memset(bytes(block) + old, 0, n - old);
            return block;
        }
    }
    // From here the block keeps its own size, and what the merge joined to it goes back.
    h->size = static_cast<uint16_t>(old);
    h->slack = old_slack;
    PoolShrink(h);
    if (n < old && old - n < 64)
        return block;

    // A block over 256 bytes moved by a small growth or a shrink gets headroom for the next growth.
    uint32_t extra = (n > 256 && int64_t(n) - int64_t(old) < 48) ? 48 : 0;
    void *moved = PoolAlloc(n + extra);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, n < old ? n : old);
    if (n + extra <= POOL_MAX_SMALL) {
        PoolBlockHeader *m = PoolHeaderOf(moved);
        m->tag = h->tag;
        m->size = static_cast<uint16_t>(n);
        m->slack = static_cast<uint8_t>(m->slack + extra);
    } else {
        stub_of(moved)->size = n;
    }
    if (n > old)
        std::memset(bytes(moved) + old, 0, n - old);
    void *old_block = block;
    PoolFree(&old_block);
    return moved;
}

int PoolOwns(const void *block)
{
    if (!block || !first_pool)
        return 0;
    const unsigned char *data = static_cast<const unsigned char *>(block);
    if (pool_of(data - POOL_BLOCK_HEADER_BYTES))
        return 1;
    // A large region: its back link must lead to a stub in a pool that links back to it.
    if (!is_large(data))
        return 0;
    void *region = const_cast<unsigned char *>(data) - sizeof(PoolRegionHeader);
    PoolLargeStub *stub = static_cast<PoolRegionHeader *>(region)->stub.get();
    if (!stub || !pool_of(bytes(stub) - POOL_BLOCK_HEADER_BYTES))
        return 0;
    const PoolBlockHeader *h = PoolHeaderOf(stub);
    return h->size == POOL_LARGE_MARK && h->tag == POOL_TAG_USED && stub->region.get() == region;
}

size_t PoolBlockSize(const void *block)
{
    void *data = const_cast<void *>(block);
    return is_large(data) ? stub_of(data)->size : PoolHeaderOf(data)->size;
}

void PoolSetRegion(void *start, void *end)
{
    region_start = reinterpret_cast<uintptr_t>(start);
    region_end = reinterpret_cast<uintptr_t>(end);
}

void PoolReset()
{
    first_pool = current_pool = nullptr;
#if UINTPTR_MAX != 0xffffffffu
    g_pool_anchor = nullptr;
#endif
}
