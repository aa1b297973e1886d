// Console shell's 1 MB shared-object heap, kept in the process: blocks with 14-byte headers cut
// from the top while there is room, then freed blocks reused whole, first fit.
#include "shell/console/conshared.h"

#include <cstring>

#include "shell/shellsvc.h"

int32_t g_shared_error = 0;

alignas(16) static unsigned char arena[SHARED_OBJECT_BYTES];
static uint32_t top = 0;  // offset of the first byte never handed out

// The header's two address fields hold addresses in a 32-bit build, as the sibling programs
// read them; a 64-bit build keeps the header at 14 bytes with offsets from the arena's base.
#if UINTPTR_MAX == 0xffffffffu
typedef unsigned char *SharedRef;
static SharedRef ref_of(unsigned char *p) { return p; }
static unsigned char *at(SharedRef r) { return r; }
#else
typedef uint32_t SharedRef;
static SharedRef ref_of(unsigned char *p) { return static_cast<uint32_t>(p - arena); }
static unsigned char *at(SharedRef r) { return arena + r; }
#endif

struct [[gnu::packed]] SharedBlockHeader {
    uint8_t mark;     // SHARED_MARK
    uint8_t inUse;    // 1 allocated, 0 free
    SharedRef data;   // the header's address + 14
    uint32_t size;    // data bytes, fixed when the block was first cut
    SharedRef next;   // the header's address + 14 + size
};
static_assert(sizeof(SharedBlockHeader) == SHARED_HEADER_BYTES);
constexpr uint8_t SHARED_MARK = 0xAA;

unsigned char *SharedArenaBase() { return arena; }

void SharedArenaReset()
{
    std::memset(arena, 0, sizeof arena);
    top = 0;
    g_shared_error = 0;
}

static SharedBlockHeader *header_at(uint32_t offset)
{
    return reinterpret_cast<SharedBlockHeader *>(arena + offset);
}

void *SharedAlloc(uint32_t size)
{
    g_shared_error = 0;
    uint64_t left = SHARED_OBJECT_BYTES - top;
    if (left > uint64_t(size) + SHARED_HEADER_BYTES) {
        SharedBlockHeader *h = header_at(top);
        unsigned char *data = arena + top + SHARED_HEADER_BYTES;
        h->mark = SHARED_MARK;
        h->inUse = 1;
        h->data = ref_of(data);
        h->size = size;
        h->next = ref_of(data + size);
        top += SHARED_HEADER_BYTES + size;
        return data;
    }
    // The walk stays below the top: no header has been written there.
    for (uint32_t offset = 0; offset + SHARED_HEADER_BYTES <= top;) {
        SharedBlockHeader *h = header_at(offset);
        if (h->mark != SHARED_MARK || !h->next)
            break;
        unsigned char *data = arena + offset + SHARED_HEADER_BYTES;
        if (!h->inUse && h->size >= size) {
            h->inUse = 1;
            h->data = ref_of(data);
            return data;
        }
        uint32_t next = static_cast<uint32_t>(at(h->next) - arena);
        if (next <= offset || next > top)
            break;
        offset = next;
    }
    g_shared_error = -4097;
    return nullptr;
}

// Only an address SharedAlloc returned is freed: besides the mark, its header must name it
// as its data, so that a stray address inside a block cannot mark another block free.
void SharedFree(void *block)
{
    if (!block)
        return;
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uintptr_t base = reinterpret_cast<uintptr_t>(arena);
    if (address < base + SHARED_HEADER_BYTES || address > base + top) {
        g_shared_error = -4096;
        return;
    }
    unsigned char *data = arena + (address - base);
    SharedBlockHeader *h = reinterpret_cast<SharedBlockHeader *>(data - SHARED_HEADER_BYTES);
    if (h->mark != SHARED_MARK || at(h->data) != data) {
        g_shared_error = -4096;
        return;
    }
    h->inUse = 0;
}
