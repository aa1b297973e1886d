// The device-type registry: DEVices with the 27 built-in types in their fixed order, the
// event node-type table with the built-in type "d", and the code-model call state.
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

// A device type that is not built yet keeps its index with a record holding only its name,
// description, terminals and class flag: no parameter tables, every slot null. When a device
// is built, its xxxinit.cpp defines the real record under the same name and its line below
// becomes a declaration, e.g.
//     extern DeviceType RESinfo;
// Left in both places, the record either fails to link or is shadowed by the placeholder,
// whose empty slots the device's own tests show at once.
static constexpr DeviceType placeholder(const char *name, const char *description, int *terminalCount,
                                       const char **terminalNames, int32_t classFlag)
{
    DeviceType type{};
    type.name = name;
    type.description = description;
    type.terminalCount = terminalCount;
    type.terminalNameCount = terminalCount;
    type.terminalNames = terminalNames;
    type.classFlag = classFlag;
    return type;
}
#define PLACEHOLDER_TYPE(record, typeName, typeDescription, flag, ...)                                 \
    static const char *record##_terminals[] = {__VA_ARGS__};                                          \
    static int record##_terminalCount = int(sizeof record##_terminals / sizeof *record##_terminals); \
    DeviceType record = placeholder(typeName, typeDescription, &record##_terminalCount, record##_terminals, flag)

extern DeviceType URCinfo;
extern DeviceType ASRCinfo;
extern DeviceType BJTinfo;
extern DeviceType B1info;
extern DeviceType B2info;
extern DeviceType CAPinfo;
extern DeviceType CCCSinfo;
extern DeviceType CCVSinfo;
extern DeviceType CSWinfo;
extern DeviceType DIOinfo;
extern DeviceType INDinfo;
extern DeviceType MUTinfo;
extern DeviceType ISRCinfo;
extern DeviceType JFETinfo;
extern DeviceType LTRAinfo;
extern DeviceType MESinfo;
extern DeviceType MOS1info;
extern DeviceType MOS2info;
extern DeviceType MOS3info;
extern DeviceType MOS6info;
extern DeviceType RESinfo;
extern DeviceType SWinfo;
extern DeviceType TRAinfo;
extern DeviceType VCCSinfo;
extern DeviceType VCVSinfo;
extern DeviceType VSRCinfo;
extern DeviceType POLYinfo;

extern UdnInfo UDNd_info;

// The fixed registration order; a type's position here is its device type number when
// DEVinit runs on an empty table.
static DeviceType *const builtin_types[] = {
    &URCinfo,   &ASRCinfo, &BJTinfo,  &B1info,   &B2info,   &CAPinfo,  &CCCSinfo,
    &CCVSinfo,  &CSWinfo,  &DIOinfo,  &INDinfo,  &MUTinfo,  &ISRCinfo, &JFETinfo,
    &LTRAinfo,  &MESinfo,  &MOS1info, &MOS2info, &MOS3info, &MOS6info, &RESinfo,
    &SWinfo,    &TRAinfo,  &VCCSinfo, &VCVSinfo, &VSRCinfo, &POLYinfo,
};
constexpr int BUILTIN_TYPE_COUNT = int(sizeof builtin_types / sizeof *builtin_types);
static_assert(BUILTIN_TYPE_COUNT == 27);

// Each table is tested for room before anything is stored in it.
int DEVinit()
{
    if (g_evt_udn_count < 0 || g_evt_udn_count >= EVT_MAX_UDN_TYPES)
        return 2;
    g_evt_udn_info[g_evt_udn_count++] = &UDNd_info;

    if (DEVcount < 0 || DEVcount > DEV_MAX_TYPES - BUILTIN_TYPE_COUNT)
        return 1;
    for (DeviceType *type : builtin_types)
        DEVices[DEVcount++] = type;
    return 0;
}

int ckt_type_index(const char *name)
{
    if (!name)
        return -1;
    for (int i = 0; i < DEVcount; i++)
        if (DEVices[i] && DEVices[i]->name && std::strcmp(DEVices[i]->name, name) == 0)
            return i;
    return -1;
}
