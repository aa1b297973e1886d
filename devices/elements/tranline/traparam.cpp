// Setting and asking the lossless transmission line's instance parameters.
#include "base/vtmem.h"
#include "devices/elements/tranline/tradefs.h"

namespace {

// One binding from id to field and given bit, shared by param and ask.
struct Binding {
    int id;
    // A pointer to member, so one table entry can read or write the same field in whichever
    // instance is at hand.
    double TRAinstance::*field;
    uint32_t given;
};

const Binding bindings[] = {
    {TRA_Z0, &TRAinstance::z0, TRA_GIVEN_Z0},         {TRA_TD, &TRAinstance::td, TRA_GIVEN_TD},
    {TRA_NL, &TRAinstance::nl, TRA_GIVEN_NL},         {TRA_FREQ, &TRAinstance::f, TRA_GIVEN_F},
    {TRA_V1, &TRAinstance::v1, TRA_GIVEN_V1},         {TRA_I1, &TRAinstance::i1, TRA_GIVEN_I1},
    {TRA_V2, &TRAinstance::v2, TRA_GIVEN_V2},         {TRA_I2, &TRAinstance::i2, TRA_GIVEN_I2},
    {TRA_RELTOL, &TRAinstance::rel, TRA_GIVEN_REL},   {TRA_ABSTOL, &TRAinstance::abs, TRA_GIVEN_ABS},
};

// Linear search by id; null means the id has no plain real field, and the callers then try their
// special cases.
const Binding *binding_of(int id)
{
    for (const Binding &b : bindings)
        if (b.id == id) return &b;
    return nullptr;
}

}  // namespace

ErrorCode TRAparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<TRAinstance *>(inst);
    if (const Binding *b = binding_of(id)) {
        // The given bit goes up with the value, because TRAsetup and TRAtemp overwrite some fields
        // whose bit is clear.
        here->*b->field = value->rValue;
        here->given |= b->given;
        return OK;
    }
    // The initial condition vector carries several values at once, so it cannot be a single-field
    // binding.
    return id == TRA_IC ? elem_line_ic(here, value) : E_BADPARM;
}

ErrorCode TRAask(SimCircuit *, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<TRAinstance *>(inst);
    if (const Binding *b = binding_of(id)) {
        // Reports the field as it stands, whether set or derived: with no td on the card, it holds
        // nl / f once TRAtemp has run.
        value->rValue = here->*b->field;
        return OK;
    }
    switch (id) {
    case TRA_POS_NODE1:
    case TRA_NEG_NODE1:
    case TRA_POS_NODE2:
    case TRA_NEG_NODE2:
        // The ids run consecutively in terminal order: TRA_NEG_NODE2 is 15, less 12 gives
        // nodes[3].
        value->iValue = here->head.nodes[id - TRA_POS_NODE1];
        return OK;
    case TRA_DELAY: {
        // the first historyLast numbers of the history, as they are stored
        int n = here->historyLast > 0 && here->history ? here->historyLast : 0;
        // The answer is a copy because TRAaccept shifts the history in place and may reallocate
        // it. At least one double is requested, even when n is 0.
        auto *copy = static_cast<double *>(vtmem_malloc((size_t)(n > 0 ? n : 1) * sizeof(double)));
        for (int k = 0; k < n; k++) copy[k] = here->history[k];
        value->v.numValue = n;
        value->v.vec.rVec = copy;
        return OK;
    }
    default:
        return E_BADPARM;
    }
}
