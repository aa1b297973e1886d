// Setting and asking the lossy transmission line's instance and model parameters.
#include "devices/elements/ltra/ltradefs.h"

namespace {

// Moves parameter values between the simulator's ParmValue and the line's instance and model
// records. Real-valued parameters go through two tables that pair an id with a member pointer, so
// the set and ask routines share one lookup and reach the same field. Ids outside the tables are
// handled by separate tests or a switch, and an id that neither path knows gives E_BADPARM.
// Setting a model value can also raise a given bit, which the set-up pass reads to decide whether
// a default is needed.
struct InstanceBinding {
    int id;
    double LTRAinstance::*field;
};

const InstanceBinding instance_bindings[] = {
    {LTRA_V1, &LTRAinstance::v1},
    {LTRA_I1, &LTRAinstance::i1},
    {LTRA_V2, &LTRAinstance::v2},
    {LTRA_I2, &LTRAinstance::i2},
};

// One binding from id to real field and given bit, shared by mParam and mAsk.
struct ModelBinding {
    int id;
    double LTRAmodel::*field;
    // Bit ORed into the model's given mask. It is 0 for the two compaction tolerances: set-up
    // recognises those as unset by the value 0.0, so setting 0 asks for the default.
    uint32_t given;
};

const ModelBinding model_bindings[] = {
    {LTRA_MOD_R, &LTRAmodel::r, LTRA_MOD_GIVEN_R},
    {LTRA_MOD_L, &LTRAmodel::l, LTRA_MOD_GIVEN_L},
    {LTRA_MOD_G, &LTRAmodel::g, LTRA_MOD_GIVEN_G},
    {LTRA_MOD_C, &LTRAmodel::c, LTRA_MOD_GIVEN_C},
    {LTRA_MOD_LEN, &LTRAmodel::len, LTRA_MOD_GIVEN_LEN},
    {LTRA_MOD_RELTOL, &LTRAmodel::rel, LTRA_MOD_GIVEN_REL},
    {LTRA_MOD_ABSTOL, &LTRAmodel::abs, LTRA_MOD_GIVEN_ABS},
    {LTRA_MOD_RELTOL_COMPACT, &LTRAmodel::compactrel, 0},
    {LTRA_MOD_ABSTOL_COMPACT, &LTRAmodel::compactabs, 0},
};

// Linear search returning a pointer into the static table, or null when no row has the id. N is
// deduced from the array, so a new row needs no count to be updated.
template <typename Row, size_t N> const Row *find_binding(const Row (&rows)[N], int id)
{
    for (const Row &b : rows)
        if (b.id == id) return &b;
    return nullptr;
}

}  // namespace

ErrorCode LTRAparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<LTRAinstance *>(inst);
    if (const InstanceBinding *b = find_binding(instance_bindings, id)) {
        here->*b->field = value->rValue;
        return OK;
    }
    return id == LTRA_IC ? elem_line_ic(here, value) : E_BADPARM;
}

ErrorCode LTRAmParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<LTRAmodel *>(inModel);
    if (const ModelBinding *b = find_binding(model_bindings, id)) {
        model->*b->field = value->rValue;
        model->given |= b->given;
        return OK;
    }
    switch (id) {
    case LTRA_MOD_LTRA:
    case LTRA_MOD_TRUNCNR:  // accepted; no step rule uses it
        return OK;
    // The mode fields store the parameter id itself and the value is not looked at, so naming the
    // flag selects it and the last one named in a group wins.
    case LTRA_MOD_NOCONTROL: model->controlMode = id; return OK;
    case LTRA_MOD_STEPLIMIT:
    case LTRA_MOD_NOSTEPLIMIT: model->stepLimitMode = id; return OK;
    case LTRA_MOD_LININTERP:
    case LTRA_MOD_QUADINTERP:
    case LTRA_MOD_MIXEDINTERP: model->interpMode = id; return OK;
    case LTRA_MOD_TRUNCDONTCUT: model->truncDontCut = 1; return OK;
    default: return E_BADPARM;
    }
}

ErrorCode LTRAask(SimCircuit *, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<LTRAinstance *>(inst);
    if (const InstanceBinding *b = find_binding(instance_bindings, id)) {
        value->rValue = here->*b->field;
        return OK;
    }
    // The terminal ids must stay consecutive and in node order, since the offset from
    // LTRA_POS_NODE1 is the index into head.nodes: LTRA_POS_NODE1 itself reads nodes[0].
    if (id >= LTRA_POS_NODE1 && id <= LTRA_NEG_NODE2) {
        value->iValue = here->head.nodes[id - LTRA_POS_NODE1];
        return OK;
    }
    return E_BADPARM;
}

ErrorCode LTRAmAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<LTRAmodel *>(inModel);
    if (const ModelBinding *b = find_binding(model_bindings, id)) {
        value->rValue = model->*b->field;
        return OK;
    }
    // Asking for any id of a mode group returns the mode in force, not a yes or no:
    // LTRA_MOD_LININTERP on a quadratic model answers with the id LTRA_MOD_QUADINTERP.
    switch (id) {
    case LTRA_MOD_LTRA: value->iValue = 1; return OK;
    case LTRA_MOD_NOCONTROL: value->iValue = model->controlMode; return OK;
    case LTRA_MOD_STEPLIMIT:
    case LTRA_MOD_NOSTEPLIMIT: value->iValue = model->stepLimitMode; return OK;
    case LTRA_MOD_LININTERP:
    case LTRA_MOD_QUADINTERP:
    case LTRA_MOD_MIXEDINTERP: value->iValue = model->interpMode; return OK;
    case LTRA_MOD_TRUNCNR: value->iValue = model->truncNR; return OK;
    case LTRA_MOD_TRUNCDONTCUT: value->iValue = model->truncDontCut; return OK;
    default: return E_BADPARM;
    }
}
