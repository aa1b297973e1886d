// Console shell's 1 MB shared object, kept in the process: the shared block heap over a static
// arena. Its header addresses are real addresses in a 32-bit build; a 64-bit build keeps the
// header at 14 bytes with offsets from the arena's base.
#include "base/sharedconsole.h"

#include <cstring>

#include "base/shellsvc.h"

alignas(16) static unsigned char arena[SHARED_OBJECT_BYTES];

int ConsoleSharedMap(SharedBlockHeap *heap)
{
    if (!heap->view) {
        uint32_t base = sizeof(void *) == 4 ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arena)) : 0;
        SharedHeapInit(heap, arena, base, SHARED_OBJECT_BYTES);
    }
    return 0;
}

unsigned char *SharedArenaBase() { return arena; }

void SharedArenaReset()
{
    std::memset(arena, 0, sizeof arena);
    sharedObject.view = nullptr;
    ConsoleSharedMap(&sharedObject);
    g_shared_error = 0;
}
