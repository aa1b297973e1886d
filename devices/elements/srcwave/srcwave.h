// Time functions shared by the independent voltage and current sources: value, breakpoints
// and supply ramp.
#pragma once
#include "base/errcode.h"

struct SimCircuit;
struct ParmValue;

// Function codes of a source's time function.
enum : int {
    SRC_NONE = 0,
    SRC_PULSE = 1,
    SRC_SINE = 2,
    SRC_EXP = 3,
    SRC_SFFM = 4,
    SRC_PWL = 5,
};

// Value of the time function at the circuit's time (0 in the DC modes), before scaling.
// A sine may lower the circuit's maximum time step. `rising` is SRCtimesRise of the
// coefficients: a PWL table whose times rise is searched instead of walked from its start.
double SRCwaveformValue(int code, int count, const double *coeffs, SimCircuit *ckt, bool rising = false);

// Breakpoints of one time function after an accepted time point; `rising` as above.
ErrorCode SRCwaveformBreaks(int code, int count, const double *coeffs, SimCircuit *ckt, bool rising = false);

// The PWL corner times (the even coefficients) rise strictly.
bool SRCtimesRise(int count, const double *coeffs);

// Supply-ramp factor in [0, 1] of the circuit being loaded.
double SRCrampFactor(SimCircuit *ckt);

// Magnitude and phase of a distortion input from 0, 1 or 2 numbers; more or fewer is a bad
// parameter.
ErrorCode SRCtakeDisto(const ParmValue *value, double *mag, double *phase);

// The coefficients of a time function from a vector of at least two numbers, copied into
// *coeffs (the old list freed): the vector stays the caller's. False when too short. *rising,
// when asked for, becomes SRCtimesRise of the new coefficients.
bool SRCtakeCoeffs(const ParmValue *value, double **coeffs, int *order, bool *rising = nullptr);
