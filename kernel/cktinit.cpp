// Creation and deletion of a circuit record with its matrix, statistics and side blocks.
#include "kernel/evtckt.h"
#include "kernel/evthooks.h"
#include "kernel/mifinfo.h"
#include "kernel/simiface.h"
#include "kernel/smpdefs.h"

// Builds a circuit record with its default settings and takes one apart again. CKTinit fills a
// zeroed record step by step and points the global g_mif_info at it, so the circuit created last
// is the one found there. deleteCircuit frees the models first, then the solver's storage and side
// blocks, and the record itself last.
ErrorCode CKTinit(SimCircuit **out)
{
    SimCircuit *ckt = (SimCircuit *)vtmem_calloc(1, sizeof(SimCircuit));
    // The pointer is handed out before the rest is built, so a caller that gets an error further
    // down still holds the partly filled record.
    if (out)
        *out = ckt;
    if (!ckt)
        return E_NOMEM;
    // types registered later (code-model libraries) stay unknown to this circuit
    ckt->typeCount = DEVcount;
    // Zeroed heads mean empty lists. The array has one entry more than there are types, and the
    // freeing loop in deleteCircuit covers it.
    ckt->modelLists = (Model **)vtmem_calloc(ckt->typeCount + 1, sizeof(Model *));
    if (!ckt->modelLists)
        return E_NOMEM;
    ckt->eqCount = 1;
    ckt->nodes = nullptr;
    ckt->lastNode = nullptr;

    ErrorCode error = ckt_matrix_init(ckt);
    if (error)
        return error;

    // These values hold until a task runs, when copy_options replaces most of them.
    ckt->abstol = 1e-12;
    ckt->pivotAbsTol = 1e-13;
    ckt->pivotRelTol = 1e-3;
    ckt->reltol = 1e-3;
    ckt->chgtol = 1e-14;
    ckt->voltTol = 1e-6;
    ckt->gmin = 1e-12;
    ckt->trtol = 7.0;
    ckt->dcMaxIter = 100;
    ckt->dcTrcvMaxIter = 50;
    ckt->tranMaxIter = 10;
    ckt->bypass = 1;
    // 300.15 kelvin is 27 degrees Celsius.
    ckt->temperature = 300.15;
    ckt->nominalTemp = 300.15;
    ckt->order = 1;
    ckt->maxOrder = 2;
    // Method 1 accepts orders 1 and 2 only in ckt_integration_coeffs, which the maximum order of 2
    // respects.
    ckt->method = 1;
    ckt->defaultMosL = 1e-4;
    ckt->defaultMosW = 1e-4;
    ckt->defaultMosAD = 0;
    ckt->defaultMosAS = 0;
    ckt->srcFact = 1.0;
    ckt->diagGmin = 0;
    ckt->flags &= ~CKF_SETUP;
    ckt->timeIndex = -1;
    ckt->timePointGrowth = 512;

    ckt->stats = (SimStats *)vtmem_calloc(1, sizeof(SimStats));
    ckt->evt = evt_hooks.create();
    ckt->enh = (EnhCktData *)vtmem_calloc(1, sizeof(EnhCktData));
    if (!ckt->stats || !ckt->evt || !ckt->enh)
        return E_NOMEM;
    ckt->evt->alternate_at_op = 1;
    ckt->enh->huge1 = 1e30;
    ckt->enh->huge2 = 1e30;
    ckt->enh->rampTime = 0;
    ckt->enh->convLimit = 0;
    ckt->enh->absStepLimit = 0.1;
    ckt->enh->fracStepLimit = 0.25;
    ckt->enh->shuntOn = 0;

    g_mif_info.flags = 1;
    g_mif_info.analysisInit = 1;
    g_mif_info.analysisKind = 2;
    g_mif_info.circuit = ckt;
    g_mif_info.evalPoint = 0;
    g_mif_info.breakRequest = 0;
    g_mif_info.breakRequestEnd = 0;
    g_mif_info.autoPartial = 0;
    return OK;
}

// The head is taken by reference and ends up null; each next pointer is read before its record is
// freed.
static void free_models(Model *&models)
{
    while (models) {
        Model *next = models->next;
        Instance *inst = models->instances;
        while (inst) {
            Instance *nextInst = inst->next;
            vtmem_free(&inst);
            inst = nextInst;
        }
        vtmem_free(&models);
        models = next;
    }
}

ErrorCode deleteCircuit(SimCircuit *ckt)
{
    if (!ckt)
        return OK;
    if (ckt->modelLists) {
        int count = ckt_type_count(ckt);
        // The destroy slot gets the address of the list head. The loop after this one frees
        // whatever that head still leads to, so a slot that frees its records must also null the
        // head.
        for (int i = 0; i < count; i++)
            if (ckt->modelLists[i] && DEVices[i] && DEVices[i]->destroy)
                DEVices[i]->destroy(&ckt->modelLists[i]);
        // a type without a destroy slot leaves plain records: free them here
        for (int i = 0; i <= ckt->typeCount; i++)
            free_models(ckt->modelLists[i]);
    }
    for (double *&state : ckt->states)
        ckt_release(state);
    if (ckt->matrix) {
        smp_destroy(ckt->matrix);
        ckt->matrix = nullptr;
    }
    ckt_release(ckt->breaks);
    CircuitNode *node = ckt->nodes;
    while (node) {
        CircuitNode *next = node->next;
        vtmem_free(&node);
        node = next;
    }
    ckt_free_vectors(ckt);
    ckt_release(ckt->timePoints);
    ckt_release(ckt->timePointSpare);
    // The shunt list is reached through enh and has to go before it.
    if (ckt->enh)
        ckt_release(ckt->enh->shuntList);
    ckt_release(ckt->enh);
    evt_hooks.release(ckt);
    ckt_release(ckt->evt);
    ckt_release(ckt->stats);
    ckt_release(ckt->modelLists);
    // Freeing the index does not read the records its slots point to, so it may follow their
    // release.
    ckt_free_name_index(ckt);
    // Another circuit may have taken the global over since; its pointer is left alone.
    if (g_mif_info.circuit == ckt)
        g_mif_info.circuit = nullptr;
    // Only the local pointer is at hand here; the caller's copy is stale from now on.
    vtmem_free(&ckt);
    return OK;
}

// ckt_newton swaps rhs and rhsOld as it iterates, but each buffer still has one owner, so the
// order they ended in does not matter.
void ckt_free_vectors(SimCircuit *ckt)
{
    ckt_release(ckt->rhs);
    ckt_release(ckt->rhsOld);
    ckt_release(ckt->rhsSpare);
    ckt_release(ckt->irhs);
    ckt_release(ckt->irhsOld);
    ckt_release(ckt->irhsSpare);
    ckt_release(ckt->predicted);
    for (double *&saved : ckt->savedSol)
        ckt_release(saved);
}
