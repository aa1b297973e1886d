// What the sweeps and the small-signal analyses read of an independent source: both source
// instance records start with this record, so the kernel reaches it without knowing the types.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

// Given bits of both independent sources.
enum : uint32_t {
    SRC_GIVEN_DC = 0x1,
    SRC_GIVEN_AC = 0x2,
    SRC_GIVEN_AC_MAG = 0x4,
    SRC_GIVEN_AC_PHASE = 0x8,
    SRC_GIVEN_FUNCTION = 0x10,
    SRC_GIVEN_COEFFS = 0x20,
    SRC_GIVEN_DISTO = 0x40,
    SRC_GIVEN_D_F1 = 0x80,
    SRC_GIVEN_D_F2 = 0x100,
};

struct IndepSource {
    Instance head;        // terminals + then -
    double dcValue;       // volt or ampere
    double distoF1Mag;
    double distoF2Mag;
    double distoF1Phase;
    double distoF2Phase;
    uint32_t given;       // SRC_GIVEN_*
    int32_t branch;       // a voltage source's equation of the branch current, 0 until made; a
                          // current source has none
};
