// Setting and asking the uniform RC line's instance and model parameters.
#include <cmath>

#include "devices/elements/urc/urcdefs.h"

namespace {

// Stores and reads back the values given for a URC line and its model. Model values go through one
// table, shared by URCmParam and URCmAsk, while instance values have their own switches in
// URCparam and URCask. Each value stored also raises a bit in given, and set-up reads those bits
// to decide where a default or a computed lump count is needed.
struct ModelBinding {
    int id;
    double URCmodel::*field;
    // ORed into the model's given word, so set-up can tell a value that was set, even to zero,
    // from one left out.
    uint32_t given;
};

const ModelBinding model_bindings[] = {
    {URC_MOD_K, &URCmodel::k, URC_MOD_GIVEN_K},
    {URC_MOD_FMAX, &URCmodel::fmax, URC_MOD_GIVEN_FMAX},
    {URC_MOD_RPERL, &URCmodel::rperl, URC_MOD_GIVEN_RPERL},
    {URC_MOD_CPERL, &URCmodel::cperl, URC_MOD_GIVEN_CPERL},
    {URC_MOD_ISPERL, &URCmodel::isperl, URC_MOD_GIVEN_ISPERL},
    {URC_MOD_RSPERL, &URCmodel::rsperl, URC_MOD_GIVEN_RSPERL},
};

const ModelBinding *model_binding(int id)
{
    for (const ModelBinding &b : model_bindings)
        if (b.id == id) return &b;
    return nullptr;
}

// Truncation toward zero; a count no int holds (or no number) becomes one set-up refuses.
int32_t lump_count(double value)
{
    // The test is negated so that NaN, which fails the comparison, lands here too and gets
    // URC_MAX_LUMPS + 1; 7.9 passes and becomes 7.
    if (!(std::fabs(value) < 2147483647.0)) return value < 0 ? -1 : URC_MAX_LUMPS + 1;
    return (int32_t)value;
}

}  // namespace

ErrorCode URCparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<URCinstance *>(inst);
    switch (id) {
    case URC_LEN:
        here->length = value->rValue;
        here->given |= URC_GIVEN_LEN;
        return OK;
    case URC_LUMPS:
        here->lumps = lump_count(value->rValue);
        here->given |= URC_GIVEN_LUMPS;
        return OK;
    default:
        return E_BADPARM;
    }
}

ErrorCode URCmParam(int id, ParmValue *value, Model *inModel)
{
    auto *model = reinterpret_cast<URCmodel *>(inModel);
    if (const ModelBinding *b = model_binding(id)) {
        model->*b->field = value->rValue;
        model->given |= b->given;
        return OK;
    }
    return id == URC_MOD_URC ? OK : E_BADPARM;  // "urc" only names the model type
}

ErrorCode URCask(SimCircuit *, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<URCinstance *>(inst);
    switch (id) {
    case URC_LEN: value->rValue = here->length; return OK;
    case URC_LUMPS: value->rValue = (double)here->lumps; return OK;
    case URC_POS_NODE:
    case URC_NEG_NODE:
    // Works only while the three node ids are consecutive and in the order of the terminals.
    case URC_GND_NODE: value->iValue = here->head.nodes[id - URC_POS_NODE]; return OK;
    default: return E_BADPARM;
    }
}

ErrorCode URCmAsk(SimCircuit *, Model *inModel, int id, ParmValue *value)
{
    auto *model = reinterpret_cast<URCmodel *>(inModel);
    if (const ModelBinding *b = model_binding(id)) {
        value->rValue = model->*b->field;
        return OK;
    }
    return E_BADPARM;
}
