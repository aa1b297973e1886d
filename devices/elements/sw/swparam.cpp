// Setting and asking the switch parameters; the model routines serve both switch types.
#include <cmath>

#include "devices/elements/sw/swdefs.h"

// Stores and reports switch parameters. The model work sits in sw_model_param and sw_model_ask,
// which SWmParam and SWmAsk reach by casting the generic Model, while SWparam and SWask handle the
// instance. Setting a model value also raises its given bit, which sw_model_defaults tests at
// set-up to leave that value alone. An id that a routine does not handle comes back as E_BADPARM
// with nothing changed.
ErrorCode sw_model_param(int id, ParmValue *value, SWmodel *model)
{
    switch (id) {
    case SW_MOD_SW:
        return OK;  // the model-type marker
    case SW_MOD_RON:
        model->onResistance = value->rValue;
        // Resistance and conductance are kept as a pair, so both must change together: 4 ohm
        // stores 0.25 here. SW_MOD_GON and SW_MOD_GOFF report the conductances but have no case
        // for setting them.
        model->onConduct = 1.0 / value->rValue;
        model->given |= SW_GIVEN_RON;
        return OK;
    case SW_MOD_ROFF:
        model->offResistance = value->rValue;
        model->offConduct = 1.0 / value->rValue;
        model->given |= SW_GIVEN_ROFF;
        return OK;
    case SW_MOD_VTH:
        model->threshold = value->rValue;
        model->given |= SW_GIVEN_THRESH;
        return OK;
    case SW_MOD_VHYS:
        // The sign is dropped, so -0.5 and 0.5 give the same hysteresis.
        model->hysteresis = std::fabs(value->rValue);
        model->given |= SW_GIVEN_HYST;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode sw_model_ask(int id, ParmValue *value, const SWmodel *model)
{
    switch (id) {
    case SW_MOD_RON: value->rValue = model->onResistance; return OK;
    case SW_MOD_ROFF: value->rValue = model->offResistance; return OK;
    case SW_MOD_VTH: value->rValue = model->threshold; return OK;
    case SW_MOD_VHYS: value->rValue = model->hysteresis; return OK;
    case SW_MOD_GON: value->rValue = model->onConduct; return OK;
    case SW_MOD_GOFF: value->rValue = model->offConduct; return OK;
    default: return E_BADPARM;
    }
}

double sw_current_or_power(SimCircuit *ckt, const Instance *inst, const SWcommon *sw, bool power)
{
    if (!ckt->rhsOld)
        return 0.0;  // no solution yet
    const double v = ckt->rhsOld[inst->nodes[0]] - ckt->rhsOld[inst->nodes[1]];
    // Power is v times the current v * conduct: with 2 V across a conductance of 0.5, the current
    // is 1 and the power 2. Squaring v makes the power independent of the terminals' polarity.
    return power ? v * v * sw->conduct : v * sw->conduct;
}

ErrorCode SWparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<SWinstance *>(inst);
    switch (id) {
    case SW_IC_ON:
        // A zero flag leaves zeroState as it was rather than choosing the opposite state; when
        // both flags are set true, the later call wins.
        if (value->iValue) here->sw.zeroState = 1;
        return OK;
    case SW_IC_OFF:
        if (value->iValue) here->sw.zeroState = 0;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode SWmParam(int id, ParmValue *value, Model *model)
{
    return sw_model_param(id, value, reinterpret_cast<SWmodel *>(model));
}

ErrorCode SWmAsk(SimCircuit *, Model *model, int id, ParmValue *value)
{
    return sw_model_ask(id, value, reinterpret_cast<const SWmodel *>(model));
}

ErrorCode SWask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<SWinstance *>(inst);
    switch (id) {
    case SW_POS_NODE:
    case SW_NEG_NODE:
    case SW_POS_CONT_NODE:
    case SW_NEG_CONT_NODE:
        // Relies on the four node ids being consecutive and in the same order as the instance's
        // nodes array.
        value->iValue = inst->nodes[id - SW_POS_NODE];
        return OK;
    case SW_CURRENT:
    case SW_POWER:
        // The refusal must come before sw_current_or_power, which works with one real voltage
        // difference and has no notion of a complex AC solution.
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available in ac analysis", "SWask",
                                  id == SW_CURRENT ? 111 : 112);
        }
        value->rValue = sw_current_or_power(ckt, inst, &here->sw, id == SW_POWER);
        return OK;
    default:
        return E_BADPARM;
    }
}
