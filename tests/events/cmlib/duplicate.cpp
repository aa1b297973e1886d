// A second test library whose device type is named like one of the first's and whose node type
// is named like the built-in "d": the loader keeps the first definitions.
#include "tests/events/digmodels.h"

#if defined(_WIN32)
#define DUPLICATE_EXPORT extern "C" __declspec(dllexport)
#else
#define DUPLICATE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
DeviceType second = digmodels::type("dinv", digmodels::inverter, digmodels::inverter_conns, &digmodels::two);
DeviceType *types[] = {&second, nullptr};
void nothing(void *) {}
void create(void **value) { *value = nullptr; }
void copy(void *, void *) {}
void resolve(int, void **, void *) {}
void compare(void *, void *, int *equal) { *equal = 1; }
UdnInfo second_d = {"d", "a second d", create, nothing, nothing, nullptr, copy, resolve, compare,
                    nullptr, nullptr, nullptr};
UdnInfo *node_types[] = {&second_d, nullptr};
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
