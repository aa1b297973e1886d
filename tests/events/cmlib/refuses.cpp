// A test library that refuses to initialise, as one already in use elsewhere would.
#include "tests/events/digmodels.h"

#if defined(_WIN32)
#define REFUSES_EXPORT extern "C" __declspec(dllexport)
#else
#define REFUSES_EXPORT extern "C" __attribute__((visibility("default")))
#endif

REFUSES_EXPORT int32_t CML_CDECL InitCodeModelDll(int32_t *, int32_t *, CodeModelCoreTable *, DeviceType ***types,
                                                  UdnInfo ***nodeTypes, int32_t *, char *)
{
    *types = digmodels::types;
    *nodeTypes = digmodels::node_types;
    return 0;
}
