// The part of a circuit's event data that the analyses read and the options set. The event
// layer's record of a circuit starts with it and is made by the event layer's table.
#pragma once
#include <cstdint>

struct EvtCktState {
    int32_t inst_count;          // 0: the circuit has no event-driven part
    int32_t pass_limit;          // "maxevtiter"
    int32_t alternation_limit;   // "maxopalter"
    int32_t alternate_at_op;     // 1 at creation; "noopalter" clears it
};
