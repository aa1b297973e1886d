// Small blocks of the heap back end in slabs: one allocation for many blocks, no header per
// block. Internal to the allocator (and its tests).
#pragma once
#include <cstddef>

constexpr size_t SLAB_MAX_BLOCK = 256;  // larger requests go to the run time's heap

// 1 in a build with AddressSanitizer, which keeps every block apart and exactly its size for it:
// no slabs, and no room past a heap block's size.
#if defined(__SANITIZE_ADDRESS__)
#define VX_EXACT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_EXACT_BLOCKS 1
#endif
#endif
#ifndef VX_EXACT_BLOCKS
#define VX_EXACT_BLOCKS 0
#endif

// A zero-filled block of 1..SLAB_MAX_BLOCK bytes, aligned to 8 bytes and to 16 when its size
// rounded up to 8 is a multiple of 16, or NULL when there is no memory for a slab
// (or slabs are not in use: a build with AddressSanitizer keeps every block apart for it).
void *SlabAlloc(size_t size);
// 1 when the address lies in a slab (whether or not it is a block in use).
int SlabRegion(const void *address);
// Frees a block in use; 0 (nothing done) for any other address in a slab.
int SlabFree(void *block);
// The size the caller asked for, 0 for an address that is not a block in use.
size_t SlabBlockSize(const void *block);
// Resizes in place when the new size needs the same room, zero-filling what it gains (and what
// a shrink gives up, so that a later growth reads zero); NULL when it needs another.
void *SlabResize(void *block, size_t size);
