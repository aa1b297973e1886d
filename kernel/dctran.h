// The transient analysis: its set-up routine and its run routine.
#pragma once
#include "kernel/cktdefs.h"

// Copies the TRAN job into the circuit; 11 when a parameter is refused (message on the error stream).
ErrorCode tran_setup(SimCircuit *ckt, AnalysisJob *job);
// 0 finished, -1 paused (restart 0 resumes from the last accepted point), 106 time step too
// small, 8 no memory, or the error of the initial solution, an accept slot or the truncation.
ErrorCode tran_analysis(SimCircuit *ckt, int restart);
