// Counting a sweep's points before it runs.
#include "kernel/cktsweep.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/shellsvc.h"

// Only the largest magnitude a linear sweep meets matters: the rounding of x + step grows with x.
// A geometric sweep of positive values that advances at its start advances everywhere after it,
// since step > 1 moves every normal number and every larger subnormal one.
SweepFault ckt_sweep_count(bool geometric, double start, double last, double step, double *count,
                           double *stall)
{
    double n = 0.0;
    if (geometric ? step == 1.0 : step == 0.0) {
        *count = 1.0;  // the sweeps stop after their first point
        return SWEEP_SOUND;
    }
    bool advances = false;
    double at = start;
    if (geometric) {
        bool valid = step > 1.0 && start > 0.0;
        n = valid ? 1.0 + std::floor((std::log(last) - std::log(start)) / std::log(step)) : 1.0;
        advances = valid && start * step > start;
    } else {
        double largest = std::fmax(std::fabs(start), std::fabs(last));
        double spacing = std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
        n = 1.0 + std::floor((last - start) / step);
        advances = 2.0 * std::fabs(step) > spacing;
        at = largest == std::fabs(start) ? start : last;
    }
    if (!(n <= INT32_MAX))
        return SWEEP_TOO_MANY;
    if (!advances) {
        *stall = at;
        return SWEEP_STALLS;
    }
    *count = n < 1.0 ? 1.0 : n;
    return SWEEP_SOUND;
}

void ckt_sweep_refuse(const char *what, SweepFault fault, double stall)
{
    if (fault == SWEEP_STALLS)
        StreamPrintf(ErrorStream, "Error: %s does not advance: a point at %g and its step round to the same value\n",
                     what, stall);
    else if (fault == SWEEP_TOO_MANY)
        StreamPrintf(ErrorStream, "Error: %s has more points than a run can count\n", what);
    else if (fault == SWEEP_RANGE)
        StreamPrintf(ErrorStream, "Error: %s out of range\n", what);
}
