// The simulator interface table, SIMinit, the physical constants and the engine's pending message.
#include <cmath>

#include "base/vtmem.h"
#include "kernel/simiface.h"

// Holds the interface table and the globals shared with the front end. SIMinit stores the
// callbacks, returns the table's address and sets the numeric globals, which are zero until then.
// ckt_print_nodetable calls back through the stored pointer, and the pending message is a private
// copy replaced on each set.
FrontEndCallbacks *ckt_front_end;

void ckt_print_nodetable(SimCircuit *ckt, const char *title)
{
    // Does nothing before SIMinit has run, or when the front end left this callback null.
    if (ckt_front_end && ckt_front_end->printNodeTable)
        ckt_front_end->printNodeTable(ckt->rhsOld, ckt->nodes, title);
}

double ckt_k_over_q;
double VT;
double ckt_root2;
double ckt_e;

char *ckt_pending_message;
const char *ckt_pending_routine;

static const ParmRow node_parms[] = {
    {"nodeset", 1, PV_REAL | PV_SET, "suggested initial voltage"},
    {"ic", 2, PV_REAL | PV_SET, "initial voltage"},
    {"type", 3, PV_INTEGER | PV_SET, "output type of equation"},
};

static const char *special_signals[] = {"time"};

SimulatorInterface ckt_simulator = {
    "Voltrax4",
    "Voltx4 circuit  simulation program",
    " ver. ",
    CKTinit,
    deleteCircuit,
    newNode,
    groundNode,
    bindNode,
    findNode,
    terminalNode,
    setNodeParm,
    askNodeParm,
    deleteNode,
    newInstance,
    setInstanceParm,
    askInstanceParm,
    findInstance,
    deleteInstance,
    newModel,
    setModelParm,
    askModelParm,
    findModel,
    deleteModel,
    newTask,
    createAnalysis,
    setAnalysisParm,
    askAnalysisParm,
    findAnalysis,
    findTask,
    deleteTask,
    doAnalyses,
    troubleMessage,
    0,
    DEVices,
    CKT_ANALYSIS_COUNT,
    ckt_analyses,
    sizeof(node_parms) / sizeof(node_parms[0]),
    node_parms,
    sizeof(special_signals) / sizeof(special_signals[0]),
    special_signals,
};

ErrorCode SIMinit(FrontEndCallbacks *callbacks, SimulatorInterface **sim)
{
    ckt_front_end = callbacks;
    if (sim)
        *sim = &ckt_simulator;
    ckt_k_over_q = CKT_K_OVER_Q;
    // A literal, so changing CKT_K_OVER_Q does not change VT.
    VT = 0.02586418638455146;
    ckt_root2 = std::sqrt(2.0);
    ckt_e = std::exp(1.0);
    return OK;
}

void ckt_set_pending_message(const char *text)
{
    // The old copy is released before text is read, so text must not point into it; a null text
    // just clears the message.
    if (ckt_pending_message)
        vtmem_free(&ckt_pending_message);
    ckt_pending_message = text ? dup_string(text) : nullptr;
}
