// Setting and asking the JFET's instance and model parameters, and release of its records.
#include "devices/semiconductor/jfet/jfetdefs.h"
#include "devices/elements/elemdefs.h"

// Moves single values between a ParmValue and the JFET's instance and model records, in both
// directions. The given bits raised by the two setters are what the set-up, temperature and
// initial-condition passes test before they fill in a value of their own. Real model parameters
// share one table, searched through model_row by both the setter and the query; the other ids go
// through switches, and an id found in neither gives E_BADPARM. Temperatures cross this interface
// in Celsius and are stored with the offset added, so setting and asking must both apply it.
ErrorCode JFETparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<JFETinstance *>(inst);
    switch (id) {
    case JFET_AREA:
        here->area = value->rValue;
        here->flags |= JFET_F_AREA_GIVEN;
        return OK;
    case JFET_IC_VDS:
        here->icVDS = value->rValue;
        here->flags |= JFET_F_ICVDS_GIVEN;
        return OK;
    case JFET_IC_VGS:
        here->icVGS = value->rValue;
        here->flags |= JFET_F_ICVGS_GIVEN;
        return OK;
    case JFET_IC:
        // The vector holds vds first and vgs second. One number sets vds alone and leaves the vgs
        // bit as it was, so JFETsetic may still fill vgs in; 5, -1 gives vds = 5 and vgs = -1. A
        // count other than 1 or 2 is refused before anything is written.
        if (value->v.numValue == 2) {
            here->icVGS = value->v.vec.rVec[1];
            here->flags |= JFET_F_ICVGS_GIVEN;
        } else if (value->v.numValue != 1) {
            return E_BADPARM;
        }
        here->icVDS = value->v.vec.rVec[0];
        here->flags |= JFET_F_ICVDS_GIVEN;
        return OK;
    case JFET_OFF:
        // Just the lowest bit counts: 1 and 3 set the flag, 0 and 2 clear it.
        if (value->iValue & 1)
            here->flags |= JFET_F_OFF;
        else
            here->flags &= ~JFET_F_OFF;
        return OK;
    case JFET_TEMP:
        here->temp = value->rValue + CKT_CELSIUS_OFFSET;
        // Without this bit JFETtemp overwrites the temperature with the circuit's.
        here->flags |= JFET_F_TEMP_GIVEN;
        return OK;
    default:
        return E_BADPARM;
    }
}

// The row of a settable real model parameter, or -1; the row's index is its given bit.
static int model_row(int id)
{
    for (int k = 0; k < JFETmodelFieldCount; k++)
        if (JFETmodelFields[k].id == id) return k;
    return -1;
}

ErrorCode JFETmParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<JFETmodel *>(inModel);
    const int row = model_row(id);
    if (row >= 0) {
        model->*JFETmodelFields[row].field = value->rValue;
        // JFETsetup tests the same bit by row number, so the table may not outgrow the 32 bits of
        // the mask, and JFET_TNOM_GIVEN has to stay clear of the bits its rows use.
        model->given |= uint32_t(1) << row;
        return OK;
    }
    switch (id) {
    case JFET_MOD_TNOM:
        model->tnom = value->rValue + CKT_CELSIUS_OFFSET;
        model->given |= JFET_TNOM_GIVEN;
        return OK;
    case JFET_MOD_NJF:
        // A zero leaves the type alone rather than choosing the opposite one; when both flags are
        // set, the later call wins.
        if (value->iValue) model->type = 1;
        return OK;
    case JFET_MOD_PJF:
        if (value->iValue) model->type = -1;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode JFETask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<JFETinstance *>(inst);
    const double *s0 = ckt ? ckt->states[0] : nullptr;
    const int q = inst->stateOffset;
    // state values before the first set-up read as 0
    auto state = [&](int slot) { return s0 ? s0[q + slot] : 0.0; };
    // The ids in this range run in the order of the state slots, so the distance from the first id
    // is the slot: the third id reads slot 2. Reordering either list alone would return the wrong
    // quantity.
    if (id >= JFET_QUEST_VGS && id <= JFET_QUEST_CQGD) {
        value->rValue = state(id - JFET_QUEST_VGS);
        return OK;
    }
    switch (id) {
    case JFET_AREA: value->rValue = here->area; return OK;
    case JFET_IC_VDS: value->rValue = here->icVDS; return OK;
    case JFET_IC_VGS: value->rValue = here->icVGS; return OK;
    case JFET_OFF: value->iValue = (here->flags & JFET_F_OFF) ? 1 : 0; return OK;
    case JFET_TEMP: value->rValue = here->temp - CKT_CELSIUS_OFFSET; return OK;
    case JFET_DRAINNODE: value->iValue = inst->nodes[0]; return OK;
    case JFET_GATENODE: value->iValue = inst->nodes[1]; return OK;
    case JFET_SOURCENODE: value->iValue = inst->nodes[2]; return OK;
    case JFET_DRAINPRIMENODE: value->iValue = here->drainPrimeNode; return OK;
    case JFET_SOURCEPRIMENODE: value->iValue = here->sourcePrimeNode; return OK;
    case JFET_QUEST_VDF: value->rValue = state(JFET_VDF); return OK;
    case JFET_QUEST_IS:
    case JFET_QUEST_POWER: {
        if (ckt && (ckt->runningAnalysis & RUN_AC)) {
            ckt_set_pending_message("Current and power not available for ac analysis");
            ckt_pending_routine = "JFETask";
            return id == JFET_QUEST_POWER ? 112 : 111;
        }
        const double cd = state(JFET_CD), cg = state(JFET_CG);
        if (id == JFET_QUEST_IS) {
            // The three terminal currents sum to zero, so the source carries minus the other two:
            // cd = 1 mA with cg = 0 gives -1 mA.
            value->rValue = -(cd + cg);
            return OK;
        }
        const double *v = ckt ? ckt->rhsOld : nullptr;
        // Power is each terminal's voltage times the current into it, the source's being -(cd +
        // cg). With cd = 1 mA, 5 V on the drain and 0 V elsewhere this is 5 mW; without a solution
        // vector it reads 0.
        value->rValue = v ? cd * v[inst->nodes[0]] + cg * v[inst->nodes[1]] - (cd + cg) * v[inst->nodes[2]] : 0.0;
        return OK;
    }
    default:
        return E_BADPARM;
    }
}

ErrorCode JFETmAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<JFETmodel *>(inModel);
    const int row = model_row(id);
    if (row >= 0) {
        // This is the value in force, given or not: it may be a default from JFETsetup or the fc
        // that JFETtemp has limited.
        value->rValue = model->*JFETmodelFields[row].field;
        return OK;
    }
    switch (id) {
    case JFET_MOD_TNOM: value->rValue = model->tnom - CKT_CELSIUS_OFFSET; return OK;
    case JFET_MOD_NJF: value->iValue = model->type == 1 ? 1 : 0; return OK;
    case JFET_MOD_PJF: value->iValue = model->type != 1 ? 1 : 0; return OK;
    case JFET_MOD_GD: value->rValue = model->gd; return OK;
    case JFET_MOD_GS: value->rValue = model->gs; return OK;
    // The cast just fits the field's type: the text is a string literal, so the receiver must
    // neither write to it nor free it.
    case JFET_MOD_TYPE: value->sValue = const_cast<char *>(model->type == -1 ? "pjf" : "njf"); return OK;
    default: return E_BADPARM;
    }
}

ErrorCode JFETdestroy(Model **models) { return elem_destroy(models); }
