// The distortion analysis record: its parameters and their set and query routines.
#include "kernel/distoan.h"
#include "kernel/simiface.h"

static const ParmRow disto_parms[] = {
    {"start", 4, 0x2004, "starting frequency"},
    {"stop", 5, 0x2004, "ending frequency"},
    {"numsteps", 6, 0x2002, "number of frequencies"},
    {"dec", 1, 0x2001, "step by decades"},
    {"oct", 2, 0x2001, "step by octaves"},
    {"lin", 3, 0x2001, "step linearly"},
    {"f2overf1", 7, 0x2004, "ratio of F2 to F1"},
};

static ErrorCode disto_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    DistoJob *disto = (DistoJob *)job;
    switch (id) {
    case 1:
    case 2:
    case 3: disto->stepType = id; return OK;
    case 4: return ckt_set_frequency(&disto->startFreq, value->rValue);
    case 5: return ckt_set_frequency(&disto->stopFreq, value->rValue);
    case 6: disto->numSteps = value->iValue; return OK;
    case 7:
        disto->f2overf1 = value->rValue;
        disto->f2Wanted = 1;
        return OK;
    default: return E_BADPARM;
    }
}

AnalysisType ckt_an_disto = {
    "DISTO",
    "Small signal distortion analysis",
    sizeof(disto_parms) / sizeof(disto_parms[0]),
    disto_parms,
    sizeof(DistoJob),
    DOMAIN_FREQUENCY,
    1,
    disto_set,
    disto_query,
    nullptr,
    disto_analysis,
    "disto",
    "Distortion Analysis",
    "disto",
    nullptr,          // its plots keep only what is saved
    'k',
    "Disto",
    VALUES_COMPLEX,
    0,                // its points are analog only
};
