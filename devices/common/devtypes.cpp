// The table of the built-in analog device types, handed to the kernel's registry at start.
#include "devices/common/devtypes.h"

#include "devices/elements/vsource/vsrcdefs.h"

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

// A type's position here is its device type number when the registry starts empty.
static DeviceType *const builtin_types[DEV_BUILTIN_COUNT] = {
    &URCinfo,  &ASRCinfo, &BJTinfo,  &B1info,   &B2info,   &CAPinfo,  &CCCSinfo, &CCVSinfo, &CSWinfo,
    &DIOinfo,  &INDinfo,  &MUTinfo,  &ISRCinfo, &JFETinfo, &LTRAinfo, &MESinfo,  &MOS1info, &MOS2info,
    &MOS3info, &MOS6info, &RESinfo,  &SWinfo,   &TRAinfo,  &VCCSinfo, &VCVSinfo, &VSRCinfo,
};

int dev_add_builtin_types()
{
    if (DEVcount < 0 || DEVcount > DEV_MAX_TYPES - DEV_BUILTIN_COUNT)
        return 1;
    for (DeviceType *type : builtin_types)
        DEVices[DEVcount++] = type;
    ckt_vsource_check = VSRCpwlCheck;
    return 0;
}
