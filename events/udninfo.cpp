// The table of registered event node types, filled at start and by code-model libraries.
#include "events/udninfo.h"

UdnInfo *g_evt_udn_info[EVT_MAX_UDN_TYPES];
int g_evt_udn_count = 0;
