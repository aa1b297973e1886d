// The device-type registry, DEVices, filled at start by the layers that own the types, and the
// code-model call state.
#include <cstddef>
#include <cstring>

#include "kernel/devdefs.h"
#include "kernel/mifinfo.h"

#if defined(_WIN32)
// Code-model libraries hand back DeviceType records and read parameter rows and values.
static_assert(sizeof(ParmRow) == 16 && sizeof(ParmValue) == 16);
static_assert(offsetof(DeviceType, classFlag) == 9 * 4 && offsetof(DeviceType, param) == 17 * 4 &&
              offsetof(DeviceType, noise) == 43 * 4 && offsetof(DeviceType, modelSize) == 45 * 4 &&
              sizeof(DeviceType) == 46 * 4);
#endif

DeviceType *DEVices[DEV_MAX_TYPES];
int DEVcount = 0;

MifInfo g_mif_info;

int ckt_type_index(const char *name)
{
    if (!name)
        return -1;
    for (int i = 0; i < DEVcount; i++)
        if (DEVices[i] && DEVices[i]->name && std::strcmp(DEVices[i]->name, name) == 0)
            return i;
    return -1;
}
