// The value of the built-in digital node type "d" as code models read and write it through a
// port's value pointer: a state and a strength, two 32-bit integers in this order.
#pragma once
#include <cstdint>

enum : int32_t {
    DIGITAL_ZERO = 0,
    DIGITAL_ONE = 1,
    DIGITAL_UNKNOWN = 2,
};

enum : int32_t {
    DIGITAL_STRONG = 0,
    DIGITAL_RESISTIVE = 1,
    DIGITAL_HIGH_IMPEDANCE = 2,
    DIGITAL_UNDETERMINED = 3,
};

struct DigitalValue {
    int32_t state;     // DIGITAL_ZERO, DIGITAL_ONE or DIGITAL_UNKNOWN
    int32_t strength;  // DIGITAL_STRONG ... DIGITAL_UNDETERMINED
};

static_assert(sizeof(DigitalValue) == 8, "a digital value is two 32-bit integers");
