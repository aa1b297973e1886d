// BSIM1 set-up (model defaults, internal nodes, state slots, matrix elements) and the
// temperature pass, which sizes the parameters to each instance's effective length and width.
#include <algorithm>
#include <cmath>

#include "devices/mosfet/bsim1/b1defs.h"
#include "kernel/feback.h"

// Prepares the models and instances in two passes. Set-up fills defaults and readies each instance
// through the common BSIM code; the temperature pass then derives the oxide capacitance,
// conductances, overlaps and sized parameters from those values, so it has to come second. Both
// stop at the first error, leaving later instances untouched.
ErrorCode B1setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        B1Model *model = b1_model(m);
        if (!model->typeGiven) model->type = 1;
        // Zero is the default for every real parameter, so a model without tox reaches B1temp with
        // 0 and is refused there.
        for (int k = 0; k < B1_NUM_MPARMS; k++)
            if (!model->given[k]) model->parm[k] = 0.0;
        for (Instance *i = m->instances; i; i = i->next) {
            ErrorCode err = bsim_setup_instance(matrix, ckt, bsim_inst(i), (*model)[B1_MOD_RSH], states);
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode B1unsetup(Model *models, SimCircuit *ckt) { return bsim_unsetup(models, ckt); }

ErrorCode B1temp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        B1Model *model = b1_model(m);
        const B1Model &p = *model;
        (*model)[B1_MOD_PB] = std::max(p[B1_MOD_PB], 0.1);
        (*model)[B1_MOD_PBSW] = std::max(p[B1_MOD_PBSW], 0.1);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // values.
        if (!(p[B1_MOD_TOX] > 0.0)) {
            // Cox would be infinite
            bsim_report2(ERR_FATAL, "B1: model %s: gate oxide thickness tox must be positive", m->name, nullptr);
            return E_BADPARM;
        }
        model->cox = 3.453e-13 / (p[B1_MOD_TOX] * 1e-4);

        for (Instance *i = m->instances; i; i = i->next) {
            B1Instance *here = b1_inst(i);
            BsimInstance &b = here->b;
            double leff = b.l - p[B1_MOD_DL] * 1e-6;
            if (leff <= 0.0) {
                bsim_report2(ERR_FATAL, "B1: mosfet %s, model %s: Effective channel length <=0", i->name, m->name);
                return E_BADPARM;
            }
            double weff = b.w - p[B1_MOD_DW] * 1e-6;
            if (weff <= 0.0) {
                bsim_report2(ERR_FATAL, "B1: mosfet %s, model %s: Effective channel width <=0", i->name, m->name);
                return E_BADPARM;
            }
            here->gdOverlap = p[B1_MOD_CGDO] * weff;
            here->gsOverlap = p[B1_MOD_CGSO] * weff;
            here->gbOverlap = p[B1_MOD_CGBO] * b.l;
            b.drainConductance = bsim_series_conductance(p[B1_MOD_RSH], b.drainSquares);
            b.sourceConductance = bsim_series_conductance(p[B1_MOD_RSH], b.sourceSquares);

            // The overlaps above needed metres; the sizing below works in micrometres, so this
            // conversion must stay between them.
            leff *= 1e6;
            weff *= 1e6;
            const double coxWL = model->cox * weff / leff;
            // Relies on the ids of P, lP and wP being consecutive. With P = -0.8, lP = 0.1, wP =
            // 0.2, leff = 2 and weff = 10 the result is -0.8 + 0.05 + 0.02 = -0.73.
            auto sized = [&](int id) { return p[id] + p[id + 1] / leff + p[id + 2] / weff; };
            B1Size &s = here->size;
            s.vfb = sized(B1_MOD_VFB);
            s.phi = std::max(sized(B1_MOD_PHI), 0.1);
            s.k1 = std::max(sized(B1_MOD_K1), 0.0);
            s.k2 = std::max(sized(B1_MOD_K2), 0.0);
            s.eta = sized(B1_MOD_ETA);
            s.etaB = sized(B1_MOD_X2E);
            s.etaD = sized(B1_MOD_X3E);
            // muz has no length or width rows, so it is read directly; sized() would pick up the
            // x2mz values that follow it.
            s.betaZero = p[B1_MOD_MUZ] * coxWL;
            s.betaZeroB = sized(B1_MOD_X2MZ) * coxWL;
            s.betaVdd = sized(B1_MOD_MUS) * coxWL;
            s.betaVddB = sized(B1_MOD_X2MS) * coxWL;
            s.betaVddD = std::max(sized(B1_MOD_X3MS) * coxWL, 0.0);
            s.ugs = sized(B1_MOD_U0);
            s.ugsB = sized(B1_MOD_X2U0);
            s.uds = sized(B1_MOD_U1);
            s.udsB = sized(B1_MOD_X2U1);
            s.udsD = sized(B1_MOD_X3U1);
            s.n0 = sized(B1_MOD_N0);
            s.nB = sized(B1_MOD_NB);
            s.nD = sized(B1_MOD_ND);

            // The threshold at zero vbs and vds, where the evaluator's Eta term drops out; it also
            // serves as the starting von.
            here->vt0 = s.vfb + s.phi + s.k1 * std::sqrt(s.phi) - s.k2 * s.phi;
            b.von = here->vt0;
        }
    }
    return OK;
}
