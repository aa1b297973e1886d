// The DC transfer curve and DC operating point records: parameters and set and query routines.
#include "kernel/cktnewton.h"
#include "kernel/simiface.h"

// Describes two analyses to the simulator: the DC transfer curve, with up to two nested sources,
// and the operating point, which has no parameters. The ids of the first form two blocks of five,
// 1 to 5 for the first source and 6 to 10 for the second, and dctransfer_set decodes them by
// arithmetic. Renumbering a row therefore means changing that decoding too.
static const ParmRow dctransfer_parms[] = {
    {"start1", 1, PV_SET | PV_REAL, "starting voltage/current"},
    {"stop1", 2, PV_SET | PV_REAL, "ending voltage/current"},
    {"step1", 3, PV_SET | PV_REAL, "voltage/current step"},
    {"start2", 6, PV_SET | PV_REAL, "starting voltage/current"},
    {"stop2", 7, PV_SET | PV_REAL, "ending voltage/current"},
    {"step2", 8, PV_SET | PV_REAL, "voltage/current step"},
    {"name1", 4, PV_SET | PV_INSTANCE, "name of source to step"},
    {"name2", 9, PV_SET | PV_INSTANCE, "name of source to step"},
    {"type1", 5, PV_SET | PV_INTEGER, "type of source to step"},
    {"type2", 10, PV_SET | PV_INTEGER, "type of source to step"},
};

// Splits the id into a source level and a field within it. Id 8 (step2) gives level 1 and (8 - 1)
// % 5 = 2, so it lands in step[1]; id 3 (step1) gives the same field at level 0.
static ErrorCode dctransfer_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    DCTJob *dc = (DCTJob *)job;
    if (id < 1 || id > 10)
        return E_BADPARM;
    int level = id <= 5 ? 0 : 1;
    switch ((id - 1) % 5) {
    case 0: dc->start[level] = value->rValue; break;
    case 1: dc->stop[level] = value->rValue; break;
    case 2: dc->step[level] = value->rValue; break;
    case 3: dc->name[level] = value->uValue; break;
    case 4: dc->type[level] = value->iValue; break;
    }
    dc->given[level] = 1;
    // Nesting rises and never falls here, so the order in which the two sources' parameters arrive
    // does not matter.
    if (dc->nesting < level)
        dc->nesting = level;
    return OK;
}

// Stands in wherever a record has nothing to set or ask, so that callers get E_BADPARM from a real
// routine.
static ErrorCode no_parameters(SimCircuit *, AnalysisJob *, int, ParmValue *)
{
    return E_BADPARM;
}

// The list ends with nullptr; a record with nullptr in place of a list keeps just what is saved.
static const char *const whole_op_plots[] = {"operating point", nullptr};

AnalysisType ckt_an_dctransfer = {
    "DCTransfer",
    "D.C. Transfer curve analysis",
    sizeof(dctransfer_parms) / sizeof(dctransfer_parms[0]),
    dctransfer_parms,
    sizeof(DCTJob),
    DOMAIN_SWEEP,
    1,
    dctransfer_set,
    no_parameters,        // dctransfer_query
    nullptr,
    DCtrCurv,
    "dc",
    "DCtransferCurve",
    "dc",
    nullptr,          // its plots keep only what is saved
    'g',
    "DC",
    VALUES_REAL,
    1,
};

AnalysisType ckt_an_dcop = {
    "DCOP",
    "D.C. Operating point analysis",
    0,
    nullptr,
    sizeof(DCOPJob),
    DOMAIN_NONE,
    1,
    no_parameters,        // dcop_set
    no_parameters,        // dcop_query
    nullptr,
    dcop_analysis,
    "op",
    "operating point",
    "op",
    whole_op_plots,
    'h',
    nullptr,          // no tiles
    VALUES_REAL,
    1,
};
