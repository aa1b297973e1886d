// What the output layer reads of the kernel's records.
#include "output/outsim.h"

#include <cstring>

#include "base/vtmem.h"
#include "events/evtdefs.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/simiface.h"
#include "output/outhooks.h"

// Gives the output layer plain functions over the kernel's records, so that callers need only the
// opaque types of the header. The readers mostly answer a null job or circuit with 0 or null. Name
// interning goes to the current circuit's symbol tables, chosen afresh at each call, or to a
// private list when there are none. Where a hook in g_output_hooks is set, it replaces the
// built-in answer entirely.
const char *out_simulator_version() { return ckt_simulator.version ? ckt_simulator.version : ""; }

int out_job_type(const AnalysisJob *job) { return job ? job->type : 0; }

// The job's type number decides which record the pointer is cast to, so the number must match the
// record really allocated. Job types outside the four cases, and a null job (type 0), take no cast
// unless 0 is one of those cases.
int out_job_log_sweep(const AnalysisJob *job)
{
    int step = 0;
    switch (out_job_type(job)) {
    case AN_AC:
        step = reinterpret_cast<const ACJob *>(job)->stepType;
        break;
    case AN_DISTO:
        step = reinterpret_cast<const DistoJob *>(job)->stepType;
        break;
    case AN_NOISE:
        step = reinterpret_cast<const NoiseJob *>(job)->stepType;
        break;
    case AN_SENS:
        step = reinterpret_cast<const SensJob *>(job)->stepType;
        break;
    default:
        return 0;
    }
    return step == STEP_DECADE || step == STEP_OCTAVE || step == SENS_STEP_DECADE ||
           step == SENS_STEP_OCTAVE;
}

int out_sens_running() { return sens_get_mode(); }

int out_circuit_size(const SimCircuit *ckt) { return ckt ? ckt->eqCount : 0; }

double *out_circuit_solution(const SimCircuit *ckt) { return ckt ? ckt->rhsOld : nullptr; }

int out_event_node_count(const SimCircuit *ckt) { return ckt ? EVTnode_count(ckt) : 0; }

const char *out_event_node_name(const SimCircuit *ckt, int index) { return EVTnode_name(ckt, index); }

void out_event_node_value(const SimCircuit *ckt, int index, double *value) { EVTnode_plot_value(ckt, index, value); }

// ---- the current loaded circuit and its symbol tables ----

static SymbolTables *current_tables() { return ft_curckt ? ft_curckt->symbols : nullptr; }

// With no circuit loaded, *name is left as it was, so callers should set it beforehand.
SimCircuit *out_current_circuit(const char **name)
{
    if (g_output_hooks.currentCircuit)
        return g_output_hooks.currentCircuit(name);
    if (!ft_curckt)
        return nullptr;
    if (name)
        *name = ft_curckt->name;
    return ft_curckt->ckt;
}

struct LocalName {
    char *name;
    LocalName *next;
};
static LocalName *local_names = nullptr;

// Takes ownership of *name on OK. On E_EXISTS the caller's copy is freed and *name is redirected
// to the stored string.
static int local_insert(char **name)
{
    for (LocalName *n = local_names; n; n = n->next)
        if (std::strcmp(n->name, *name) == 0) {
            // A caller may pass the stored pointer itself; freeing it then would destroy the
            // table's own string.
            if (n->name != *name)
                vtmem_free(name);
            *name = n->name;
            return E_EXISTS;
        }
    auto *n = static_cast<LocalName *>(vtmem_calloc(1, sizeof(LocalName)));
    n->name = *name;
    n->next = local_names;
    local_names = n;
    return OK;
}

// Matches by pointer, not by text, so only the pointer that insertion handed back removes an
// entry. The string is freed with it, and an unknown pointer still gives OK.
static int local_remove(char *name)
{
    for (LocalName **link = &local_names; *link; link = &(*link)->next)
        if ((*link)->name == name) {
            LocalName *n = *link;
            *link = n->next;
            vtmem_free(&n->name);
            vtmem_free(&n);
            break;
        }
    return OK;
}

int out_insert_name(char **name)
{
    SymbolTables *tables = current_tables();
    return tables ? inp_insert_name(name, tables) : local_insert(name);
}

// Without symbol tables only the name is interned, and *node is not written.
int out_insert_node(SimCircuit *ckt, char **name, CircuitNode **node)
{
    SymbolTables *tables = current_tables();
    return tables ? inp_insert_node(ckt, name, tables, node) : local_insert(name);
}

int out_remove_name(char *name)
{
    SymbolTables *tables = current_tables();
    return tables ? inp_remove_name(name, tables) : local_remove(name);
}

int out_remove_term(char *name)
{
    SymbolTables *tables = current_tables();
    return tables ? inp_remove_term(name, tables) : local_remove(name);
}

int out_ask_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt, int *type, char *instName,
                       void **instance, ParmValue *select)
{
    if (g_output_hooks.askInstParam)
        return g_output_hooks.askInstParam(keyword, value, ckt, type, instName, instance, select);
    if (!ckt)
        return E_NODEV;
    // *instance is read as well as written, so it must hold null or a valid instance on entry.
    Instance *inst = static_cast<Instance *>(*instance);
    int rc = inp_ask_inst_param(keyword, value, ckt, type, instName, &inst, &ckt_simulator, select);
    *instance = inst;
    return rc;
}
