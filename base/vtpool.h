// Pool back end of the allocator: the fixed-layout records it keeps in the shared object and
// the routines vtmem.cpp calls while vtmem_shared_mode is set. Internal to the allocator (and its tests).
#pragma once
#include <cstddef>
#include <cstdint>

// A pointer field of a pool record. The records lie in memory that 32-bit sibling programs
// map, so every such field is 4 bytes: the address itself in a 32-bit build, and in a 64-bit
// build a signed offset from the first pool ever made (the shared object is 1 MB, so every
// pool and region lies within reach). The records are packed: the shared heap's 14-byte
// headers leave their blocks only 2-byte aligned.
#if UINTPTR_MAX == 0xffffffffu
template <typename T> struct [[gnu::packed]] PoolRef {
    T *pointer;
    T *get() const { return pointer; }
    void set(T *target) { pointer = target; }
};
#else
extern unsigned char *g_pool_anchor;
constexpr int32_t POOL_REF_NULL = INT32_MIN;
template <typename T> struct [[gnu::packed]] PoolRef {
    int32_t offset;
    T *get() const
    {
        return offset == POOL_REF_NULL ? nullptr : reinterpret_cast<T *>(g_pool_anchor + offset);
    }
    void set(T *target)
    {
        offset = target ? static_cast<int32_t>(reinterpret_cast<unsigned char *>(target) - g_pool_anchor)
                        : POOL_REF_NULL;
    }
};
#endif

constexpr uint32_t POOL_BYTES = 15032;         // one pool as taken from the shared heap
constexpr uint32_t POOL_HEADER_BYTES = 24;
constexpr uint32_t POOL_BLOCK_HEADER_BYTES = 8;
constexpr uint32_t POOL_FRESH_SIZE = 15000;     // data bytes of a fresh pool's single block
constexpr uint32_t POOL_MAX_SMALL = 15000;      // larger requests are large blocks
constexpr uint16_t POOL_LARGE_MARK = 15001;     // size word of a stub and of a region
constexpr uint32_t POOL_STUB_FOOTPRINT = 24;
constexpr uint8_t POOL_TAG_FREE = 255;
constexpr uint8_t POOL_TAG_USED = 1;

// 8 bytes directly in front of each block's data. A block's footprint, header included, is
// size + slack; the blocks of a pool form a circular list in address order.
struct [[gnu::packed]] PoolBlockHeader {
    uint16_t size;   // bytes the caller asked for; POOL_LARGE_MARK for a large-block stub
    uint8_t tag;     // POOL_TAG_FREE or POOL_TAG_USED
    uint8_t slack;   // footprint minus size
    PoolRef<PoolBlockHeader> next;
};

struct [[gnu::packed]] PoolHeader {
    PoolRef<PoolHeader> next;        // circular list of pools
    PoolRef<PoolBlockHeader> scan;   // where the next search in this pool begins
    uint8_t reserved1[8];
    PoolRef<PoolBlockHeader> first;  // the header right after this one
    uint8_t reserved2[4];
};

struct PoolRegionHeader;

// The 16 data bytes of a large block's stub.
struct [[gnu::packed]] PoolLargeStub {
    uint32_t capacity;  // request rounded up to 256
    PoolRef<PoolRegionHeader> region;
    uint32_t size;      // bytes the caller asked for
    uint32_t reserved;
};

// The first 8 bytes of a large block's region; the caller's data follows.
struct [[gnu::packed]] PoolRegionHeader {
    uint16_t mark;      // POOL_LARGE_MARK
    uint16_t reserved;
    PoolRef<PoolLargeStub> stub;
};

static_assert(sizeof(PoolBlockHeader) == POOL_BLOCK_HEADER_BYTES);
static_assert(sizeof(PoolHeader) == POOL_HEADER_BYTES);
static_assert(sizeof(PoolLargeStub) == 16);
static_assert(sizeof(PoolRegionHeader) == 8);
#if defined(_WIN32)
static_assert(offsetof(PoolHeader, next) == 0 && offsetof(PoolHeader, scan) == 4 &&
              offsetof(PoolHeader, first) == 16);
static_assert(offsetof(PoolBlockHeader, size) == 0 && offsetof(PoolBlockHeader, tag) == 2 &&
              offsetof(PoolBlockHeader, slack) == 3 && offsetof(PoolBlockHeader, next) == 4);
static_assert(offsetof(PoolLargeStub, capacity) == 0 && offsetof(PoolLargeStub, region) == 4 &&
              offsetof(PoolLargeStub, size) == 8);
static_assert(offsetof(PoolRegionHeader, mark) == 0 && offsetof(PoolRegionHeader, stub) == 4);
#endif

// Data address of a block, or NULL when the shared object has no room; the data is not cleared.
void *PoolAlloc(size_t size);
// Releases the block the variable holds (nothing for NULL); the caller clears the variable.
void PoolFree(void **pointerAddress);
// Resizes, keeping the contents up to the smaller size; the grown part reads as zero.
// NULL when the shared object has no room; the block is then unchanged.
void *PoolRealloc(void *block, size_t size);

// 1 when the address is the data of a block of the pools (an ordinary block or a large region).
int PoolOwns(const void *block);
// The size the caller asked for (of a block PoolOwns accepts).
size_t PoolBlockSize(const void *block);

// The header of an ordinary block or of a large block's stub, given its data address.
inline PoolBlockHeader *PoolHeaderOf(void *data)
{
    return reinterpret_cast<PoolBlockHeader *>(static_cast<unsigned char *>(data) - POOL_BLOCK_HEADER_BYTES);
}

// Forgets every pool, for tests that start again on a fresh shared object.
void PoolReset();
// The address range of the mapped shared object; once set, a block the shared heap hands out
// outside it is not used.
void PoolSetRegion(void *start, void *end);
