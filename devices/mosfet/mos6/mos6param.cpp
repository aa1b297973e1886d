// Setting and asking the level-6 MOSFET's instance and model parameters.
#include "devices/mosfet/mos6/mos6defs.h"
#include "devices/mosfet/mosframe/mosparam.h"

// Moves parameter values between the simulator and the level-6 records. Instance parameters go
// straight to the shared MOSFET frame, while model parameters are resolved here. MOS6mParam and
// MOS6mAsk both look up real parameters through model_field first and fall back to a small switch
// for those that are not plain doubles. Setting also records a given bit, which set-up and the
// temperature pass later use to tell a user's value from a default.
ErrorCode MOS6param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    return mos_frame_param<Mos6Instance>(id, value, inst, MOS1_TEMP);
}

ErrorCode MOS6ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    return mos_frame_ask<Mos6Instance>(ckt, inst, id, value, "MOS6ask");
}

// The model field of a real parameter and its given bit; null for other ids.
static double *model_field(Mos6Model *model, int id, int *bit)
{
    // One switch serves both directions, so a value is read back from the very field it was
    // written to. For an unknown id bit is left as it was, so callers must test the returned
    // pointer before using it.
    switch (id) {
    case MOS6_MOD_VTO: *bit = MOS6_MG_VTO; return &model->vt0;
    case MOS6_MOD_KV: *bit = MOS6_MG_KV; return &model->kv;
    case MOS6_MOD_NV: *bit = MOS6_MG_NV; return &model->nv;
    case MOS6_MOD_KC: *bit = MOS6_MG_KC; return &model->kc;
    case MOS6_MOD_NC: *bit = MOS6_MG_NC; return &model->nc;
    case MOS6_MOD_NVTH: *bit = MOS6_MG_NVTH; return &model->nvth;
    case MOS6_MOD_PS: *bit = MOS6_MG_PS; return &model->ps;
    case MOS6_MOD_GAMMA: *bit = MOS6_MG_GAMMA; return &model->gamma;
    case MOS6_MOD_GAMMA1: *bit = MOS6_MG_GAMMA1; return &model->gamma1;
    case MOS6_MOD_SIGMA: *bit = MOS6_MG_SIGMA; return &model->sigma;
    case MOS6_MOD_PHI: *bit = MOS6_MG_PHI; return &model->phi;
    case MOS6_MOD_LAMBDA: *bit = MOS6_MG_LAMBDA; return &model->lambda;
    case MOS6_MOD_LAMBDA0: *bit = MOS6_MG_LAMBDA0; return &model->lambda0;
    case MOS6_MOD_LAMBDA1: *bit = MOS6_MG_LAMBDA1; return &model->lambda1;
    case MOS6_MOD_RD: *bit = MOS6_MG_RD; return &model->drainResistance;
    case MOS6_MOD_RS: *bit = MOS6_MG_RS; return &model->sourceResistance;
    case MOS6_MOD_CBD: *bit = MOS6_MG_CBD; return &model->capBD;
    case MOS6_MOD_CBS: *bit = MOS6_MG_CBS; return &model->capBS;
    case MOS6_MOD_IS: *bit = MOS6_MG_IS; return &model->jctSatCur;
    case MOS6_MOD_PB: *bit = MOS6_MG_PB; return &model->bulkJctPotential;
    case MOS6_MOD_CGSO: *bit = MOS6_MG_CGSO; return &model->gateSourceOverlapCapFactor;
    case MOS6_MOD_CGDO: *bit = MOS6_MG_CGDO; return &model->gateDrainOverlapCapFactor;
    case MOS6_MOD_CGBO: *bit = MOS6_MG_CGBO; return &model->gateBulkOverlapCapFactor;
    case MOS6_MOD_CJ: *bit = MOS6_MG_CJ; return &model->bulkCapFactor;
    case MOS6_MOD_MJ: *bit = MOS6_MG_MJ; return &model->bulkJctBotGradingCoeff;
    case MOS6_MOD_CJSW: *bit = MOS6_MG_CJSW; return &model->sideWallCapFactor;
    case MOS6_MOD_MJSW: *bit = MOS6_MG_MJSW; return &model->bulkJctSideGradingCoeff;
    case MOS6_MOD_JS: *bit = MOS6_MG_JS; return &model->jctSatCurDensity;
    case MOS6_MOD_TOX: *bit = MOS6_MG_TOX; return &model->oxideThickness;
    case MOS6_MOD_LD: *bit = MOS6_MG_LD; return &model->latDiff;
    case MOS6_MOD_RSH: *bit = MOS6_MG_RSH; return &model->sheetResistance;
    case MOS6_MOD_U0: *bit = MOS6_MG_U0; return &model->surfaceMobility;
    case MOS6_MOD_FC: *bit = MOS6_MG_FC; return &model->fwdCapDepCoeff;
    case MOS6_MOD_NSUB: *bit = MOS6_MG_NSUB; return &model->substrateDoping;
    case MOS6_MOD_NSS: *bit = MOS6_MG_NSS; return &model->surfaceStateDensity;
    case MOS6_MOD_TNOM: *bit = MOS6_MG_TNOM; return &model->tnom;
    default: return nullptr;
    }
}

// Bit 37, MOS6_MG_TNOM, lands in word 1 at position 5. The two words have room for bits 0 to 63.
static void mark(Mos6Model *model, int bit) { model->given[bit / 32] |= 1u << (bit % 32); }

ErrorCode MOS6mParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<Mos6Model *>(inModel);
    int bit = 0;
    if (double *field = model_field(model, id, &bit)) {
        // tnom arrives in degrees Celsius and is kept in kelvins
        *field = value->rValue + (id == MOS6_MOD_TNOM ? CKT_CELSIUS_OFFSET : 0.0);
        mark(model, bit);
        return OK;
    }
    switch (id) {
    case MOS6_MOD_NMOS:
    case MOS6_MOD_PMOS:
        // A zero flag changes nothing and leaves the type unmarked, so set-up can still choose its
        // default. If both nmos and pmos are set, the later call wins.
        if (value->iValue) {
            model->type = id == MOS6_MOD_NMOS ? 1 : -1;
            mark(model, MOS6_MG_TYPE);
        }
        return OK;
    case MOS6_MOD_TPG:
        // Kept out of model_field because gateType is an integer and that function returns
        // pointers to double.
        model->gateType = value->iValue;
        mark(model, MOS6_MG_TPG);
        return OK;
    default: return E_BADPARM;
    }
}

// tnom reads back in kelvins, as stored.
ErrorCode MOS6mAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<Mos6Model *>(inModel);
    int bit = 0;
    if (double *field = model_field(model, id, &bit)) {
        value->rValue = *field;
        return OK;
    }
    switch (id) {
    case MOS6_MOD_TPG: value->iValue = model->gateType; return OK;
    // The result points to a string literal, so the caller must neither modify nor free it; the
    // cast only satisfies the type of sValue.
    case MOS6_MOD_TYPE: value->sValue = const_cast<char *>(model->type < 1 ? "pmos" : "nmos"); return OK;
    default: return E_BADPARM;
    }
}
