// Setting and reading the bipolar transistor's instance and model parameters, and freeing its lists.
#include <algorithm>

#include "devices/semiconductor/bjt/bjtdefs.h"
#include "devices/elements/elemdefs.h"

// The double behind a settable model id, or none.
static double *model_field(BJTmodel *m, int id)
{
    // Setting and asking share this one mapping from id to member, so an id added here becomes
    // both settable in BJTmParam and readable in BJTmAsk. The polarity and tnom ids are left out
    // because they need conversion and their callers handle them first. An unknown or derived id
    // gives a null pointer, which must be tested before use.
    switch (id) {
    case BJT_MOD_IS: return &m->satCur;
    case BJT_MOD_BF: return &m->betaF;
    case BJT_MOD_NF: return &m->emissionCoeffF;
    case BJT_MOD_VAF: return &m->earlyVoltF;
    case BJT_MOD_IKF: return &m->rollOffF;
    case BJT_MOD_ISE: return &m->leakBEcurrent;
    case BJT_MOD_C2: return &m->c2;
    case BJT_MOD_NE: return &m->leakBEemissionCoeff;
    case BJT_MOD_BR: return &m->betaR;
    case BJT_MOD_NR: return &m->emissionCoeffR;
    case BJT_MOD_VAR: return &m->earlyVoltR;
    case BJT_MOD_IKR: return &m->rollOffR;
    case BJT_MOD_ISC: return &m->leakBCcurrent;
    case BJT_MOD_C4: return &m->c4;
    case BJT_MOD_NC: return &m->leakBCemissionCoeff;
    case BJT_MOD_RB: return &m->baseResist;
    case BJT_MOD_IRB: return &m->baseCurrentHalfResist;
    case BJT_MOD_RBM: return &m->minBaseResist;
    case BJT_MOD_RE: return &m->emitterResist;
    case BJT_MOD_RC: return &m->collectorResist;
    case BJT_MOD_CJE: return &m->depletionCapBE;
    case BJT_MOD_VJE: return &m->potentialBE;
    case BJT_MOD_MJE: return &m->junctionExpBE;
    case BJT_MOD_TF: return &m->transitTimeF;
    case BJT_MOD_XTF: return &m->transitTimeBiasCoeffF;
    case BJT_MOD_VTF: return &m->transitTimeFVBC;
    case BJT_MOD_ITF: return &m->transitTimeHighCurrentF;
    case BJT_MOD_PTF: return &m->excessPhase;
    case BJT_MOD_CJC: return &m->depletionCapBC;
    case BJT_MOD_VJC: return &m->potentialBC;
    case BJT_MOD_MJC: return &m->junctionExpBC;
    case BJT_MOD_XCJC: return &m->baseFractionBCcap;
    case BJT_MOD_TR: return &m->transitTimeR;
    case BJT_MOD_CJS: return &m->capCS;
    case BJT_MOD_VJS: return &m->potentialSubstrate;
    case BJT_MOD_MJS: return &m->exponentialSubstrate;
    case BJT_MOD_XTB: return &m->betaExp;
    case BJT_MOD_EG: return &m->energyGap;
    case BJT_MOD_XTI: return &m->tempExpIS;
    case BJT_MOD_FC: return &m->depletionCapCoeff;
    case BJT_MOD_KF: return &m->fNcoef;
    case BJT_MOD_AF: return &m->fNexp;
    default: return nullptr;
    }
}

// The derived value behind a read-only model id, or none.
static const double *derived_field(const BJTmodel *m, int id)
{
    // BJTmAsk consults this list but BJTmParam does not, so an attempt to set one of these ids
    // ends in E_BADPARM. The values are those of the last BJTtemp pass and do not follow a later
    // change of rc, vaf and the like until that pass runs again.
    switch (id) {
    case BJT_MOD_INVEARLYF: return &m->invEarlyVoltF;
    case BJT_MOD_INVEARLYR: return &m->invEarlyVoltR;
    case BJT_MOD_INVROLLOFFF: return &m->invRollOffF;
    case BJT_MOD_INVROLLOFFR: return &m->invRollOffR;
    case BJT_MOD_COLCONDUCT: return &m->collectorConduct;
    case BJT_MOD_EMITTERCONDUCT: return &m->emitterConduct;
    case BJT_MOD_TRANSVBCFACT: return &m->transitTimeVBCFactor;
    case BJT_MOD_EXCESSPHASEFACTOR: return &m->excessPhaseFactor;
    default: return nullptr;
    }
}

// Stores one instance parameter and marks it as given. BJTsetup tests areaGiven and BJTtemp tests
// tempGiven before writing area or temp, so a value stored without its flag would be overwritten
// there.
ErrorCode BJTparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<BJTinstance *>(inst);
    switch (id) {
    case BJT_AREA:
        here->area = value->rValue;
        here->areaGiven = 1;
        return OK;
    case BJT_OFF:
        // The lowest bit alone is kept, so 1 and 3 switch the flag on while 0 and 2 switch it off.
        here->off = value->iValue & 1;
        return OK;
    case BJT_IC_VBE:
        here->icVBE = value->rValue;
        here->icVBEGiven = 1;
        return OK;
    case BJT_IC_VCE:
        here->icVCE = value->rValue;
        here->icVCEGiven = 1;
        return OK;
    case BJT_TEMP:
        // The caller passes degrees Celsius and the instance holds the absolute temperature;
        // BJTask takes the same offset off again, so 27 reads back as 27.
        here->temp = value->rValue + CKT_CELSIUS_OFFSET;
        here->tempGiven = 1;
        return OK;
    // The request is accepted, but nothing is stored.
    case BJT_AREA_SENS:
        return OK;
    case BJT_IC:
        // The vector holds vbe first and vce second. With two entries, such as 0.7 and 5, icVCE
        // becomes 5 here and the shared lines below set icVBE to 0.7; with one entry icVCE and its
        // flag stay as they were. Other lengths are refused before anything is written.
        if (value->v.numValue == 2) {
            here->icVCE = value->v.vec.rVec[1];
            here->icVCEGiven = 1;
        } else if (value->v.numValue != 1) {
            return E_BADPARM;
        }
        here->icVBE = value->v.vec.rVec[0];
        here->icVBEGiven = 1;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode BJTmParam(int id, ParmValue *value, Model *model)
{
    auto *m = reinterpret_cast<BJTmodel *>(model);
    switch (id) {
    case BJT_MOD_NPN:
        // A zero value leaves the polarity alone: npn=0 does not make the model a PNP. If both
        // flags are set, the later one wins.
        if (value->iValue) m->type = 1;
        return OK;
    case BJT_MOD_PNP:
        if (value->iValue) m->type = -1;
        return OK;
    case BJT_MOD_TNOM:
        m->tnom = value->rValue + CKT_CELSIUS_OFFSET;
        // Without this bit BJTtemp would replace tnom by the circuit's nominal temperature.
        m->given |= BJT_GIVEN(id);
        return OK;
    default:
        break;
    }
    // The lookup comes before any write, so a refused id leaves both the model and its given bits
    // unchanged. The bit recorded after the store is what keeps default_of from overwriting the
    // value, even when that value is zero.
    double *field = model_field(m, id);
    if (!field) return E_BADPARM;
    *field = value->rValue;
    m->given |= BJT_GIVEN(id);
    return OK;
}

ErrorCode BJTmAsk(SimCircuit *, Model *model, int id, ParmValue *value)
{
    auto *m = reinterpret_cast<BJTmodel *>(model);
    switch (id) {
    // A model not yet set up holds type 0; it is the NPN that set-up will make of it.
    case BJT_MOD_NPN:
        value->iValue = m->type != -1 ? 1 : 0;
        return OK;
    case BJT_MOD_PNP:
        value->iValue = m->type == -1 ? 1 : 0;
        return OK;
    case BJT_MOD_TYPE:
        // The result points at a string literal, so the receiver must neither modify nor free it.
        value->sValue = const_cast<char *>(m->type != -1 ? "npn" : "pnp");
        return OK;
    case BJT_MOD_TNOM:
        value->rValue = m->tnom - CKT_CELSIUS_OFFSET;
        return OK;
    case BJT_MOD_KF:
    case BJT_MOD_AF:
        // the set-up default of af is not shown
        value->rValue = bjt_given(m, id) ? *model_field(m, id) : 0.0;
        return OK;
    default:
        break;
    }
    // What comes back is the working value, which set-up and the temperature pass may have filled
    // in or altered: an fc set to 1.0 reads 0.9999 once BJTtemp has run.
    if (const double *field = model_field(m, id)) {
        value->rValue = *field;
        return OK;
    }
    if (const double *field = derived_field(m, id)) {
        value->rValue = *field;
        return OK;
    }
    return E_BADPARM;
}

// Emitter current, substrate current or power from the stored operating point.
static ErrorCode terminal_quantity(SimCircuit *ckt, BJTinstance *here, int id, ParmValue *value)
{
    // The return code tells the two failures apart: 112 for power, 111 for a current. The message
    // and routine name are left in the pending slots, and value is not touched.
    if (ckt->runningAnalysis & RUN_AC) {
        ckt_set_pending_message("Current and power not available for ac analysis");
        ckt_pending_routine = "BJTask";
        return id == BJT_QUEST_POWER ? 112 : 111;
    }
    if (!ckt->states[0] || !ckt->rhsOld) {
        value->rValue = 0.0;  // no operating point yet
        return OK;
    }
    const double *s0 = ckt->states[0] + here->head.stateOffset;
    const double icc = s0[BJT_ICC], ib = s0[BJT_IB], cqcs = s0[BJT_CQCS];
    // The operating point that precedes a transient run also has RUN_TRAN set, so the mode bit is
    // needed to keep the substrate charging current out of it.
    const bool transient = (ckt->runningAnalysis & RUN_TRAN) && !(ckt->mode & MODE_TRANOP);
    // Currents count as positive into the device, and the four terminal currents must sum to zero.
    // With 1 mA into the collector, 10 uA into the base and no substrate current, the emitter gets
    // -1.01 mA. The substrate carries -cqcs, hence the plus sign here.
    const double ie = -icc - ib + (transient ? cqcs : 0.0);
    switch (id) {
    case BJT_QUEST_CE:
        value->rValue = ie;
        return OK;
    case BJT_QUEST_CS:
        // The substrate couples through a capacitance alone, so it carries no current at a DC
        // solution.
        if ((ckt->runningAnalysis & (RUN_DCOP | RUN_DCTRANCURVE)) || (ckt->mode & MODE_TRANOP))
            value->rValue = 0.0;
        else
            value->rValue = -cqcs;
        return OK;
    default: {
        const double *v = ckt->rhsOld;
        const int *n = here->head.nodes;
        // Power is the sum of terminal voltage times terminal current. The outer nodes are used,
        // not the primed ones, so the loss in the series resistances is included.
        double p = icc * v[n[0]] + ib * v[n[1]] + ie * v[n[2]];
        if (transient) p -= cqcs * v[n[3]];
        value->rValue = p;
        return OK;
    }
    }
}

ErrorCode BJTask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<BJTinstance *>(inst);
    switch (id) {
    case BJT_AREA: value->rValue = here->area; return OK;
    case BJT_IC_VBE: value->rValue = here->icVBE; return OK;
    case BJT_IC_VCE: value->rValue = here->icVCE; return OK;
    case BJT_OFF: value->iValue = here->off; return OK;
    case BJT_TEMP: value->rValue = here->temp - CKT_CELSIUS_OFFSET; return OK;
    case BJT_QUEST_COLNODE: value->iValue = inst->nodes[0]; return OK;
    case BJT_QUEST_BASENODE: value->iValue = inst->nodes[1]; return OK;
    case BJT_QUEST_EMITNODE: value->iValue = inst->nodes[2]; return OK;
    case BJT_QUEST_SUBSTNODE: value->iValue = inst->nodes[3]; return OK;
    case BJT_QUEST_COLPRIMENODE: value->iValue = here->colPrimeNode; return OK;
    case BJT_QUEST_BASEPRIMENODE: value->iValue = here->basePrimeNode; return OK;
    case BJT_QUEST_EMITPRIMENODE: value->iValue = here->emitPrimeNode; return OK;
    case BJT_QUEST_FT: {
        // The state vector does not exist before an analysis has allocated it, so zero is reported
        // instead of reading through a null pointer.
        if (!ckt->states[0]) {
            value->rValue = 0.0;
            return OK;
        }
        const double *s0 = ckt->states[0] + inst->stateOffset;
        // The largest of the three slots is the divisor, not their sum. A gm of 0.04 S with a
        // largest capacitance of 1 pF gives about 6.4 GHz.
        const double c = std::max({s0[BJT_CQBE], s0[BJT_CQBC], s0[BJT_CQBX]});
        // without any capacitance there is no finite transit frequency to report
        value->rValue = c > 0.0 ? s0[BJT_GM] / (6.283185307179586 * c) : 0.0;
        return OK;
    }
    case BJT_QUEST_CE:
    case BJT_QUEST_CS:
    case BJT_QUEST_POWER:
        return terminal_quantity(ckt, here, id, value);
    case BJT_QUEST_SENS_REAL:
    case BJT_QUEST_SENS_IMAG:
    case BJT_QUEST_SENS_MAG:
    case BJT_QUEST_SENS_PH:
    case BJT_QUEST_SENS_CPLX:
    case BJT_QUEST_SENS_DC:
        return OK;  // the circuit never carries sensitivity data for this type
    default:
        break;
    }
    // The ids in this range run parallel to the state slots: the distance from BJT_QUEST_VBE is
    // the slot number, so id BJT_QUEST_VBE + 3 reads slot 3. Reordering either enumeration alone
    // would return the wrong quantities.
    if (id >= BJT_QUEST_VBE && id <= BJT_QUEST_GEQBX) {
        if (!ckt->states[0]) {
            value->rValue = 0.0;  // no operating point yet
            return OK;
        }
        value->rValue = ckt->states[0][inst->stateOffset + (id - BJT_QUEST_VBE)];
        return OK;
    }
    return E_BADPARM;
}

ErrorCode BJTdestroy(Model **models) { return elem_destroy(models); }
