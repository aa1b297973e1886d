// Bipolar transistor set-up (defaults, internal nodes, state slots, matrix cells), its undoing,
// and the temperature pass that derives the model's and instances' working values.
#include <cmath>

#include "devices/semiconductor/bjt/bjtdefs.h"
#include "devices/semiconductor/devsetup.h"
#include "kernel/feback.h"
#include "kernel/smpdefs.h"

// The given bit decides, not the value, so an explicit zero survives and a repeated set-up changes
// nothing the user has set.
static void default_of(BJTmodel *m, int id, double *field, double value)
{
    if (!bjt_given(m, id)) *field = value;
}

// Some parameters get no default here because theirs depends on other values or on the circuit:
// ise, isc, rbm, fc and tnom are settled in BJTtemp. For vaf, var, ikf, ikr and vtf, being absent
// itself has a meaning, namely that the effect is off.
static void model_defaults(BJTmodel *m)
{
    // Whatever is not exactly 1 or -1, including the 0 of a model with no polarity set, becomes
    // NPN.
    if (m->type != 1 && m->type != -1) m->type = 1;
    default_of(m, BJT_MOD_IS, &m->satCur, 1e-16);
    default_of(m, BJT_MOD_BF, &m->betaF, 100.0);
    default_of(m, BJT_MOD_NF, &m->emissionCoeffF, 1.0);
    default_of(m, BJT_MOD_NE, &m->leakBEemissionCoeff, 1.5);
    default_of(m, BJT_MOD_BR, &m->betaR, 1.0);
    default_of(m, BJT_MOD_NR, &m->emissionCoeffR, 1.0);
    default_of(m, BJT_MOD_NC, &m->leakBCemissionCoeff, 2.0);
    default_of(m, BJT_MOD_RB, &m->baseResist, 0.0);
    default_of(m, BJT_MOD_RE, &m->emitterResist, 0.0);
    default_of(m, BJT_MOD_RC, &m->collectorResist, 0.0);
    default_of(m, BJT_MOD_CJE, &m->depletionCapBE, 0.0);
    default_of(m, BJT_MOD_VJE, &m->potentialBE, 0.75);
    default_of(m, BJT_MOD_MJE, &m->junctionExpBE, 0.33);
    default_of(m, BJT_MOD_TF, &m->transitTimeF, 0.0);
    default_of(m, BJT_MOD_XTF, &m->transitTimeBiasCoeffF, 0.0);
    default_of(m, BJT_MOD_ITF, &m->transitTimeHighCurrentF, 0.0);
    default_of(m, BJT_MOD_PTF, &m->excessPhase, 0.0);
    default_of(m, BJT_MOD_CJC, &m->depletionCapBC, 0.0);
    default_of(m, BJT_MOD_VJC, &m->potentialBC, 0.75);
    default_of(m, BJT_MOD_MJC, &m->junctionExpBC, 0.33);
    default_of(m, BJT_MOD_XCJC, &m->baseFractionBCcap, 1.0);
    default_of(m, BJT_MOD_TR, &m->transitTimeR, 0.0);
    default_of(m, BJT_MOD_CJS, &m->capCS, 0.0);
    default_of(m, BJT_MOD_VJS, &m->potentialSubstrate, 0.75);
    default_of(m, BJT_MOD_MJS, &m->exponentialSubstrate, 0.0);
    default_of(m, BJT_MOD_XTB, &m->betaExp, 0.0);
    default_of(m, BJT_MOD_EG, &m->energyGap, 1.11);
    default_of(m, BJT_MOD_XTI, &m->tempExpIS, 3.0);
    default_of(m, BJT_MOD_KF, &m->fNcoef, 0.0);
    default_of(m, BJT_MOD_AF, &m->fNexp, 1.0);
}

// Prepares the models and their instances for loading. The defaults must come first, because the
// series resistances are passed on when the internal nodes are made, and the nodes must exist
// before the matrix cells that are addressed by their numbers.
ErrorCode BJTsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        model_defaults(m);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            if (!here->areaGiven) here->area = 1.0;
            const int c = i->nodes[0], b = i->nodes[1], e = i->nodes[2], s = i->nodes[3];
            // After a failure the remaining node requests are skipped and the first error is
            // returned; instances already handled keep what they were given.
            ErrorCode err = DEVinternalNode(ckt, i, &here->colPrimeNode, c, m->collectorResist, "collector");
            if (err == OK) err = DEVinternalNode(ckt, i, &here->basePrimeNode, b, m->baseResist, "base");
            if (err == OK) err = DEVinternalNode(ckt, i, &here->emitPrimeNode, e, m->emitterResist, "emitter");
            if (err != OK) return err;
            // The instance takes the next BJT_NUM_STATES slots of the shared counter. If the
            // counter stands at 40, this instance starts at 40 and the next device begins at 40 +
            // BJT_NUM_STATES. Every reader of the state vector adds this offset.
            i->stateOffset = *states;
            *states += BJT_NUM_STATES;

            const int cp = here->colPrimeNode, bp = here->basePrimeNode, ep = here->emitPrimeNode;
            // Each entry names the pointer to fill, then its row and column. These are the same 23
            // cells that BJTpzLoad adds to, so a new term there needs its cell requested here
            // first.
            const DevCell cells[] = {
                {&here->colColPrimePtr, c, cp},        {&here->baseBasePrimePtr, b, bp},
                {&here->emitEmitPrimePtr, e, ep},      {&here->colPrimeColPtr, cp, c},
                {&here->colPrimeBasePrimePtr, cp, bp}, {&here->colPrimeEmitPrimePtr, cp, ep},
                {&here->basePrimeBasePtr, bp, b},      {&here->basePrimeColPrimePtr, bp, cp},
                {&here->basePrimeEmitPrimePtr, bp, ep}, {&here->emitPrimeEmitPtr, ep, e},
                {&here->emitPrimeColPrimePtr, ep, cp}, {&here->emitPrimeBasePrimePtr, ep, bp},
                {&here->colColPtr, c, c},              {&here->baseBasePtr, b, b},
                {&here->emitEmitPtr, e, e},            {&here->colPrimeColPrimePtr, cp, cp},
                {&here->basePrimeBasePrimePtr, bp, bp}, {&here->emitPrimeEmitPrimePtr, ep, ep},
                {&here->substSubstPtr, s, s},          {&here->colPrimeSubstPtr, cp, s},
                {&here->substColPrimePtr, s, cp},      {&here->baseColPrimePtr, b, cp},
                {&here->colPrimeBasePtr, cp, b},
            };
            err = DEVmatrixCells(matrix, cells);
            if (err != OK) return err;
        }
    }
    return OK;
}

// Gives back the internal nodes alone; state offsets, matrix pointers and defaults stay in place
// until the next set-up writes them again. Each inner node is passed with the same outer node it
// was created from.
ErrorCode BJTunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *mm = models; mm; mm = mm->next) {
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            DEVdeleteInternalNode(ckt, &here->colPrimeNode, i->nodes[0]);
            DEVdeleteInternalNode(ckt, &here->basePrimeNode, i->nodes[1]);
            DEVdeleteInternalNode(ckt, &here->emitPrimeNode, i->nodes[2]);
        }
    }
    return OK;
}

// Zero stands for an infinite voltage, current or conductance-free resistor, so a parameter that
// is absent or zero turns its effect off without a division by zero. A vaf of 50 gives 0.02.
static double inverse_if_given(const BJTmodel *m, int id, double value)
{
    return bjt_given(m, id) && value != 0.0 ? 1.0 / value : 0.0;
}

// (1 - exp((1 - mj) xfc)) / (1 - mj), with its limit -xfc for a grading coefficient of 1.
static double join_charge_factor(double mj, double xfc)
{
    // For fc = 0.5, xfc is -0.693, and with mj = 0.33 the result is (1 - exp(-0.464)) / 0.67,
    // about 0.554. Near mj = 1 the quotient would become 0/0, hence the limit.
    const double a = 1.0 - mj;
    if (std::fabs(a) < 1e-10) return -xfc;
    return (1.0 - std::exp(a * xfc)) / a;
}

// Temperature scaling of one junction's zero-bias capacitance and potential.
static void scale_junction(double cap, double pot, double mj, double tnom, double T, double fact1, double fact2,
                           double pbfact, double *tCap, double *tPot)
{
    // The potential and capacitance are first taken back from tnom to the 300.15 K reference, then
    // forward to T. When T equals tnom the two steps cancel and the given values come back
    // unchanged.
    const double pbo = (pot - pbfact) / fact1;
    const double gmaold = (pot - pbo) / pbo;
    double c = cap / (1.0 + mj * (0.0004 * (tnom - 300.15) - gmaold));
    *tPot = fact2 * pbo + pbfact;
    const double gmanew = (*tPot - pbo) / pbo;
    c *= 1.0 + mj * (0.0004 * (T - 300.15) - gmanew);
    *tCap = c;
}

// Derives the working values, for the model first because its instances read them. BJTsetup must
// have run, since the defaults it fills in are used here. The pass can be repeated after a
// temperature change: values not given are computed afresh from the circuit and the other
// parameters.
ErrorCode BJTtemp(Model *models, SimCircuit *ckt)
{
    // This is 1 / 300.15, the reference temperature that scale_junction also uses.
    constexpr double inverseRef = 0.003331667499583542;
    constexpr double twoK = 2.7612452e-23;
    constexpr double charge = 1.6021918e-19;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<BJTmodel *>(mm);
        if (!bjt_given(m, BJT_MOD_TNOM)) m->tnom = ckt->nominalTemp;
        const double fact1 = m->tnom * inverseRef;
        // A given ise wins; otherwise c2 serves as a multiple of is, so c2 = 1000 with is = 1e-16
        // gives 1e-13. With neither, the leakage is off.
        if (!bjt_given(m, BJT_MOD_ISE)) m->leakBEcurrent = bjt_given(m, BJT_MOD_C2) ? m->c2 * m->satCur : 0.0;
        if (!bjt_given(m, BJT_MOD_ISC)) m->leakBCcurrent = bjt_given(m, BJT_MOD_C4) ? m->c4 * m->satCur : 0.0;
        // Without rbm the minimum equals rb, which set-up has defaulted by now.
        if (!bjt_given(m, BJT_MOD_RBM)) m->minBaseResist = m->baseResist;
        m->invEarlyVoltF = inverse_if_given(m, BJT_MOD_VAF, m->earlyVoltF);
        m->invRollOffF = inverse_if_given(m, BJT_MOD_IKF, m->rollOffF);
        m->invEarlyVoltR = inverse_if_given(m, BJT_MOD_VAR, m->earlyVoltR);
        m->invRollOffR = inverse_if_given(m, BJT_MOD_IKR, m->rollOffR);
        m->collectorConduct = inverse_if_given(m, BJT_MOD_RC, m->collectorResist);
        m->emitterConduct = inverse_if_given(m, BJT_MOD_RE, m->emitterResist);
        m->transitTimeVBCFactor =
            bjt_given(m, BJT_MOD_VTF) && m->transitTimeFVBC != 0.0 ? 1.0 / (1.44 * m->transitTimeFVBC) : 0.0;
        // The phase is given in degrees and becomes a time: 30 degrees with tf = 1 ns gives 0.524
        // ns.
        m->excessPhaseFactor = m->excessPhase * 0.017453292519943295 * m->transitTimeF;
        if (bjt_given(m, BJT_MOD_FC)) {
            // At fc = 1 the logarithm below would be infinite. The limit is applied even when no
            // front end is there to print the warning.
            if (m->depletionCapCoeff > 0.9999) {
                m->depletionCapCoeff = 0.9999;
                const char *args[1] = {static_cast<const char *>(mm->name)};
                if (ckt_front_end && ckt_front_end->OUTerror)
                    ckt_front_end->OUTerror(1, "BJT model %s, parameter fc limited to 0.9999", args);
            }
        } else {
            m->depletionCapCoeff = 0.5;
        }
        const double fc = m->depletionCapCoeff;
        const double xfc = std::log(1.0 - fc);
        // These are (1 - fc)^(1 + mj) and 1 - fc (1 + mj), for the base-emitter and then the
        // base-collector junction. With fc = 0.5 and mj = 0.33 they come to about 0.398 and 0.335.
        m->f2 = std::exp((1.0 + m->junctionExpBE) * xfc);
        m->f3 = 1.0 - fc * (1.0 + m->junctionExpBE);
        m->f6 = std::exp((1.0 + m->junctionExpBC) * xfc);
        m->f7 = 1.0 - fc * (1.0 + m->junctionExpBC);

        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<BJTinstance *>(i);
            // tempGiven stays clear, so such an instance follows the circuit's temperature on each
            // later pass.
            if (!here->tempGiven) here->temp = ckt->temperature;
            const double T = here->temp;
            const double vt = T * CKT_K_OVER_Q;
            const double fact2 = T * inverseRef;
            const double egfet = 1.16 - 0.000702 * T * T / (T + 1108.0);
            // At 300.15 K the two terms cancel and log(fact2) is zero as well, so pbfact
            // practically vanishes there.
            const double arg = 1.3454442398941469e20 - egfet / (twoK * T);
            const double pbfact = -2.0 * vt * (1.5 * std::log(fact2) + charge * arg);
            const double ratlog = std::log(T / m->tnom);
            const double ratio1 = T / m->tnom - 1.0;
            // This is the exponent for the saturation current, zero when T equals tnom. For T /
            // tnom = 1.1 with tnom = 300.15, eg = 1.11 and xti = 3 it is about 3.90 + 0.29 = 4.19,
            // which raises the current some 66 times.
            const double factlog = ratio1 * m->energyGap / vt + m->tempExpIS * ratlog;
            const double factor = std::exp(factlog);
            here->tSatCur = m->satCur * factor;
            // This is (T / tnom)^xtb, so the default xtb of 0 leaves both gains independent of
            // temperature.
            const double bfactor = std::exp(ratlog * m->betaExp);
            here->tBetaF = m->betaF * bfactor;
            here->tBetaR = m->betaR * bfactor;
            // Dividing the exponent by ne takes the ne-th root of the saturation current's factor:
            // 66 becomes about 16 for ne = 1.5. The division by bfactor offsets the gain's own
            // temperature change.
            here->tBEleakCur = m->leakBEcurrent * std::exp(factlog / m->leakBEemissionCoeff) / bfactor;
            here->tBCleakCur = m->leakBCcurrent * std::exp(factlog / m->leakBCemissionCoeff) / bfactor;
            scale_junction(m->depletionCapBE, m->potentialBE, m->junctionExpBE, m->tnom, T, fact1, fact2, pbfact,
                           &here->tBEcap, &here->tBEpot);
            scale_junction(m->depletionCapBC, m->potentialBC, m->junctionExpBC, m->tnom, T, fact1, fact2, pbfact,
                           &here->tBCcap, &here->tBCpot);
            // This is the forward bias at which the depletion formula gives way to its linear
            // extension, 0.375 V for fc = 0.5 and a potential of 0.75 V. tf1 is the charge reached
            // there per unit of zero-bias capacitance, about 0.416 V for mj = 0.33.
            here->tDepCap = fc * here->tBEpot;
            here->tf1 = here->tBEpot * join_charge_factor(m->junctionExpBE, xfc);
            here->tDepCapBC = fc * here->tBCpot;
            here->tf4 = here->tBCpot * join_charge_factor(m->junctionExpBC, xfc);
            // With vt = 0.02585 V and is = 1e-16 A this comes to about 0.85 V.
            here->tVcrit = vt * std::log(vt / (ckt_root2 * m->satCur));
        }
    }
    return OK;
}
