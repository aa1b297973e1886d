// The 1 MB shared object: a named mapping every program of the family maps at one address, so
// that the addresses in its block headers and records mean the same in each of them.
#include "shell/win32/winlink.h"

#include "base/sharedheap.h"
#include "base/shellsvc.h"
#include "base/vtpool.h"
#include "shell/billboard.h"

static_assert(sizeof(void *) == 4, "the family shares 32-bit addresses");

static HANDLE mapping = nullptr;
static int createdHere = 0;

static bool IsWindows95()
{
    DWORD version = GetVersion();
    return (version & 0xff) >= 4 && (version & 0x80000000u);
}

static int shared_failure()
{
    MessageBoxA(GetActiveWindow(), "Failed to allocate shared memory.", "Voltrax4", MB_OK | MB_ICONERROR);
    return -1;
}

int SharedMemMap(uint32_t preferredOffset, DWORD sizeHigh, DWORD sizeLow, DWORD access)
{
    if (sharedObject.view)
        return 0;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    void *preferred = static_cast<unsigned char *>(system.lpMinimumApplicationAddress) + preferredOffset;
    if (!mapping) {
        mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, SHARED_OBJECT_NAME);
        if (!mapping) {
            mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, sizeHigh, sizeLow,
                                         SHARED_OBJECT_NAME);
            createdHere = mapping != nullptr;
        }
        if (!mapping)
            return shared_failure();
    }
    void *view = nullptr;
    if (IsWindows95()) {
        // there the creator's view lands where the system puts it, and the others follow it
        void *at = nullptr;
        if (!createdHere && billboard)
            at = reinterpret_cast<void *>(static_cast<uintptr_t>(get_le32(billboard + BB_SHARED_ADDRESS)));
        view = MapViewOfFileEx(mapping, access, 0, 0, 0, at);
        if (view && createdHere && billboard)
            put_le32(billboard + BB_SHARED_ADDRESS, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(view)));
    } else {
        view = MapViewOfFileEx(mapping, access, 0, 0, 0, preferred);
    }
    if (!view)
        return shared_failure();
    unsigned char *bytes = static_cast<unsigned char *>(view);
    SharedHeapInit(&sharedObject, bytes, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(view)), sizeLow);
    PoolSetRegion(bytes, bytes + sizeLow);
    return 0;
}

int WinSharedObjectMap(SharedBlockHeap *)
{
    return SharedMemMap(SHARED_PREFERRED_OFFSET, 0, SHARED_OBJECT_BYTES, FILE_MAP_ALL_ACCESS);
}
