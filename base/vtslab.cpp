// Small blocks of the heap back end: slabs of equal blocks per size class, taken from the run
// time's heap a megabyte at a time, with each block's requested size kept in the slab's table.
#include "base/vtslab.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uintptr_t SLAB_BYTES = 64 * 1024;  // a slab is aligned to its size
constexpr size_t CHUNK_SLABS = 16;
// Rooms in steps of 8 bytes, each block aligned to 8, and to 16 when its room is a multiple of 16:
// a record whose type needs 16 has a size that is a multiple of 16. Rounding every room up to 16
// bytes cost a large deck tens of megabytes (40-byte cards, 8-byte names).
constexpr size_t ROOM_STEP = 8;
constexpr size_t BLOCK_ALIGN = 16;  // of a slab's first block
constexpr int CLASSES = int(SLAB_MAX_BLOCK / ROOM_STEP);
constexpr uint32_t SLAB_MARK = 0x42414c53u;

// At the start of each slab; the size table follows, then the blocks.
struct SlabHeader {
    uint32_t mark;
    uint32_t room;     // bytes per block
    uint32_t count;    // blocks the slab holds
    uint32_t first;    // offset of the first block
    uint32_t carved;   // blocks handed out at least once; the others were never touched
    uint32_t reserved;
};

uint16_t *size_table(SlabHeader *slab)
{
    return reinterpret_cast<uint16_t *>(slab + 1);
}

struct SizeClass {
    void *free;          // freed blocks, each holding the next in its first word
    SlabHeader *current; // the slab new blocks are carved from
};

SizeClass classes[CLASSES];
unsigned char *spare = nullptr;  // slabs of the last chunk not yet given a class
size_t spare_slabs = 0;

// The slabs' addresses, for telling a slab's block from another heap block.
uintptr_t *known = nullptr;
size_t known_capacity = 0, known_count = 0;

size_t known_slot(uintptr_t base, size_t capacity, const uintptr_t *table)
{
    size_t at = size_t((base / SLAB_BYTES) * 0x9E3779B97F4A7C15ull) & (capacity - 1);
    while (table[at] && table[at] != base)
        at = (at + 1) & (capacity - 1);
    return at;
}

bool remember(uintptr_t base)
{
    if (2 * (known_count + 1) > known_capacity) {
        size_t capacity = known_capacity ? 2 * known_capacity : 256;
        uintptr_t *table = static_cast<uintptr_t *>(std::calloc(capacity, sizeof(uintptr_t)));
        if (!table)
            return false;
        for (size_t i = 0; i < known_capacity; i++)
            if (known[i])
                table[known_slot(known[i], capacity, table)] = known[i];
        std::free(known);
        known = table;
        known_capacity = capacity;
    }
    known[known_slot(base, known_capacity, known)] = base;
    known_count++;
    return true;
}

SlabHeader *slab_of(const void *address)
{
    if (!known)
        return nullptr;
    uintptr_t base = reinterpret_cast<uintptr_t>(address) & ~(SLAB_BYTES - 1);
    return known[known_slot(base, known_capacity, known)] ? reinterpret_cast<SlabHeader *>(base) : nullptr;
}

SlabHeader *new_slab(uint32_t room)
{
    if (!spare_slabs) {
        void *chunk = std::malloc(CHUNK_SLABS * SLAB_BYTES + SLAB_BYTES);  // never given back
        if (!chunk)
            return nullptr;
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(chunk) + SLAB_BYTES - 1) & ~(SLAB_BYTES - 1);
        spare = reinterpret_cast<unsigned char *>(aligned);
        spare_slabs = CHUNK_SLABS;
    }
    if (!remember(reinterpret_cast<uintptr_t>(spare)))
        return nullptr;
    SlabHeader *slab = reinterpret_cast<SlabHeader *>(spare);
    spare += SLAB_BYTES;
    spare_slabs--;
    uint32_t count = uint32_t((SLAB_BYTES - sizeof(SlabHeader) - BLOCK_ALIGN) / (room + sizeof(uint16_t)));
    uint32_t first = uint32_t(sizeof(SlabHeader) + count * sizeof(uint16_t));
    first = (first + BLOCK_ALIGN - 1) & ~uint32_t(BLOCK_ALIGN - 1);
    *slab = SlabHeader{SLAB_MARK, room, count, first, 0, 0};
    std::memset(size_table(slab), 0, count * sizeof(uint16_t));
    return slab;
}

size_t slot_of(const SlabHeader *slab, const void *block)
{
    uintptr_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(slab);
    return (offset - slab->first) / slab->room;
}

// The slab and index of a block in use, or null for an address that is not one.
SlabHeader *in_use(const void *block, size_t *index)
{
    SlabHeader *slab = slab_of(block);
    if (!slab || slab->mark != SLAB_MARK)
        return nullptr;
    uintptr_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(slab);
    if (offset < slab->first || (offset - slab->first) % slab->room)
        return nullptr;
    *index = slot_of(slab, block);
    return *index < slab->carved && size_table(slab)[*index] ? slab : nullptr;
}

}  // namespace

void *SlabAlloc(size_t size)
{
    if (VX_EXACT_BLOCKS || size == 0 || size > SLAB_MAX_BLOCK)
        return nullptr;
    int c = int((size + ROOM_STEP - 1) / ROOM_STEP) - 1;
    uint32_t room = uint32_t((c + 1) * ROOM_STEP);
    SizeClass &sc = classes[c];
    void *block;
    SlabHeader *slab;
    if (sc.free) {
        block = sc.free;
        std::memcpy(&sc.free, block, sizeof(void *));
        slab = slab_of(block);
    } else {
        if (!sc.current || sc.current->carved == sc.current->count) {
            sc.current = new_slab(room);
            if (!sc.current)
                return nullptr;
        }
        slab = sc.current;
        block = reinterpret_cast<unsigned char *>(slab) + slab->first + size_t(slab->carved++) * room;
    }
    std::memset(block, 0, room);
    size_table(slab)[slot_of(slab, block)] = uint16_t(size);
    return block;
}

int SlabRegion(const void *address)
{
    return slab_of(address) != nullptr;
}

int SlabFree(void *block)
{
    size_t index;
    SlabHeader *slab = in_use(block, &index);
    if (!slab)
        return 0;
    size_table(slab)[index] = 0;
    SizeClass &sc = classes[slab->room / ROOM_STEP - 1];
    std::memcpy(block, &sc.free, sizeof(void *));
    sc.free = block;
    return 1;
}

size_t SlabBlockSize(const void *block)
{
    size_t index;
    SlabHeader *slab = in_use(block, &index);
    return slab ? size_table(slab)[index] : 0;
}

void *SlabResize(void *block, size_t size)
{
    size_t index;
    SlabHeader *slab = in_use(block, &index);
    if (!slab || size == 0 || (size + ROOM_STEP - 1) / ROOM_STEP * ROOM_STEP != slab->room)
        return nullptr;  // another class (a shrink too, so that no room is wasted)
    uint16_t &old = size_table(slab)[index];
    if (size < old)
        std::memset(static_cast<unsigned char *>(block) + size, 0, old - size);
    old = uint16_t(size);  // what lies beyond the old size was kept zero
    return block;
}
