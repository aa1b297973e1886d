// Console shell's stand-in for the 1 MB shared object: what tests need beyond SharedAlloc and
// SharedFree (base/shellsvc.h) to look at and restart the arena.
#pragma once
#include <cstdint>

#include "base/sharedheap.h"

// The console's SharedObjectMap: the arena becomes the heap's view on first use.
int ConsoleSharedMap(SharedBlockHeap *heap);
// First byte of the arena; in a 64-bit build the header's address fields count from here.
unsigned char *SharedArenaBase();
// Empties the arena: every block is forgotten and the top goes back to the base.
void SharedArenaReset();
