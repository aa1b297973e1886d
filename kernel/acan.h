// The AC analysis and the complex load and solve that the noise, sensitivity and distortion
// analyses share with it.
#pragma once
#include "kernel/cktdefs.h"
#include "kernel/cktsweep.h"

// 0 finished, -1 paused (restart 0 resumes at the frequency where it stopped), 7 refused
// parameters, or the first error of the operating point, the loads or the solve.
ErrorCode ac_analysis(SimCircuit *ckt, int restart);
// Clears the complex system and calls every acLoad slot.
ErrorCode ckt_ac_load(SimCircuit *ckt);
// Loads, factors (reordering after a singular factorisation) and solves; the solution is left in
// rhsOld and irhsOld.
ErrorCode ckt_ac_iterate(SimCircuit *ckt);
// Hands every equation after ground, as complex values, to OUTpData.
ErrorCode ckt_ac_output(SimCircuit *ckt, double frequency, void *run);
// The last frequency a sweep from start by step reaches: the stop and its tolerance (geometric:
// stop x step x reltol; linear: step x reltol). SWEEP_SOUND, or why the sweep cannot run: an
// angular frequency up to that end out of range, points that stand still or cannot be counted
// (*stall: where they stand still).
SweepFault ac_sweep_end(bool geometric, double start, double stop, double step, double reltol, double *end,
                        double *stall);
