// A second test library whose one device type is named like one of the first's: the loader keeps
// the first definition.
#include "tests/events/digmodels.h"

#if defined(_WIN32)
#define DUPLICATE_EXPORT extern "C" __declspec(dllexport)
#else
#define DUPLICATE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
DeviceType second = digmodels::type("dinv", digmodels::inverter, digmodels::inverter_conns, &digmodels::two);
DeviceType *types[] = {&second, nullptr};
UdnInfo *node_types[] = {nullptr};
}  // namespace

DUPLICATE_EXPORT int32_t CML_CDECL InitCodeModelDll(int32_t *, int32_t *, CodeModelCoreTable *table,
                                                    DeviceType ***deviceTypes, UdnInfo ***nodeTypes, int32_t *,
                                                    char *)
{
    digmodels::core = *table;
    *deviceTypes = types;
    *nodeTypes = node_types;
    return 1;
}
