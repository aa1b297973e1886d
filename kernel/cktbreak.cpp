// The breakpoint list: ascending times the transient's steps must land on.
#include <cstring>

#include "kernel/feback.h"
#include "kernel/cktdefs.h"

static ErrorCode insert_at(SimCircuit *ckt, int index, double time)
{
    double *list = (double *)vtmem_realloc(ckt->breaks, (size_t)(ckt->breakCount + 1) * sizeof(double));
    if (!list)
        return E_NOMEM;
    memmove(list + index + 1, list + index, (size_t)(ckt->breakCount - index) * sizeof(double));
    list[index] = time;
    ckt->breaks = list;
    ckt->breakCount++;
    return OK;
}

ErrorCode ckt_set_break(SimCircuit *ckt, double time)
{
    if (time < ckt->time) {
        // a time computed from the present one may round to just before it: within the
        // minimum spacing it is the present time
        if (ckt->time - time > ckt->minBreak) {
            if (ckt_front_end && ckt_front_end->OUTerror)
                ckt_front_end->OUTerror(ERR_PANIC, "breakpoint in the past - HELP!", nullptr);
            return E_PANIC;
        }
        time = ckt->time;
    }
    int count = ckt->breakCount;
    for (int i = 0; i < count; i++) {
        if (ckt->breaks[i] > time) {
            if (ckt->breaks[i] - time <= ckt->minBreak) {
                // the final time stays as it is: a step that lands a rounding short of it would
                // end the run with steps halving the rest
                if (ckt->breaks[i] != ckt->finalTime)
                    ckt->breaks[i] = time;
                return OK;
            }
            if (i > 0 && time - ckt->breaks[i - 1] <= ckt->minBreak)
                return OK;
            return insert_at(ckt, i, time);
        }
    }
    if (count == 0 || time - ckt->breaks[count - 1] > ckt->minBreak)
        return insert_at(ckt, count, time);
    return OK;
}

ErrorCode ckt_clear_break(SimCircuit *ckt)
{
    if (ckt->breakCount < 2) {
        // a list too short to shift: it becomes the final time twice
        double *list = (double *)vtmem_realloc(ckt->breaks, 2 * sizeof(double));
        if (!list)
            return E_NOMEM;
        list[0] = list[1] = ckt->finalTime;
        ckt->breaks = list;
        ckt->breakCount = 2;
        return OK;
    }
    if (ckt->breakCount == 2) {
        ckt->breaks[0] = ckt->breaks[1];
        ckt->breaks[1] = ckt->finalTime;
        return OK;
    }
    memmove(ckt->breaks, ckt->breaks + 1, (size_t)(ckt->breakCount - 1) * sizeof(double));
    ckt->breakCount--;
    return OK;
}
