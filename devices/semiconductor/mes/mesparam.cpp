// Setting and asking the MES device's instance and model parameters, and release of its records.
#include "devices/semiconductor/mes/mesdefs.h"
#include "devices/elements/elemdefs.h"

// Copies parsed values into the instance and model records and reads them back by numeric id. Most
// setters also raise a bit in a given word, because the set-up pass puts a default wherever that
// bit is missing. Real-valued model parameters go through one table shared by MESmParam and
// MESmAsk, while the level and the device type, which are not doubles, have their own switch
// cases. MESask also reads state vector 0 and the previous solution vector, so some of its answers
// change as the run goes on. An id that no branch knows gives E_BADPARM.
ErrorCode MESparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<MESinstance *>(inst);
    switch (id) {
    case MES_AREA:
        here->area = value->rValue;
        here->given |= MES_GIVEN_AREA;
        return OK;
    case MES_IC_VDS:
        here->icVDS = value->rValue;
        here->given |= MES_GIVEN_ICVDS;
        return OK;
    case MES_IC_VGS:
        here->icVGS = value->rValue;
        here->given |= MES_GIVEN_ICVGS;
        return OK;
    case MES_IC:
        // The vector holds the drain-source voltage first and the gate-source voltage second. With
        // one entry, such as 3, icVDS becomes 3 and icVGS keeps its value and its given bit; any
        // other count is refused before a field is touched.
        if (value->v.numValue != 1 && value->v.numValue != 2) return E_BADPARM;
        if (value->v.numValue == 2) {
            here->icVGS = value->v.vec.rVec[1];
            here->given |= MES_GIVEN_ICVGS;
        }
        here->icVDS = value->v.vec.rVec[0];
        here->given |= MES_GIVEN_ICVDS;
        return OK;
    case MES_OFF:
        // No given bit goes with this flag, so a set-up pass cannot tell an explicit 0 from an
        // absent one.
        here->off = value->iValue;
        return OK;
    default:
        return E_BADPARM;
    }
}

namespace {

// One row ties a parameter id to a double in MESmodel and to the bit that records it as given. The
// pointer to member lets the same row serve for writing and for reading.
struct Field {
    int id;
    double MESmodel::*member;
    int word;      // 1 or 2; 0 for a derived value that is asked only
    uint32_t bit;
};

// The word column must agree with the word that apply_defaults tests for the same parameter. If
// the two differ, a value set by the user is overwritten by its default at set-up. The last four
// rows have word 0 because MEStemp computes them.
const Field fields[] = {
    {MES_MOD_VTO, &MESmodel::vto, 1, MES_G1_VTO},
    {MES_MOD_ALPHA, &MESmodel::alpha, 1, MES_G1_ALPHA},
    {MES_MOD_BETA, &MESmodel::beta, 1, MES_G1_BETA},
    {MES_MOD_LAMBDA, &MESmodel::lambda, 1, MES_G1_LAMBDA},
    {MES_MOD_B, &MESmodel::b, 1, MES_G1_B},
    {MES_MOD_RD, &MESmodel::rd, 1, MES_G1_RD},
    {MES_MOD_RS, &MESmodel::rs, 1, MES_G1_RS},
    {MES_MOD_CGS, &MESmodel::cgs, 1, MES_G1_CGS},
    {MES_MOD_CGD, &MESmodel::cgd, 1, MES_G1_CGD},
    {MES_MOD_PB, &MESmodel::pb, 1, MES_G1_PB},
    {MES_MOD_IS, &MESmodel::is, 1, MES_G1_IS},
    {MES_MOD_FC, &MESmodel::fc, 1, MES_G1_FC},
    {MES_MOD_KF, &MESmodel::kf, 1, MES_G1_KF},
    {MES_MOD_AF, &MESmodel::af, 1, MES_G1_AF},
    {MES_MOD_A, &MESmodel::a, 1, MES_G1_A},
    {MES_MOD_C, &MESmodel::c, 1, MES_G1_C},
    {MES_MOD_MA, &MESmodel::ma, 1, MES_G1_MA},
    {MES_MOD_MB, &MESmodel::mb, 1, MES_G1_MB},
    {MES_MOD_N, &MESmodel::n, 1, MES_G1_N},
    {MES_MOD_EC, &MESmodel::ec, 1, MES_G1_EC},
    {MES_MOD_MEC, &MESmodel::mec, 1, MES_G1_MEC},
    {MES_MOD_VPOLY, &MESmodel::vpoly, 1, MES_G1_VPOLY},
    {MES_MOD_MVPOLY, &MESmodel::mvpoly, 1, MES_G1_MVPOLY},
    {MES_MOD_VSAT, &MESmodel::vsat, 1, MES_G1_VSAT},
    {MES_MOD_MVSAT, &MESmodel::mvsat, 1, MES_G1_MVSAT},
    {MES_MOD_LENGTH, &MESmodel::length, 1, MES_G1_LENGTH},
    {MES_MOD_MVTO, &MESmodel::mvto, 2, MES_G2_MVTO},
    {MES_MOD_GAMMA, &MESmodel::gamma, 1, MES_G1_GAMMA},
    {MES_MOD_MGAMMA, &MESmodel::mgamma, 2, MES_G2_MGAMMA},
    {MES_MOD_ETA, &MESmodel::eta, 1, MES_G1_ETA},
    {MES_MOD_VGG, &MESmodel::vgg, 1, MES_G1_VGG},
    {MES_MOD_MVGG, &MESmodel::mvgg, 1, MES_G1_MVGG},
    {MES_MOD_MALPHA, &MESmodel::malpha, 1, MES_G1_MALPHA},
    {MES_MOD_META, &MESmodel::meta, 2, MES_G2_META},
    {MES_MOD_MLAMBDA, &MESmodel::mlambda, 2, MES_G2_MLAMBDA},
    {MES_MOD_MLINPOW, &MESmodel::mlinpow, 2, MES_G2_MLINPOW},
    {MES_MOD_LINPOW, &MESmodel::linpow, 2, MES_G2_LINPOW},
    {MES_MOD_CGSP, &MESmodel::cgsp, 2, MES_G2_CGSP},
    {MES_MOD_CGDP, &MESmodel::cgdp, 2, MES_G2_CGDP},
    {MES_MOD_GD, &MESmodel::gd, 0, 0},
    {MES_MOD_GS, &MESmodel::gs, 0, 0},
    {MES_MOD_DEPLETIONCAP, &MESmodel::deplCap, 0, 0},
    {MES_MOD_VCRIT, &MESmodel::vcrit, 0, 0},
};

// Linear search; the ids may stand in any order, and the first matching row wins. A null result
// sends the caller on to its own switch.
const Field *find_field(int id)
{
    for (const Field &f : fields)
        if (f.id == id) return &f;
    return nullptr;
}

}  // namespace

ErrorCode MESmParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<MESmodel *>(inModel);
    // A derived row has word 0 and fails this test, so an attempt to set gd, gs, deplCap or vcrit
    // falls through to the switch and ends as E_BADPARM.
    if (const Field *f = find_field(id); f && f->word) {
        model->*f->member = value->rValue;
        (f->word == 1 ? model->given1 : model->given2) |= f->bit;
        return OK;
    }
    switch (id) {
    case MES_MOD_LEVEL:
        model->level = value->iValue;
        model->given2 |= MES_G2_LEVEL;
        return OK;
    case MES_MOD_NMF:
    case MES_MOD_PMF:
    case MES_MOD_NHT:
    case MES_MOD_PHT:
        // A type word with value 0 is accepted and changes nothing. Otherwise the polarity and the
        // HEMT bit are set together, so the last type word given decides both: nht followed by pmf
        // leaves type -1 with the HEMT bit cleared.
        if (value->iValue) {
            model->type = (id == MES_MOD_NMF || id == MES_MOD_NHT) ? 1 : -1;
            if (id == MES_MOD_NHT || id == MES_MOD_PHT)
                model->given1 |= MES_G1_HEMT;
            else
                model->given1 &= ~MES_G1_HEMT;
        }
        return OK;
    default:
        return E_BADPARM;
    }
}

// Answers come from three places: the instance record, state vector 0 at the instance's offset,
// and the previous solution for node voltages. A missing circuit or vector reads as 0 instead of
// failing.
ErrorCode MESask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<MESinstance *>(inst);
    const double *s0 = ckt ? ckt->states[0] : nullptr;
    const int q = inst->stateOffset;
    // state values before the first set-up read as 0
    auto state = [&](int slot) { return s0 ? s0[q + slot] : 0.0; };
    // The state ids form one block in the same order as the state slots, so the distance from the
    // first id is the slot number. Inserting an id or a slot on one side alone shifts every later
    // answer.
    if (id >= MES_STATE_FIRST && id <= MES_STATE_LAST) {
        value->rValue = state(id - MES_STATE_FIRST);
        return OK;
    }
    switch (id) {
    case MES_AREA: value->rValue = here->area; return OK;
    case MES_IC_VDS: value->rValue = here->icVDS; return OK;
    case MES_IC_VGS: value->rValue = here->icVGS; return OK;
    case MES_OFF: value->iValue = here->off; return OK;
    case MES_DRAINNODE: value->iValue = inst->nodes[0]; return OK;
    case MES_GATENODE: value->iValue = inst->nodes[1]; return OK;
    case MES_SOURCENODE: value->iValue = inst->nodes[2]; return OK;
    case MES_DRAINPRIMENODE: value->iValue = here->drainPrimeNode; return OK;
    case MES_SOURCEPRIMENODE: value->iValue = here->sourcePrimeNode; return OK;
    case MES_CS:
    case MES_POWER: {
        // The refusal returns its own code for each quantity and leaves value untouched, so a
        // caller must test the result before using it.
        if (ckt && (ckt->runningAnalysis & RUN_AC)) {
            ckt_set_pending_message("Current and power not available in ac analysis");
            ckt_pending_routine = "MESask";
            return id == MES_CS ? 111 : 112;
        }
        const double cd = state(MES_CD), cg = state(MES_CG);
        if (id == MES_CS) {
            // The three terminal currents sum to zero, so the source current follows from the
            // other two: cd = 2 mA and cg = 0.5 mA give -2.5 mA.
            value->rValue = -(cd + cg);
        } else {
            const double *v = ckt ? ckt->rhsOld : nullptr;
            auto volt = [&](int node) { return v ? v[node] : 0.0; };
            // Sum of terminal voltage times terminal current, taken at the external nodes, so the
            // loss in the series resistances is included. With cd = 2 mA, cg = 0.5 mA and drain,
            // gate and source at 3 V, 1 V and 0 V it is 6 + 0.5 - 0 = 6.5 mW.
            value->rValue = cd * volt(inst->nodes[0]) + cg * volt(inst->nodes[1]) -
                            (cd + cg) * volt(inst->nodes[2]);
        }
        return OK;
    }
    default:
        return E_BADPARM;
    }
}

ErrorCode MESmAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<MESmodel *>(inModel);
    // kf and af have no ask bit in their rows and are not answered here either
    if (id == MES_MOD_KF || id == MES_MOD_AF) return E_BADPARM;
    // Unlike the setter, this takes rows with word 0 as well, which is how the derived values can
    // be asked.
    if (const Field *f = find_field(id)) {
        value->rValue = model->*f->member;
        return OK;
    }
    switch (id) {
    case MES_MOD_LEVEL: value->iValue = model->level; return OK;
    case MES_MOD_TYPE:
        // a HEMT model answers with the MESFET words too
        value->sValue = const_cast<char *>(model->type == 1 ? "nmf" : "pmf");
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode MESdestroy(Model **models) { return elem_destroy(models); }
