// The companion model of a charge, inline because every device load calls it for every charge
// in every Newton iteration of a transient; and the truncation estimate's entry for a charge,
// inline for the charges far from any activity, which are most of a large circuit's.
#pragma once
#include "kernel/cktdefs.h"

// Integrates the charge in state q with the present coefficients into its current (state q + 1);
// the companion conductance cap * a0 and the current source that go with it.
[[gnu::always_inline]] inline ErrorCode ni_integrate_step(SimCircuit *ckt, double *geq, double *ceq,
                                                     double cap, int q)
{
    double **s = ckt->states;
    const double *a = ckt->integCoeff;
    if (ckt->method == 1) {
        if (ckt->order == 1) {
            s[0][q + 1] = a[0] * s[0][q] + a[1] * s[1][q];
        } else if (ckt->order == 2) {
            s[0][q + 1] = a[0] * (s[0][q] - s[1][q]) - a[1] * s[1][q + 1];
        } else {
            ckt_set_pending_message("Illegal integration order");
            return E_ORDER;
        }
    } else if (ckt->method == 2) {
        int k = ckt->order;
        if (k < 1 || k > CKT_MAX_ORDER || !s[k])
            return E_ORDER;
        double current = 0;
        for (int i = 0; i <= k; i++)
            current += a[i] * s[i][q];
        s[0][q + 1] = current;
    } else {
        ckt_set_pending_message("Unknown integration method");
        return E_METHOD;
    }
    *geq = a[0] * cap;
    *ceq = s[0][q + 1] - a[0] * s[0][q];
    return OK;
}

// What a device's truncation loop reads of the pass ckt_trunc is making: the circuit (null
// outside a pass, and in a pass whose steps vary at random), the order, and the limit of a
// charge whose history and currents are all zero, which depends on the circuit alone.
struct TruncPass {
    const SimCircuit *ckt;
    int order;
    double zeroStep;
};
extern TruncPass ckt_trunc_pass;

// ckt_trunc_error for the charge in state q, the same step to the bit; a charge with no
// history at all takes the limit every such charge has without a call.
[[gnu::always_inline]] inline ErrorCode ckt_trunc_charge(int q, SimCircuit *ckt, double *timeStep)
{
    if (ckt_trunc_pass.ckt == ckt) {
        double *const *s = ckt->states;
        if (s[0][q + 1] == 0.0 && s[1][q + 1] == 0.0 && s[0][q] == 0.0 && s[1][q] == 0.0 &&
            s[2][q] == 0.0) {
            bool zero = true;
            for (int i = 3; zero && i <= ckt_trunc_pass.order + 1; i++)
                zero = s[i][q] == 0.0;
            if (zero) {
                // std::fmin as the full estimate takes it: a step not a number gives way
                double step = *timeStep, limit = ckt_trunc_pass.zeroStep;
                *timeStep = limit < step || step != step ? limit : step;
                return OK;
            }
        }
    }
    return ckt_trunc_error(q, ckt, timeStep);
}
