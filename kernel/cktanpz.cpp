// The pole-zero analysis record: its parameters and their set and query routines.
#include "kernel/pzdefs.h"
#include "kernel/simiface.h"

// Describes pole-zero analysis to the kernel: a keyword table, a setter that fills a PZJob, and
// the record that joins both to the run routine. The ids in the table are the ones pz_set switches
// on, so the two must change together. Nodes are kept as equation numbers, not as pointers.
static const ParmRow pz_parms[] = {
    {"nodei", 1, PV_SET | PV_ASK | PV_NODE, ""},
    {"nodeg", 2, PV_SET | PV_ASK | PV_NODE, ""},
    {"nodej", 3, PV_SET | PV_ASK | PV_NODE, ""},
    {"nodek", 4, PV_SET | PV_ASK | PV_NODE, ""},
    {"vol", 5, PV_SET | PV_ASK | PV_FLAG, ""},
    {"cur", 6, PV_SET | PV_ASK | PV_FLAG, ""},
    {"pol", 7, PV_SET | PV_ASK | PV_FLAG, ""},
    {"zer", 8, PV_SET | PV_ASK | PV_FLAG, ""},
    {"pz", 9, PV_SET | PV_ASK | PV_FLAG, ""},
};

static ErrorCode pz_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    PZJob *pz = (PZJob *)job;
    switch (id) {
    case 1:
    case 2:
    case 3:
    case 4: {
        if (!value->nValue)
            return E_BADPARM;
        // In id order from 1, so id 3 (nodej) picks fields[2], which is outPos.
        int32_t *fields[] = {&pz->inPos, &pz->inNeg, &pz->outPos, &pz->outNeg};
        *fields[id - 1] = value->nValue->number;
        return OK;
    }
    case 5:
    case 6:
        // vol stores 5 - 4 = 1 and cur 6 - 4 = 2; a zero flag keeps the earlier choice.
        if (value->iValue)
            pz->inputType = id - 4;
        return OK;
    case 7:
    case 8:
    case 9:
        // The last one set wins: pol then zer leaves 2, not 3.
        if (value->iValue)
            pz->which = id - 6;
        return OK;
    default: return E_BADPARM;
    }
}

AnalysisType ckt_an_pz = {
    "PZ",
    "pole-zero analysis",
    sizeof(pz_parms) / sizeof(pz_parms[0]),
    pz_parms,
    sizeof(PZJob),
    DOMAIN_NONE,
    1,
    pz_set,
    pz_query,
    nullptr,
    pz_analysis,
    "pz",
    "pole-zero analysis",
    "pz",
    nullptr,          // its plots keep only what is saved
    0,                // no radio
    nullptr,          // no tiles
    VALUES_NONE,
    0,                // its points are analog only
};
