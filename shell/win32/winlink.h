// The sibling link of the Windows program: the shared object mapped at the family's common
// address, and the DDEML server the sibling programs connect to.
#pragma once
#include <windows.h>

#include <cstdint>

struct SharedBlockHeap;

// ---- shared object (winshared.cpp) ----
constexpr uint32_t SHARED_PREFERRED_OFFSET = 0x30000000u;
constexpr const char *SHARED_OBJECT_NAME = "ORVA_SHARED_MEM_OBJECT";
// 0 when the object is mapped, -1 after the failure box.
int SharedMemMap(uint32_t preferredOffset, DWORD sizeHigh, DWORD sizeLow, DWORD access);
int WinSharedObjectMap(SharedBlockHeap *heap);  // the shell services' SharedObjectMap

// ---- DDE server (windde.cpp) ----
extern int ddeBusy;  // a poke is being handled: later pokes wait (CBR_BLOCK)
// 1 when the server runs.
int IpcInit(int appClass, const char *jobName);
void IpcShutdown();
// The dispatcher has finished a record: the next poke may come.
void IpcEnableCallback();
// A box only when billboard flag bit 4 asks for link errors to be shown.
void IpcReportError(const char *text);
void IpcDdeErrorText(DWORD instance);
// The last poked record, zero-ended.
const char *IpcReceived();

// ---- dispatcher's host (winipc.cpp) ----
// Message 1224 goes to IpcDispatch (shell/siblingdispatch.h) with this program's host.
void IpcInstallHost();
