// Arbitrary source loads: the expression linearised at the previous solution (DC and
// transient), the kept small-signal derivatives (AC), pole-zero, and the convergence test.
#include <algorithm>
#include <cmath>

#include "devices/elements/asrc/asrcdefs.h"
#include "kernel/ptreedefs.h"

// Reads the variables from a solution and evaluates the value and derivatives: the loads read
// the previous solution, the convergence test the new one.
static ErrorCode evaluate(ASRCinstance *here, SimCircuit *ckt, const double *solution, double *value)
{
    Ptree *tree = here->tree;
    // The work arrays have the size setup saw. An expression set afterwards with another number of
    // variables is refused here until setup runs again, since the loops below would otherwise run
    // past vals and derivs.
    if (!tree || !here->vals || here->workCount != tree->numVars) return E_BADPARM;
    for (int j = 0; j < tree->numVars; j++) {
        switch (tree->varTypes[j]) {
        case PT_VAR_NODE:
            here->vals[j] = solution[tree->vars[j].nValue->number];
            break;
        case PT_VAR_CURRENT:
            // The branch is looked up by name at each evaluation, so nothing here depends on the
            // column setup stored in contBranch.
            here->vals[j] = solution[ckt_find_branch(ckt, tree->vars[j].uValue)];
            break;
        default:
            return E_BADPARM;
        }
    }
    if (tree->eval(tree, ckt->gmin, value, here->vals, here->derivs)) return E_BADPARM;
    return OK;
}

// Adds the derivatives to the matrix. The voltage form makes its branch row read V(src+) - V(src-)
// - sum(d*x) = rest; the current form draws sum(d*x) out of src+ and returns it at src-. The
// caller picks the derivatives: fresh ones for DC, transient and pole-zero, the kept ones for AC.
static void stamp(ASRCinstance *here, const double *derivs)
{
    const int n = here->tree ? here->tree->numVars : 0;
    if (here->type == ASRC_VOLTAGE) {
        *here->posBrPtr += 1.0;
        *here->brPosPtr += 1.0;
        *here->negBrPtr -= 1.0;
        *here->brNegPtr -= 1.0;
        for (int j = 0; j < n; j++)
            if (here->cells[2 * j]) *here->cells[2 * j] -= derivs[j];
    } else {
        for (int j = 0; j < n; j++) {
            if (!here->cells[2 * j]) continue;
            *here->cells[2 * j] += derivs[j];
            *here->cells[2 * j + 1] -= derivs[j];
        }
    }
}

ErrorCode ASRCload(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ASRCinstance *>(i);
            double value = 0.0;
            if (ErrorCode err = evaluate(here, ckt, ckt->rhsOld, &value)) return err;
            // Kept for ASRCconvTest, which compares it with the value at the new solution.
            here->lastValue = value;
            const int n = here->tree->numVars;
            // derivs is overwritten by the next evaluation, so the small-signal point needs its
            // own copy. Slots 0 to n-1 take the derivatives and slot n the value, which is why
            // acValues has n+1 places.
            if (ckt->mode & MODE_INITSMSIG) {
                std::copy(here->derivs, here->derivs + n, here->acValues);
                here->acValues[n] = value;
            }
            // The constant part of the tangent: f(x0) - sum(d*x0). For f = v*v at v = 3 the value
            // is 9 and the derivative 6, so rest = 9 - 18 = -9 and the source is loaded as 6v - 9,
            // which gives 9 again at v = 3.
            double rest = value;
            for (int j = 0; j < n; j++) rest -= here->derivs[j] * here->vals[j];
            stamp(here, here->derivs);
            if (here->type == ASRC_VOLTAGE) {
                ckt->rhs[here->branch] += rest;
            } else {
                // A current leaving src+ moves to the right-hand side with its sign reversed,
                // opposite to the matrix cells of the same row.
                ckt->rhs[here->head.nodes[0]] -= rest;
                ckt->rhs[here->head.nodes[1]] += rest;
            }
        }
    }
    return OK;
}

// Evaluates nothing: it needs an earlier ASRCload in MODE_INITSMSIG to have filled acValues. Only
// the real parts of the cells are touched, as the derivatives do not depend on frequency.
ErrorCode ASRCacLoad(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ASRCinstance *>(i);
            if (!here->tree || !here->acValues) return E_BADPARM;
            for (int j = 0; j < here->tree->numVars; j++)
                if (here->tree->varTypes[j] != PT_VAR_NODE && here->tree->varTypes[j] != PT_VAR_CURRENT)
                    return E_BADPARM;
            stamp(here, here->acValues);
        }
    }
    return OK;
}

// Evaluates afresh at the previous solution instead of using acValues; s plays no part, since the
// expression has no storage.
ErrorCode ASRCpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ASRCinstance *>(i);
            double value = 0.0;
            if (ErrorCode err = evaluate(here, ckt, ckt->rhsOld, &value)) return err;
            stamp(here, here->derivs);
        }
    }
    return OK;
}

ErrorCode ASRCconvTest(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ASRCinstance *>(i);
            // the value at the new solution against the one the load used
            double value = 0.0;
            // This overwrites vals and derivs with those of the new solution; the next load
            // evaluates again before it stamps.
            if (ErrorCode err = evaluate(here, ckt, ckt->rhs, &value)) return err;
            const double diff = std::fabs(here->lastValue - value);
            const double floor = here->type == ASRC_VOLTAGE ? ckt->voltTol : ckt->abstol;
            // With reltol 1e-3 and a floor of 1e-6, a last value of 5.0 and a new one of 5.004
            // give a tolerance of about 5.005e-3; the difference of 4e-3 passes.
            const double tol = ckt->reltol * std::max(std::fabs(here->lastValue), std::fabs(value)) + floor;
            // One failure settles the pass, so the remaining sources are not evaluated.
            // Non-convergence is reported through noncon and troubleElt, not through the return
            // code.
            if (tol < diff) {
                ckt->noncon++;
                ckt->troubleElt = i;
                return OK;
            }
        }
    }
    return OK;
}
