// Load, Newton iteration, convergence test and operating point, the DC operating-point and
// DC transfer-curve run routines, and the node-name helpers the analyses share.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

// Clears the right-hand side and the matrix, calls every load slot, then adds the shunts and the
// nodeset and initial-condition terms.
ErrorCode ckt_load(SimCircuit *ckt);

// 0 converged, 103 iteration limit (pending message set), 1 unknown initialisation state, or the
// error of a load, pre-order or factorisation. On return the fresh solution is in rhs and the one
// before in rhsOld.
ErrorCode ckt_newton(SimCircuit *ckt, int limit);

// 0 converged, otherwise nonzero (1, or the error of a device convTest slot).
int ckt_newton_conv(SimCircuit *ckt);
ErrorCode ckt_conv_test(SimCircuit *ckt);

// Plain Newton, then gmin stepping, then source stepping.
ErrorCode ckt_op(SimCircuit *ckt, uint32_t firstMode, uint32_t continueMode, int limit);

// Run routines of the DCOP and DCTransfer analyses.
ErrorCode dcop_analysis(SimCircuit *ckt, int restart);
ErrorCode DCtrCurv(SimCircuit *ckt, int restart);

// The operating point the OP and AC analyses start from; the event-driven nodes alternate with
// the analog solution when the circuit has any. uic is the circuit's MODE_UIC bit.
ErrorCode dcop_solve(SimCircuit *ckt, uint32_t uic);

// count = equation count - 1 and a new array (on the allocator, the caller frees it) of the names
// of every node after ground, in list order.
ErrorCode ckt_node_names(SimCircuit *ckt, int *count, void ***names);
// Name of the first node with that number; "UNKNOWN NODE" when none (or when it has no name).
const char *ckt_node_name(SimCircuit *ckt, int number);

// Hands the solution (previous-solution vector without its ground entry) to the front end's
// OUTpData as one point with the reference value.
ErrorCode ckt_dump_solution(SimCircuit *ckt, double reference, void *run);
