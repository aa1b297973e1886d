// The distortion analysis: its run and query routines, and the right-hand side, solve and scaling
// steps of one distortion solve.
#pragma once
#include "kernel/cktdefs.h"

// Modes of disto_devices and of the device disto slots.
enum : int {
    DISTO_SETUP = 1,     // prepare the Taylor coefficients after the operating point
    DISTO_2F1 = 4,       // second harmonic, from the f1 response
    DISTO_3F1 = 5,       // third harmonic, from the f1 and 2f1 responses
    DISTO_F1PLUSF2 = 6,  // from the f1 and f2 responses
    DISTO_F1MINUSF2 = 7, // from the f1 and f2 responses
    DISTO_2F1MINUSF2 = 8,// from the f1, f2, 2f1 and f1 - f2 responses
    DISTO_INPUT_F1 = 9,  // the sources' f1 inputs
    DISTO_INPUT_F2 = 10, // the sources' f2 inputs
};

// 0 done; 7 refused parameters (steps, start and stop print their message); 115 f2 wanted but no
// source has an f2 input (pending message); 8 no memory; or the error of the operating point, a
// load, a device disto slot or a solve. The restart flag is not read: every run starts afresh.
ErrorCode disto_analysis(SimCircuit *ckt, int restart);
// Ids 1, 2, 3: 1 when the step type is decade, octave or linear; 4 start, 5 stop, 6 steps,
// 7 f2overf1; other ids 7.
ErrorCode disto_query(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);

// The right-hand sides of one distortion solve of the mode (or, mode 1, the device set-ups).
ErrorCode disto_devices(SimCircuit *ckt, int mode);
// Factors (reordering after a singular factorisation) and solves the loaded complex system; the
// solution ends in rhsOld and irhsOld.
ErrorCode disto_solve(SimCircuit *ckt);
// Multiplies entries 1 to size of both vectors by the factor of the product's mode; 7 for a mode
// that has none.
ErrorCode disto_scale(int mode, double *re, double *im, int size, DistoJob *job);
