// Setting and asking the BSIM2 MOSFET's instance and model parameters.
#include "devices/mosfet/bsim2/b2defs.h"

ErrorCode B2param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    return bsim_param(id, value, bsim_inst(inst));
}

ErrorCode B2ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    if (id == 9) {
        value->rValue = (bsim_inst(inst)->flags & BSIM_F_OFF) ? 1.0 : 0.0;
        return OK;
    }
    // the nodes, state slots and conductances are numbered 40 (38 from slot 24 on) above the level-4 ids
    if (id >= 241 && id <= 268) return bsim_ask(ckt, bsim_inst(inst), id - 40, value);
    if (id >= 269 && id <= 280) return bsim_ask(ckt, bsim_inst(inst), id - 38, value);
    if (id > 12) return E_BADPARM;
    return bsim_ask(ckt, bsim_inst(inst), id, value);
}

ErrorCode B2mParam(int id, ParmValue *value, Model *inModel)
{
    B2Model *model = b2_model(inModel);
    if (id >= B2_MOD_VFB && id <= B2_MOD_DELL) {
        if (id == B2_MOD_XPART)
            model->partition = value->rValue >= 1.0;  // one bit: 0/100 from 1 up, as level 4 reads it
        else
            (*model)[id] = value->rValue;
        model->given[id - B2_MOD_VFB] = true;
        return OK;
    }
    if (id == B2_MOD_NMOS || id == B2_MOD_PMOS) {
        bsim_channel_flag(id == B2_MOD_NMOS, value, &model->type, &model->typeGiven);
        return OK;
    }
    return E_BADPARM;
}

ErrorCode B2mAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    const B2Model *model = b2_model(inModel);
    if (id == B2_MOD_XPART) {
        value->iValue = model->partition ? 1 : 0;
        return OK;
    }
    if (id >= B2_MOD_VFB && id <= B2_MOD_DELL) {
        value->rValue = (*model)[id];
        return OK;
    }
    return E_BADPARM;
}
