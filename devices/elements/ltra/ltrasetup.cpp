// Lossy transmission line set-up (model checks, line case, branch rows, matrix cells), the
// temperature pass (delay, impedance, attenuation, response integrals, safe step), and the
// release of its equations, arrays and records.
#include <cmath>
#include <initializer_list>

#include "devices/elements/ltra/ltradefs.h"
#include "devices/elements/ltra/ltramath.h"
#include "kernel/smpdefs.h"

// Prepares lossy lines for analysis and takes that preparation down again. Set-up fills in
// defaults, classes each model by its nonzero constants, gives each instance two branch equations
// and fetches its matrix cells. The temperature pass must come after it, because it picks its
// formulas by the stored line case and divides by constants that the case promises are nonzero. It
// also drops the coefficient and history arrays, through the same helper that the unsetup and
// destroy routines use.
void ltra_release_arrays(LTRAmodel *model)
{
    ckt_release(model->h1Coeffs);
    ckt_release(model->h2Coeffs);
    ckt_release(model->h3Coeffs);
    // The recorded size has to fall together with the arrays, or it would still claim room that
    // has been released.
    model->coeffSize = 0;
    for (Instance *i = model->head.instances; i; i = i->next) {
        auto *here = reinterpret_cast<LTRAinstance *>(i);
        ckt_release(here->v1Hist);
        ckt_release(here->i1Hist);
        ckt_release(here->v2Hist);
        ckt_release(here->i2Hist);
        here->histSize = 0;
    }
}

// The line case from which constants are nonzero; reports and refuses the ones it cannot run.
static ErrorCode line_case(LTRAmodel *model)
{
    // The comparison with zero is exact, so a tiny value counts as present: with l and c set, r =
    // 0 gives the LC case but r = 1e-12 gives RLC.
    const bool r = model->r != 0.0, l = model->l != 0.0, g = model->g != 0.0, c = model->c != 0.0;
    void *name = model->head.name;
    if (!r && !g && l && c) {
        model->lineCase = LTRA_CASE_LC;
    } else if (r && l && c && !g) {
        model->lineCase = LTRA_CASE_RLC;
    } else if (r && c && !g && !l) {
        model->lineCase = LTRA_CASE_RC;
    } else if (r && l && !g && !c) {
        // The case is recorded although it is refused. LTRAtemp has no branch for it and would
        // answer E_BADPARM as well.
        model->lineCase = LTRA_CASE_RL;
        elem_message(2, "%s: RL line not supported yet", name);
        return E_BADPARM;
    } else if (r && g && !l && !c) {
        model->lineCase = LTRA_CASE_RG;
    } else if (g && (l || c)) {
        // Reached, for example, by r, g and c together or by g with l. A lone g fails this test
        // and falls to the last branch, which leaves lineCase as it was.
        model->lineCase = LTRA_CASE_NONE;
        elem_message(2, "%s: Nonzero G (except RG) line not supported yet", name);
        return E_BADPARM;
    } else {
        elem_message(2, "%s: At least two of R,L,G,C must be specified and nonzero", name);
        return E_BADPARM;
    }
    return OK;
}

// Fills in what was not given and then classes the line. The order matters: missing r, l, g and c
// must be zeroed before line_case tests them. Missing r, l or c is only reported here, while a
// missing length ends the set-up.
static ErrorCode setup_model(LTRAmodel *model, SimCircuit *ckt)
{
    void *name = model->head.name;
    if (!(model->given & LTRA_MOD_GIVEN_REL)) model->rel = 0.95;
    if (!(model->given & LTRA_MOD_GIVEN_ABS)) model->abs = 1.0;
    if (!(model->given & LTRA_MOD_GIVEN_R)) {
        elem_message(1, "%s: lossy line series resistance not given, assumed zero", name);
        model->r = 0.0;
    }
    // Both tolerances must be filled before LTRAtemp runs, where max_safe_step hands them to the
    // straight-line test.
    if (model->compactrel == 0.0) model->compactrel = ckt->reltol;
    if (model->compactabs == 0.0) model->compactabs = ckt->abstol;
    const int interp = model->interpMode;
    // Any value other than the three ids, such as a field never set, means no choice was made. An
    // explicit choice is kept even when the circuit asks for compaction.
    if (interp != LTRA_MOD_LININTERP && interp != LTRA_MOD_QUADINTERP && interp != LTRA_MOD_MIXEDINTERP) {
        if (ckt->flags2 & CKF2_TRYTOCOMPACT) {
            model->interpMode = LTRA_MOD_LININTERP;
            elem_message(1, "%s: using linear interpolation because trytocompact option specified", name);
        } else {
            model->interpMode = LTRA_MOD_QUADINTERP;
        }
    }
    if (model->stepLimitMode != LTRA_MOD_NOSTEPLIMIT) model->stepLimitMode = LTRA_MOD_STEPLIMIT;
    model->controlMode = LTRA_MOD_NOCONTROL;
    if (!(model->given & LTRA_MOD_GIVEN_G)) model->g = 0.0;
    if (!(model->given & LTRA_MOD_GIVEN_L)) {
        elem_message(1, "%s: lossy line series inductance not given, assumed zero", name);
        model->l = 0.0;
    }
    if (!(model->given & LTRA_MOD_GIVEN_C)) {
        elem_message(2, "%s: lossy line parallel capacitance not given, assumed zero", name);
        model->c = 0.0;
    }
    if (!(model->given & LTRA_MOD_GIVEN_LEN)) {
        elem_message(2, "%s: lossy line length must be given", name);
        return E_BADPARM;
    }
    return line_case(model);
}

// Stops at the first model or instance that fails and returns its error, leaving the earlier ones
// set up. The state counter is not touched.
ErrorCode LTRAsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<LTRAmodel *>(m);
        ErrorCode err = setup_model(model, ckt);
        if (err != OK) return err;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<LTRAinstance *>(i);
            // Both branch numbers must exist before the cell table below is built, since it uses
            // them as rows and columns.
            if ((err = elem_make_volt_equation(ckt, &here->br1, here->head.name, "i1")) != OK) return err;
            if ((err = elem_make_volt_equation(ckt, &here->br2, here->head.name, "i2")) != OK) return err;
            const int p1 = here->head.nodes[0], n1 = here->head.nodes[1];
            const int p2 = here->head.nodes[2], n2 = here->head.nodes[3];
            const int b1 = here->br1, b2 = here->br2;
            struct Cell {
                double **ptr;
                int row, col;
            };
            // Each branch row reaches all four terminals and both branch currents, because the
            // equation at one end depends on the other end. A terminal row holds only its own
            // port's current and a diagonal cell.
            const Cell cells[] = {
                {&here->br1Pos1Ptr, b1, p1}, {&here->br1Neg1Ptr, b1, n1}, {&here->br1Pos2Ptr, b1, p2},
                {&here->br1Neg2Ptr, b1, n2}, {&here->br1Br1Ptr, b1, b1},  {&here->br1Br2Ptr, b1, b2},
                {&here->br2Pos1Ptr, b2, p1}, {&here->br2Neg1Ptr, b2, n1}, {&here->br2Pos2Ptr, b2, p2},
                {&here->br2Neg2Ptr, b2, n2}, {&here->br2Br1Ptr, b2, b1},  {&here->br2Br2Ptr, b2, b2},
                {&here->pos1Br1Ptr, p1, b1}, {&here->neg1Br1Ptr, n1, b1}, {&here->pos2Br2Ptr, p2, b2},
                {&here->neg2Br2Ptr, n2, b2}, {&here->pos1Pos1Ptr, p1, p1}, {&here->neg1Neg1Ptr, n1, n1},
                {&here->pos2Pos2Ptr, p2, p2}, {&here->neg2Neg2Ptr, n2, n2},
            };
            for (const Cell &c : cells)
                if (!(*c.ptr = smp_element(matrix, c.row, c.col))) return E_NOMEM;
        }
    }
    return OK;
}

// The step beyond which the RLC response tail is a straight line within the compaction
// tolerances, found by halving toward the delay.
static double max_safe_step(const LTRAmodel *model)
{
    const double td = model->td;
    const double v = LTRArlcTail(td, td, model->alpha, model->beta);
    // The test needs three points: the delay, c, and e midway between them, as (10 + 1) / 2 = 5.5.
    // A failed test moves c to the old midpoint, so its distance past td goes 9 td, 4.5 td, 2.25
    // td and so on.
    double c = 10.0 * td, e = 5.5 * td;
    // The bound ends the search even if no triple passes; by then c is only about 4e-15 td beyond
    // the delay.
    for (int tests = 0; tests < 51; tests++) {
        const double fc = LTRArlcTail(c, td, model->alpha, model->beta);
        const double fe = LTRArlcTail(e, td, model->alpha, model->beta);
        if (LTRAlineCheck(c, fc, e, fe, td, v, model->compactrel, model->compactabs)) break;
        // c must take the old midpoint before e is halved toward td.
        c = e;
        e = (e + td) / 2.0;
    }
    // Turns a time into a step past the delay: success on the first test gives 9 td.
    return c - td;
}

ErrorCode LTRAtemp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<LTRAmodel *>(m);
        switch (model->lineCase) {
        case LTRA_CASE_RLC:
        case LTRA_CASE_LC:
            // For example, l = 250e-9 and c = 100e-12 give z0 = sqrt(2500) = 50, and with len = 2
            // a delay of 2 * 5e-9 = 1e-8. Set-up has made sure that neither l nor c is zero here.
            model->z0 = std::sqrt(model->l / model->c);
            model->y0 = 1.0 / model->z0;
            model->td = std::sqrt(model->c * model->l) * model->len;
            if (model->lineCase == LTRA_CASE_LC) {
                // Without resistance the wave arrives undiminished. The break leaves only the
                // switch, so the arrays are still released below.
                model->attenuation = 1.0;
                break;
            }
            // With r = 10, l = 250e-9 and td = 1e-8 the rate is 2e7, the exponent -0.2 and the
            // attenuation about 0.819. The integrals below then become -1, 0.181 and -0.819.
            model->alpha = model->beta = model->r / (2.0 * model->l);
            model->attenuation = std::exp(-model->beta * model->td);
            if (model->alpha > 0.0) {
                model->intH1 = -1.0;
                model->intH2 = 1.0 - model->attenuation;
                model->intH3 = -model->attenuation;
            } else {
                model->intH1 = model->intH2 = model->intH3 = 0.0;
            }
            // Has to follow td, alpha and beta, which max_safe_step reads from the model.
            model->maxSafeStep = max_safe_step(model);
            break;
        case LTRA_CASE_RC:
            model->cByR = model->c / model->r;
            // Equals total resistance times total capacitance: len = 2, r = 10 and c = 1e-12 give
            // 20 * 2e-12 = 4e-11.
            model->rclsqr = model->len * model->len * model->c * model->r;
            model->intH1 = 0.0;
            model->intH2 = 1.0;
            model->intH3 = 0.0;
            break;
        // Nothing is derived for this case, but it needs its own label to stay out of the refusing
        // default.
        case LTRA_CASE_RG:
            break;
        default:
            return E_BADPARM;
        }
        // the transient's first accepted point allocates them again
        ltra_release_arrays(model);
    }
    return OK;
}

ErrorCode LTRAunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        ltra_release_arrays(reinterpret_cast<LTRAmodel *>(m));
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<LTRAinstance *>(i);
            // Loops over the addresses, not the numbers, so that the record itself can be reset.
            for (int32_t *number : {&here->br1, &here->br2}) {
                // Zero marks a branch without an equation. Clearing the number after the deletion
                // keeps a repeated call from deleting the same node twice.
                if (*number) {
                    ckt_delete_node(ckt, *number);
                    *number = 0;
                }
            }
        }
    }
    return OK;
}

ErrorCode LTRAdestroy(Model **models)
{
    // The arrays must go first, because elem_destroy releases the records that hold their
    // pointers.
    for (Model *m = *models; m; m = m->next) ltra_release_arrays(reinterpret_cast<LTRAmodel *>(m));
    return elem_destroy(models);
}
