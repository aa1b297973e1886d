// Diode set-up (defaults, internal anode, state slots, matrix cells), its undoing, and the
// temperature pass that turns the model parameters into per-instance values.
#include <cmath>
#include <cstdio>

#include "base/vtmem.h"
#include "devices/semiconductor/devsetup.h"
#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/feback.h"
#include "kernel/smpdefs.h"

// Set-up completes the model parameters, then gives each diode its internal anode, a block of
// state slots and the matrix cells that DIOload stamps through. The temperature pass comes after
// it, because it computes with the defaults filled in here, and it leaves the per-instance
// potentials, currents and capacitance the load reads. It must run again whenever a parameter or
// temperature changes. DIOunsetup gives back only the internal nodes.
ErrorCode DIOsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        struct Default {
            uint32_t bit;
            double *field;
            double value;
        };
        // Three parameters have no row because their absence has its own meaning: without RS the
        // conductance becomes 0, without BV there is no breakdown region, and without TNOM the
        // circuit's nominal temperature is used.
        const Default defaults[] = {
            {DIO_MOD_GIVEN_IS, &model->satCur, 1e-14},
            {DIO_MOD_GIVEN_N, &model->emissionCoeff, 1.0},
            {DIO_MOD_GIVEN_IBV, &model->breakdownCurrent, 1e-3},
            {DIO_MOD_GIVEN_VJ, &model->junctionPot, 1.0},
            {DIO_MOD_GIVEN_M, &model->gradingCoeff, 0.5},
            {DIO_MOD_GIVEN_FC, &model->depletionCapCoeff, 0.5},
            {DIO_MOD_GIVEN_TT, &model->transitTime, 0.0},
            {DIO_MOD_GIVEN_CJO, &model->junctionCap, 0.0},
            {DIO_MOD_GIVEN_EG, &model->activationEnergy, 1.11},
            {DIO_MOD_GIVEN_XTI, &model->satCurExp, 3.0},
            {DIO_MOD_GIVEN_KF, &model->fNcoef, 0.0},
            {DIO_MOD_GIVEN_AF, &model->fNexp, 1.0},
        };
        // The given bit is not set for a default, so a repeated set-up writes it again while user
        // values survive.
        for (const Default &d : defaults)
            if (!(model->given & d.bit)) *d.field = d.value;

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const int pos = i->nodes[0], neg = i->nodes[1];
            if (!(here->flags & DIO_F_AREA_GIVEN)) here->area = 1.0;

            ErrorCode err = DEVinternalNode(ckt, i, &here->posPrimeNode, pos, model->resist, "internal");
            if (err != OK) return err;
            const int prime = here->posPrimeNode;

            // The counter is shared through the pointer: each diode takes the next DIO_NUMSTATES
            // slots and moves it on, so no two blocks overlap.
            here->head.stateOffset = *states;
            *states += DIO_NUMSTATES;

            // There is no cell between the outer anode and the cathode, since the current between
            // them passes through the internal anode. The load writes through these pointers
            // unchecked, so a failed allocation must end the set-up.
            const DevCell cells[] = {
                {&here->posPosPrimePtr, pos, prime},   {&here->negPosPrimePtr, neg, prime},
                {&here->posPrimePosPtr, prime, pos},   {&here->posPrimeNegPtr, prime, neg},
                {&here->posPosPtr, pos, pos},          {&here->negNegPtr, neg, neg},
                {&here->posPrimePosPrimePtr, prime, prime},
            };
            if (ErrorCode err = DEVmatrixCells(matrix, cells); err != OK) return err;
        }
    }
    return OK;
}

ErrorCode DIOunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            DEVdeleteInternalNode(ckt, &here->posPrimeNode, i->nodes[0]);
        }
    }
    return OK;
}

// A warning with one name argument through the front end's message callback.
static void warn(const char *format, void *name)
{
    // A null name becomes an empty string, which keeps the argument array valid for formats
    // without a %s.
    const char *args[1] = {name ? static_cast<const char *>(name) : ""};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(ERR_WARNING, format, args);
}

// The first line of a breakdown warning carries numbers: they are formatted into a bounded
// buffer that then serves as the message format with the instance's name.
static ErrorCode warn_numbers(const char *format, double a, double b, void *name)
{
    constexpr size_t size = 100;
    char *text = static_cast<char *>(vtmem_malloc(size));
    if (!text) return E_NOMEM;
    // The doubled %%s in the callers' formats comes out of this pass as %s, ready for the name in
    // the second. Text beyond 99 characters is cut off, and the buffer is released as soon as the
    // callback returns.
    std::snprintf(text, size, format, a, b);
    warn(text, name);
    vtmem_free(&text);
    return OK;
}

static constexpr double REFTEMP = 300.15;
static constexpr double REFTEMP_INV = 1.0 / 300.15;

// Silicon band gap in electron volts at t kelvin: 1.16 at absolute zero and about 1.115 at 300.15.
static double egfet(double t)
{
    return 1.16 - (7.02e-4 * t * t) / (t + 1108.0);
}

// Twice the built-in potential's temperature term of a junction at temperature t.
static double pbfact(double t, double vt)
{
    // At REFTEMP the two terms cancel almost exactly and the logarithm below is 0, so the whole
    // correction vanishes there.
    const double arg = -egfet(t) / (2.7612452e-23 * t) + 1.3454442398941469e20;
    return -2.0 * vt * (1.5 * std::log(t * REFTEMP_INV) + 1.6021918e-19 * arg);
}

ErrorCode DIOtemp(Model *models, SimCircuit *ckt)
{
    const double root2 = std::sqrt(2.0);
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        if (!(model->given & DIO_MOD_GIVEN_TNOM)) model->nomTemp = ckt->nominalTemp;
        const double tnom = model->nomTemp;
        const double vtnom = CKT_K_OVER_Q * tnom;

        // The limits are written back into the model, so a repeated pass does not warn again. A
        // grading coefficient of 1 would make the divisions by 1 - mj fail, here and in the load's
        // charge, and an Fc of 1 would make log(1 - fc) infinite.
        if (model->gradingCoeff > 0.9) {
            warn("%s: grading coefficient too large, limited to 0.9", m->name);
            model->gradingCoeff = 0.9;
        }
        if (model->activationEnergy < 0.1) {
            warn("%s: activation energy too small, limited to 0.1", m->name);
            model->activationEnergy = 0.1;
        }
        if (model->depletionCapCoeff > 0.95) {
            warn("%s: coefficient Fc too large, limited to 0.95", m->name);
            model->depletionCapCoeff = 0.95;
        }
        model->conductance = ((model->given & DIO_MOD_GIVEN_RS) && model->resist != 0.0) ? 1.0 / model->resist : 0.0;

        const double mj = model->gradingCoeff;
        const double vj = model->junctionPot;
        const double n = model->emissionCoeff;
        const double fc = model->depletionCapCoeff;
        const double xfc = std::log(1.0 - fc);

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            if (!(here->flags & DIO_F_TEMP_GIVEN)) here->temp = ckt->temperature;
            const double T = here->temp;
            const double vt = CKT_K_OVER_Q * T;
            const double vte = n * vt;

            // junction potential and capacitance
            const double fact2 = T * REFTEMP_INV;
            const double pbf = pbfact(T, vt);
            const double pbf1 = pbfact(tnom, vtnom);
            // The given potential, valid at tnom, is first taken back to REFTEMP as pbo and then
            // brought forward to T. The capacitance goes the same way, divided by one factor and
            // multiplied by the other, so at T = tnom both return to their model values.
            const double pbo = (vj - pbf1) / (tnom * REFTEMP_INV);
            const double gmaold = (vj - pbo) / pbo;
            here->tJctCap = model->junctionCap / (1.0 + mj * (4e-4 * (tnom - REFTEMP) - gmaold));
            here->tJctPot = pbf + fact2 * pbo;
            const double gmanew = (here->tJctPot - pbo) / pbo;
            here->tJctCap *= 1.0 + mj * (4e-4 * (T - REFTEMP) - gmanew);

            // At T = tnom both terms of the exponent are 0 and the model's saturation current
            // comes through unchanged.
            here->tSatCur = model->satCur * std::exp((T / tnom - 1.0) * model->activationEnergy / (n * vt) +
                                                     model->satCurExp / n * std::log(T / tnom));
            // Depletion charge per farad of zero-bias capacitance between 0 and tDepCap. With a
            // potential of 1, mj = 0.5 and fc = 0.5 it is about 0.586.
            here->tF1 = here->tJctPot * (1.0 - std::exp((1.0 - mj) * xfc)) / (1.0 - mj);
            here->tDepCap = fc * here->tJctPot;
            // The junction voltage at which the load starts and limits. For vte = 0.02585 and a
            // saturation current of 1e-14 it is about 0.73 V.
            here->tVcrit = vte * std::log(vte / (root2 * here->tSatCur));

            // Zero tells the load that there is no breakdown region.
            here->tBrkdwnV = 0.0;
            if (model->given & DIO_MOD_GIVEN_BV) {
                // the breakdown knee that joins the reverse and breakdown currents at ibv
                const double bv = model->breakdownVoltage;
                const double cbv = model->breakdownCurrent;
                const double tis = here->tSatCur;
                double xbv;
                // Below this current the knee equation has no usable solution, so bv itself
                // serves. For a saturation current of 1e-14, bv = 100 and vt = 0.02585 the bound
                // is about 3.9e-11.
                if (cbv < tis * bv / vt) {
                    ErrorCode err = warn_numbers(
                        "%%s: breakdown current increased to %g to resolve incompatability", tis * bv / vt, 0.0,
                        i->name);
                    if (err != OK) return err;
                    warn("with specified saturation current", nullptr);
                    xbv = bv;
                } else {
                    const double tol = ckt->reltol * cbv;
                    xbv = bv - vt * std::log(1.0 + cbv / tis);
                    double xcbv = 0.0;
                    bool matched = false;
                    for (int iter = 0; iter < 25; iter++) {
                        // A fixed-point step for the voltage at which the knee current equals ibv.
                        // The test above ensures cbv / tis >= bv / vt, and xbv never exceeds bv,
                        // so the logarithm's argument stays at 1 or more. With bv = 100, ibv =
                        // 1e-3, a saturation current of 1e-14 and vt = 0.02585 it settles near
                        // 99.35.
                        xbv = bv - vt * std::log(cbv / tis + 1.0 - xbv / vt);
                        xcbv = tis * (std::exp((bv - xbv) / vt) - 1.0 + xbv / vt);
                        if (std::fabs(xcbv - cbv) <= tol) {
                            matched = true;
                            break;
                        }
                    }
                    // Failing to match within 25 steps is not an error: the last xbv is used after
                    // the warning.
                    if (!matched) {
                        ErrorCode err = warn_numbers(
                            "%%s: unable to match forward and reverse diode regions: bv = %g, ibv = %g", xbv, xcbv,
                            i->name);
                        if (err != OK) return err;
                    }
                }
                here->tBrkdwnV = xbv;
            }
        }
        // These make the load's linear capacitance meet the power law at the changeover. With fc =
        // mj = 0.5, f2 is 0.354 and f3 is 0.25; at vd = 0.5 vj both forms give 1.414 czero.
        model->f2 = std::exp((1.0 + mj) * xfc);
        model->f3 = 1.0 - fc * (1.0 + mj);
    }
    return OK;
}
