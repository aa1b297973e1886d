// The points of a sweep counted before it runs, so that a sweep whose points would stand still
// or could not be counted is refused rather than run for ever.
#pragma once

enum SweepFault {
    SWEEP_SOUND = 0,
    SWEEP_STALLS,    // a point plus (or times) the step rounds back to itself
    SWEEP_TOO_MANY,  // more points than a run counts (or no count at all)
    SWEEP_RANGE,     // values past the largest number
};

// The points from start on, each the one before times step (geometric: start > 0, step > 1) or
// plus step (linear, either sign), up to last, the farthest value a point may take. On
// SWEEP_SOUND *count holds the number of points; on SWEEP_STALLS *stall holds a value where the
// sweep would stand still. A step of 1 (geometric) or 0 (linear) makes a sweep of one point.
SweepFault ckt_sweep_count(bool geometric, double start, double last, double step, double *count,
                           double *stall);
// Prints the refusal of a sweep named by what (".ac frequency sweep"), as it was found.
void ckt_sweep_refuse(const char *what, SweepFault fault, double stall);
