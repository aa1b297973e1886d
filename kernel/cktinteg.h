// The companion model of a charge, inline because every device load calls it for every charge
// in every Newton iteration of a transient.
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
