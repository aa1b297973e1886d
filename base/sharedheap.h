// The block heap of the 1 MB shared object, over any view of it: blocks with 14-byte packed
// headers cut from the top while there is room, then freed blocks reused whole, first fit.
// Headers hold absolute 32-bit addresses as the sibling programs see them, so the heap knows
// the address of its view's first byte (a pseudo-base in tests and in 64-bit builds).
#pragma once
#include <cstdint>

constexpr uint32_t SHARED_OBJECT_BYTES = 1048576;
constexpr uint32_t SHARED_HEADER_BYTES = 14;
constexpr uint8_t SHARED_MARK = 0xAA;
constexpr int32_t SHARED_BAD_BLOCK = -4096;
constexpr int32_t SHARED_NO_ROOM = -4097;

// Offsets inside a header.
enum SharedHeaderField : uint32_t {
    SH_MARK = 0,
    SH_IN_USE = 1,
    SH_DATA = 2,
    SH_SIZE = 6,
    SH_NEXT = 10,
};

// Records shared with 32-bit programs are written byte by byte, little-endian, whatever the
// host's alignment and word size.
inline uint32_t get_le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void put_le32(unsigned char *p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

struct SharedBlockHeap {
    unsigned char *view = nullptr;  // first byte of the object in this process
    uint32_t base = 0;              // its address as the family sees it
    uint32_t size = 0;              // mapped bytes
    uint32_t top = 0;               // offset of the first byte never handed out
    int32_t lastError = 0;          // 0, SHARED_BAD_BLOCK or SHARED_NO_ROOM
};

// Starts the heap on a view: the top goes back to the base; the view's bytes are kept.
void SharedHeapInit(SharedBlockHeap *heap, unsigned char *view, uint32_t base, uint32_t size);
// The data of a block of size bytes, or none with lastError SHARED_NO_ROOM.
void *SharedHeapAlloc(SharedBlockHeap *heap, uint32_t size);
// Frees the data address SharedHeapAlloc returned; none is ignored. Anything else (outside
// the handed-out region, or without a live header naming it) sets SHARED_BAD_BLOCK and
// changes nothing.
void SharedHeapFree(SharedBlockHeap *heap, void *data);

// The family's address of a byte of the view (0 outside it), and back (none outside it).
uint32_t SharedHeapAddress(const SharedBlockHeap *heap, const void *pointer);
unsigned char *SharedHeapPointer(const SharedBlockHeap *heap, uint32_t address);

// ---- the running shell's shared object ----
// SharedAlloc and SharedFree (base/shellsvc.h) work on this heap. Each shell maps its object
// on first use: the console an arena in the process, the Windows program the named mapping.
extern SharedBlockHeap sharedObject;
// SharedObjectMap (base/shellsvc.h) gives it a view on first use.
// The family's 32-bit address of a byte in the object, and back; 0 and none outside it.
uint32_t SharedAddress(const void *pointer);
unsigned char *SharedPointer(uint32_t address);
