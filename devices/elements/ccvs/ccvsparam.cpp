// Setting and asking the parameters of the current-controlled voltage source.
#include "devices/elements/ccvs/ccvsdefs.h"

// Keeps the transresistance and the controlling source's name, and reads current and power out of
// the present solution. A changed gain reaches the matrix at the next load, a changed name only at
// the next set-up. The output current is an unknown of its own, so set-up must have numbered the
// branch before current or power is asked.
ErrorCode CCVSparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<CCVSinstance *>(inst);
    switch (id) {
    case CCVS_TRANS:
        here->gain = value->rValue;
        here->given |= 1;
        return OK;
    case CCVS_CONTROL:
        here->contName = value->uValue;
        return OK;
    case CCVS_TRANS_SENS:
        here->senParmNo = value->iValue;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode CCVSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<CCVSinstance *>(inst);
    const double *x = ckt->rhsOld;
    switch (id) {
    case CCVS_TRANS: value->rValue = here->gain; return OK;
    case CCVS_CONTROL: value->uValue = here->contName; return OK;
    case CCVS_POS_NODE: value->iValue = here->head.nodes[0]; return OK;
    case CCVS_NEG_NODE: value->iValue = here->head.nodes[1]; return OK;
    case CCVS_CURRENT:
    case CCVS_POWER:
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available for ac analysis", "CCVSask",
                                  id == CCVS_CURRENT ? 111 : 112);
        }
        // The gain plays no part here, as the solved branch entry already is the current: 5 V on
        // H+, 2 V on H- and 0.1 A give 3 V × 0.1 A = 0.3 W.
        value->rValue = id == CCVS_CURRENT
                            ? x[here->branch]
                            : (x[here->head.nodes[0]] - x[here->head.nodes[1]]) * x[here->branch];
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
