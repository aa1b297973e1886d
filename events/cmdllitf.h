// Code-model libraries: finding a library file, loading it, handing it the program's services
// and taking the device types and node types it returns.
#pragma once
#include <cstddef>
#include <cstdint>

struct DeviceType;
struct UdnInfo;

// The services a library may call, by fixed slot; built for the length of the init call only.
constexpr int CML_CORE_SLOTS = 34;
struct CodeModelCoreTable {
    void *slot[CML_CORE_SLOTS];
};

// The one entry point a library exports, in the C calling convention.
#if defined(_WIN32)
#define CML_CDECL __cdecl
#else
#define CML_CDECL
#endif
typedef int32_t(CML_CDECL *CodeModelInitFunction)(int32_t *, int32_t *, CodeModelCoreTable *, DeviceType ***,
                                                  UdnInfo ***, int32_t *, char *);
constexpr const char *CML_INIT_NAME = "InitCodeModelDll";
constexpr size_t CML_PATH_CAPACITY = 260;

// 0 when the file was not found in any of the places searched; 1 otherwise.
int cmdllitf_LoadDll(const char *fileName, const char *deckPath);
// 1 and the full path when the file is in the program directory, "_VX_LIB" or the directory.
int cmdllitf_DllLocate(const char *fileName, const char *directory, char *path, size_t capacity);
// The same for a code model's data file: the directory, the working directory, "_VX_LIB", the
// program directory.
int cmdllitf_FileLocate(const char *fileName, const char *directory, char *path, size_t capacity);
// The program's directory with its trailing separator; 0 when it does not fit the buffer.
int cmdllitf_ProgramDir(char *path, size_t capacity);

// The services of the layers above that a library is handed (the deck reader's type search, the
// vectors, the expressions, the current circuit and the command table), and the test whether a
// run is in progress: the front end fills them in at start.
struct CodeModelHostServices {
    void *findDeviceType;
    void *interpolate;
    void *vectorGet;
    void *parseWords;
    void *evaluate;
    void *currentCircuit;
    void *commands;
    int (*runInProgress)();
};
extern CodeModelHostServices cml_host_services;

// Fills the table with the program's services.
void cmdllitf_core_table(CodeModelCoreTable *table);
// Writes the program's generic code-model routines into the thirteen slots of a library type.
void cmdllitf_set_slots(DeviceType *type);
// Takes a library's null-terminated arrays into DEVices and the node-type table; "library"
// names it in the duplicate messages.
void cmdllitf_take_records(const char *library, DeviceType **types, UdnInfo **nodeTypes);

// The libraries a deck asks for: its "cml" entries (a card whose words after the first are
// "cml", an optional "=" and the names joined by '+'), or without one every library of the
// program directory (passing over those without the init routine, which are not code-model
// libraries). A name with a path in it is refused; an entry that names none is warned of.
void cmdllitf_load_for_deck(const char *const *cardTexts, int cardCount, const char *deckPath);
// Whether a "cml" name is a plain file name (no separator, drive or "..").
bool cmdllitf_plain_name(const char *name);
