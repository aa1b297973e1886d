// The device-type registry: DEVices, the event node-type table and the code-model call state,
// filled at start by the layers that own the types.
#include <cstddef>
#include <cstring>

#include "events/mifinfo.h"
#include "events/udninfo.h"
#include "kernel/devdefs.h"

#if defined(_WIN32)
// Code-model libraries hand back DeviceType records and read parameter rows and values.
static_assert(sizeof(ParmRow) == 16 && sizeof(ParmValue) == 16);
static_assert(offsetof(DeviceType, classFlag) == 9 * 4 && offsetof(DeviceType, param) == 17 * 4 &&
              offsetof(DeviceType, noise) == 43 * 4 && offsetof(DeviceType, modelSize) == 45 * 4 &&
              sizeof(DeviceType) == 46 * 4);
#endif

DeviceType *DEVices[DEV_MAX_TYPES];
int DEVcount = 0;

UdnInfo *g_evt_udn_info[EVT_MAX_UDN_TYPES];
int g_evt_udn_count = 0;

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
