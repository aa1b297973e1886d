// Inductor and mutual set-up (branch equations, matrix cells, state slots, coupled-inductor
// lookup), release of their records and the mutual's sensitivity listing.
#include <cmath>
#include <cstdio>

#include "devices/elements/inductor/inddefs.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"
#include "kernel/smpdefs.h"

// Prepares inductors and couplings for the loads: each inductor gets a branch equation, five
// matrix cells and two state slots, and each coupling gets its two inductors, its mutual
// inductance and the two cells that join their branches. INDsetup has to come before MUTsetup,
// which reads the branch numbers it made. The loads then write through the stored cell pointers
// without searching the matrix. The type lookup here is shared with INDload.
Model *ind_models_of(SimCircuit *ckt, const char *typeName)
{
    int type = ckt_type_index(typeName);
    // A type that is unknown, or whose index lies past the circuit's types, yields null, so the
    // callers' loops over models run zero times.
    if (type < 0 || type >= ckt_type_count(ckt)) return nullptr;
    return ckt->modelLists[type];
}

ErrorCode INDsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<INDinstance *>(i);
            // INDsetup also serves as the pole-zero set-up and can meet the same instance again; a
            // branch that exists is kept, so no second equation is made.
            if (here->branch == 0) {
                CircuitNode *node = nullptr;
                ErrorCode err = ckt_make_branch(ckt, &node, here->head.name, "internal");
                if (err != OK) return err;
                here->branch = node->number;
            }
            int pos = here->head.nodes[0], neg = here->head.nodes[1], br = here->branch;
            if (!(here->posBrPtr = smp_element(matrix, pos, br))) return E_NOMEM;
            if (!(here->negBrPtr = smp_element(matrix, neg, br))) return E_NOMEM;
            if (!(here->brNegPtr = smp_element(matrix, br, neg))) return E_NOMEM;
            if (!(here->brPosPtr = smp_element(matrix, br, pos))) return E_NOMEM;
            if (!(here->brBrPtr = smp_element(matrix, br, br))) return E_NOMEM;
            // flux and voltage; transient sensitivity slots come with the sensitivity record
            here->head.stateOffset = *states;
            *states += 2;
        }
    }
    return OK;
}

ErrorCode INDunsetup(Model *models, SimCircuit *ckt)
{
    // INDsetup makes an equation only where branch is 0, so a later set-up relies on that number
    // being back at 0 after this.
    return elem_unsetup_branches<INDinstance>(models, ckt);
}

ErrorCode INDdestroy(Model **models)
{
    return elem_destroy(models);
}

// Finds a coupled inductor by name; a pointer found by an earlier set-up is kept.
static ErrorCode find_inductor(SimCircuit *ckt, MUTinstance *here, int type, void *name, INDinstance **found)
{
    // The search works on copies, so a failure leaves *found as it was.
    Instance *inst = reinterpret_cast<Instance *>(*found);
    int t = type;
    ErrorCode err = findInstance(ckt, &t, &inst, name, nullptr, nullptr);
    // Only a missing inductor or model is reported here, with both names; other errors go back to
    // the caller without a message.
    if (err == E_NODEV || err == E_NOMOD) {
        static char unnamed[] = "";
        elem_message2(ERR_FATAL, "%s: coupling to non-existant inductor %s.", here->head.name ? here->head.name : unnamed,
                      name ? name : unnamed);
        return err;
    }
    if (err != OK) return err;
    *found = reinterpret_cast<INDinstance *>(inst);
    return OK;
}

ErrorCode MUTsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MUTinstance *>(i);
            int type = ckt_type_index("Inductor");
            if (type < 0) {
                if (ckt_front_end && ckt_front_end->OUTerror)
                    ckt_front_end->OUTerror(ERR_PANIC, "mutual inductor, but inductors not available!", nullptr);
                return E_PANIC;
            }
            ErrorCode err = find_inductor(ckt, here, type, here->indName1, &here->ind1);
            if (err != OK) return err;
            err = find_inductor(ckt, here, type, here->indName2, &here->ind2);
            if (err != OK) return err;
            // The set-up fixes M from the values in force now: k = 0.5 with 1 mH and 4 mH gives
            // 0.5 * 2 mH = 1 mH.
            here->factor = here->coupling * std::sqrt(here->ind1->induct * here->ind2->induct);
            int b1 = here->ind1->branch, b2 = here->ind2->branch;
            // The voltage of each inductor depends on the partner's current, hence one cell in
            // each branch's row.
            if (!(here->br1Br2Ptr = smp_element(matrix, b1, b2))) return E_NOMEM;
            if (!(here->br2Br1Ptr = smp_element(matrix, b2, b1))) return E_NOMEM;
        }
    }
    return OK;
}

ErrorCode MUTdestroy(Model **models)
{
    return elem_destroy(models);
}

ErrorCode MUTsenPrint(Model *models, SimCircuit *)
{
    std::printf("MUTUAL INDUCTORS-----------------\n");
    for (Model *m = models; m; m = m->next) {
        std::printf("Model name:%s\n", static_cast<const char *>(m->name));
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MUTinstance *>(i);
            std::printf("    Instance name:%s\n", static_cast<const char *>(here->head.name));
            std::printf("      Mutual Inductance: %g ", here->coupling);
            // MUTparam sets this bit when the coefficient is given.
            std::printf((here->given & MUT_GIVEN_COEFF) ? "(specified)\n" : "(default)\n");
            std::printf("      coupling factor: %g \n", here->factor);
            std::printf("      inductor 1 name: %s \n", static_cast<const char *>(here->indName1));
            std::printf("      inductor 2 name: %s \n", static_cast<const char *>(here->indName2));
            std::printf("    MUTsenParmNo:%d\n", (int)here->MUTsenParmNo);
        }
    }
    return OK;
}
