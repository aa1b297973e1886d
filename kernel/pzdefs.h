// The pole-zero analysis: its result entries, checks, matrix set-up, listing and query.
#pragma once
#include "kernel/cktdefs.h"

// One pole or zero; a nonzero imaginary part stands for the conjugate pair.
struct PoleZero {
    double real;
    double imag;
    PoleZero *next;
    int32_t multiplicity;
};

enum : int {
    PZ_IN_VOLTAGE = 1,
    PZ_IN_CURRENT = 2,
    PZ_POLES = 1,
    PZ_ZEROS = 2,
};

ErrorCode pz_analysis(SimCircuit *ckt, int restart);
// 0, or 107, 109 or 110 with the pending message set.
ErrorCode pz_check_setup(SimCircuit *ckt);
// Rebuilds the matrix with the devices' pole-zero stamps and marks the drive and solution
// positions; kind 1 poles, 2 zeros.
ErrorCode pz_setup_devices(SimCircuit *ckt, int kind);
// Solves the operating point in the set-up's matrix and enters the roots of its determinant in
// the job's pole (kind 1) or zero (kind 2) list; 103 or 102 with the pending message when the
// search fails.
ErrorCode pz_find_roots(SimCircuit *ckt, int kind);
ErrorCode pz_print_results(SimCircuit *ckt);
ErrorCode pz_query(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);
// Frees a job's pole and zero lists and clears their counts.
void pz_free_lists(PZJob *job);
