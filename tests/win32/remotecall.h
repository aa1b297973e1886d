// Runs a routine of a test DLL inside the program under test, where a thread can read what
// another process cannot (its menus): the DLL, found beside the calling test program, is loaded
// there by one remote thread and the routine run by a second, with a copy of `arg`.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>

// A thread in the process at start with arg; its exit code, or ~0u when it did not run.
inline DWORD run_remote(HANDLE process, LPTHREAD_START_ROUTINE start, void *arg)
{
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, start, arg, 0, nullptr);
    if (!thread)
        return ~0u;
    DWORD code = ~0u;
    if (WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0)
        GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

// The routine's address inside the process, the DLL loaded there first; 0 when it could not be.
inline uintptr_t remote_routine(HANDLE process, const char *dll, const char *routine)
{
    char path[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    char *slash = length ? std::strrchr(path, '\\') : nullptr;
    if (!slash || slash + 1 + std::strlen(dll) >= path + MAX_PATH)
        return 0;
    std::strcpy(slash + 1, dll);
    HMODULE local = LoadLibraryA(path);
    FARPROC entry = local ? GetProcAddress(local, routine) : nullptr;
    void *remotePath = VirtualAllocEx(process, nullptr, sizeof path, MEM_COMMIT, PAGE_READWRITE);
    if (!entry || !remotePath || !WriteProcessMemory(process, remotePath, path, sizeof path, nullptr))
        return 0;
    FARPROC loader = GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA");
    DWORD base = run_remote(process, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<uintptr_t>(loader)),
                            remotePath);
    VirtualFreeEx(process, remotePath, 0, MEM_RELEASE);
    if (!base || base == ~0u)
        return 0;
    return base + (reinterpret_cast<uintptr_t>(entry) - reinterpret_cast<uintptr_t>(local));
}

// What the routine returned on `value`, passed as it stands (a number, a handle or an address in
// the process), or ~0u when it could not be run.
inline DWORD call_in_process_with(HANDLE process, const char *dll, const char *routine, void *value)
{
    uintptr_t start = remote_routine(process, dll, routine);
    if (!start)
        return ~0u;
    return run_remote(process, reinterpret_cast<LPTHREAD_START_ROUTINE>(start), value);
}

// What the routine returned on a copy of `arg` made in the process, or ~0u when it could not be run.
inline DWORD call_in_process(HANDLE process, const char *dll, const char *routine, const void *arg = nullptr,
                             size_t argBytes = 0)
{
    uintptr_t start = remote_routine(process, dll, routine);
    if (!start)
        return ~0u;
    void *remoteArg = nullptr;
    if (arg) {
        remoteArg = VirtualAllocEx(process, nullptr, argBytes, MEM_COMMIT, PAGE_READWRITE);
        if (!remoteArg || !WriteProcessMemory(process, remoteArg, arg, argBytes, nullptr))
            return ~0u;
    }
    DWORD result = run_remote(process, reinterpret_cast<LPTHREAD_START_ROUTINE>(start), remoteArg);
    if (remoteArg)
        VirtualFreeEx(process, remoteArg, 0, MEM_RELEASE);
    return result;
}
