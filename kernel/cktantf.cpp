// The transfer-function analysis record: its parameters and their set and query routines.
#include "kernel/tfdefs.h"
#include "kernel/simiface.h"

// Describes transfer-function analysis to the kernel through a keyword table, a setter for TFJob
// and the record that joins them to the run routine. The output is either a voltage between nodes
// or a source's current, and tf_set keeps the two flags exclusive. Rows are matched by id, not by
// position, so outname may stand third with id 5.
static const ParmRow tf_parms[] = {
    {"outpos", 1, PV_SET | PV_NODE, "Positive output node"},
    {"outneg", 2, PV_SET | PV_NODE, "Negative output node"},
    {"outname", 5, PV_SET | PV_STRING, "Name of output variable"},
    {"outsrc", 3, PV_SET | PV_INSTANCE, "Output source"},
    {"insrc", 4, PV_SET | PV_INSTANCE, "Input source"},
};

static ErrorCode tf_set(SimCircuit *, AnalysisJob *job, int id, ParmValue *value)
{
    TFJob *tf = (TFJob *)job;
    switch (id) {
    case 1:
    case 2:
        (id == 1 ? tf->outPos : tf->outNeg) = value->nValue;
        // Either node selects voltage output. outSrc is not cleared, so the flags, not the
        // pointers, tell which output was set last.
        tf->flags = (tf->flags | TF_OUT_VOLTAGE) & ~TF_OUT_CURRENT;
        return OK;
    case 3:
        tf->outSrc = value->uValue;
        tf->flags = (tf->flags | TF_OUT_CURRENT) & ~TF_OUT_VOLTAGE;
        return OK;
    case 4: tf->inSrc = value->uValue; return OK;
    case 5: tf->outName = value->sValue; return OK;
    default: return E_BADPARM;
    }
}

static const char *const whole_tf_plots[] = {"transferFunction", nullptr};

// The 0 after the domain is icFlag: nodesets and initial conditions are not applied before this
// run.
AnalysisType ckt_an_tf = {
    "TF",
    "transfer function analysis",
    sizeof(tf_parms) / sizeof(tf_parms[0]),
    tf_parms,
    sizeof(TFJob),
    DOMAIN_NONE,
    0,
    tf_set,
    tf_query,
    nullptr,
    tf_analysis,
    "tf",
    "transferFunction",
    "tf",
    whole_tf_plots,
    0,                // no radio
    nullptr,          // no tiles
    VALUES_NONE,
    0,                // its points are analog only
};
