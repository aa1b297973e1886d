// Setting and asking the level-2 MOSFET's instance and model parameters.
#include "devices/mosfet/mos2/mos2defs.h"
#include "devices/mosfet/mosframe/mosparam.h"

// Instance parameters are stored by the shared MOSFET frame; this level adds just its record type
// and its own MOS2_TEMP id. The id is handed over as it comes, unlike in MOS2ask.
ErrorCode MOS2param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    return mos_frame_param<Mos2Instance>(id, value, inst, MOS2_TEMP);
}

// The id first goes through mos_level_ask_id, so the frame sees the translated number and not this
// level's own; keep that step when adding an id that can be asked.
ErrorCode MOS2ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    return mos_frame_ask<Mos2Instance>(ckt, inst, mos_level_ask_id(id), value, "MOS2ask");
}

// The model field of a real parameter and its given bit; null for other ids.
static double *model_field(Mos2Model *model, int id, int *bit)
{
    // Both MOS2mParam and MOS2mAsk look up here, so one new row makes a real parameter settable
    // and readable. Only values stored exactly as entered belong in it. The bit is written just on
    // a match.
    switch (id) {
    case MOS2_MOD_VTO: *bit = MOS2_MG_VTO; return &model->vt0;
    case MOS2_MOD_KP: *bit = MOS2_MG_KP; return &model->transconductance;
    case MOS2_MOD_GAMMA: *bit = MOS2_MG_GAMMA; return &model->gamma;
    case MOS2_MOD_PHI: *bit = MOS2_MG_PHI; return &model->phi;
    case MOS2_MOD_LAMBDA: *bit = MOS2_MG_LAMBDA; return &model->lambda;
    case MOS2_MOD_RD: *bit = MOS2_MG_RD; return &model->drainResistance;
    case MOS2_MOD_RS: *bit = MOS2_MG_RS; return &model->sourceResistance;
    case MOS2_MOD_CBD: *bit = MOS2_MG_CBD; return &model->capBD;
    case MOS2_MOD_CBS: *bit = MOS2_MG_CBS; return &model->capBS;
    case MOS2_MOD_IS: *bit = MOS2_MG_IS; return &model->jctSatCur;
    case MOS2_MOD_PB: *bit = MOS2_MG_PB; return &model->bulkJctPotential;
    case MOS2_MOD_CGSO: *bit = MOS2_MG_CGSO; return &model->gateSourceOverlapCapFactor;
    case MOS2_MOD_CGDO: *bit = MOS2_MG_CGDO; return &model->gateDrainOverlapCapFactor;
    case MOS2_MOD_CGBO: *bit = MOS2_MG_CGBO; return &model->gateBulkOverlapCapFactor;
    case MOS2_MOD_CJ: *bit = MOS2_MG_CJ; return &model->bulkCapFactor;
    case MOS2_MOD_MJ: *bit = MOS2_MG_MJ; return &model->bulkJctBotGradingCoeff;
    case MOS2_MOD_CJSW: *bit = MOS2_MG_CJSW; return &model->sideWallCapFactor;
    case MOS2_MOD_MJSW: *bit = MOS2_MG_MJSW; return &model->bulkJctSideGradingCoeff;
    case MOS2_MOD_JS: *bit = MOS2_MG_JS; return &model->jctSatCurDensity;
    case MOS2_MOD_TOX: *bit = MOS2_MG_TOX; return &model->oxideThickness;
    case MOS2_MOD_LD: *bit = MOS2_MG_LD; return &model->latDiff;
    case MOS2_MOD_RSH: *bit = MOS2_MG_RSH; return &model->sheetResistance;
    case MOS2_MOD_U0: *bit = MOS2_MG_U0; return &model->surfaceMobility;
    case MOS2_MOD_FC: *bit = MOS2_MG_FC; return &model->fwdCapDepCoeff;
    case MOS2_MOD_NSUB: *bit = MOS2_MG_NSUB; return &model->substrateDoping;
    case MOS2_MOD_NSS: *bit = MOS2_MG_NSS; return &model->surfaceStateDensity;
    case MOS2_MOD_NFS: *bit = MOS2_MG_NFS; return &model->fastSurfaceStateDensity;
    case MOS2_MOD_DELTA: *bit = MOS2_MG_DELTA; return &model->narrowFactor;
    case MOS2_MOD_UEXP: *bit = MOS2_MG_UEXP; return &model->critFieldExp;
    case MOS2_MOD_VMAX: *bit = MOS2_MG_VMAX; return &model->maxDriftVel;
    case MOS2_MOD_XJ: *bit = MOS2_MG_XJ; return &model->junctionDepth;
    case MOS2_MOD_NEFF: *bit = MOS2_MG_NEFF; return &model->channelCharge;
    case MOS2_MOD_UCRIT: *bit = MOS2_MG_UCRIT; return &model->critField;
    case MOS2_MOD_KF: *bit = MOS2_MG_KF; return &model->fNcoef;
    case MOS2_MOD_AF: *bit = MOS2_MG_AF; return &model->fNexp;
    default: return nullptr;
    }
}

// Bits are ordinals spread over 32-bit words, not masks: bit 37 sets bit 5 of given[1]. Nothing
// here clears one, so a parameter once given stays given.
static void mark(Mos2Model *model, int bit) { model->given[bit / 32] |= 1u << (bit % 32); }

ErrorCode MOS2mParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<Mos2Model *>(inModel);
    int bit = 0;
    // Real parameters end here with no range check; MOS2temp is where a bad oxide thickness or
    // doping is refused.
    if (double *field = model_field(model, id, &bit)) {
        *field = value->rValue;
        mark(model, bit);
        return OK;
    }
    switch (id) {
    case MOS2_MOD_NMOS:
    case MOS2_MOD_PMOS:
        // A zero flag changes neither the polarity nor its given bit, so nmos=0 does not mean
        // p-channel. With both flags set, the later one wins.
        if (value->iValue) {
            model->type = id == MOS2_MOD_NMOS ? 1 : -1;
            mark(model, MOS2_MG_TYPE);
        }
        return OK;
    case MOS2_MOD_TPG:
        // An integer field, so it cannot go through model_field, which hands out pointers to
        // double.
        model->gateType = value->iValue;
        mark(model, MOS2_MG_TPG);
        return OK;
    case MOS2_MOD_TNOM:
        // Entered in Celsius but held in kelvin; MOS2mAsk takes the same offset off again, so the
        // two must change together.
        model->tnom = value->rValue + CKT_CELSIUS_OFFSET;
        mark(model, MOS2_MG_TNOM);
        return OK;
    default: return E_BADPARM;
    }
}

ErrorCode MOS2mAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<Mos2Model *>(inModel);
    int bit = 0;
    // The answer is the field's present value, whether entered or not: after MOS2temp, a kp that
    // was not given reads back as the derived one. The bit is ignored.
    if (double *field = model_field(model, id, &bit)) {
        value->rValue = *field;
        return OK;
    }
    switch (id) {
    case MOS2_MOD_TPG: value->iValue = model->gateType; return OK;
    case MOS2_MOD_TNOM: value->rValue = model->tnom - CKT_CELSIUS_OFFSET; return OK;
    // The caller gets a pointer to a string literal and must neither write to it nor free it; the
    // cast is there only because sValue is not const.
    case MOS2_MOD_TYPE: value->sValue = const_cast<char *>(model->type > 0 ? "nmos" : "pmos"); return OK;
    default: return E_BADPARM;
    }
}
