// The noise analysis record: its parameters and their set and query routines.
#include "kernel/noisedefs.h"
#include "kernel/simiface.h"

static const ParmRow noise_parms[] = {
    {"output", 1, PV_SET | PV_STRING, "output noise summation node"},
    {"outputref", 2, PV_SET | PV_STRING, "output noise reference node"},
    {"input", 3, PV_SET | PV_STRING, "input noise source"},
    {"dec", 8, PV_SET | PV_FLAG, "step by decades"},
    {"oct", 9, PV_SET | PV_FLAG, "step by octaves"},
    {"lin", 10, PV_SET | PV_FLAG, "step linearly"},
    {"numsteps", 6, PV_SET | PV_INTEGER, "number of frequencies"},
    {"start", 4, PV_SET | PV_REAL, "starting frequency"},
    {"stop", 5, PV_SET | PV_REAL, "ending frequency"},
    {"ptspersum", 7, PV_SET | PV_INTEGER, "frequency points per summary report"},
};

static ErrorCode noise_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    NoiseJob *noise = (NoiseJob *)job;
    switch (id) {
    case 1: noise->output = value->sValue; return OK;
    case 2: noise->outputRef = value->sValue; return OK;
    case 3: noise->input = value->sValue; return OK;
    case 4: return ckt_set_frequency(&noise->startFreq, value->rValue);
    case 5: return ckt_set_frequency(&noise->stopFreq, value->rValue);
    case 6: noise->numSteps = value->iValue; return OK;
    case 7:
        // a negative count would make the summary rule (every n-th point) meaningless: it is kept
        // so that a typed analysis, which only warns here, is refused when it runs
        noise->ptsPerSum = value->iValue;
        return value->iValue < 0 ? E_PARMVAL : OK;
    case 8:
    case 9:
    case 10: noise->stepType = id - 7; return OK;
    default: return E_BADPARM;
    }
}

static const char *const whole_noise_plots[] = {
    "Noise Spectral Density Curves - (V^2 or A^2)/Hz", "Integrated Noise - V^2 or A^2", nullptr};

AnalysisType ckt_an_noise = {
    "NOISE",
    "Noise analysis",
    sizeof(noise_parms) / sizeof(noise_parms[0]),
    noise_parms,
    sizeof(NoiseJob),
    DOMAIN_FREQUENCY,
    1,
    noise_set,
    noise_query,
    nullptr,
    noise_analysis,
    "noise",
    "noise",
    "noise",
    whole_noise_plots,
    'j',
    "Noise",
    VALUES_COMPLEX,
    0,                // its points are analog only
};
