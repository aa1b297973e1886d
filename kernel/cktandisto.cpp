// The distortion analysis record: its parameters and their set and query routines.
#include "kernel/distoan.h"
#include "kernel/simiface.h"

// Connects the distortion keywords to the fields of a DistoJob. Ids 1 to 6 carry the same meanings
// as in the AC table, and id 7 adds the ratio of the second frequency to the first. disto_set
// stores the values, and the record hands them on to disto_query and disto_analysis.
static const ParmRow disto_parms[] = {
    {"start", 4, PV_SET | PV_REAL, "starting frequency"},
    {"stop", 5, PV_SET | PV_REAL, "ending frequency"},
    {"numsteps", 6, PV_SET | PV_INTEGER, "number of frequencies"},
    {"dec", 1, PV_SET | PV_FLAG, "step by decades"},
    {"oct", 2, PV_SET | PV_FLAG, "step by octaves"},
    {"lin", 3, PV_SET | PV_FLAG, "step linearly"},
    {"f2overf1", 7, PV_SET | PV_REAL, "ratio of F2 to F1"},
};

static ErrorCode disto_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    DistoJob *disto = (DistoJob *)job;
    switch (id) {
    case 1:
    case 2:
    // The id doubles as the step type, so the last of the three flags to arrive decides the
    // spacing.
    case 3: disto->stepType = id; return OK;
    // A frequency of 0 or below returns E_PARMVAL and leaves 1.0 in the field.
    case 4: return ckt_set_frequency(&disto->startFreq, value->rValue);
    case 5: return ckt_set_frequency(&disto->stopFreq, value->rValue);
    case 6: disto->numSteps = value->iValue; return OK;
    case 7:
        // The flag records that a ratio was given, separately from its value.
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
