// Setting and asking the Capacitor's instance and model parameters.
#include "devices/elements/capacitor/capdefs.h"

// Stores the value and sets its given bit, without recomputing anything: a changed width or length
// reaches capac only when CAPtemp runs again.
ErrorCode CAPparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<CAPinstance *>(inst);
    switch (id) {
    case CAP_CAP:
        here->capac = value->rValue;
        // With this bit set CAPtemp leaves capac alone, so an explicit capacitance wins over width
        // and length in whatever order they are set.
        here->given |= CAP_GIVEN_CAP;
        return OK;
    case CAP_IC:
        here->initCond = value->rValue;
        // Keeps CAPsetic from replacing the value with the node voltages.
        here->given |= CAP_GIVEN_IC;
        return OK;
    case CAP_WIDTH:
        here->width = value->rValue;
        here->given |= CAP_GIVEN_WIDTH;
        return OK;
    case CAP_LENGTH:
        here->length = value->rValue;
        here->given |= CAP_GIVEN_LENGTH;
        return OK;
    case CAP_CAP_SENS:
        // Has no given bit; the number is handed to elem_sens_ask when a sensitivity is queried.
        here->senParmNo = value->iValue;
        return OK;
    default:
        return E_BADPARM;
    }
}

// The given bits let CAPsetup tell a parameter set to 0 from one never set, so a defw of 0 is kept
// and not replaced by the default width.
ErrorCode CAPmParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<CAPmodel *>(inModel);
    switch (id) {
    case CAP_MOD_CJ:
        model->cj = value->rValue;
        model->given |= CAP_MOD_GIVEN_CJ;
        return OK;
    case CAP_MOD_CJSW:
        model->cjsw = value->rValue;
        model->given |= CAP_MOD_GIVEN_CJSW;
        return OK;
    case CAP_MOD_DEFWIDTH:
        model->defWidth = value->rValue;
        model->given |= CAP_MOD_GIVEN_DEFW;
        return OK;
    case CAP_MOD_NARROW:
        model->narrow = value->rValue;
        model->given |= CAP_MOD_GIVEN_NARROW;
        return OK;
    case CAP_MOD_C:
        return OK;  // the model-type marker
    default:
        return E_BADPARM;
    }
}

ErrorCode CAPask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<CAPinstance *>(inst);
    const int q = here->head.stateOffset;
    switch (id) {
    // The value in use: the given one, or after CAPtemp the one computed from the geometry.
    case CAP_CAP: value->rValue = here->capac; return OK;
    case CAP_IC: value->rValue = here->initCond; return OK;
    case CAP_WIDTH: value->rValue = here->width; return OK;
    case CAP_LENGTH: value->rValue = here->length; return OK;
    case CAP_CURRENT:
    case CAP_POWER:
        // Comes before the other tests, so that a running AC analysis is refused whatever else is
        // flagged.
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available for ac analysis", "CAPask",
                                  id == CAP_CURRENT ? 111 : 112);
        }
        // A capacitor is an open circuit in DC, so both current and power are zero.
        if (ckt->runningAnalysis & (RUN_DCOP | RUN_DCTRANCURVE)) {
            value->rValue = 0.0;
        } else if (ckt->runningAnalysis & RUN_TRAN) {
            // During the transient's operating point CAPload records charge but no current, and
            // before the state vectors exist there is nothing to read; both cases answer zero.
            if ((ckt->mode & MODE_TRANOP) || !ckt->states[0]) {
                value->rValue = 0.0;
            } else {
                // Slot q+1 holds the current CAPload computed for the present time point.
                double current = ckt->states[0][q + 1];
                if (id == CAP_CURRENT) {
                    value->rValue = current;
                } else {
                    // Voltage from C+ to C- times the current into C+: 2 V and 0.5 A give 1 W
                    // while charging, and the sign turns negative when the capacitor gives energy
                    // back.
                    double v = elem_solution(ckt, here->head.nodes[0]) - elem_solution(ckt, here->head.nodes[1]);
                    value->rValue = v * current;
                }
            }
        }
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

// Answers with the defaults once CAPsetup has filled them in; before that, a parameter that was
// not given reads as whatever the record holds.
ErrorCode CAPmAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<CAPmodel *>(inModel);
    switch (id) {
    case CAP_MOD_CJ: value->rValue = model->cj; return OK;
    case CAP_MOD_CJSW: value->rValue = model->cjsw; return OK;
    case CAP_MOD_DEFWIDTH: value->rValue = model->defWidth; return OK;
    case CAP_MOD_NARROW: value->rValue = model->narrow; return OK;
    default: return E_BADPARM;
    }
}
