// Setting and asking the Resistor's instance and model parameters.
#include "devices/elements/resistor/resdefs.h"

// Moves single values between numbered parameter ids and the fields of a resistor's instance and
// model records. The setters store the number and, for the physical quantities, raise a bit in
// `given`, which the temperature pass reads to tell a user's value from one it must fill in. The
// ask routines read the same fields back, and derive current and power from the solution and the
// stored conductance. Temperatures are held in kelvin but cross this interface in Celsius, so both
// directions shift by the same constant. An unknown id gives E_BADPARM and changes nothing.
static constexpr double kCelsius = 273.15;

ErrorCode RESparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<RESinstance *>(inst);
    switch (id) {
    case RES_RESIST:
        here->resist = value->rValue;
        here->given |= RES_GIVEN_RESIST;
        return OK;
    case RES_WIDTH:
        here->width = value->rValue;
        here->given |= RES_GIVEN_WIDTH;
        return OK;
    case RES_LENGTH:
        here->length = value->rValue;
        here->given |= RES_GIVEN_LENGTH;
        return OK;
    case RES_TEMP:
        // Stored in kelvin: 27 becomes 300.15, and RESask subtracts the same offset to return 27.
        here->temp = value->rValue + kCelsius;
        here->given |= RES_GIVEN_TEMP;
        return OK;
    case RES_RESIST_SENS:
        // No `given` bit is raised, since this is the sensitivity parameter number that RESask
        // hands to elem_sens_ask, not a physical value with a default.
        here->senParmNo = value->iValue;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode RESmParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<RESmodel *>(inModel);
    switch (id) {
    case RES_MOD_TC1:
        model->tc1 = value->rValue;
        model->given |= RES_MOD_GIVEN_TC1;
        return OK;
    case RES_MOD_TC2:
        model->tc2 = value->rValue;
        model->given |= RES_MOD_GIVEN_TC2;
        return OK;
    case RES_MOD_RSH:
        model->sheetRes = value->rValue;
        model->given |= RES_MOD_GIVEN_RSH;
        return OK;
    case RES_MOD_DEFWIDTH:
        model->defWidth = value->rValue;
        model->given |= RES_MOD_GIVEN_DEFW;
        return OK;
    case RES_MOD_NARROW:
        model->narrow = value->rValue;
        model->given |= RES_MOD_GIVEN_NARROW;
        return OK;
    case RES_MOD_TNOM:
        model->tnom = value->rValue + kCelsius;
        model->given |= RES_MOD_GIVEN_TNOM;
        return OK;
    case RES_MOD_R:
        // Accepted without storing anything, because the keyword only names the model type;
        // rejecting it would make a valid model fail.
        return OK;  // the model-type marker
    default:
        return E_BADPARM;
    }
}

ErrorCode RESask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<RESinstance *>(inst);
    switch (id) {
    // After REStemp this may be a value computed from geometry or the 1000 ohm fallback. It is the
    // resistance before the temperature coefficients are applied.
    case RES_RESIST: value->rValue = here->resist; return OK;
    case RES_WIDTH: value->rValue = here->width; return OK;
    case RES_LENGTH: value->rValue = here->length; return OK;
    case RES_TEMP: value->rValue = here->temp - kCelsius; return OK;
    case RES_CURRENT:
    case RES_POWER: {
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available for ac analysis", "RESask",
                                  id == RES_CURRENT ? 111 : 112);
        }
        // Positive when node 0 is above node 1, so a positive current enters at node 0.
        double v = elem_solution(ckt, here->head.nodes[0]) - elem_solution(ckt, here->head.nodes[1]);
        // With 2 V across 0.001 S this gives 0.002 A or 0.004 W. The conductance is the one left
        // by the last REStemp, so a newly set resistance shows here only after that pass has run
        // again.
        value->rValue = id == RES_CURRENT ? v * here->conduct : v * v * here->conduct;
        return OK;
    }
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

ErrorCode RESmAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<RESmodel *>(inModel);
    switch (id) {
    case RES_MOD_TC1: value->rValue = model->tc1; return OK;
    case RES_MOD_TC2: value->rValue = model->tc2; return OK;
    case RES_MOD_RSH: value->rValue = model->sheetRes; return OK;
    case RES_MOD_DEFWIDTH: value->rValue = model->defWidth; return OK;
    case RES_MOD_NARROW: value->rValue = model->narrow; return OK;
    case RES_MOD_TNOM: value->rValue = model->tnom - kCelsius; return OK;
    default: return E_BADPARM;
    }
}
