// Setting and asking the parameters of the voltage-controlled voltage source.
#include "devices/elements/vcvs/vcvsdefs.h"

// Stores the gain and the sensitivity parameter number, and answers queries from the instance and
// the solution in rhsOld. Unlike the output voltage, a difference of two node values, the output
// current is an unknown of its own, read at the index here->branch that VCVSsetup fills in.
// Current and power therefore need a set-up and a solution before they mean anything.
ErrorCode VCVSparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<VCVSinstance *>(inst);
    switch (id) {
    case VCVS_GAIN:
        here->gain = value->rValue;
        here->given |= 1;
        return OK;
    case VCVS_GAIN_SENS:
        here->senParmNo = value->iValue;
        return OK;
    default:
        return E_BADPARM;  // "ic" among them
    }
}

ErrorCode VCVSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<VCVSinstance *>(inst);
    const double *x = ckt->rhsOld;
    switch (id) {
    case VCVS_GAIN: value->rValue = here->gain; return OK;
    case VCVS_POS_NODE: value->iValue = here->head.nodes[0]; return OK;
    case VCVS_NEG_NODE: value->iValue = here->head.nodes[1]; return OK;
    case VCVS_CONT_P_NODE: value->iValue = here->head.nodes[2]; return OK;
    case VCVS_CONT_N_NODE: value->iValue = here->head.nodes[3]; return OK;
    case VCVS_CURRENT:
    case VCVS_POWER:
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available for ac analysis", "VCVSask",
                                  id == VCVS_CURRENT ? 111 : 112);
        }
        // The branch current runs from V+ through the source to V-, so a source holding 5 V and
        // delivering 2 mA reads -2 mA and a power of -10 mW.
        value->rValue = id == VCVS_CURRENT
                            ? x[here->branch]
                            : (x[here->head.nodes[0]] - x[here->head.nodes[1]]) * x[here->branch];
        return OK;
    case VCVS_VOLTS: value->rValue = x[here->head.nodes[0]] - x[here->head.nodes[1]]; return OK;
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
