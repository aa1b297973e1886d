// The transient analysis record: its parameters and their set and query routines.
#include "kernel/dctran.h"
#include "kernel/simiface.h"

// Describes transient analysis to the kernel: a keyword table, a setter and a query routine over
// the same TranJob fields, and the record that joins them to the setup and run routines. tran_set
// and tran_query use the same ids, so a new parameter needs a case in both. Times are stored as
// given, with no range or order check here.
static const ParmRow tran_parms[] = {
    {"tstart", 1, PV_SET | PV_REAL, "starting time"},
    {"tstop", 2, PV_SET | PV_REAL, "ending time"},
    {"tstep", 3, PV_SET | PV_REAL, "time step"},
    {"tmax", 4, PV_SET | PV_REAL, "maximum time step"},
    {"uic", 5, PV_SET | PV_FLAG, "use initial conditions"},
};

static ErrorCode tran_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    TranJob *tran = (TranJob *)job;
    switch (id) {
    case 1: tran->initTime = value->rValue; return OK;
    case 2: tran->finalTime = value->rValue; return OK;
    case 3: tran->step = value->rValue; return OK;
    case 4: tran->maxStep = value->rValue; return OK;
    case 5:
        // Only ever turns the bit on: setting uic to 0 after a 1 leaves it in force.
        if (value->iValue)
            tran->modeBits |= MODE_UIC;
        return OK;
    default: return E_BADPARM;
    }
}

static ErrorCode tran_query(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    TranJob *tran = (TranJob *)job;
    switch (id) {
    case 1: value->rValue = tran->initTime; return OK;
    case 2: value->rValue = tran->finalTime; return OK;
    case 3: value->rValue = tran->step; return OK;
    case 4: value->rValue = tran->maxStep; return OK;
    // MODE_UIC is 0x10000, so the masked bit is reduced to a plain 1 or 0.
    case 5: value->iValue = (tran->modeBits & MODE_UIC) ? 1 : 0; return OK;
    default: return E_BADPARM;
    }
}

// A nonzero letter together with DOMAIN_TIME makes ckt_analysis_followed true for this record.
AnalysisType ckt_an_tran = {
    "TRAN",
    "Transient analysis",
    sizeof(tran_parms) / sizeof(tran_parms[0]),
    tran_parms,
    sizeof(TranJob),
    DOMAIN_TIME,
    1,
    tran_set,
    tran_query,
    tran_setup,
    tran_analysis,
    "tran",
    "transient",
    "tran",
    nullptr,          // its plots keep only what is saved
    'i',
    "Tran",
    VALUES_REAL,
    1,
};
