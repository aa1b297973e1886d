// Arbitrary source set-up (branch, matrix cells, work arrays), unsetup, branch lookup, release.
#include "devices/elements/asrc/asrcdefs.h"
#include "kernel/ptreedefs.h"
#include "kernel/smpdefs.h"

// The output branch equation is <name>#current.
static const char *const BRANCH_SUFFIX = "current";

// Arrays sized by the variable count, remade only when the expression changed size.
static void size_arrays(ASRCinstance *here, int n)
{
    // Setup can run more than once, as it also serves as pzSetup. Keeping the arrays when the
    // count is unchanged also keeps the small-signal values in acValues. The test on cells catches
    // the first call for an expression with no variables, where the counts could already agree.
    if (here->cells && here->workCount == n) {
        return;
    }
    ckt_release(here->cells);
    ckt_release(here->vals);
    ckt_release(here->derivs);
    ckt_release(here->acValues);
    // The extra element keeps each request above zero when n is 0, and in acValues it holds the
    // value. For n = 3 this makes 7 cells, 4 vals, 4 derivs and 4 acValues. The zero fill leaves
    // the slots of a skipped variable null, which stamp tests for.
    here->cells = (double **)vtmem_calloc(2 * (size_t)n + 1, sizeof(double *));
    here->vals = (double *)vtmem_calloc((size_t)n + 1, sizeof(double));
    here->derivs = (double *)vtmem_calloc((size_t)n + 1, sizeof(double));
    here->acValues = (double *)vtmem_calloc((size_t)n + 1, sizeof(double));
    here->workCount = n;
}

ErrorCode ASRCsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ASRCinstance *>(i);
            // With other types refused here, the later code can treat whatever is not the voltage
            // form as the current form.
            if (here->type != ASRC_VOLTAGE && here->type != ASRC_CURRENT) return E_BADPARM;
            int n = here->tree ? here->tree->numVars : 0;
            size_arrays(here, n);
            here->cellCount = 0;
            const int pos = here->head.nodes[0];
            const int neg = here->head.nodes[1];
            if (here->type == ASRC_VOLTAGE) {
                // The branch has to exist before any cell is asked for, because its number is the
                // row or column of all the voltage form's cells.
                ErrorCode err = elem_make_branch(ckt, &here->branch, here->head.name, BRANCH_SUFFIX);
                if (err != OK) return err;
                // Made even without variables, so that a constant expression is a plain source.
                const int br = here->branch;
                if (!(here->posBrPtr = smp_element(matrix, pos, br))) return E_NOMEM;
                if (!(here->negBrPtr = smp_element(matrix, neg, br))) return E_NOMEM;
                if (!(here->brNegPtr = smp_element(matrix, br, neg))) return E_NOMEM;
                if (!(here->brPosPtr = smp_element(matrix, br, pos))) return E_NOMEM;
            }
            // Slots go by variable index, not by the number of cells made: with two variables the
            // current form fills slots 0 to 3, the voltage form only 0 and 2.
            for (int j = 0; j < n; j++) {
                int column = 0;
                const int kind = here->tree->varTypes[j];
                if (kind == PT_VAR_NODE) {
                    column = here->tree->vars[j].nValue->number;
                } else if (kind == PT_VAR_CURRENT) {
                    // Column 0 means that no source of that name has a branch. Setup stops here,
                    // as the derivative would have no column to go to.
                    column = ckt_find_branch(ckt, here->tree->vars[j].uValue);
                    here->contBranch = column;
                    if (column == 0) {
                        elem_message2(2, "%s: unknown controlling source %s", here->head.name,
                                      here->tree->vars[j].uValue);
                        return E_BADPARM;
                    }
                } else {
                    continue;  // refused by the loads
                }
                if (here->type == ASRC_CURRENT) {
                    if (!(here->cells[2 * j] = smp_element(matrix, pos, column))) return E_NOMEM;
                    if (!(here->cells[2 * j + 1] = smp_element(matrix, neg, column))) return E_NOMEM;
                } else {
                    if (!(here->cells[2 * j] = smp_element(matrix, here->branch, column))) return E_NOMEM;
                }
                // Counts the variables that received cells, not the cells: a current-form variable
                // has two but adds one.
                here->cellCount++;
            }
        }
    }
    return OK;
}

// Gives back the branch only; the work arrays stay for the next setup, which reuses or resizes
// them.
ErrorCode ASRCunsetup(Model *models, SimCircuit *ckt)
{
    return elem_unsetup_branches<ASRCinstance>(models, ckt);
}

// Uses the same suffix as ASRCsetup, so a lookup by name and the creation of the branch agree on
// what it is called.
int ASRCfindBranch(SimCircuit *ckt, Model *models, void *name)
{
    return elem_find_branch<ASRCinstance>(ckt, models, name, BRANCH_SUFFIX);
}

ErrorCode ASRCdestroy(Model **models)
{
    // the trees stay (they live as long as the program); the source's own arrays go with it
    for (Model *m = *models; m; m = m->next) {
        // The arrays are reachable only through the instance records, so they are released before
        // elem_destroy takes the records.
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ASRCinstance *>(i);
            ckt_release(here->cells);
            ckt_release(here->vals);
            ckt_release(here->derivs);
            ckt_release(here->acValues);
        }
    }
    return elem_destroy(models);
}
