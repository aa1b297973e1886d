// The test code models as a loadable library: the one export the loader looks up.
#include "tests/events/digmodels.h"

#if defined(_WIN32)
#define DIGMODELS_EXPORT extern "C" __declspec(dllexport)
#else
#define DIGMODELS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

DIGMODELS_EXPORT int32_t CML_CDECL InitCodeModelDll(int32_t *, int32_t *, CodeModelCoreTable *table,
                                                    DeviceType ***deviceTypes, UdnInfo ***nodeTypes, int32_t *,
                                                    char *)
{
    return digmodels::init_library(table, deviceTypes, nodeTypes);
}
