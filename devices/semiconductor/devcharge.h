// The gate-charge step the FET loads share: both gate charges integrated into their currents and
// companions, added to the gate and drain currents of the junction model.
#pragma once
#include "kernel/cktinteg.h"

// Charges in states qgs and qgd (each current in the next state) with the capacitances capgs,
// capgd. The companion conductances go into ggs and ggd; the charges' currents into cg, and the
// gate-drain one also out of cd and into cgd. At the first transient step the present currents
// are copied back, so the step starts from them.
[[gnu::always_inline]] inline ErrorCode DEVgateCharges(SimCircuit *ckt, int qgs, int qgd, double capgs, double capgd,
                                                       double *ggs, double *ggd, double *cg, double *cd, double *cgd)
{
    double *s0 = ckt->states[0], *s1 = ckt->states[1];
    const bool initTran = (ckt->mode & MODE_INITTRAN) != 0;
    if (initTran) {
        s1[qgs] = s0[qgs];
        s1[qgd] = s0[qgd];
    }
    double geq = 0.0, ceq = 0.0;
    ErrorCode err = ni_integrate_step(ckt, &geq, &ceq, capgs, qgs);
    if (err != OK) return err;
    *ggs += geq;
    *cg += s0[qgs + 1];
    err = ni_integrate_step(ckt, &geq, &ceq, capgd, qgd);
    if (err != OK) return err;
    *ggd += geq;
    *cg += s0[qgd + 1];
    *cd -= s0[qgd + 1];
    *cgd += s0[qgd + 1];
    if (initTran) {
        s1[qgs + 1] = s0[qgs + 1];
        s1[qgd + 1] = s0[qgd + 1];
    }
    return OK;
}
