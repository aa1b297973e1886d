// Setting and asking the BSIM1 MOSFET's instance and model parameters.
#include <cmath>

#include "devices/mosfet/bsim1/b1defs.h"

ErrorCode B1param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    return bsim_param(id, value, bsim_inst(inst));
}

ErrorCode B1ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    return bsim_ask(ckt, bsim_inst(inst), id, value);
}

ErrorCode B1mParam(int id, ParmValue *value, Model *inModel)
{
    B1Model *model = b1_model(inModel);
    if (id >= B1_MOD_VFB && id <= B1_MOD_DELL) {
        // the partition flag keeps only the integer part of what the card gave
        (*model)[id] = id == B1_MOD_XPART ? std::trunc(value->rValue) : value->rValue;
        model->given[id - B1_MOD_VFB] = true;
        return OK;
    }
    if (id == B1_MOD_NMOS || id == B1_MOD_PMOS) {
        bsim_channel_flag(id == B1_MOD_NMOS, value, &model->type, &model->typeGiven);
        return OK;
    }
    return E_BADPARM;
}

ErrorCode B1mAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    const B1Model *model = b1_model(inModel);
    if (id >= B1_MOD_VFB && id <= B1_MOD_DELL) {
        value->rValue = (*model)[id];  // xpart is stored whole already
        return OK;
    }
    return E_BADPARM;
}
