// Setting and asking the level-3 MOSFET's instance and model parameters.
#include "devices/mosfet/mos3/mos3defs.h"

ErrorCode MOS3param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<Mos3Instance *>(inst);
    auto real = [&](double *field, uint32_t bit) {
        *field = value->rValue;
        here->flags |= bit;
        return OK;
    };
    switch (id) {
    case MOS3_L: return real(&here->l, MOS_G_L);
    case MOS3_W: return real(&here->w, MOS_G_W);
    case MOS3_AD: return real(&here->drainArea, MOS_G_AD);
    case MOS3_AS: return real(&here->sourceArea, MOS_G_AS);
    case MOS3_PD: return real(&here->drainPerimiter, MOS_G_PD);
    case MOS3_PS: return real(&here->sourcePerimiter, MOS_G_PS);
    case MOS3_NRD: return real(&here->drainSquares, MOS_G_NRD);
    case MOS3_NRS: return real(&here->sourceSquares, MOS_G_NRS);
    case MOS3_IC_VDS: return real(&here->icVDS, MOS_G_ICVDS);
    case MOS3_IC_VGS: return real(&here->icVGS, MOS_G_ICVGS);
    case MOS3_IC_VBS: return real(&here->icVBS, MOS_G_ICVBS);
    case MOS3_TEMP:
        here->temp = value->rValue + CKT_CELSIUS_OFFSET;
        here->flags |= MOS_G_TEMP;
        return OK;
    case MOS3_OFF:
        if (value->iValue & 1)
            here->flags |= MOS_F_OFF;
        else
            here->flags &= ~MOS_F_OFF;
        return OK;
    case MOS3_IC: {
        const int n = value->v.numValue;
        const double *v = value->v.vec.rVec;
        if (n < 1 || n > 3 || !v) return E_BADPARM;
        if (n == 3) {
            here->icVBS = v[2];
            here->flags |= MOS_G_ICVBS;
        }
        if (n >= 2) {
            here->icVGS = v[1];
            here->flags |= MOS_G_ICVGS;
        }
        here->icVDS = v[0];
        here->flags |= MOS_G_ICVDS;
        return OK;
    }
    case MOS3_L_SENS:
    case MOS3_W_SENS:
        return OK;  // accepted; they have no effect on the simulation
    default:
        return E_BADPARM;
    }
}

namespace {

// A real model parameter: its field and, unless it has none, its given bit in one of the two words.
struct Binding {
    double *field;
    uint32_t *word;
    uint32_t bit;
};

Binding model_field(Mos3Model *m, int id)
{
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
        if (b.word) *b.word |= b.bit;
        return OK;
    }
    switch (id) {
    case MOS3_MOD_NMOS:
    case MOS3_MOD_PMOS:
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
        model->tnom = value->rValue + CKT_CELSIUS_OFFSET;
        model->given2 |= MOS3_MG2_TNOM;
        return OK;
    default:
        return E_BADPARM;  // input_delta and type among them: they can only be read
    }
}

ErrorCode MOS3mAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<Mos3Model *>(inModel);
    switch (id) {
    case MOS3_MOD_KF:
    case MOS3_MOD_AF:
        return E_BADPARM;  // set only
    case MOS3_MOD_DELTA: value->rValue = model->narrowFactor; return OK;
    case MOS3_MOD_INPUT_DELTA: value->rValue = model->delta; return OK;
    case MOS3_MOD_TPG: value->iValue = model->gateType; return OK;
    case MOS3_MOD_TNOM: value->rValue = model->tnom - CKT_CELSIUS_OFFSET; return OK;
    case MOS3_MOD_TYPE:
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

static ErrorCode refuse_in_ac(ErrorCode code)
{
    ckt_set_pending_message("Current and power not available for ac analysis");
    ckt_pending_routine = "MOS3ask";
    return code;
}

ErrorCode MOS3ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<Mos3Instance *>(inst);
    const double *s0 = ckt && ckt->states[0] ? ckt->states[0] + inst->stateOffset : nullptr;
    auto state = [&](int slot) { return s0 ? s0[slot] : 0.0; };
    auto put = [&](double x) {
        value->rValue = x;
        return OK;
    };
    auto node = [&](int n) {
        value->iValue = n;
        return OK;
    };
    // the state-0 slots in slot order
    if (id >= MOS3_VBD && id <= MOS3_CQBS) return put(state(id - MOS3_VBD));
    if (id >= MOS3_W_SENS_REAL && id <= MOS3_L_SENS_DC) return OK;  // no sensitivity: value untouched
    switch (id) {
    case MOS3_W: return put(here->w);
    case MOS3_L: return put(here->l);
    case MOS3_AS: return put(here->sourceArea);
    case MOS3_AD: return put(here->drainArea);
    case MOS3_PS: return put(here->sourcePerimiter);
    case MOS3_PD: return put(here->drainPerimiter);
    case MOS3_NRS: return put(here->sourceSquares);
    case MOS3_NRD: return put(here->drainSquares);
    case MOS3_OFF: return put((here->flags & MOS_F_OFF) ? 1.0 : 0.0);
    case MOS3_IC_VBS: return put(here->icVBS);
    case MOS3_IC_VDS: return put(here->icVDS);
    case MOS3_IC_VGS: return put(here->icVGS);
    case MOS3_CAPGS_ID: return put(state(MOS_CAPGS));
    case MOS3_CAPGD_ID: return put(state(MOS_CAPGD));
    case MOS3_DNODE: return node(inst->nodes[0]);
    case MOS3_GNODE: return node(inst->nodes[1]);
    case MOS3_SNODE: return node(inst->nodes[2]);
    case MOS3_BNODE: return node(inst->nodes[3]);
    case MOS3_DNODEPRIME: return node(here->dNodePrime);
    case MOS3_SNODEPRIME: return node(here->sNodePrime);
    case MOS3_SOURCECONDUCT: return put(here->sourceConductance);
    case MOS3_DRAINCONDUCT: return put(here->drainConductance);
    case MOS3_VON: return put(here->von);
    case MOS3_VDSAT: return put(here->vdsat);
    case MOS3_SOURCEVCRIT: return put(here->sourceVcrit);
    case MOS3_DRAINVCRIT: return put(here->drainVcrit);
    case MOS3_CD: return put(here->cd);
    case MOS3_CBS_ID: return put(here->cbs);
    case MOS3_CBD_ID: return put(here->cbd);
    case MOS3_GMBS: return put(here->gmbs);
    case MOS3_GM: return put(here->gm);
    case MOS3_GDS: return put(here->gds);
    case MOS3_GBD: return put(here->gbd);
    case MOS3_GBS: return put(here->gbs);
    case MOS3_CAPBD: return put(here->capbd);
    case MOS3_CAPBS: return put(here->capbs);
    case MOS3_CAPZEROBIASBD: return put(here->Cbd);
    case MOS3_CAPZEROBIASBDSW: return put(here->Cbdsw);
    case MOS3_CAPZEROBIASBS: return put(here->Cbs);
    case MOS3_CAPZEROBIASBSSW: return put(here->Cbssw);
    case MOS3_TEMP: return put(here->temp - CKT_CELSIUS_OFFSET);
    case MOS3_SOURCERESIST:
        return put(here->sNodePrime != inst->nodes[2] && here->sourceConductance != 0.0 ? 1.0 / here->sourceConductance
                                                                                        : 0.0);
    case MOS3_DRAINRESIST:
        return put(here->dNodePrime != inst->nodes[0] && here->drainConductance != 0.0 ? 1.0 / here->drainConductance
                                                                                       : 0.0);
    case MOS3_CB:
    case MOS3_CG:
    case MOS3_CS:
    case MOS3_POWER: {
        if (!ckt) return E_BADPARM;
        if (ckt->runningAnalysis & RUN_AC) return refuse_in_ac(id == MOS3_POWER ? 112 : 111);
        const bool tranRun = (ckt->runningAnalysis & RUN_TRAN) && !(ckt->mode & MODE_TRANOP);
        const double gq = tranRun ? state(MOS_CQGS) + state(MOS_CQGD) + state(MOS_CQGB) : 0.0;
        const double ib = here->cbd + here->cbs - state(MOS_CQGB);
        const bool dcLike = (ckt->runningAnalysis & (RUN_DCOP | RUN_DCTRANCURVE)) || (ckt->mode & MODE_TRANOP);
        const double ig = dcLike ? 0.0 : state(MOS_CQGB) + state(MOS_CQGD) + state(MOS_CQGS);
        const double is = -here->cd - here->cbd - here->cbs + state(MOS_CQGB) - gq;
        if (id == MOS3_CB) return put(ib);
        if (id == MOS3_CG) return put(ig);
        if (id == MOS3_CS) return put(is);
        const double *v = ckt->rhsOld;
        if (!v) return put(0.0);
        return put(here->cd * v[inst->nodes[0]] + ib * v[inst->nodes[3]] + gq * v[inst->nodes[1]] +
                   is * v[inst->nodes[2]]);
    }
    default:
        return E_BADPARM;
    }
}
