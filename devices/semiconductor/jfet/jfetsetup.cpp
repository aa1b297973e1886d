// JFET set-up (defaults, internal nodes, state slots, matrix cells), its undoing, the temperature
// pass, the truncation-error limit of the gate charges and the initial conditions.
#include <cmath>

#include "devices/semiconductor/devsetup.h"
#include "devices/semiconductor/jfet/jfetdefs.h"
#include "kernel/feback.h"
#include "kernel/smpdefs.h"

// Prepares JFET models and instances for analysis and undoes that again. JFETsetup fills in
// defaults and gives each instance its state slots, internal nodes and matrix cells; JFETtemp then
// derives the temperature-dependent values from those parameters, so it has to run after the
// defaults are in place. JFETtrunc relies on the state offsets handed out by JFETsetup, while
// JFETsetic takes missing initial conditions from the right-hand side. The passes walk the linked
// list of models and, inside each, its list of instances.
static void model_message(int severity, const char *format, Model *model)
{
    const char *args[1] = {static_cast<const char *>(model->name)};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(severity, format, args);
}

static double conductance(double resist)
{
    // A resistance of 0 stands for no resistor and yields conductance 0 instead of a division by
    // zero; 100 ohms gives 0.01.
    return resist != 0.0 ? 1.0 / resist : 0.0;
}

ErrorCode JFETsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<JFETmodel *>(mm);
        if (m->type != 1 && m->type != -1) m->type = 1;
        // Bit k belongs to row k of the table. Running set-up again keeps given values and resets
        // the others to their defaults.
        for (int k = 0; k < JFETmodelFieldCount; k++)
            if (!(m->given & (uint32_t(1) << k))) m->*JFETmodelFields[k].field = JFETmodelFields[k].byDefault;
        // the channel current takes powers of vgst / (pb - vt0)
        if (!(m->pb - m->vt0 > 0.0)) {
            // The negated comparison also brings a NaN here. With pb = 1 and vt0 = -2 the
            // difference is 3 and the model passes.
            model_message(ERR_FATAL, "JFET model %s: pb must exceed vt0", mm);
            return E_PARMVAL;
        }
        m->gd = conductance(m->rd);
        m->gs = conductance(m->rs);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            if (!(here->flags & JFET_F_AREA_GIVEN)) here->area = 1.0;
            // The block starts at the running count, which then moves past it: from a count of 40
            // this instance owns slots 40 to 40 + JFET_NUM_STATES - 1.
            i->stateOffset = *states;
            *states += JFET_NUM_STATES;
            const int d = i->nodes[0], g = i->nodes[1], s = i->nodes[2];
            ErrorCode err = DEVinternalNode(ckt, i, &here->sourcePrimeNode, s, m->rs, "source");
            // Skipped if the source node failed, so that the first error is the one returned.
            if (err == OK) err = DEVinternalNode(ckt, i, &here->drainPrimeNode, d, m->rd, "drain");
            if (err != OK) return err;
            err = DEVfetMatrixCells(matrix, here, d, g, s);
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode JFETunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *mm = models; mm; mm = mm->next) {
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            DEVdeleteInternalNode(ckt, &here->sourcePrimeNode, i->nodes[2]);
            DEVdeleteInternalNode(ckt, &here->drainPrimeNode, i->nodes[0]);
        }
    }
    return OK;
}

// The junction-potential shift -2 v (1.5 ln(t / 300.15) + q arg(t)) of the silicon gap at t.
static double pb_shift(double t, double vt)
{
    constexpr double inverseRef = 0.003331667499583542;  // 1 / 300.15
    const double egfet = 1.16 - 7.02e-4 * t * t / (t + 1108.0);
    // At t = 300.15 the gap is about 1.1151 and the second term equals the constant to rounding;
    // the logarithm is 0 there too, so the shift vanishes at the reference temperature.
    const double arg = 1.3454442398941469e20 - egfet / (2.0 * 1.3806226e-23 * t);
    return -2.0 * vt * (1.5 * std::log(t * inverseRef) + 1.6021918e-19 * arg);
}

ErrorCode JFETtemp(Model *models, SimCircuit *ckt)
{
    constexpr double inverseRef = 0.003331667499583542;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<JFETmodel *>(mm);
        if (!(m->given & JFET_TNOM_GIVEN)) m->tnom = ckt->nominalTemp;
        const double vtnom = CKT_K_OVER_Q * m->tnom;
        // Takes pb from tnom back to 300.15 by removing the shift and the linear scaling; tGatePot
        // below applies the same two steps forward to T. At T = tnom they cancel and tGatePot is
        // pb again.
        const double pbo = (m->pb - pb_shift(m->tnom, vtnom)) / (m->tnom * inverseRef);
        const double gmaold = (m->pb - pbo) / pbo;
        // Brings the capacitances from tnom to 300.15, and cjnew takes them on to T. At T = tnom
        // the two factors multiply to 1, leaving cgs and cgd as given.
        const double cjfact = 1.0 / (1.0 + 0.5 * (4e-4 * (m->tnom - 300.15) - gmaold));
        m->gd = conductance(m->rd);
        m->gs = conductance(m->rs);
        if (m->fc > 0.95) {
            model_message(ERR_WARNING, "%s: Depletion cap. coefficient too large, limited to .95", mm);
            // An fc of 1 or more would have no finite logarithm below. The limit is written back
            // to the model, so a later pass does not warn again for the same value.
            m->fc = 0.95;
        }
        const double xfc = std::log(1.0 - m->fc);
        // This is (1 - fc)^1.5: fc = 0.5 gives f2 of about 0.354 and f3 = 0.25.
        m->f2 = std::exp(1.5 * xfc);
        m->f3 = 1.0 - 1.5 * m->fc;

        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            // No given bit is raised here, so the instance keeps following the circuit temperature
            // on later passes.
            if (!(here->flags & JFET_F_TEMP_GIVEN)) here->temp = ckt->temperature;
            const double T = here->temp;
            const double vt = CKT_K_OVER_Q * T;
            here->tSatCur = m->is * std::exp((T / m->tnom - 1.0) * 1.11 / vt);
            here->tCGS = m->cgs * cjfact;
            here->tCGD = m->cgd * cjfact;
            here->tGatePot = T * inverseRef * pbo + pb_shift(T, vt);
            const double gmanew = (here->tGatePot - pbo) / pbo;
            const double cjnew = 1.0 + 0.5 * (4e-4 * (T - 300.15) - gmanew);
            here->tCGS *= cjnew;
            here->tCGD *= cjnew;
            here->tDepCap = m->fc * here->tGatePot;
            // The integral of (1 - v / tGatePot)^-0.5 from 0 to tDepCap: with fc = 0.5 and a
            // potential of 1 it is about 0.586.
            here->tF1 = 2.0 * here->tGatePot * (1.0 - std::exp(0.5 * xfc));
            here->vcrit = vt * std::log(vt / (ckt_root2 * here->tSatCur));
            // With xi = 1, a potential of 1 and vt0 = -2, w is 0.5 * 3 / 2 = 0.75 and smoothW
            // 0.5625. An xi of -1 would divide by zero.
            const double w = 0.5 * m->xi * (here->tGatePot - m->vt0) / (1.0 + m->xi);
            here->smoothW = w * w;
        }
    }
    return OK;
}

ErrorCode JFETtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            ckt_trunc_error(i->stateOffset + JFET_QGS, ckt, timeStep);
            ckt_trunc_error(i->stateOffset + JFET_QGD, ckt, timeStep);
        }
    }
    return OK;
}

ErrorCode JFETsetic(Model *models, SimCircuit *ckt)
{
    if (!ckt->rhs) return OK;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            const double *v = ckt->rhs;
            // Given values stand. The bit stays clear for a derived one, so another call takes it
            // afresh from the node voltages: 5 V at the drain and 1 V at the source give 4.
            if (!(here->flags & JFET_F_ICVDS_GIVEN)) here->icVDS = v[i->nodes[0]] - v[i->nodes[2]];
            if (!(here->flags & JFET_F_ICVGS_GIVEN)) here->icVGS = v[i->nodes[1]] - v[i->nodes[2]];
        }
    }
    return OK;
}
