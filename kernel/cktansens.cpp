// The sensitivity analysis record: its parameters and their set and query routines.
#include "kernel/sensdefs.h"
#include "kernel/simiface.h"

// Describes sensitivity analysis to the kernel: keywords map to ids, sens_set stores each value in
// a SensJob, and the record hands the table and routines over. The order of the set calls matters,
// because naming an output also resets other fields. An output therefore has to be set before its
// negative node and before the step keyword.
static const ParmRow sens_parms[] = {
    {"outpos", 2, PV_SET | PV_ASK | PV_NODE, "output positive node"},
    {"outneg", 3, PV_SET | PV_ASK | PV_NODE, "output negative node"},
    {"outsrc", 4, PV_SET | PV_ASK | PV_INSTANCE, "output current"},
    {"outname", 5, PV_SET | PV_ASK | PV_STRING, "Name of output variable"},
    {"start", 10, PV_SET | PV_ASK | PV_REAL, "starting frequency"},
    {"stop", 11, PV_SET | PV_ASK | PV_REAL, "ending frequency"},
    {"numsteps", 12, PV_SET | PV_ASK | PV_INTEGER, "number of frequencies"},
    {"dec", 13, PV_SET | PV_FLAG, "step by decades"},
    {"oct", 14, PV_SET | PV_FLAG, "step by octaves"},
    {"lin", 15, PV_SET | PV_FLAG, "step linearly"},
    {"dc", 16, PV_SET | PV_FLAG, "analysis at DC"},
};

static ErrorCode sens_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    SensJob *sens = (SensJob *)job;
    switch (id) {
    case 2:
        sens->outPos = value->nValue;
        // Drops any earlier negative node, so an outneg set before outpos is lost.
        sens->outNeg = nullptr;
        sens->outIsVoltage = 1;
        // DC is the default; a dec, oct or lin set earlier is overwritten here.
        sens->stepType = SENS_STEP_DC;
        return OK;
    case 3: sens->outNeg = value->nValue; return OK;
    case 4:
        sens->outSrc = value->uValue;
        sens->outIsVoltage = 0;
        sens->stepType = SENS_STEP_DC;
        return OK;
    case 5: sens->outName = value->sValue; return OK;
    case 10: sens->startFreq = value->rValue; return OK;
    case 11: sens->stopFreq = value->rValue; return OK;
    case 12: sens->numSteps = value->iValue; return OK;
    case 13:
    case 14:
    case 15:
    // Ids 13 to 16 equal the SENS_STEP_* values, so oct stores 14 directly. The flag's value is
    // not read: even zero selects the step type.
    case 16: sens->stepType = id; return OK;
    // Ids 17 and 18 have no row in sens_parms, so no keyword there leads to them.
    case 17: sens->hidden1 = value->rValue; return OK;
    case 18: sens->hidden2 = value->rValue; return OK;
    default: return E_BADPARM;
    }
}

AnalysisType ckt_an_sens = {
    "SENS",
    "Sensitivity analysis",
    sizeof(sens_parms) / sizeof(sens_parms[0]),
    sens_parms,
    sizeof(SensJob),
    DOMAIN_FREQUENCY,
    1,
    sens_set,
    sens_query,
    nullptr,
    sens_analysis,
    "sens",
    "Sensitivity Analysis",
    "sens",
    nullptr,          // its plots keep only what is saved
    'l',
    nullptr,          // no tiles
    VALUES_NONE,
    0,                // its points are analog only
};
