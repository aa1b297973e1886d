// Models and instances: creation, lookup and their parameters through the device type's slots.
#include <cstdint>
#include <cstring>

#include "kernel/simiface.h"

// Makes models and instances, finds them and passes parameters to their device type. Creation
// pushes a record on the head of a linked list and enters it in a hash index on the circuit, which
// serves to detect duplicates; the find routines walk the lists instead. Names are compared as
// pointers, so callers must use one pointer per name, while parameter keywords are compared as
// text. The parameter calls reach the device's slots through type_of, which yields null for a type
// outside the table.
static DeviceType *type_of(Model *model)
{
    if (!model || model->type < 0 || model->type >= DEVcount)
        return nullptr;
    return DEVices[model->type];
}

// Open addressing over the models and instances made here, keyed by their owner (an instance's
// model; for a model the head of its type's list) and name, both compared by identity, so that a
// repeated name is found without walking a list. A slot holds only the record, its low bit set
// for a model: owner and name are read from the record itself, which keeps a large circuit's
// index at one word an entry.
struct NameIndex {
    // Zero marks a free slot.
    uintptr_t *slots;
    // Being a power of two lets a mask of capacity - 1 wrap the probe position.
    uint32_t capacity;  // a power of two
    // Grows with each entry and never falls, since no entry is taken out.
    uint32_t used;
};

// This relies on records having even addresses, which leaves the low bit free for the tag.
constexpr uintptr_t MODEL_SLOT = 1;

// The result must equal the owner given to index_record. For a model that is an address inside
// modelLists, so that array must not move while the index exists.
static const void *slot_owner(SimCircuit *ckt, uintptr_t slot)
{
    if (slot & MODEL_SLOT)
        return &ckt->modelLists[((const Model *)(slot & ~MODEL_SLOT))->type];
    return ((const Instance *)slot)->model;
}

static const void *slot_name(uintptr_t slot)
{
    if (slot & MODEL_SLOT)
        return ((const Model *)(slot & ~MODEL_SLOT))->name;
    return ((const Instance *)slot)->name;
}

// Returns the slot of the matching record or, failing that, the free slot where it belongs, so
// lookup and entry share one probe. The index must exist and have a free slot, or the loop would
// not end; index_record keeps a quarter free.
static uintptr_t *find_slot(SimCircuit *ckt, const void *owner, const void *name, uintptr_t kind)
{
    NameIndex *index = ckt->nameIndex;
    // Aligned pointers have much the same low bits, and the mask keeps only low bits; the
    // multiplications and shifts bring the high bits down so that entries spread out.
    uint64_t key = (uint64_t)(uintptr_t)owner * 0x9E3779B97F4A7C15ull ^ (uint64_t)(uintptr_t)name;
    key ^= key >> 29;
    key *= 0xBF58476D1CE4E5B9ull;
    key ^= key >> 32;
    uint32_t at = (uint32_t)key & (index->capacity - 1);
    for (;; at = (at + 1) & (index->capacity - 1)) {
        uintptr_t slot = index->slots[at];
        if (!slot || ((slot & MODEL_SLOT) == kind && slot_name(slot) == name &&
                      slot_owner(ckt, slot) == owner))
            return &index->slots[at];
    }
}

// The record of that owner and name; none when there is none (or no circuit to keep an index).
static void *find_record(SimCircuit *ckt, const void *owner, const void *name, uintptr_t kind)
{
    if (!ckt || !ckt->nameIndex)
        return nullptr;
    // A miss lands on a free slot, whose zero stays zero under the mask and comes out as null.
    return (void *)(*find_slot(ckt, owner, name, kind) & ~MODEL_SLOT);
}

// Enters a new record, doubling the slots when more than three quarters are used: with the
// mixed hash the probes stay short, and a large circuit's index half the size.
static void index_record(SimCircuit *ckt, const void *owner, const void *name, void *record,
                         uintptr_t kind)
{
    // The caller must have looked the name up and missed: entering a known one would overwrite its
    // slot and still raise the count. The index is made on first use.
    NameIndex *index = ckt->nameIndex;
    if (!index) {
        index = ckt->nameIndex = (NameIndex *)vtmem_calloc(1, sizeof(NameIndex));
        index->capacity = 64;
        index->slots = (uintptr_t *)vtmem_calloc(index->capacity, sizeof(uintptr_t));
    }
    // With 64 slots the 48th entry still fits (4 * 48 = 192, not above 192), and the 49th (196)
    // doubles them to 128 first.
    if (4 * (uint64_t(index->used) + 1) > 3 * uint64_t(index->capacity)) {  // three quarters full
        uintptr_t *old = index->slots;
        uint32_t oldCapacity = index->capacity;
        index->capacity *= 2;
        index->slots = (uintptr_t *)vtmem_calloc(index->capacity, sizeof(uintptr_t));
        // A new capacity means a new mask, so each entry is placed afresh, with owner and name
        // read back from its record. The new slots and capacity must be in place already, as
        // find_slot works on them.
        for (uint32_t i = 0; i < oldCapacity; i++)
            if (old[i])
                *find_slot(ckt, slot_owner(ckt, old[i]), slot_name(old[i]), old[i] & MODEL_SLOT) = old[i];
        vtmem_free(&old);
    }
    *find_slot(ckt, owner, name, kind) = (uintptr_t)record | kind;
    index->used++;
}

// Only the index goes; the records belong to the model lists.
void ckt_free_name_index(SimCircuit *ckt)
{
    if (!ckt || !ckt->nameIndex)
        return;
    vtmem_free(&ckt->nameIndex->slots);
    vtmem_free(&ckt->nameIndex);
}

// A name already used within the type gives E_EXISTS, but the existing model is still passed out,
// so a caller can go on with it.
ErrorCode newModel(SimCircuit *ckt, int type, Model **out, void *name)
{
    if (type < 0 || type >= ckt_type_count(ckt) || !DEVices[type])
        return E_BADPARM;
    if (Model *model = (Model *)find_record(ckt, &ckt->modelLists[type], name, MODEL_SLOT)) {
        if (out)
            *out = model;
        return E_EXISTS;
    }
    DeviceType *device = DEVices[type];
    // The device states the size of its own, larger record; a missing or too small size is raised
    // to the common part, which the code here writes to.
    size_t size = device->modelSize ? (size_t)*device->modelSize : 0;
    if (size < sizeof(Model))
        size = sizeof(Model);
    Model *model = (Model *)vtmem_calloc(1, size);
    if (!model)
        return E_NOMEM;
    // Type and name must be set for the index to work, because later probes read them from the
    // record.
    model->type = type;
    model->name = name;
    // Pushing at the head makes the list run from newest to oldest.
    model->next = ckt->modelLists[type];
    ckt->modelLists[type] = model;
    index_record(ckt, &ckt->modelLists[type], name, model, MODEL_SLOT);
    if (out)
        *out = model;
    return OK;
}

// Names need to be unique only within one model. As in newModel, a duplicate is passed out along
// with E_EXISTS. The circuit may be null here; the instance is then in its model's list but in no
// index.
ErrorCode newInstance(SimCircuit *ckt, Model *model, Instance **out, void *name)
{
    if (!model)
        return E_NOMOD;
    Instance *same = (Instance *)find_record(ckt, model, name, 0);
    if (!ckt)  // no circuit to keep an index: the model's list is all there is
        for (Instance *inst = model->instances; inst && !same; inst = inst->next)
            if (inst->name == name)
                same = inst;
    if (same) {
        if (out)
            *out = same;
        return E_EXISTS;
    }
    DeviceType *device = type_of(model);
    size_t size = device && device->instanceSize ? (size_t)*device->instanceSize : 0;
    if (size < sizeof(Instance))
        size = sizeof(Instance);
    Instance *inst = (Instance *)vtmem_calloc(1, size);
    if (!inst)
        return E_NOMEM;
    inst->model = model;
    inst->name = name;
    inst->next = model->instances;
    model->instances = inst;
    if (ckt)
        index_record(ckt, model, name, inst, 0);
    if (out)
        *out = inst;
    return OK;
}

// The slot takes its arguments in another order than this call, with the id first.
ErrorCode setInstanceParm(SimCircuit *, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    if (!inst)
        return E_NODEV;
    DeviceType *device = type_of(inst->model);
    if (!device || !device->param)
        return E_BADPARM;
    return device->param(id, value, inst, select);
}

ErrorCode askInstanceParm(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    if (!inst)
        return E_NODEV;
    DeviceType *device = type_of(inst->model);
    if (!device || !device->ask)
        return E_BADPARM;
    return device->ask(ckt, inst, id, value, select);
}

ErrorCode setModelParm(SimCircuit *, Model *model, int id, ParmValue *value)
{
    if (!model)
        return E_NOMOD;
    DeviceType *device = type_of(model);
    if (!device || !device->mParam)
        return E_BADPARM;
    return device->mParam(id, value, model);
}

ErrorCode askModelParm(SimCircuit *ckt, Model *model, int id, ParmValue *value)
{
    if (!model)
        return E_NOMOD;
    DeviceType *device = type_of(model);
    if (!device || !device->mAsk)
        return E_BADPARM;
    return device->mAsk(ckt, model, id, value);
}

static Instance *find_in_model(Model *model, void *name)
{
    for (Instance *inst = model->instances; inst; inst = inst->next)
        if (inst->name == name)
            return inst;
    return nullptr;
}

// Searches the models of one type; 0 found, 3 when the named model lacks it, 4 otherwise.
static ErrorCode find_in_type(SimCircuit *ckt, int type, Instance **out, void *name, void *modelName)
{
    for (Model *model = ckt->modelLists[type]; model; model = model->next) {
        if (modelName && model->name != modelName)
            continue;
        if (Instance *inst = find_in_model(model, name)) {
            if (out)
                *out = inst;
            return OK;
        }
        // A name occurs once within a type, so after the named model there is nothing more to
        // search.
        if (modelName)
            return E_NODEV;
    }
    return E_NOMOD;
}

// Takes the narrowest information given: an instance already in hand, then a model, then a type,
// and last a search of every type.
ErrorCode findInstance(SimCircuit *ckt, int *type, Instance **inst, void *name, Model *model, void *modelName)
{
    // A non-null *inst is accepted as the answer without a look at the name, so callers must null
    // it to get a search.
    if (inst && *inst) {
        if (type)
            *type = (*inst)->model->type;
        return OK;
    }
    if (model) {
        Instance *found = find_in_model(model, name);
        if (!found)
            return E_NODEV;
        if (inst)
            *inst = found;
        if (type)
            *type = model->type;
        return OK;
    }
    int count = ckt_type_count(ckt);
    // The type is both input and output; -1 or a null pointer asks for any type, and other values
    // outside the range are refused.
    int wanted = type ? *type : -1;
    if (wanted >= 0 && wanted < count)
        return find_in_type(ckt, wanted, inst, name, modelName);
    if (wanted != -1)
        return E_BADPARM;
    for (int t = 0; t < count; t++) {
        // Written before each search, so on a hit it already holds the right type; after a
        // complete miss it is set back to -1.
        if (type)
            *type = t;
        if (find_in_type(ckt, t, inst, name, modelName) == OK)
            return OK;
    }
    if (type)
        *type = -1;
    return E_NODEV;
}

// Follows findInstance: a preset *model is returned unchecked, and -1 or a null type searches all
// types.
ErrorCode findModel(SimCircuit *ckt, int *type, Model **model, void *name)
{
    if (model && *model) {
        if (type)
            *type = (*model)->type;
        return OK;
    }
    int count = ckt_type_count(ckt);
    int wanted = type ? *type : -1;
    if (wanted != -1 && (wanted < 0 || wanted >= count))
        return E_BADPARM;
    // One loop serves both cases: with 5 types, any type gives 0 to 4, and type 2 gives 2 to 2.
    // With no types, last is -1 and nothing is searched.
    int first = wanted == -1 ? 0 : wanted;
    int last = wanted == -1 ? count - 1 : wanted;
    for (int t = first; t <= last; t++)
        for (Model *m = ckt->modelLists[t]; m; m = m->next)
            if (m->name == name) {
                if (model)
                    *model = m;
                if (type)
                    *type = t;
                return OK;
            }
    if (type && wanted == -1)
        *type = -1;
    return E_NOMOD;
}

// Instances stay until deleteCircuit. Removing one would also mean mending the name index, where
// simply emptying a slot cuts off entries that were probed past it.
ErrorCode deleteInstance(SimCircuit *, Instance *)
{
    return E_UNSUPP;
}

ErrorCode deleteModel(SimCircuit *, Model *)
{
    return E_UNSUPP;
}

// A device without a table or count has no match here, and the first of two equal keywords wins.
static const ParmRow *find_row(const ParmRow *rows, const int *count, const char *keyword)
{
    if (!rows || !count || !keyword)
        return nullptr;
    for (int i = 0; i < *count; i++)
        if (rows[i].keyword && strcmp(rows[i].keyword, keyword) == 0)
            return &rows[i];
    return nullptr;
}

// Turns a keyword into the device's parameter id. The inst argument itself must not be null; a
// null instance behind it comes back as E_NODEV from setInstanceParm.
ErrorCode ckt_set_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt, int type, void *,
                             Instance **inst)
{
    if (type < 0 || type >= DEVcount || !DEVices[type] || !inst)
        return E_BADPARM;
    const ParmRow *row = find_row(DEVices[type]->instanceParms, DEVices[type]->instanceParmCount, keyword);
    if (!row)
        return E_BADPARM;
    return setInstanceParm(ckt, *inst, row->id, value, nullptr);
}

// The model counterpart, where a null model behind the pointer yields E_NOMOD.
ErrorCode ckt_set_model_param(const char *keyword, ParmValue *value, SimCircuit *ckt, int type, void *,
                              Model **model)
{
    if (type < 0 || type >= DEVcount || !DEVices[type] || !model)
        return E_BADPARM;
    const ParmRow *row = find_row(DEVices[type]->modelParms, DEVices[type]->modelParmCount, keyword);
    if (!row)
        return E_BADPARM;
    return setModelParm(ckt, *model, row->id, value);
}
