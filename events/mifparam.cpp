// Setting and asking code-model parameters and instance variables, and deleting instances and
// models with everything their records own.
#include <cstring>

#include "base/vtmem.h"
#include "events/mifdefs.h"

// Stores and reads back values through the type tables, and takes the model list apart. A set
// replaces the old elements of a parameter with new ones, and both ask routines end in give_value.
// Destruction runs downwards: MIFdestroy hands the head model to MIFmDelete, which unlinks it,
// removes its instances through MIFdelete and only then frees the parameter values that those
// instances point at. The isDefault flag decides who owns a string parameter: MIFmParam clears it
// when it stores copies, and only then are the strings released.
static bool registered(const Model *model)
{
    return model && model->type >= 0 && model->type < DEVcount && DEVices[model->type];
}

// Frees the elements of a value; strings are owned copies only once the value was set.
static void free_elements(CodeModelValue *&element, int size, bool ownedStrings)
{
    if (ownedStrings && element)
        for (int i = 0; i < size; i++)
            ckt_release(element[i].svalue);
    ckt_release(element);
}


ErrorCode MIFmParam(int id, ParmValue *value, Model *m)
{
    if (!registered(m))
        return E_BADPARM;
    CodeModelModel *model = (CodeModelModel *)m;
    if (id < 0 || id >= model->paramCount)
        return E_BADPARM;
    const DeviceType *device = DEVices[m->type];
    uint32_t type = device->modelParms[id].type;
    uint32_t base = type & 0xff;
    // Checked before anything is freed, so a rejected type leaves the old value whole.
    if (base != PV_FLAG && base != PV_INTEGER && base != PV_REAL && base != PV_COMPLEX && base != PV_STRING)
        return E_BADPARM;

    CodeModelParamValue *param = model->param[id];
    int oldType = mif_param_info(device)[id].dataType;
    // Has to read isDefault before the next line clears it: default strings are not owned here and
    // must not be released.
    free_elements(param->element, param->size, !param->isDefault && oldType == MIF_STRING);
    param->isDefault = 0;
    bool array = (type & PV_VECTOR) != 0;
    int count = array ? value->v.numValue : 1;
    if (count < 0)
        count = 0;
    // A vector with no values is stored as size 0 with a null element pointer.
    param->size = count;
    param->element = count ? (CodeModelValue *)vtmem_calloc((size_t)count, sizeof(CodeModelValue)) : nullptr;
    for (int i = 0; i < count; i++) {
        CodeModelValue &cell = param->element[i];
        switch (base) {
        case PV_FLAG:
        case PV_INTEGER: cell.ivalue = array ? value->v.vec.iVec[i] : value->iValue; break;
        case PV_REAL: cell.rvalue = array ? value->v.vec.rVec[i] : value->rValue; break;
        case PV_COMPLEX: {
            const ParmComplex &c = array ? value->v.vec.cVec[i] : value->cValue;
            cell.cvalue = {c.real, c.imag};
            break;
        }
        // Only strings reach this, as the type was checked above. They are copied so that the
        // parameter does not depend on the caller's buffer.
        default: cell.svalue = MIFcopy_string(array ? value->v.vec.sVec[i] : value->sValue); break;
        }
    }
    return OK;
}

// A value handed out by ask: scalars as they are, arrays and strings as new copies.
static ErrorCode give_value(uint32_t type, const CodeModelValue *element, int count, ParmValue *out)
{
    uint32_t base = type & 0xff;
    if (base != PV_FLAG && base != PV_INTEGER && base != PV_REAL && base != PV_COMPLEX && base != PV_STRING)
        return E_BADPARM;
    if (!(type & PV_VECTOR)) {
        // A scalar needs a value to hand out, whereas an empty array below is a valid answer with
        // count 0.
        if (count < 1 || !element)
            return E_BADPARM;
        switch (base) {
        case PV_FLAG:
        case PV_INTEGER: out->iValue = element->ivalue; break;
        case PV_REAL: out->rValue = element->rvalue; break;
        case PV_COMPLEX: out->cValue = {element->cvalue.real, element->cvalue.imag}; break;
        default: out->sValue = MIFcopy_string(element->svalue); break;
        }
        return OK;
    }
    if (count < 0)
        count = 0;
    out->v.numValue = count;
    out->v.vec.rVec = nullptr;
    if (count == 0)
        return OK;
    switch (base) {
    case PV_FLAG:
    case PV_INTEGER:
        out->v.vec.iVec = (int32_t *)vtmem_calloc((size_t)count, sizeof(int32_t));
        for (int i = 0; i < count; i++)
            out->v.vec.iVec[i] = element[i].ivalue;
        break;
    case PV_REAL:
        out->v.vec.rVec = (double *)vtmem_calloc((size_t)count, sizeof(double));
        for (int i = 0; i < count; i++)
            out->v.vec.rVec[i] = element[i].rvalue;
        break;
    case PV_COMPLEX:
        out->v.vec.cVec = (ParmComplex *)vtmem_calloc((size_t)count, sizeof(ParmComplex));
        for (int i = 0; i < count; i++)
            out->v.vec.cVec[i] = {element[i].cvalue.real, element[i].cvalue.imag};
        break;
    default:
        out->v.vec.sVec = (char **)vtmem_calloc((size_t)count, sizeof(char *));
        for (int i = 0; i < count; i++)
            out->v.vec.sVec[i] = MIFcopy_string(element[i].svalue);
        break;
    }
    return OK;
}

ErrorCode MIFask(SimCircuit *, Instance *in, int id, ParmValue *value, ParmValue *)
{
    CodeModelInstance *inst = (CodeModelInstance *)in;
    if (!inst || !registered(inst->model))
        return E_BADPARM;
    // Variable ids follow on from the parameter ids: with 4 parameters, id 4 is variable 0, while
    // id 3 gives -1 and is refused.
    int index = id - ((CodeModelModel *)inst->model)->paramCount;
    const DeviceType *device = DEVices[inst->model->type];
    int rows = device->instanceParmCount ? *device->instanceParmCount : 0;
    // Two upper limits, because the index is used both in the instance's array and in the type's
    // table.
    if (index < 0 || index >= inst->instVarCount || index >= rows)
        return E_BADPARM;
    const CodeModelInstVarValue *var = inst->instVar[index];
    return give_value(device->instanceParms[index].type, var->element, var->size, value);
}

ErrorCode MIFmAsk(SimCircuit *, Model *m, int id, ParmValue *value)
{
    if (!registered(m))
        return E_BADPARM;
    CodeModelModel *model = (CodeModelModel *)m;
    const DeviceType *device = DEVices[m->type];
    int rows = device->modelParmCount ? *device->modelParmCount : 0;
    if (id < 0 || id >= model->paramCount || id >= rows)
        return E_BADPARM;
    const CodeModelParamValue *param = model->param[id];
    return give_value(device->modelParms[id].type, param->element, param->size, value);
}

static void free_port(CodeModelInstance *inst, CodeModelPort *&port, bool partials)
{
    // Each of the three arrays holds one block per connection, which must go before the arrays
    // themselves. The caller sets partials only for output connections of analog instances.
    if (partials && port->partial) {
        for (int i = 0; i < inst->connCount; i++) {
            ckt_release(port->partial[i]);
            ckt_release(port->acGain[i]);
            ckt_release(port->partialElements[i]);
        }
    }
    ckt_release(port->partial);
    ckt_release(port->acGain);
    ckt_release(port->partialElements);
    vtmem_free(&port);
}

// Leaves inst->param alone, since the model owns it and its other instances share it.
static void free_instance(CodeModelInstance *&inst)
{
    for (int c = 0; c < inst->connCount; c++) {
        CodeModelConnection *conn = inst->conn[c];
        for (int p = 0; p < conn->size; p++)
            free_port(inst, conn->port[p], conn->isOutput && inst->analog);
        ckt_release(conn->port);
        vtmem_free(&inst->conn[c]);
    }
    ckt_release(inst->conn);
    for (int v = 0; v < inst->instVarCount; v++) {
        ckt_release(inst->instVar[v]->element);
        vtmem_free(&inst->instVar[v]);
    }
    ckt_release(inst->instVar);
    mif_free_state_lists(inst);
    ckt_release(inst->extra);
    inst->extraCount = 0;
    // Runs after the connection, variable and state records are gone, so the callback can work
    // with its argument but not with those.
    if (inst->cleanup) {
        inst->cleanup(inst->cleanupArg);
        inst->cleanup = nullptr;
    }
    vtmem_free(&inst);
}

ErrorCode MIFdelete(Model *models, void *name, Instance **target)
{
    for (Model *m = models; m; m = m->next) {
        Instance **link = &m->instances;
        for (; *link; link = &(*link)->next) {
            // Names are compared as pointers, so equal text at another address does not match. A
            // given target matches whatever its name.
            if ((*link)->name != name && !(target && *link == *target))
                continue;
            // Unlinked before it is freed, as the list continues through its next pointer.
            CodeModelInstance *inst = (CodeModelInstance *)*link;
            *link = (*link)->next;
            free_instance(inst);
            return OK;
        }
    }
    return E_NODEV;
}

ErrorCode MIFmDelete(Model **models, void *name, Model *target)
{
    Model **link = models;
    while (*link && (*link)->name != name && *link != target)
        link = &(*link)->next;
    if (!*link)
        return E_NOMOD;
    CodeModelModel *model = (CodeModelModel *)*link;
    *link = model->head.next;
    while (model->head.instances) {
        Instance *first = model->head.instances;
        // Passing the model itself as the list makes its first instance the immediate match, so
        // the loop takes one off each round.
        MIFdelete(&model->head, first->name, &first);
    }
    // Without a registered type nothing tells which parameters hold strings, so none are released
    // as such.
    const CodeModelParamInfo *infos = registered(&model->head) ? mif_param_info(DEVices[model->head.type]) : nullptr;
    for (int p = 0; p < model->paramCount; p++) {
        CodeModelParamValue *param = model->param[p];
        bool owned = infos && !param->isDefault && infos[p].dataType == MIF_STRING;
        free_elements(param->element, param->size, owned);
        vtmem_free(&model->param[p]);
    }
    ckt_release(model->param);
    vtmem_free(&model);
    return OK;
}

ErrorCode MIFdestroy(Model **models)
{
    // The head matches at once in MIFmDelete, so each round shortens the list by one until it is
    // empty.
    while (*models)
        MIFmDelete(models, (*models)->name, *models);
    return OK;
}
