// The AC analysis record: its parameters and their set and query routines.
#include "kernel/acan.h"
#include "kernel/simiface.h"

// Connects the keywords of an AC analysis to the fields of its ACJob. Each row's id is what ac_set
// and ac_query switch on, so an id must agree in all three places. The record at the end publishes
// the table with both routines and names ac_analysis as the one that runs the finished job.
// ckt_set_frequency is shared with the other frequency sweeps.
static const ParmRow ac_parms[] = {
    {"start", 4, PV_SET | PV_ASK | PV_REAL, "starting frequency"},
    {"stop", 5, PV_SET | PV_ASK | PV_REAL, "ending frequency"},
    {"numsteps", 6, PV_SET | PV_ASK | PV_INTEGER, "number of frequencies"},
    {"dec", 1, PV_SET | PV_FLAG, "step by decades"},
    {"oct", 2, PV_SET | PV_FLAG, "step by octaves"},
    {"lin", 3, PV_SET | PV_FLAG, "step linearly"},
};

// A non-positive frequency is refused; the frequency being set becomes 1.0.
ErrorCode ckt_set_frequency(double *frequency, double value)
{
    // The field is left positive even on refusal, so a caller that merely warns about E_PARMVAL
    // still holds a usable frequency.
    if (value <= 0) {
        ckt_set_pending_message("Frequency of 0 is invalid");
        *frequency = 1.0;
        return E_PARMVAL;
    }
    *frequency = value;
    return OK;
}

static ErrorCode ac_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    ACJob *ac = (ACJob *)job;
    switch (id) {
    // The three flags share one field, and the id itself is the stored step type. Clearing a flag
    // matters just when it is the current choice: after dec=1, lin=0 leaves decades in force,
    // while dec=0 resets the type to 0.
    case 1:
    case 2:
    case 3:
        if (value->iValue)
            ac->stepType = id;
        else if (ac->stepType == id)
            ac->stepType = 0;
        return OK;
    case 4: return ckt_set_frequency(&ac->startFreq, value->rValue);
    case 5: return ckt_set_frequency(&ac->stopFreq, value->rValue);
    case 6: ac->numSteps = value->iValue; return OK;
    default: return E_BADPARM;
    }
}

static ErrorCode ac_query(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    ACJob *ac = (ACJob *)job;
    switch (id) {
    // Derived from the shared field, so at most one of the three flags reads back as 1.
    case 1:
    case 2:
    case 3: value->iValue = ac->stepType == id ? 1 : 0; return OK;
    case 4: value->rValue = ac->startFreq; return OK;
    case 5: value->rValue = ac->stopFreq; return OK;
    case 6: value->iValue = ac->numSteps; return OK;
    default: return E_BADPARM;
    }
}

AnalysisType ckt_an_ac = {
    "AC",
    "A.C. Small signal analysis",
    sizeof(ac_parms) / sizeof(ac_parms[0]),
    ac_parms,
    sizeof(ACJob),
    DOMAIN_FREQUENCY,
    1,
    ac_set,
    ac_query,
    nullptr,
    ac_analysis,
    "ac",
    "acan",
    "ac",
    nullptr,          // its plots keep only what is saved
    'f',
    "AC",
    VALUES_COMPLEX,
    0,                // its points are analog only
};
