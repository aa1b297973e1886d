// Prediction of the next solution from the accepted ones, and extrapolation of a state value.
#include "kernel/cktdefs.h"
#include "kernel/smpdefs.h"

// Forms a predicted solution as a weighted sum of accepted ones, and extrapolates device states
// from their two latest past values. The integration method and order decide how many saved
// solutions enter the sum. The prediction goes to both rhs, where the next iteration can start
// from it, and predicted, which keeps a copy. The weights in predCoeff and the saved solutions
// must be in place before the call.
ErrorCode ckt_predict(SimCircuit *ckt)
{
    int k;
    if (ckt->method == 1) {
        if (ckt->order < 1 || ckt->order > 2)
            return E_ORDER;
        // Two saved solutions are used here at either order, while method 2 uses order + 1 of
        // them.
        k = 1;
    } else if (ckt->method == 2) {
        if (ckt->order < 1 || ckt->order > CKT_MAX_ORDER)
            return E_ORDER;
        k = ckt->order;
    } else {
        return E_METHOD;
    }
    if (!ckt->rhs || !ckt->predicted)
        return E_PANIC;
    for (int j = 0; j <= k; j++)
        if (!ckt->savedSol[j])
            return E_PANIC;
    // The loops below run from 0 to size inclusive, so the vectors need size + 1 entries, with the
    // ground in entry 0.
    int size = ckt->matrix ? smp_size(ckt->matrix) : ckt->eqCount - 1;
    const double *p = ckt->predCoeff;
    if (k == 1) {
        // the trapezoidal prediction, the same sums in one pass over flat arrays
        const double p0 = p[0], p1 = p[1];
        const double *x0 = ckt->savedSol[0], *x1 = ckt->savedSol[1];
        double *rhs = ckt->rhs, *predicted = ckt->predicted;
        for (int i = 0; i <= size; i++) {
            double value = 0;
            value += p0 * x0[i];
            value += p1 * x1[i];
            rhs[i] = value;
            predicted[i] = value;
        }
        return OK;
    }
    for (int i = 0; i <= size; i++) {
        double value = 0;
        for (int j = 0; j <= k; j++)
            value += p[j] * ckt->savedSol[j][i];
        ckt->rhs[i] = value;
        ckt->predicted[i] = value;
    }
    return OK;
}

// Continues the straight line through the last two values. With delta 1 and oldDelta[1] 2, x is
// 0.5, so past values 4 (latest) and 2 give 1.5 * 4 - 0.5 * 2 = 5. oldDelta[1] must not be zero.
double ckt_extrapolate(SimCircuit *ckt, int index)
{
    double x = ckt->delta / ckt->oldDelta[1];
    return (1 + x) * ckt->states[1][index] - x * ckt->states[2][index];
}

// Applies the same formula to every state and writes the results over states[0]; states[1] and
// states[2] are only read.
void ckt_extrapolate_states(SimCircuit *ckt)
{
    if (ckt->stateCount <= 0 || !ckt->states[0])
        return;
    const double x = ckt->delta / ckt->oldDelta[1];
    double *s0 = ckt->states[0];
    const double *s1 = ckt->states[1], *s2 = ckt->states[2];
    for (int i = 0; i < ckt->stateCount; i++)
        s0[i] = (1 + x) * s1[i] - x * s2[i];
}
