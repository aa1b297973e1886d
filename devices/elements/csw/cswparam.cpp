// Setting and asking the current-controlled switch's parameters.
#include "devices/elements/csw/cswdefs.h"

// Takes the switch's controlling source, starting state and model values, and answers queries
// about its control, nodes, current and power. Model parameters go straight to the voltage
// switch's routines, which works because both switches share one model record. The starting state
// can be set but not asked.
ErrorCode CSWparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<CSWinstance *>(inst);
    switch (id) {
    case CSW_CONTROL:
        here->contName = value->uValue;
        return OK;
    case CSW_IC_ON:
        // A zero flag changes nothing, so a false "on" does not open the switch; if both flags are
        // given as true, the later one wins.
        if (value->iValue) here->sw.zeroState = 1;
        return OK;
    case CSW_IC_OFF:
        if (value->iValue) here->sw.zeroState = 0;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode CSWmParam(int id, ParmValue *value, Model *model)
{
    return sw_model_param(id, value, reinterpret_cast<SWmodel *>(model));
}

ErrorCode CSWmAsk(SimCircuit *, Model *model, int id, ParmValue *value)
{
    return sw_model_ask(id, value, reinterpret_cast<const SWmodel *>(model));
}

ErrorCode CSWask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<CSWinstance *>(inst);
    switch (id) {
    case CSW_CONTROL:
        value->uValue = here->contName;
        return OK;
    case CSW_POS_NODE:
    case CSW_NEG_NODE:
        // The node ids are consecutive: 4 - 4 gives index 0 for W+, 5 - 4 gives index 1 for W-.
        value->iValue = inst->nodes[id - CSW_POS_NODE];
        return OK;
    case CSW_CURRENT:
    case CSW_POWER:
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available in ac analysis", "CSWask",
                                  id == CSW_CURRENT ? 111 : 112);
        }
        value->rValue = sw_current_or_power(ckt, inst, &here->sw, id == CSW_POWER);
        return OK;
    default:
        return E_BADPARM;
    }
}
