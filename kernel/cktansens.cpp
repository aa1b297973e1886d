// The sensitivity analysis record: its parameters and their set and query routines.
#include "kernel/sensdefs.h"
#include "kernel/simiface.h"

static const ParmRow sens_parms[] = {
    {"outpos", 2, 0x3010, "output positive node"},
    {"outneg", 3, 0x3010, "output negative node"},
    {"outsrc", 4, 0x3040, "output current"},
    {"outname", 5, 0x3020, "Name of output variable"},
    {"start", 10, 0x3004, "starting frequency"},
    {"stop", 11, 0x3004, "ending frequency"},
    {"numsteps", 12, 0x3002, "number of frequencies"},
    {"dec", 13, 0x2001, "step by decades"},
    {"oct", 14, 0x2001, "step by octaves"},
    {"lin", 15, 0x2001, "step linearly"},
    {"dc", 16, 0x2001, "analysis at DC"},
};

static ErrorCode sens_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    SensJob *sens = (SensJob *)job;
    switch (id) {
    case 2:
        sens->outPos = value->nValue;
        sens->outNeg = nullptr;
        sens->outIsVoltage = 1;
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
    case 16: sens->stepType = id; return OK;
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
