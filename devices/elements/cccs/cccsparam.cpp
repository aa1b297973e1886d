// Setting and asking the parameters of the current-controlled current source.
#include "devices/elements/cccs/cccsdefs.h"

// Stores the gain and the controlling source's name, and answers queries from those fields or from
// the present solution. Each load reads the gain afresh, but a new controlling name takes effect
// only at the next set-up, which turns it into contBranch. Current and power index the solution by
// that number, so set-up has to come before them.
ErrorCode CCCSparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<CCCSinstance *>(inst);
    switch (id) {
    case CCCS_GAIN:
        here->gain = value->rValue;
        here->given |= 1;
        return OK;
    case CCCS_CONTROL:
        here->contName = value->uValue;
        return OK;
    case CCCS_GAIN_SENS:
        here->senParmNo = value->iValue;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode CCCSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<CCCSinstance *>(inst);
    const double *x = ckt->rhsOld;
    switch (id) {
    case CCCS_GAIN: value->rValue = here->gain; return OK;
    case CCCS_CONTROL: value->uValue = here->contName; return OK;
    case CCCS_POS_NODE: value->iValue = here->head.nodes[0]; return OK;
    case CCCS_NEG_NODE: value->iValue = here->head.nodes[1]; return OK;
    case CCCS_CURRENT:
    case CCCS_POWER:
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available for ac analysis", "CCCSask",
                                  id == CCCS_CURRENT ? 111 : 112);
        }
        // No branch of its own holds this current, so it is rebuilt from the controlling one: gain
        // 2, 3 mA and 5 V from F+ to F- give 6 mA and 30 mW.
        value->rValue = x[here->contBranch] * here->gain;
        if (id == CCCS_POWER) value->rValue *= x[here->head.nodes[0]] - x[here->head.nodes[1]];
        return OK;
    case SENS_OUT_DC:
    case SENS_OUT_REAL:
    case SENS_OUT_IMAG:
    case SENS_OUT_MAG:
    case SENS_OUT_PH:
    case SENS_OUT_CPLX:
        return elem_sens_ask(ckt, id, here->senParmNo, value, select);
    default:
        return E_BADPARM;
    }
}
