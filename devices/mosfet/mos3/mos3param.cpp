// Setting and asking the level-3 MOSFET's instance and model parameters.
#include "devices/mosfet/mos3/mos3defs.h"
#include "devices/mosfet/mosframe/mosparam.h"

// Moves level-3 parameter values between the caller's ParmValue and the instance or model record.
// Instance parameters go mostly to the shared MOSFET frame, while model parameters are resolved
// here: model_field maps an id to its storage, and both MOS3mParam and MOS3mAsk use that map, so a
// value is read from where it was written. Setting a value usually also raises a given bit, which
// setup and the temperature pass later test before they apply a default or a derived value.
ErrorCode MOS3param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    return mos_frame_param<Mos3Instance>(id, value, inst, MOS3_TEMP);
}

namespace {

// A real model parameter: its field and, unless it has none, its given bit in one of the two words.
struct Binding {
    // Null means the id is not a plain real parameter, and callers must test this before using the
    // pointer.
    double *field;
    // Null for xd and alpha, which leave no record of having been set.
    uint32_t *word;
    // A mask that has meaning only together with its word.
    uint32_t bit;
};

// The returned pointers lead into the model itself, so writing through them changes it. Ids that
// need a conversion or another value type, such as tnom and tpg, are left to the callers.
Binding model_field(Mos3Model *m, int id)
{
    // The given bits span two words: MOS3_MG_ masks belong to given and MOS3_MG2_ masks to given2.
    // Pairing a mask with the wrong word would mark some other parameter as set.
    uint32_t *g1 = &m->given, *g2 = &m->given2;
    switch (id) {
    case MOS3_MOD_VTO: return {&m->vt0, g1, MOS3_MG_VTO};
    case MOS3_MOD_KP: return {&m->transconductance, g1, MOS3_MG_KP};
    case MOS3_MOD_GAMMA: return {&m->gamma, g1, MOS3_MG_GAMMA};
    case MOS3_MOD_PHI: return {&m->phi, g1, MOS3_MG_PHI};
    case MOS3_MOD_RD: return {&m->drainResistance, g1, MOS3_MG_RD};
    case MOS3_MOD_RS: return {&m->sourceResistance, g1, MOS3_MG_RS};
    case MOS3_MOD_CBD: return {&m->capBD, g1, MOS3_MG_CBD};
    case MOS3_MOD_CBS: return {&m->capBS, g1, MOS3_MG_CBS};
    case MOS3_MOD_IS: return {&m->jctSatCur, g1, MOS3_MG_IS};
    case MOS3_MOD_PB: return {&m->bulkJctPotential, g1, MOS3_MG_PB};
    case MOS3_MOD_CGSO: return {&m->gateSourceOverlapCapFactor, g1, MOS3_MG_CGSO};
    case MOS3_MOD_CGDO: return {&m->gateDrainOverlapCapFactor, g1, MOS3_MG_CGDO};
    case MOS3_MOD_CGBO: return {&m->gateBulkOverlapCapFactor, g1, MOS3_MG_CGBO};
    case MOS3_MOD_RSH: return {&m->sheetResistance, g1, MOS3_MG_RSH};
    case MOS3_MOD_CJ: return {&m->bulkCapFactor, g1, MOS3_MG_CJ};
    case MOS3_MOD_MJ: return {&m->bulkJctBotGradingCoeff, g1, MOS3_MG_MJ};
    case MOS3_MOD_CJSW: return {&m->sideWallCapFactor, g1, MOS3_MG_CJSW};
    case MOS3_MOD_MJSW: return {&m->bulkJctSideGradingCoeff, g1, MOS3_MG_MJSW};
    case MOS3_MOD_JS: return {&m->jctSatCurDensity, g1, MOS3_MG_JS};
    case MOS3_MOD_TOX: return {&m->oxideThickness, g1, MOS3_MG_TOX};
    case MOS3_MOD_LD: return {&m->latDiff, g1, MOS3_MG_LD};
    case MOS3_MOD_U0: return {&m->surfaceMobility, g1, MOS3_MG_U0};
    case MOS3_MOD_FC: return {&m->fwdCapDepCoeff, g1, MOS3_MG_FC};
    case MOS3_MOD_NSUB: return {&m->substrateDoping, g1, MOS3_MG_NSUB};
    case MOS3_MOD_NSS: return {&m->surfaceStateDensity, g1, MOS3_MG_NSS};
    case MOS3_MOD_ETA: return {&m->eta, g1, MOS3_MG_ETA};
    case MOS3_MOD_DELTA: return {&m->delta, g1, MOS3_MG_DELTA};
    case MOS3_MOD_NFS: return {&m->fastSurfaceStateDensity, g1, MOS3_MG_NFS};
    case MOS3_MOD_THETA: return {&m->theta, g1, MOS3_MG_THETA};
    case MOS3_MOD_VMAX: return {&m->maxDriftVel, g2, MOS3_MG2_VMAX};
    case MOS3_MOD_KAPPA: return {&m->kappa, g2, MOS3_MG2_KAPPA};
    case MOS3_MOD_XJ: return {&m->junctionDepth, g1, MOS3_MG_XJ};
    // A value set for xd or alpha lasts only while nsub is not given, since MOS3temp then computes
    // both from the doping.
    case MOS3_MOD_XD: return {&m->coeffDepLayWidth, nullptr, 0};
    case MOS3_MOD_ALPHA: return {&m->alpha, nullptr, 0};
    case MOS3_MOD_KF: return {&m->fNcoef, g2, MOS3_MG2_KF};
    case MOS3_MOD_AF: return {&m->fNexp, g2, MOS3_MG2_AF};
    default: return {nullptr, nullptr, 0};
    }
}

}  // namespace

ErrorCode MOS3mParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<Mos3Model *>(inModel);
    const Binding b = model_field(model, id);
    if (b.field) {
        *b.field = value->rValue;
        // Without this test, setting xd or alpha would write through a null pointer.
        if (b.word) *b.word |= b.bit;
        return OK;
    }
    switch (id) {
    case MOS3_MOD_NMOS:
    case MOS3_MOD_PMOS:
        // A zero flag changes nothing, so nmos=0 does not select P-channel. If both flags are set,
        // the later one wins.
        if (value->iValue) {
            model->type = id == MOS3_MOD_NMOS ? 1 : -1;
            model->given |= MOS3_MG_TYPE;
        }
        return OK;
    case MOS3_MOD_TPG:
        model->gateType = value->iValue;
        model->given |= MOS3_MG_TPG;
        return OK;
    case MOS3_MOD_TNOM:
        // Stored as an absolute temperature, while the user works in Celsius; MOS3mAsk takes the
        // same offset off again.
        model->tnom = value->rValue + CKT_CELSIUS_OFFSET;
        model->given2 |= MOS3_MG2_TNOM;
        return OK;
    default:
        return E_BADPARM;  // input_delta and type among them: they can only be read
    }
}

// The special cases must come before the model_field lookup, because that map also knows kf, af
// and delta and would return their raw fields.
ErrorCode MOS3mAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<Mos3Model *>(inModel);
    switch (id) {
    case MOS3_MOD_KF:
    case MOS3_MOD_AF:
        return E_BADPARM;  // set only
    // Reports the factor MOS3temp derives from delta, so it is meaningful only after that pass;
    // input_delta returns the number as entered. With delta = 1 and tox = 1e-7 this reads about
    // 4.71e-7.
    case MOS3_MOD_DELTA: value->rValue = model->narrowFactor; return OK;
    case MOS3_MOD_INPUT_DELTA: value->rValue = model->delta; return OK;
    case MOS3_MOD_TPG: value->iValue = model->gateType; return OK;
    case MOS3_MOD_TNOM: value->rValue = model->tnom - CKT_CELSIUS_OFFSET; return OK;
    case MOS3_MOD_TYPE:
        // The cast only satisfies the non-const member. The string is a literal, so the caller
        // must neither modify nor free it.
        value->sValue = const_cast<char *>(model->type > 0 ? "nmos" : "pmos");
        return OK;
    default:
        break;
    }
    const Binding b = model_field(model, id);
    if (!b.field) return E_BADPARM;
    value->rValue = *b.field;
    return OK;
}

// Level 3 also answers "off" and the two gate capacitances of state 0.
ErrorCode MOS3ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    const auto *here = mos_inst<Mos3Instance>(inst);
    // Without a circuit or a state-0 vector, s0 stays null and the two gate capacitances read as
    // 0.0.
    const double *s0 = ckt && ckt->states[0] ? ckt->states[0] + inst->stateOffset : nullptr;
    switch (id) {
    case MOS3_OFF: value->rValue = (here->flags & MOS_F_OFF) ? 1.0 : 0.0; return OK;
    case MOS3_CAPGS_ID: value->rValue = s0 ? s0[MOS_CAPGS] : 0.0; return OK;
    case MOS3_CAPGD_ID: value->rValue = s0 ? s0[MOS_CAPGD] : 0.0; return OK;
    default: return mos_frame_ask<Mos3Instance>(ckt, inst, mos_level_ask_id(id), value, "MOS3ask");
    }
}
