// The analysis table in run order, and a run routine that refuses its job.
#include "kernel/cktdefs.h"

AnalysisType *ckt_analyses[CKT_ANALYSIS_COUNT] = {
    &ckt_an_options, &ckt_an_ac, &ckt_an_dctransfer, &ckt_an_dcop, &ckt_an_tran,
    &ckt_an_pz,      &ckt_an_tf, &ckt_an_disto,      &ckt_an_noise, &ckt_an_sens,
};

ErrorCode ckt_run_unsupported(SimCircuit *, int)
{
    return E_UNSUPP;
}
