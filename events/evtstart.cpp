// The start of the device and event layers: the built-in analog types, then the poly type, in
// the registry; the node type "d"; the event layer's routines in the analyses' table.
#include "events/evtstart.h"

#include "devices/common/devtypes.h"
#include "events/evtdefs.h"
#include "events/udninfo.h"
#include "kernel/evthooks.h"

extern DeviceType POLYinfo;
extern UdnInfo UDNd_info;

// Each table is tested for room before anything is stored in it.
int DEVinit()
{
    if (g_evt_udn_count < 0 || g_evt_udn_count >= EVT_MAX_UDN_TYPES)
        return 2;
    g_evt_udn_info[g_evt_udn_count++] = &UDNd_info;

    if (DEVcount < 0 || DEVcount > DEV_MAX_TYPES - DEV_BUILTIN_COUNT - 1)
        return 1;
    dev_add_builtin_types();
    DEVices[DEVcount++] = &POLYinfo;

    evt_hooks = {EVTsetup,       EVTfree,        EVTop_alternation, EVTsave_point,
                 EVTsend_ipc_data, EVTevent_pass, EVTload_hybrids,   EVTdequeue_due,
                 EVTnext_event_time, EVTcommit_time, EVTrollback_time, EVTcreate,
                 EVToutputs_changed};
    return 0;
}
