// Run and query routines of the transfer-function analysis.
#pragma once
#include "kernel/cktdefs.h"

// 0, 14 when the input source is not in the circuit, or the operating point's status.
ErrorCode tf_analysis(SimCircuit *ckt, int restart);
// Refuses every id with 7.
ErrorCode tf_query(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);
