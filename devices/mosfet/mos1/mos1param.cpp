// Setting and asking the level-1 MOSFET's instance and model parameters.
#include "devices/mosfet/mos1/mos1defs.h"
#include "devices/mosfet/mosframe/mosparam.h"

// Sets and reads level-1 parameters by id. Instance parameters go straight to the shared frame
// helpers. Model reals pass through one id-to-field lookup used by both MOS1mParam and MOS1mAsk,
// while polarity, gate type and nominal temperature are handled apart. Each accepted model setting
// also raises its given bit, which set-up and the temperature pass read to decide what they may
// fill in.
ErrorCode MOS1param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    return mos_frame_param<Mos1Instance>(id, value, inst, MOS1_TEMP);
}

// The model field of a real parameter and its given bit; null for other ids.
static double *model_field(Mos1Model *model, int id, uint32_t *bit)
{
    // A new real parameter needs one case here to become both settable and readable. For an
    // unknown id the bit is left untouched.
    switch (id) {
    case MOS1_MOD_VTO: *bit = MOS1_MG_VTO; return &model->vt0;
    case MOS1_MOD_KP: *bit = MOS1_MG_KP; return &model->transconductance;
    case MOS1_MOD_GAMMA: *bit = MOS1_MG_GAMMA; return &model->gamma;
    case MOS1_MOD_PHI: *bit = MOS1_MG_PHI; return &model->phi;
    case MOS1_MOD_LAMBDA: *bit = MOS1_MG_LAMBDA; return &model->lambda;
    case MOS1_MOD_RD: *bit = MOS1_MG_RD; return &model->drainResistance;
    case MOS1_MOD_RS: *bit = MOS1_MG_RS; return &model->sourceResistance;
    case MOS1_MOD_CBD: *bit = MOS1_MG_CBD; return &model->capBD;
    case MOS1_MOD_CBS: *bit = MOS1_MG_CBS; return &model->capBS;
    case MOS1_MOD_IS: *bit = MOS1_MG_IS; return &model->jctSatCur;
    case MOS1_MOD_PB: *bit = MOS1_MG_PB; return &model->bulkJctPotential;
    case MOS1_MOD_CGSO: *bit = MOS1_MG_CGSO; return &model->gateSourceOverlapCapFactor;
    case MOS1_MOD_CGDO: *bit = MOS1_MG_CGDO; return &model->gateDrainOverlapCapFactor;
    case MOS1_MOD_CGBO: *bit = MOS1_MG_CGBO; return &model->gateBulkOverlapCapFactor;
    case MOS1_MOD_RSH: *bit = MOS1_MG_RSH; return &model->sheetResistance;
    case MOS1_MOD_CJ: *bit = MOS1_MG_CJ; return &model->bulkCapFactor;
    case MOS1_MOD_MJ: *bit = MOS1_MG_MJ; return &model->bulkJctBotGradingCoeff;
    case MOS1_MOD_CJSW: *bit = MOS1_MG_CJSW; return &model->sideWallCapFactor;
    case MOS1_MOD_MJSW: *bit = MOS1_MG_MJSW; return &model->bulkJctSideGradingCoeff;
    case MOS1_MOD_JS: *bit = MOS1_MG_JS; return &model->jctSatCurDensity;
    case MOS1_MOD_TOX: *bit = MOS1_MG_TOX; return &model->oxideThickness;
    case MOS1_MOD_LD: *bit = MOS1_MG_LD; return &model->latDiff;
    case MOS1_MOD_U0: *bit = MOS1_MG_U0; return &model->surfaceMobility;
    case MOS1_MOD_FC: *bit = MOS1_MG_FC; return &model->fwdCapDepCoeff;
    case MOS1_MOD_NSUB: *bit = MOS1_MG_NSUB; return &model->substrateDoping;
    case MOS1_MOD_NSS: *bit = MOS1_MG_NSS; return &model->surfaceStateDensity;
    case MOS1_MOD_KF: *bit = MOS1_MG_KF; return &model->fNcoef;
    case MOS1_MOD_AF: *bit = MOS1_MG_AF; return &model->fNexp;
    default: return nullptr;
    }
}

ErrorCode MOS1mParam(int id, ParmValue *value, Model *inModel)
{
    // The cast relies on the generic Model head lying at the start of Mos1Model.
    auto *model = reinterpret_cast<Mos1Model *>(inModel);
    uint32_t bit = 0;
    if (double *field = model_field(model, id, &bit)) {
        *field = value->rValue;
        // The bit records that a value was set, whatever it is: vto = 0 counts as given and is not
        // the same as a missing vto.
        model->given |= bit;
        return OK;
    }
    switch (id) {
    case MOS1_MOD_NMOS:
    case MOS1_MOD_PMOS:
        // A zero flag is accepted but changes neither polarity nor given bit. When both flags are
        // set in turn, the later one wins.
        if (value->iValue) {
            model->type = id == MOS1_MOD_NMOS ? 1 : -1;
            model->given |= MOS1_MG_TYPE;
        }
        return OK;
    case MOS1_MOD_TPG:
        model->gateType = value->iValue;
        model->given |= MOS1_MG_TPG;
        return OK;
    case MOS1_MOD_TNOM:
        // Entered in Celsius, stored in kelvin; MOS1mAsk subtracts the same offset, so the two
        // must change together.
        model->tnom = value->rValue + CKT_CELSIUS_OFFSET;
        model->given |= MOS1_MG_TNOM;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode MOS1mAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<Mos1Model *>(inModel);
    // Must come before the lookup, which knows both ids and would return their values.
    if (id == MOS1_MOD_KF || id == MOS1_MOD_AF) return E_BADPARM;  // set only
    uint32_t bit = 0;
    if (double *field = model_field(model, id, &bit)) {
        // Reads the current field, which may be a default or a derived value: kp can be the one
        // MOS1temp computed from tox.
        value->rValue = *field;
        return OK;
    }
    switch (id) {
    case MOS1_MOD_TPG: value->iValue = model->gateType; return OK;
    case MOS1_MOD_TNOM: value->rValue = model->tnom - CKT_CELSIUS_OFFSET; return OK;
    case MOS1_MOD_TYPE:
        // Points at a string literal, so the caller must neither modify nor free it.
        value->sValue = const_cast<char *>(model->type >= 1 ? "nmos" : "pmos");
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode MOS1ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    return mos_frame_ask<Mos1Instance>(ckt, inst, id, value, "MOS1ask");
}
