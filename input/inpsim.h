// What the netlist input reads of the kernel: the simulator interface table, its analysis and
// node-parameter tables, and the pending engine message. Private to input/.
#pragma once
#include "base/ftnumber.h"
#include "kernel/cktdefs.h"
#include "kernel/simiface.h"

// The front end obtains the same static table from SIMinit.
inline SimulatorInterface *inp_sim() { return &ckt_simulator; }

inline int inp_analysis_count() { return inp_sim()->numAnalyses; }
inline const AnalysisType *inp_analysis(int index) { return inp_sim()->analyses[index]; }
inline int inp_node_parm_count() { return inp_sim()->numNodeParms; }
inline const ParmRow *inp_node_parms() { return inp_sim()->nodeParms; }

inline char **inp_pending_message() { return &ckt_pending_message; }
inline const char *inp_pending_routine() { return ckt_pending_routine; }
