// The code-model call state: one record, g_mif_info, read and written by the kernel's analyses
// and handed by address to code-model libraries, so its words keep their order.
#pragma once
#include <cstddef>
#include <cstdint>

struct SimCircuit;

struct MifInfo {
    int32_t flags;             // word 0: bit 0 initialisation call, bit 1 carried into calls
    int32_t analysisInit;      // word 1: a new solution phase has begun
    int32_t analysisKind;      // word 2: 0 DC, 1 AC, 2 transient, 3 pole-zero
    int32_t callKind;          // word 3: 0 analog load, 1 event call
    double evalPoint;          // words 4-5: time, or the sweep value of a DC transfer curve
    void *currentInstance;     // word 6: the code-model instance being called
    SimCircuit *circuit;       // word 7: the circuit most recently created
    char *message;             // word 8
    int32_t reserved9;         // word 9
    double breakRequest;       // words 10-11: earliest breakpoint a code model asked for; 1e30 none
    double breakRequestEnd;    // words 12-13: end of a step cut for such a request; 1e30 none
    int32_t autoPartial;       // word 14: option "autopartial"
    int32_t autoPartialCall;   // word 15: auto-partial request of the present call
};

#if defined(_WIN32)
static_assert(offsetof(MifInfo, evalPoint) == 4 * 4 && offsetof(MifInfo, circuit) == 7 * 4 &&
                  offsetof(MifInfo, breakRequest) == 10 * 4 && offsetof(MifInfo, breakRequestEnd) == 12 * 4 &&
                  offsetof(MifInfo, autoPartial) == 14 * 4 && sizeof(MifInfo) == 16 * 4,
              "MifInfo is shared with code-model libraries word by word");
#endif

extern MifInfo g_mif_info;
