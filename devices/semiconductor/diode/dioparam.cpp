// Setting and asking the Diode's instance and model parameters, and release of its records.
#include "devices/semiconductor/diode/diodefs.h"
#include "devices/elements/elemdefs.h"

// Parameters are written straight into the instance and model records, together with a bit that
// marks them as given, and queries read the same fields or the state slots back. The bits matter
// later: DIOsetup and DIOtemp fill in only what is not marked. One lookup, model_field, serves
// both setting and asking, so the two directions cannot disagree on a field. Derived values do not
// change here; they follow at the next DIOtemp.
ErrorCode DIOparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<DIOinstance *>(inst);
    switch (id) {
    case DIO_AREA:
        here->area = value->rValue;
        here->flags |= DIO_F_AREA_GIVEN;
        return OK;
    case DIO_IC:
        here->initCond = value->rValue;
        here->flags |= DIO_F_IC_GIVEN;
        return OK;
    case DIO_OFF:
        // Only the lowest bit counts, so 2 clears the flag just as 0 does.
        if (value->iValue & 1)
            here->flags |= DIO_F_OFF;
        else
            here->flags &= ~DIO_F_OFF;
        return OK;
    case DIO_AREA_SENS:
        here->senParmNo = value->iValue;
        return OK;
    case DIO_TEMP:
        // Temperatures are in Celsius at this interface and kelvin in the records. Without the
        // given flag, DIOtemp would overwrite the value with the circuit temperature.
        here->temp = value->rValue + CKT_CELSIUS_OFFSET;
        here->flags |= DIO_F_TEMP_GIVEN;
        return OK;
    default:
        return E_BADPARM;
    }
}

// The model field of a settable real parameter and its given bit; none for other ids.
static double *model_field(DIOmodel *model, int id, uint32_t *bit)
{
    // For an unlisted id the result is null and *bit stays untouched, so callers must test the
    // pointer before using either. A new real parameter needs its row here to be both settable and
    // readable.
    switch (id) {
    case DIO_MOD_IS: *bit = DIO_MOD_GIVEN_IS; return &model->satCur;
    case DIO_MOD_RS: *bit = DIO_MOD_GIVEN_RS; return &model->resist;
    case DIO_MOD_N: *bit = DIO_MOD_GIVEN_N; return &model->emissionCoeff;
    case DIO_MOD_TT: *bit = DIO_MOD_GIVEN_TT; return &model->transitTime;
    case DIO_MOD_CJO: *bit = DIO_MOD_GIVEN_CJO; return &model->junctionCap;
    case DIO_MOD_VJ: *bit = DIO_MOD_GIVEN_VJ; return &model->junctionPot;
    case DIO_MOD_M: *bit = DIO_MOD_GIVEN_M; return &model->gradingCoeff;
    case DIO_MOD_EG: *bit = DIO_MOD_GIVEN_EG; return &model->activationEnergy;
    case DIO_MOD_XTI: *bit = DIO_MOD_GIVEN_XTI; return &model->satCurExp;
    case DIO_MOD_FC: *bit = DIO_MOD_GIVEN_FC; return &model->depletionCapCoeff;
    case DIO_MOD_BV: *bit = DIO_MOD_GIVEN_BV; return &model->breakdownVoltage;
    case DIO_MOD_IBV: *bit = DIO_MOD_GIVEN_IBV; return &model->breakdownCurrent;
    case DIO_MOD_KF: *bit = DIO_MOD_GIVEN_KF; return &model->fNcoef;
    case DIO_MOD_AF: *bit = DIO_MOD_GIVEN_AF; return &model->fNexp;
    default: return nullptr;
    }
}

ErrorCode DIOmParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<DIOmodel *>(inModel);
    uint32_t bit = 0;
    // Values are stored without a range check; DIOtemp later limits the grading coefficient,
    // activation energy and Fc.
    if (double *field = model_field(model, id, &bit)) {
        *field = value->rValue;
        model->given |= bit;
        return OK;
    }
    switch (id) {
    case DIO_MOD_TNOM:
        // The nominal temperature stays out of model_field because it needs the kelvin offset,
        // which DIOmAsk takes off again.
        model->nomTemp = value->rValue + CKT_CELSIUS_OFFSET;
        model->given |= DIO_MOD_GIVEN_TNOM;
        return OK;
    case DIO_MOD_D:
        return OK;  // the model-type marker
    default:
        return E_BADPARM;
    }
}

ErrorCode DIOask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<DIOinstance *>(inst);
    const double *s0 = ckt ? ckt->states[0] : nullptr;
    const int q = here->head.stateOffset;
    // state values before the first set-up read as 0
    auto state = [&](int slot) { return s0 ? s0[q + slot] : 0.0; };
    switch (id) {
    case DIO_AREA: value->rValue = here->area; return OK;
    // Without a given value, this may be the voltage that DIOsetic took from the solution.
    case DIO_IC: value->rValue = here->initCond; return OK;
    case DIO_OFF: value->iValue = (here->flags & DIO_F_OFF) ? 1 : 0; return OK;
    case DIO_TEMP: value->rValue = here->temp - CKT_CELSIUS_OFFSET; return OK;
    case DIO_CAP: value->rValue = here->cap; return OK;
    case DIO_CURRENT_ID: value->rValue = state(DIO_CURRENT); return OK;
    case DIO_VOLTAGE_ID: value->rValue = state(DIO_VOLTAGE); return OK;
    case DIO_CHARGE: value->rValue = state(DIO_CAPCHARGE); return OK;
    // After a small-signal load this slot holds the junction capacitance, so the answer is a
    // current only after a load that integrated the charge.
    case DIO_CAPCUR: value->rValue = state(DIO_CAPCURRENT); return OK;
    case DIO_CONDUCT_ID: value->rValue = state(DIO_CONDUCT); return OK;
    case DIO_POWER:
        if (ckt && (ckt->runningAnalysis & RUN_AC)) {
            ckt_set_pending_message("Current and power not available for ac analysis");
            ckt_pending_routine = "DIOask";
            return 112;
        }
        // The voltage is that of the junction alone, so the loss in the series resistance is not
        // included. In a transient the stored current also contains the charging current.
        value->rValue = state(DIO_VOLTAGE) * state(DIO_CURRENT);
        return OK;
    case DIO_QUEST_SENS_REAL:
    case DIO_QUEST_SENS_IMAG:
    case DIO_QUEST_SENS_MAG:
    case DIO_QUEST_SENS_PH:
    case DIO_QUEST_SENS_CPLX:
    case DIO_QUEST_SENS_DC:
        return OK;  // the circuit carries no sensitivity results
    default:
        return E_BADPARM;
    }
}

ErrorCode DIOmAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<DIOmodel *>(inModel);
    uint32_t bit = 0;
    if (const double *field = model_field(model, id, &bit)) {
        value->rValue = *field;
        return OK;
    }
    switch (id) {
    // The conductance can be asked but not set: DIOtemp computes it from the resistance, and it
    // stays out of date after a change of resistance until that pass runs.
    case DIO_MOD_COND: value->rValue = model->conductance; return OK;
    case DIO_MOD_TNOM: value->rValue = model->nomTemp - CKT_CELSIUS_OFFSET; return OK;
    default: return E_BADPARM;
    }
}

ErrorCode DIOdestroy(Model **models) { return elem_destroy(models); }
