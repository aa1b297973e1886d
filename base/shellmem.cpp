// The memory figures of the resource report, the same under either shell: the free memory now and
// the figure the shell took when it started.
#include "base/shellsvc.h"
#include "base/vtmem.h"

uint64_t startFreeMemory = 0;

uint64_t GetFreeMemory()
{
    return vtmem_available();
}
