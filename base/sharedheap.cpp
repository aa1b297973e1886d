// The shared object's block heap: bump allocation from the top, then first fit over freed
// blocks without splitting. The walk trusts no header it has not reached from the base by
// consistent links below the top: a view mapped by an earlier process may hold anything.
#include "base/sharedheap.h"

#include <cstring>

#include "base/shellsvc.h"

SharedBlockHeap sharedObject;
int32_t g_shared_error = 0;

void SharedHeapInit(SharedBlockHeap *heap, unsigned char *view, uint32_t base, uint32_t size)
{
    heap->view = view;
    heap->base = base;
    heap->size = size;
    heap->top = 0;
    heap->lastError = 0;
}

uint32_t SharedHeapAddress(const SharedBlockHeap *heap, const void *pointer)
{
    const unsigned char *p = static_cast<const unsigned char *>(pointer);
    if (!heap->view || !p || p < heap->view || p >= heap->view + heap->size)
        return 0;
    return heap->base + static_cast<uint32_t>(p - heap->view);
}

unsigned char *SharedHeapPointer(const SharedBlockHeap *heap, uint32_t address)
{
    uint32_t offset = address - heap->base;
    if (!heap->view || address < heap->base || offset >= heap->size)
        return nullptr;
    return heap->view + offset;
}

static void write_header(SharedBlockHeap *heap, uint32_t offset, uint32_t size)
{
    unsigned char *h = heap->view + offset;
    uint32_t data = heap->base + offset + SHARED_HEADER_BYTES;
    h[SH_MARK] = SHARED_MARK;
    h[SH_IN_USE] = 1;
    put_le32(h + SH_DATA, data);
    put_le32(h + SH_SIZE, size);
    put_le32(h + SH_NEXT, data + size);
}

// Offset of the header after the one at offset, or 0 when the chain ends or breaks there.
static uint32_t next_header(const SharedBlockHeap *heap, uint32_t offset)
{
    const unsigned char *h = heap->view + offset;
    if (h[SH_MARK] != SHARED_MARK)
        return 0;
    uint64_t end = uint64_t(offset) + SHARED_HEADER_BYTES + get_le32(h + SH_SIZE);
    uint32_t next = get_le32(h + SH_NEXT);
    if (!next || end > heap->top || uint64_t(next) - heap->base != end)
        return 0;
    return static_cast<uint32_t>(end);
}

void *SharedHeapAlloc(SharedBlockHeap *heap, uint32_t size)
{
    heap->lastError = 0;
    if (!heap->view) {
        heap->lastError = SHARED_NO_ROOM;
        return nullptr;
    }
    uint64_t left = uint64_t(heap->size) - heap->top;
    if (left > uint64_t(size) + SHARED_HEADER_BYTES) {
        uint32_t offset = heap->top;
        write_header(heap, offset, size);
        heap->top += SHARED_HEADER_BYTES + size;
        return heap->view + offset + SHARED_HEADER_BYTES;
    }
    for (uint32_t offset = 0; offset + SHARED_HEADER_BYTES <= heap->top;) {
        uint32_t next = next_header(heap, offset);
        if (!next)
            break;
        unsigned char *h = heap->view + offset;
        if (!h[SH_IN_USE] && get_le32(h + SH_SIZE) >= size) {
            h[SH_IN_USE] = 1;
            put_le32(h + SH_DATA, heap->base + offset + SHARED_HEADER_BYTES);
            return h + SHARED_HEADER_BYTES;
        }
        offset = next;
    }
    heap->lastError = SHARED_NO_ROOM;
    return nullptr;
}

void SharedHeapFree(SharedBlockHeap *heap, void *data)
{
    if (!data)
        return;
    uintptr_t address = reinterpret_cast<uintptr_t>(data);
    uintptr_t view = reinterpret_cast<uintptr_t>(heap->view);
    if (heap->view && address >= view + SHARED_HEADER_BYTES && address <= view + heap->top) {
        uint32_t wanted = static_cast<uint32_t>(address - view) - SHARED_HEADER_BYTES;
        // only a header on the chain from the base is live
        uint32_t offset = 0;
        while (offset < wanted && (offset = next_header(heap, offset)) != 0) {
        }
        if (offset == wanted && next_header(heap, offset)) {
            heap->view[offset + SH_IN_USE] = 0;
            return;
        }
    }
    heap->lastError = SHARED_BAD_BLOCK;
}

void *SharedAlloc(uint32_t size)
{
    g_shared_error = 0;
    if (SharedObjectMap(&sharedObject) != 0)
        return nullptr;
    void *data = SharedHeapAlloc(&sharedObject, size);
    g_shared_error = sharedObject.lastError;
    return data;
}

// Only a failure changes the error word.
void SharedFree(void *block)
{
    if (!block)
        return;
    sharedObject.lastError = 0;
    SharedHeapFree(&sharedObject, block);
    if (sharedObject.lastError)
        g_shared_error = sharedObject.lastError;
}

uint32_t SharedAddress(const void *pointer)
{
    return SharedHeapAddress(&sharedObject, pointer);
}

unsigned char *SharedPointer(uint32_t address)
{
    return address ? SharedHeapPointer(&sharedObject, address) : nullptr;
}
