// Assembly of the linearised circuit equations: every device type's load slot, then the shunt,
// nodeset and initial-condition terms.
#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/mifinfo.h"
#include "kernel/smpdefs.h"

// Rebuilds the matrix and right-hand side from nothing for one Newton iteration. ckt_load clears
// both, lets each device type with models add its share, then adds the terms that belong to nodes;
// ckt_newton factors and solves the result.
static double clock_now()
{
    return ckt_front_end && ckt_front_end->OUTseconds ? ckt_front_end->OUTseconds() : 0.0;
}

ErrorCode ckt_load(SimCircuit *ckt)
{
    const double start = clock_now();
    const int size = smp_size(ckt->matrix);
    double *rhs = ckt->rhs;
    // The bound is inclusive because entry 0 exists beside the equations 1 to size.
    for (int i = 0; i <= size; i++) rhs[i] = 0.0;
    smp_clear(ckt->matrix);

    const int types = ckt_type_count(ckt);
    for (int t = 0; t < types; t++) {
        DevLoadFn load = DEVices[t]->load;
        if (!load || !ckt->modelLists[t]) continue;
        ErrorCode err = load(ckt->modelLists[t], ckt);
        if (err != OK) return err;
    }
    // Reached only once every device type has loaded, so the first-call marks from CKTinit survive
    // a load that fails.
    g_mif_info.flags = 0;
    g_mif_info.analysisInit = 0;

    const EnhCktData *enh = ckt->enh;
    if (enh && enh->shuntOn) {
        for (int k = 0; k < enh->shuntCount; k++) *enh->shuntList[k] += enh->shuntConductance;
    }

    const uint32_t mode = ckt->mode;
    if (mode & MODE_DC) {
        // nodesets pull a node towards its value only while junctions are initialised or fixed
        if (mode & (MODE_INITJCT | MODE_INITFIX)) {
            for (CircuitNode *node = ckt->nodes; node; node = node->next) {
                if ((node->flags & NODEF_NODESET) && node->diagonal) {
                    // This acts like a unit conductance to a source at the nodeset value: with
                    // 0.001 to ground besides, a nodeset of 5 gives 5 / 1.001, about 4.995.
                    rhs[node->number] += node->nodeset;
                    *node->diagonal += 1.0;
                }
            }
        }
        if ((mode & MODE_TRANOP) && !(mode & MODE_UIC)) {
            for (CircuitNode *node = ckt->nodes; node; node = node->next) {
                if ((node->flags & NODEF_IC) && node->diagonal) {
                    rhs[node->number] += node->ic;
                    *node->diagonal += 1.0;
                }
            }
        }
    }
    if ((mode & MODE_INITTRAN) && (mode & MODE_UIC)) {
        for (CircuitNode *node = ckt->nodes; node; node = node->next) {
            if ((node->flags & NODEF_IC) && node->diagonal) {
                rhs[node->number] += node->ic;
                *node->diagonal = 1.0;
            }
        }
    }
    // Failed loads return earlier and are not timed.
    ckt->stats->loadTime += clock_now() - start;
    return OK;
}
