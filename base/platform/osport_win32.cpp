// The core's operating-system part on Windows, with the C run time's maths fault hook.
#if defined(_WIN32)
#include "base/platform/osport.h"

#include <io.h>
#include <share.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// GetProcessMemoryInfo as the system's own kernel32 entry: no extra library
#define PSAPI_VERSION 2
#include <psapi.h>

#include <cmath>

#include "base/vtmem.h"

FILE *os_open_shared(const char *name, const char *mode)
{
    return _fsopen(name, mode, mode[0] == 'r' ? _SH_DENYWR : _SH_DENYRW);
}

FILE *os_open_rewrite(const char *name, bool binary) { return fopen(name, binary ? "wb" : "w"); }

// the open cut the file already
int os_cut_rewritten(FILE *stream) { return fflush(stream) == 0 ? 0 : -1; }

int64_t os_tell(FILE *stream) { return _ftelli64(stream); }
void os_seek(FILE *stream, int64_t position, int whence) { _fseeki64(stream, position, whence); }

bool os_file_identity(FILE *stream, uint64_t *device, uint64_t *index)
{
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(stream));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return false;
    *device = info.dwVolumeSerialNumber;
    *index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    return true;
}

void os_memory_status(uint64_t *physical, uint64_t *pageFile)
{
    *physical = *pageFile = 0;
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        *physical = status.ullAvailPhys;
        *pageFile = status.ullAvailPageFile;
    }
}

uint64_t os_process_bytes()
{
    PROCESS_MEMORY_COUNTERS counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return counters.WorkingSetSize;
    return 0;
}

// The run time's heap keeps its pages; nothing to hand back.
void os_return_free() {}

// Large pages need a privilege that programs do not hold: nothing to ask for.
void os_advise_large(void *, size_t) {}

// The C run time calls the hook through its own record, which has the same fields. The
// allocator's use of the memory figures links this file into every program.
static int __cdecl math_error_adapter(struct _exception *e)
{
    MathError error{e->type, e->name, e->arg1, e->arg2, e->retval};
    int handled = MathErrorHook(&error);
    e->retval = error.retval;
    return handled;
}

[[maybe_unused]] static const bool math_hook_registered = (__mingw_setusermatherr(math_error_adapter), true);
#endif
