// The billboard's named 1032-byte mapping; its fields are handled in shell/billboard.cpp.
#include "shell/billboard.h"
#include "shell/win32/winshell.h"

#include <cstring>

// Opens or creates a named shared memory block, claims it for this process and later gives it
// back. The handle here and the global billboard pointer are set together on success, and
// BillboardClose needs both.
static HANDLE mapping = nullptr;

static int billboard_failure(const char *text)
{
    MessageBoxA(GetActiveWindow(), text, "Voltrax4", MB_OK | MB_ICONERROR);
    return -1;
}

int BillboardOpen(bool *refused)
{
    *refused = false;
    bool created = false;
    mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, BILLBOARD_NAME);
    if (!mapping) {
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     BILLBOARD_BYTES, BILLBOARD_NAME);
        if (!mapping)
            return billboard_failure("Faild to create the ipc billboard");
        // Must directly follow the creation, before another call changes the last error.
        created = GetLastError() != ERROR_ALREADY_EXISTS;
    }
    void *view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        CloseHandle(mapping);
        mapping = nullptr;
        return billboard_failure("Faild to map the ipc billboard");
    }
    unsigned char *board = static_cast<unsigned char *>(view);
    // Only a new block is cleared; an existing one holds fields of another process.
    if (created)
        std::memset(board, 0, BILLBOARD_BYTES);
    if (BillboardClaim(board) != 0) {
        // another simulator runs: this one ends before it shows anything
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        mapping = nullptr;
        *refused = true;
        return -1;
    }
    billboard = board;
    return 0;
}

void BillboardClose()
{
    // Null after a failed or refused open that found it null, and after a close.
    if (!billboard)
        return;
    // Release works on the view, so it comes before unmapping.
    BillboardRelease(billboard);
    UnmapViewOfFile(billboard);
    billboard = nullptr;
    CloseHandle(mapping);
    mapping = nullptr;
}
