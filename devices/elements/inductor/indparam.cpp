// Setting and asking the Inductor's and the mutual's instance parameters.
#include "devices/elements/inductor/inddefs.h"

// Moves instance parameters of inductors and couplings between ParmValue records and the
// instances. Setting only stores the value and, for the inductance, the initial current and the
// coupling coefficient, marks it as given; set-up and load act on it later. Asking also reads
// results: flux and voltage from the newest state vector, current from the last solution. Ids that
// are not handled end in E_BADPARM.
ErrorCode INDparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<INDinstance *>(inst);
    switch (id) {
    case IND_IND:
        here->induct = value->rValue;
        here->given |= IND_GIVEN_IND;
        return OK;
    case IND_IC:
        here->initCond = value->rValue;
        here->given |= IND_GIVEN_IC;
        return OK;
    case IND_IND_SENS:
        here->senParmNo = value->iValue;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode INDask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<INDinstance *>(inst);
    const int q = here->head.stateOffset;
    switch (id) {
    case IND_IND: value->rValue = here->induct; return OK;
    case IND_IC: value->rValue = here->initCond; return OK;
    // Before the state vectors exist there is no flux to report, and the answer is 0.
    case IND_FLUX: value->rValue = ckt->states[0] ? ckt->states[0][q] : 0.0; return OK;
    case IND_VOLT: value->rValue = ckt->states[0] ? ckt->states[0][q + 1] : 0.0; return OK;
    case IND_CURRENT:
    case IND_POWER: {
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available for ac analysis", "INDask",
                                  id == IND_CURRENT ? 111 : 112);
        }
        // The branch unknown is the inductor's current, counted from L+ to L-, so a positive power
        // is absorbed: 2 V across and 3 A through give 6 W.
        double current = ckt->rhsOld ? ckt->rhsOld[here->branch] : 0.0;
        double volt = ckt->states[0] ? ckt->states[0][q + 1] : 0.0;
        value->rValue = id == IND_CURRENT ? current : volt * current;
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

// The inductors are kept by name here; MUTsetup turns the names into instance pointers, so they
// need not exist yet when the parameter is set.
ErrorCode MUTparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<MUTinstance *>(inst);
    switch (id) {
    case MUT_COEFF:
        here->coupling = value->rValue;
        here->given |= MUT_GIVEN_COEFF;
        return OK;
    case MUT_IND1: here->indName1 = value->uValue; return OK;
    case MUT_IND2: here->indName2 = value->uValue; return OK;
    case MUT_COEFF_SENS: here->MUTsenParmNo = value->iValue; return OK;
    default: return E_BADPARM;
    }
}

ErrorCode MUTask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    auto *here = reinterpret_cast<MUTinstance *>(inst);
    switch (id) {
    case MUT_COEFF: value->rValue = here->coupling; return OK;
    case MUT_IND1: value->uValue = here->indName1; return OK;
    case MUT_IND2: value->uValue = here->indName2; return OK;
    case MUT_SENS_DC:
    case MUT_SENS_REAL:
    case MUT_SENS_IMAG:
    case MUT_SENS_MAG:
    case MUT_SENS_PH:
    case MUT_SENS_CPLX:
        // the same outputs as 201 to 206, read with the mutual's own parameter number
        return elem_sens_ask(ckt, id - 400, here->MUTsenParmNo, value, select);
    default:
        return E_BADPARM;
    }
}
