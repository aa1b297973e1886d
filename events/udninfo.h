// Event node types: the record of one node type's value routines and the table of registered
// types, whose index is the node type number. Records also come from code-model libraries.
#pragma once
#include <cstdint>

// One node type. The event kernel never looks inside a value; it works on values only
// through these routines, in this fixed order.
struct UdnInfo {
    const char *name;         // compared exactly
    const char *description;
    void (*create)(void **value);                                  // allocates one value
    void (*release)(void *value);                                  // never called; may be null
    void (*initialize)(void *value);
    void (*invert)(void *value);                                   // may be null
    void (*copy)(void *source, void *destination);
    void (*resolve)(int count, void **drivers, void *result);      // folds several drivers into one
    void (*compare)(void *first, void *second, int *equal);
    void (*plot_value)(void *value, const char *member, double *result);
    void (*print_value)(void *value, const char *member, char **text);  // text belongs to the type
    void (*ipc_value)(void *value, void **bytes, int *length);
};

#if defined(_WIN32)
static_assert(sizeof(UdnInfo) == 48, "UdnInfo is shared with code-model libraries");
#endif

constexpr int EVT_MAX_UDN_TYPES = 8;
extern UdnInfo *g_evt_udn_info[EVT_MAX_UDN_TYPES];
extern int g_evt_udn_count;
