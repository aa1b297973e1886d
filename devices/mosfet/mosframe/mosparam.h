// Setting and asking the instance parameters that the level MOSFET types share:
// one binding from the level-1 ids to the frame's instance fields.
#pragma once
#include "devices/mosfet/mos1/mos1defs.h"

// The instance parameters of ids 1 to 15, shared by the levels, and the level's
// temperature id.
template <class I> ErrorCode mos_frame_param(int id, ParmValue *value, Instance *inst, int tempId)
{
    I *here = mos_inst<I>(inst);
    // Stores the value and sets its bit in here->flags, so a value set explicitly to 0 can still
    // be told from one that was not set.
    auto real = [&](double *field, uint32_t bit) {
        *field = value->rValue;
        here->flags |= bit;
        return OK;
    };
    switch (id) {
    case MOS1_L: return real(&here->l, MOS_G_L);
    case MOS1_W: return real(&here->w, MOS_G_W);
    case MOS1_AD: return real(&here->drainArea, MOS_G_AD);
    case MOS1_AS: return real(&here->sourceArea, MOS_G_AS);
    case MOS1_PD: return real(&here->drainPerimiter, MOS_G_PD);
    case MOS1_PS: return real(&here->sourcePerimiter, MOS_G_PS);
    case MOS1_NRD: return real(&here->drainSquares, MOS_G_NRD);
    case MOS1_NRS: return real(&here->sourceSquares, MOS_G_NRS);
    case MOS1_IC_VDS: return real(&here->icVDS, MOS_G_ICVDS);
    case MOS1_IC_VGS: return real(&here->icVGS, MOS_G_ICVGS);
    case MOS1_IC_VBS: return real(&here->icVBS, MOS_G_ICVBS);
    default: break;
    }
    // The temperature id is a runtime argument, so it cannot be a case label. Tested between the
    // two switches, it yields to the geometry and initial-condition ids above and takes precedence
    // over the ids below.
    if (id == tempId) {
        // Kept on the absolute scale because the load multiplies temp by CKT_K_OVER_Q to get the
        // thermal voltage; mos_frame_ask subtracts the same offset again.
        here->temp = value->rValue + CKT_CELSIUS_OFFSET;
        here->flags |= MOS_G_TEMP;
        return OK;
    }
    switch (id) {
    case MOS1_OFF:
        // Just the lowest bit counts: 1 or 3 sets the flag, 0 or 2 clears it, so a later call can
        // switch the device back on.
        if (value->iValue & 1)
            here->flags |= MOS_F_OFF;
        else
            here->flags &= ~MOS_F_OFF;
        return OK;
    case MOS1_IC: {
        const int n = value->v.numValue;
        const double *v = value->v.vec.rVec;
        // Checked before the first write, so a rejected vector leaves fields and flags as they
        // were.
        if (n < 1 || n > 3 || !v) return E_BADPARM;
        // The vector's order is vds, vgs, vbs, and a short one leaves the rest alone: {5, 2} sets
        // icVDS = 5 and icVGS = 2 but touches neither icVBS nor its flag.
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
    case MOS1_L_SENS:
    case MOS1_W_SENS: return OK;  // accepted; no sensitivity analysis for this type
    default: return E_BADPARM;
    }
}

// Records the message and the asking routine, then hands the code back so that the caller can
// refuse in a single return statement.
inline ErrorCode mos_refuse_in_ac(ErrorCode code, const char *routine)
{
    ckt_set_pending_message("Current and power not available for ac analysis");
    ckt_pending_routine = routine;
    return code;
}

// Levels 2 and 3 number their asked values on their own; each maps onto the shared level-1 id, 0
// for none.
inline int mos_level_ask_id(int id)
{
    if (id >= 1 && id <= 19) return id;
    // Maps by offset: 22 gives MOS1_DNODE and 25 gives MOS1_DNODE + 3. The 43 level-1 ids from
    // MOS1_DNODE on must therefore stay consecutive and in this order; an id inserted among them
    // would shift the answers after it.
    if (id >= 22 && id <= 64) return id - 22 + MOS1_DNODE;  // nodes, outputs and state slots in the same order
    if (id >= 65 && id <= 76) return MOS1_L_SENS_REAL;      // no sensitivity: value untouched
    switch (id) {
    case 77: return MOS1_TEMP;
    case 78: return MOS1_SOURCERESIST;
    case 79: return MOS1_DRAINRESIST;
    default: return 0;
    }
}

// The instance values by their level-1 ids; routine names the asker in the AC
// refusal.
template <class I>
ErrorCode mos_frame_ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, const char *routine)
{
    I *here = mos_inst<I>(inst);
    // Without a circuit or a state vector s0 is null and state() reads 0, so instance values can
    // be asked before there are any states.
    const double *s0 = ckt && ckt->states[0] ? ckt->states[0] + inst->stateOffset : nullptr;
    auto state = [&](int slot) { return s0 ? s0[slot] : 0.0; };
    auto put = [&](double x) {
        value->rValue = x;
        return OK;
    };
    switch (id) {
    case MOS1_L: return put(here->l);
    case MOS1_W: return put(here->w);
    case MOS1_AD: return put(here->drainArea);
    case MOS1_AS: return put(here->sourceArea);
    case MOS1_PD: return put(here->drainPerimiter);
    case MOS1_PS: return put(here->sourcePerimiter);
    case MOS1_NRD: return put(here->drainSquares);
    case MOS1_NRS: return put(here->sourceSquares);
    case MOS1_IC_VDS: return put(here->icVDS);
    case MOS1_IC_VGS: return put(here->icVGS);
    case MOS1_IC_VBS: return put(here->icVBS);
    case MOS1_TEMP: return put(here->temp - CKT_CELSIUS_OFFSET);
    // Node numbers go into iValue, unlike the real values, so the reader must pick the member by
    // id.
    case MOS1_DNODE: value->iValue = inst->nodes[0]; return OK;
    case MOS1_GNODE: value->iValue = inst->nodes[1]; return OK;
    case MOS1_SNODE: value->iValue = inst->nodes[2]; return OK;
    case MOS1_BNODE: value->iValue = inst->nodes[3]; return OK;
    case MOS1_DNODEPRIME: value->iValue = here->dNodePrime; return OK;
    case MOS1_SNODEPRIME: value->iValue = here->sNodePrime; return OK;
    case MOS1_SOURCECONDUCT: return put(here->sourceConductance);
    case MOS1_DRAINCONDUCT: return put(here->drainConductance);
    case MOS1_SOURCERESIST:
        // With no separate internal node, or with zero conductance, the answer is 0 rather than a
        // division by zero; a conductance of 0.02 gives 50.
        return put(here->sNodePrime != inst->nodes[2] && here->sourceConductance != 0.0 ? 1.0 / here->sourceConductance
                                                                                        : 0.0);
    case MOS1_DRAINRESIST:
        return put(here->dNodePrime != inst->nodes[0] && here->drainConductance != 0.0 ? 1.0 / here->drainConductance
                                                                                       : 0.0);
    case MOS1_VON: return put(here->von);
    case MOS1_VDSAT: return put(here->vdsat);
    case MOS1_SOURCEVCRIT: return put(here->sourceVcrit);
    case MOS1_DRAINVCRIT: return put(here->drainVcrit);
    case MOS1_CD: return put(here->cd);
    case MOS1_CBS_ID: return put(here->cbs);
    case MOS1_CBD_ID: return put(here->cbd);
    case MOS1_GMBS: return put(here->gmbs);
    case MOS1_GM: return put(here->gm);
    case MOS1_GDS: return put(here->gds);
    case MOS1_GBD: return put(here->gbd);
    case MOS1_GBS: return put(here->gbs);
    case MOS1_CAPBD: return put(here->capbd);
    case MOS1_CAPBS: return put(here->capbs);
    case MOS1_CAPZEROBIASBD: return put(here->Cbd);
    case MOS1_CAPZEROBIASBDSW: return put(here->Cbdsw);
    case MOS1_CAPZEROBIASBS: return put(here->Cbs);
    case MOS1_CAPZEROBIASBSSW: return put(here->Cbssw);
    // The load stores these voltages already multiplied by the polarity: at type -1, a gate 2 V
    // below its source reads as +2. It stores von and vdsat the other way, with the polarity
    // applied to the device's own value.
    case MOS1_VBD: return put(state(MOS_VBD));
    case MOS1_VBS: return put(state(MOS_VBS));
    case MOS1_VGS: return put(state(MOS_VGS));
    case MOS1_VDS: return put(state(MOS_VDS));
    // This is the Meyer half-capacitance as the load stores it, without the overlap; a time step
    // adds the halves of two points and then the overlap.
    case MOS1_CAPGS: return put(state(MOS_CAPGS));
    case MOS1_QGS: return put(state(MOS_QGS));
    case MOS1_CQGS: return put(state(MOS_CQGS));
    case MOS1_CAPGD: return put(state(MOS_CAPGD));
    case MOS1_QGD: return put(state(MOS_QGD));
    case MOS1_CQGD: return put(state(MOS_CQGD));
    case MOS1_CAPGB: return put(state(MOS_CAPGB));
    case MOS1_QGB: return put(state(MOS_QGB));
    case MOS1_CQGB: return put(state(MOS_CQGB));
    case MOS1_QBD: return put(state(MOS_QBD));
    case MOS1_CQBD: return put(state(MOS_CQBD));
    case MOS1_QBS: return put(state(MOS_QBS));
    case MOS1_CQBS: return put(state(MOS_CQBS));
    case MOS1_CB:
    case MOS1_CG:
    case MOS1_CS:
    case MOS1_POWER: {
        if (!ckt) return E_BADPARM;
        if (ckt->runningAnalysis & RUN_AC) return mos_refuse_in_ac(id == MOS1_POWER ? 112 : 111, routine);
        // The operating point before a transient is left out, since the load integrates no gate
        // charges there.
        const bool tranRun = (ckt->runningAnalysis & RUN_TRAN) && !(ckt->mode & MODE_TRANOP);
        const double gq = tranRun ? state(MOS_CQGS) + state(MOS_CQGD) + state(MOS_CQGB) : 0.0;
        // cbd and cbs already contain the junction charge currents in a transient, so just the
        // gate-to-bulk charge current is added here.
        const double ib = here->cbd + here->cbs - state(MOS_CQGB);
        const bool dcLike = (ckt->runningAnalysis & (RUN_DCOP | RUN_DCTRANCURVE)) || (ckt->mode & MODE_TRANOP);
        const double ig = dcLike ? 0.0 : state(MOS_CQGB) + state(MOS_CQGD) + state(MOS_CQGS);
        // The source takes the negative sum of the other three, so cd + ib + gq + is = 0. With cd
        // = 1e-3, gq = 3e-6 and no bulk current, is = -1.003e-3.
        const double is = -here->cd - here->cbd - here->cbs + state(MOS_CQGB) - gq;
        if (id == MOS1_CB) return put(ib);
        if (id == MOS1_CG) return put(ig);
        if (id == MOS1_CS) return put(is);
        const double *v = ckt->rhsOld;
        if (!v) return put(0.0);
        // Uses the outer nodes, not the primed ones, so the loss in the series resistances is
        // included. As the currents sum to zero, a shift common to all four voltages cancels.
        return put(here->cd * v[inst->nodes[0]] + ib * v[inst->nodes[3]] + gq * v[inst->nodes[1]] +
                   is * v[inst->nodes[2]]);
    }
    default:
        if (id >= MOS1_L_SENS_REAL && id <= MOS1_W_SENS_DC) return OK;  // no sensitivity: value untouched
        return E_BADPARM;
    }
}
