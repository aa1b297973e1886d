// The DCOP analysis: one operating point handed to the output as a single point, and the
// node-name helpers the analyses and messages use.
#include "base/vtmem.h"
#include "kernel/cktnewton.h"
#include "kernel/evtckt.h"
#include "kernel/evthooks.h"
#include "kernel/feback.h"
#include "kernel/mifinfo.h"

// Solves one operating point, sends it to the front end as a plot, and supplies node names.
// dcop_analysis opens the plot with those names, calls dcop_solve, reloads the devices in
// small-signal mode, then writes the solution and closes the plot. The caller of ckt_node_names
// frees the returned array but not the names in it, which still belong to the nodes.
ErrorCode ckt_node_names(SimCircuit *ckt, int *count, void ***names)
{
    int n = ckt->eqCount - 1;
    if (n < 0) n = 0;
    // At least one slot is requested, so a circuit with no names still gets a list.
    auto **list = static_cast<void **>(vtmem_calloc(n > 0 ? n : 1, sizeof(void *)));
    if (!list) return E_NOMEM;
    int k = 0;
    for (CircuitNode *node = ckt->nodes ? ckt->nodes->next : nullptr; node && k < n; node = node->next) {
        list[k++] = node->name;
    }
    *count = n;
    *names = list;
    return OK;
}

const char *ckt_node_name(SimCircuit *ckt, int number)
{
    for (CircuitNode *node = ckt->nodes; node; node = node->next) {
        if (node->number == number) {
            return node->name ? static_cast<const char *>(node->name) : "UNKNOWN NODE";
        }
    }
    return "UNKNOWN NODE";
}

ErrorCode ckt_dump_solution(SimCircuit *ckt, double reference, void *run)
{
    ParmValue ref;
    ref.rValue = reference;
    ParmValue data;
    data.v.numValue = ckt->eqCount - 1;
    // Entry 0 is skipped to match the name list: with eqCount 4, values 1 to 3 go out.
    data.v.vec.rVec = ckt->rhsOld + 1;
    return ckt_front_end->OUTpData(run, &ref, &data);
}

ErrorCode dcop_solve(SimCircuit *ckt, uint32_t uic)
{
    const uint32_t first = MODE_DCOP | MODE_INITJCT | uic, cont = MODE_DCOP | MODE_INITFLOAT | uic;
    if (!(ckt->evt && ckt->evt->inst_count)) return ckt_op(ckt, first, cont, ckt->dcMaxIter);
    // The two hooks after this run even when the alternation fails; its error is returned
    // afterwards.
    ErrorCode err = evt_hooks.opAlternation(ckt, first, cont, ckt->dcMaxIter, 1);
    evt_hooks.sendIpcData(ckt, 0, 0.0);
    evt_hooks.savePoint(ckt, 1, 0.0);
    return err;
}

ErrorCode dcop_analysis(SimCircuit *ckt, int)
{
    g_mif_info.analysisInit = 1;
    g_mif_info.analysisKind = 0;

    int count = 0;
    void **names = nullptr;
    ErrorCode err = ckt_node_names(ckt, &count, &names);
    if (err != OK) return err;
    void *run = nullptr;
    AnalysisJob *job = ckt->curJob;
    err = ckt_front_end->OUTbeginPlot(ckt, job, static_cast<const char *>(job->name), nullptr, 4, count,
                                      names, 4, &run);
    // Freed before the error test, so both outcomes release the list.
    vtmem_free(&names);
    if (err != OK) return err;

    const uint32_t uic = ckt->mode & MODE_UIC;
    err = dcop_solve(ckt, uic);
    if (err != OK) return err;

    ckt->mode = MODE_DCOP | MODE_INITSMSIG | uic;
    if (job->type != AN_TRAN) ckt_job_point(ckt, nullptr);
    // one more load so that the devices keep their small-signal values
    err = ckt_load(ckt);
    ckt_dump_solution(ckt, 0.0, run);
    ckt_front_end->OUTendPlot(run);
    return err;
}
