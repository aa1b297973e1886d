// Setting and asking the parameters of the voltage-controlled current source.
#include "devices/elements/vccs/vccsdefs.h"

// Takes the gain and the sensitivity parameter number into the instance, and answers queries from
// the instance and the solution in rhsOld. The output current is neither stored nor an unknown of
// its own; VCCSask works it out from the controlling voltage. Ids without a case get E_BADPARM.
ErrorCode VCCSparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<VCCSinstance *>(inst);
    switch (id) {
    case VCCS_TRANS:
        here->gain = value->rValue;
        here->given |= 1;
        return OK;
    case VCCS_TRANS_SENS:
        here->senParmNo = value->iValue;
        return OK;
    default:
        return E_BADPARM;  // "ic" among them
    }
}

ErrorCode VCCSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<VCCSinstance *>(inst);
    const double *x = ckt->rhsOld;
    const int *n = here->head.nodes;
    switch (id) {
    case VCCS_TRANS: value->rValue = here->gain; return OK;
    case VCCS_POS_NODE: value->iValue = n[0]; return OK;
    case VCCS_NEG_NODE: value->iValue = n[1]; return OK;
    case VCCS_CONT_P_NODE: value->iValue = n[2]; return OK;
    case VCCS_CONT_N_NODE: value->iValue = n[3]; return OK;
    case VCCS_CURRENT:
    case VCCS_POWER:
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available for ac analysis", "VCCSask",
                                  id == VCCS_CURRENT ? 111 : 112);
        }
        // A gain of 0.002 with 1.5 V of control gives 3 mA, counted from V+ through the source to
        // V-.
        value->rValue = (x[n[2]] - x[n[3]]) * here->gain;
        // Power is positive when the source absorbs it: 3 mA with 4 V from V+ to V- gives 12 mW.
        if (id == VCCS_POWER) value->rValue *= x[n[0]] - x[n[1]];
        return OK;
    case VCCS_VOLTS: value->rValue = x[n[0]] - x[n[1]]; return OK;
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
