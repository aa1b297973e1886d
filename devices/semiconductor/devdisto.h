// Phasors of a device's controlling voltages in the distortion analysis, the product kernels by
// mode, and the injection of the resulting currents: what every semiconductor disto slot shares.
#pragma once
#include "kernel/cktdefs.h"

struct DistoPhasor {
    double re, im;
};

// The lower-order responses of one controlling voltage that a product needs: f1; f2 as the
// product takes it (its conjugate for f1 - f2 and 2f1 - f2); 2f1; f1 - f2. Unused ones are 0.
struct DistoInputs {
    DistoPhasor f1, f2, twoF1, diff;
};

// The running distortion job when it holds a first-order response, else none.
const DistoJob *disto_running_job(const SimCircuit *ckt);
// The responses of V(pos) - V(neg) for a product mode.
DistoInputs disto_inputs(const DistoJob *job, int mode, int pos, int neg);
DistoInputs disto_difference(const DistoInputs &a, const DistoInputs &b);
// Each response of a product mode times exp(-j w td), w the response's signed angular frequency.
DistoInputs disto_delay(const DistoInputs &x, const DistoJob *job, int mode, double td);

// One controlling variable with second- and third-order Taylor coefficients c2, c3.
DistoPhasor disto_one_var(int mode, double c2, double c3, const DistoInputs &x);
// Three controlling variables; d in the order pp, qq, rr, pq, qr, pr and t in the order ppp, qqq,
// rrr, ppq, ppr, pqq, qqr, prr, qrr, pqr.
DistoPhasor disto_three_var(int mode, const double d[6], const double t[10], const DistoInputs &x,
                            const DistoInputs &y, const DistoInputs &z);
// The current j w Q of a charge phasor Q.
DistoPhasor disto_charge_current(double omega, DistoPhasor q);
// Adds a current flowing from node a to node b into both right-hand sides.
void disto_inject(SimCircuit *ckt, int a, int b, DistoPhasor current);

// The MOSFET frames' and the MESFET's name for a phasor, and their one-variable product: u1 the
// f1 phasor, u2 the f2 phasor (already conjugated for the difference products), u3 the 2f1 one
// and u4 the f1-f2 one.
using MosPhasor = DistoPhasor;

inline MosPhasor mos_disto1(int mode, double c2, double c3, MosPhasor u1, MosPhasor u2, MosPhasor u3, MosPhasor u4)
{
    return disto_one_var(mode, c2, c3, DistoInputs{u1, u2, u3, u4});
}
