// Recording device types and a circuit fixture for the card-parser tests: every parameter a
// parser sets is kept in the instance or model record, so a test reads back what the card said.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/vtmem.h"
#include "inptest.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/simiface.h"

namespace inpfake {

// One parameter as a parser set it. For a real vector, read the numbers from vector: the array
// that value pointed to is freed as soon as the setting is recorded.
struct Setting {
    int id;
    ParmValue value;
    std::vector<double> vector;  // a real vector's values
};

// The settings array is allocated once at this size and does not grow, so a seventeenth set on one
// instance or model returns E_NOMEM.
constexpr int MAX_SETTINGS = 16;

// head must stay the first member, because pointers are cast between Instance and FakeInstance.
// count and settings must start as zero and null: record() allocates on a null pointer and appends
// at count.
struct FakeInstance {
    Instance head;
    int count;
    Setting *settings;  // MAX_SETTINGS entries
};

// The model's counterpart of FakeInstance, with the same layout rule and the same need for a
// zeroed start.
struct FakeModel {
    Model head;
    int count;
    Setting *settings;
};

// Appends one setting for fake_param and fake_mparam. The type comes from the parameter row, since
// the value itself does not say which union member is in use. Setting an id twice adds a second
// entry, and find_setting picks between them.
inline ErrorCode record(Setting *&settings, int &count, int id, ParmValue *value, uint32_t type)
{
    if (!settings)
        settings = new Setting[MAX_SETTINGS];
    if (count >= MAX_SETTINGS)
        return E_NOMEM;
    Setting &s = settings[count++];
    s.id = id;
    s.value = *value;
    // The mask strips access bits such as PV_SET and PV_ASK, so a row declared IP | PV_VECTOR |
    // PV_REAL still compares equal here.
    if ((type & PV_KINDMASK) == (PV_VECTOR | PV_REAL)) {
        s.vector.assign(value->v.vec.rVec, value->v.vec.rVec + value->v.numValue);
        vtmem_free(&value->v.vec.rVec);
    } else if ((type & PV_KINDMASK) == PV_STRING) {
        vtmem_free(&value->sValue);  // the fake keeps no strings
        // s.value was copied before the string was freed, so its pointer is cleared to keep a test
        // from reading released memory.
        s.value.sValue = nullptr;
    }
    return OK;
}

// Returns 0 for an id without a row, which the callers turn into E_BADPARM. This works because the
// registered rows all carry at least PV_SET, so a real row is never 0.
inline uint32_t row_type(const ParmRow *rows, int count, int id)
{
    for (int i = 0; i < count; i++)
        if (rows[i].id == id)
            return rows[i].type;
    return 0;
}

// One fake type: its tables and record; the routines find the record by the model's type.
struct FakeType {
    // DEVices holds the address of this record, and the record points back at the counts, sizes
    // and rows below. A FakeType must therefore stay where it was allocated.
    DeviceType record;
    int terminals;
    int instanceRows;
    int modelRows;
    int instanceSize = (int)sizeof(FakeInstance);
    int modelSize = (int)sizeof(FakeModel);
    std::vector<ParmRow> instanceParms;
    std::vector<ParmRow> modelParms;
};

// The list lives until the program ends and is shared by the tests of one process. Holding
// pointers lets the vector grow without moving a FakeType that DEVices refers to.
inline std::vector<std::unique_ptr<FakeType>> &types()
{
    static std::vector<std::unique_ptr<FakeType>> all;
    return all;
}

// Matches by address, so it gives null for a slot holding a device type that is not a fake. The
// parameter routines use the result unchecked and so rely on SetUp having filled the table with
// fakes.
inline FakeType *type_of(int index)
{
    for (auto &t : types())
        if (&t->record == DEVices[index])
            return t.get();
    return nullptr;
}

// One routine serves the fake types in common: the instance's model gives the type index, and that
// leads to the rows that say how to store the value.
inline ErrorCode fake_param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    FakeType *t = type_of(inst->model->type);
    uint32_t type = row_type(t->instanceParms.data(), t->instanceRows, id);
    if (!type)
        return E_BADPARM;
    FakeInstance *f = (FakeInstance *)inst;
    return record(f->settings, f->count, id, value, type);
}

inline ErrorCode fake_mparam(int id, ParmValue *value, Model *model)
{
    FakeType *t = type_of(model->type);
    uint32_t type = row_type(t->modelParms.data(), t->modelRows, id);
    if (!type)
        return E_BADPARM;
    FakeModel *f = (FakeModel *)model;
    return record(f->settings, f->count, id, value, type);
}

// Frees a whole chain of models with their instances. Each next pointer is read before its record
// is freed. The settings came from new[] and go back through delete[], while the records
// themselves go through vtmem_free.
inline ErrorCode fake_destroy(Model **models)
{
    Model *model = *models;
    while (model) {
        Model *nextModel = model->next;
        Instance *inst = model->instances;
        while (inst) {
            Instance *nextInst = inst->next;
            delete[] ((FakeInstance *)inst)->settings;
            vtmem_free(&inst);
            inst = nextInst;
        }
        delete[] ((FakeModel *)model)->settings;
        vtmem_free(&model);
        model = nextModel;
    }
    *models = nullptr;
    return OK;
}

// The caller owns the result. The name is kept as a pointer, not copied, so it must outlive the
// type; string literals do.
inline FakeType *make_type(const char *name, int terminals, std::vector<ParmRow> instanceParms,
                           std::vector<ParmRow> modelParms)
{
    FakeType *t = new FakeType();
    t->terminals = terminals;
    t->instanceParms = std::move(instanceParms);
    t->modelParms = std::move(modelParms);
    // The counts and the data() pointers are taken from the members after the move, since the
    // parameters no longer hold the rows.
    t->instanceRows = (int)t->instanceParms.size();
    t->modelRows = (int)t->modelParms.size();
    DeviceType &r = t->record;
    r.name = name;
    r.description = name;
    r.terminalCount = &t->terminals;
    r.instanceParmCount = &t->instanceRows;
    r.instanceParms = t->instanceParms.data();
    r.modelParmCount = &t->modelRows;
    r.modelParms = t->modelParms.data();
    r.param = fake_param;
    r.mParam = fake_mparam;
    r.destroy = fake_destroy;
    r.instanceSize = &t->instanceSize;
    r.modelSize = &t->modelSize;
    return t;
}

constexpr uint32_t IP = PV_SET | PV_ASK;

// The device types the parser tests know; types absent from it give "not supported".
inline void register_types()
{
    // The types outlast a single test, so the first SetUp builds them and later ones reuse them.
    if (types().empty()) {
        // Ids need to be unique only within one table, as instance and model rows are searched
        // separately. The order here becomes the order in DEVices: Resistor gets index 0,
        // Capacitor 1, Diode 8.
        FakeType *made[] = {
            make_type("Resistor", 2, {{"resistance", 1, IP | PV_REAL, ""}, {"temp", 2, IP | PV_REAL, ""},
                                      {"l", 3, IP | PV_REAL, ""}},
                      {{"rsh", 101, IP | PV_REAL, ""}, {"r", 102, PV_SET | PV_FLAG, ""}}),
            make_type("Capacitor", 2, {{"capacitance", 1, IP | PV_REAL, ""}, {"ic", 2, IP | PV_REAL, ""}},
                      {{"cj", 101, IP | PV_REAL, ""}, {"c", 102, PV_SET | PV_FLAG, ""}}),
            make_type("Inductor", 2, {{"inductance", 1, IP | PV_REAL, ""}}, {}),
            make_type("mutual", 0, {{"inductor1", 1, IP | PV_INSTANCE, ""}, {"inductor2", 2, IP | PV_INSTANCE, ""},
                                    {"coefficient", 3, IP | PV_REAL, ""}}, {}),
            make_type("Vsource", 2, {{"dc", 1, IP | PV_REAL, ""}, {"ac", 2, IP | PV_VECTOR | PV_REAL, ""},
                                     {"pulse", 3, IP | PV_VECTOR | PV_REAL, ""}}, {}),
            make_type("Isource", 2, {{"dc", 1, IP | PV_REAL, ""}}, {}),
            make_type("VCVS", 4, {{"gain", 1, IP | PV_REAL, ""}}, {}),
            make_type("CCCS", 2, {{"gain", 1, IP | PV_REAL, ""}, {"control", 2, IP | PV_INSTANCE, ""}}, {}),
            make_type("Diode", 2, {{"area", 1, IP | PV_REAL, ""}, {"off", 2, PV_SET | PV_FLAG, ""}},
                      {{"is", 101, IP | PV_REAL, ""}, {"d", 102, PV_SET | PV_FLAG, ""}}),
            make_type("BJT", 4, {{"area", 1, IP | PV_REAL, ""}},
                      {{"npn", 101, PV_SET | PV_FLAG, ""}, {"pnp", 102, PV_SET | PV_FLAG, ""},
                       {"bf", 103, IP | PV_REAL, ""}}),
            make_type("Mos1", 4, {{"l", 1, IP | PV_REAL, ""}, {"w", 2, IP | PV_REAL, ""}},
                      {{"nmos", 101, PV_SET | PV_FLAG, ""}, {"vto", 102, IP | PV_REAL, ""},
                       {"pmos", 104, PV_SET | PV_FLAG, ""}}),
            make_type("Mos3", 4, {{"l", 1, IP | PV_REAL, ""}, {"w", 2, IP | PV_REAL, ""}},
                      {{"nmos", 101, PV_SET | PV_FLAG, ""}, {"vto", 102, IP | PV_REAL, ""},
                       {"level", 103, IP | PV_INTEGER, ""}, {"pmos", 104, PV_SET | PV_FLAG, ""}}),
            make_type("CSwitch", 2, {{"control", 1, IP | PV_INSTANCE, ""}, {"on", 2, PV_SET | PV_FLAG, ""}},
                      {{"csw", 101, PV_SET | PV_FLAG, ""}, {"it", 102, IP | PV_REAL, ""}}),
        };
        for (FakeType *t : made)
            types().emplace_back(t);
    }
}

// The comparison is exact, case included: "mutual" is found, "Mutual" gives -1.
inline int type_index(const char *name)
{
    for (int i = 0; i < DEVcount; i++)
        if (DEVices[i] && strcmp(DEVices[i]->name, name) == 0)
            return i;
    return -1;
}

// Searches backwards so that the last set wins: if id 1 was recorded as 5 and then as 7, the entry
// with 7 is returned. A count of 0 never touches settings, which may then be null.
inline const Setting *find_setting(const Setting *settings, int count, int id)
{
    for (int i = count - 1; i >= 0; i--)
        if (settings[i].id == id)
            return &settings[i];
    return nullptr;
}

// A fresh circuit with the fake types registered, its tables and a task.
class Circuit : public testing::Test {
protected:
    // Swaps the global device table for the fakes, after saving everything TearDown has to put
    // back. The table and both counts are in place before the circuit is created.
    void SetUp() override
    {
        memcpy(savedDevices_, DEVices, sizeof savedDevices_);
        savedCount_ = DEVcount;
        savedSimCount_ = ckt_simulator.numDevices;
        savedCurrent_ = ft_curckt;
        ft_curckt = nullptr;
        register_types();
        // Slots from the new DEVcount upward keep their former contents, so a scan of the table
        // must stop at DEVcount.
        DEVcount = 0;
        for (auto &t : types())
            DEVices[DEVcount++] = &t->record;
        ckt_simulator.numDevices = DEVcount;
        ASSERT_EQ(ckt_simulator.CKTinit(&ckt), OK);
        tables = inp_new_tables(64);
        char *name = dup_string("default");
        // The name is passed by address, so the pointer to use afterwards is the one this call
        // leaves in it.
        inp_insert_name(&name, tables);
        ASSERT_EQ(ckt_simulator.newTask(ckt, &task, name), OK);
    }

    // The circuit was built on the fake table, so the task and circuit are deleted before the
    // saved table returns. The names are freed after the circuit that was given them.
    void TearDown() override
    {
        inp_free_models();
        for (char *text : strings)
            vtmem_free(&text);
        ckt_simulator.deleteTask(ckt, task);
        ckt_simulator.deleteCircuit(ckt);
        free_names(tables);
        inp_free_cards(&deck);
        memcpy(DEVices, savedDevices_, sizeof savedDevices_);
        DEVcount = savedCount_;
        ckt_simulator.numDevices = savedSimCount_;
        ft_curckt = savedCurrent_;
    }

public:
    // Lets code outside the fixture's class hierarchy release tables it made for itself.
    static void free_names_of(SymbolTables *tables) { free_names(tables); }

protected:
    static void free_names(SymbolTables *tables) { inp_free_tables_and_names(tables); }

    // Reads the deck text and runs both passes over the cards after the title.
    DeckCard *build(const std::string &text)
    {
        // Only the previous deck is dropped. The circuit and tables stay, so a second build in one
        // test adds to what the first one made.
        inp_free_cards(&deck);
        deck = inptest::read_deck(text);
        // Models are gathered before the element cards are parsed, so a card can name a model that
        // stands further down the deck.
        inp_parse_models(ckt, deck->next, tables);
        inp_parse_cards(ckt, deck->next, tables, task);
        inp_free_models();
        return deck;
    }

    // The error text of the card at position n of the deck (0 the title), "" when none.
    std::string error_of(int n)
    {
        // A position past the end also gives "", so an empty result does not prove that the card
        // exists.
        DeckCard *card = deck;
        for (int i = 0; i < n && card; i++)
            card = card->next;
        return card && card->errorText ? card->errorText : "";
    }

    // Gives null when the instance is not found. The lookup enters the name into the tables first,
    // so asking for an unknown name leaves it there. The cast holds because the circuit's device
    // types are fakes.
    FakeInstance *instance(const char *name)
    {
        int type = -1;
        Instance *inst = nullptr;
        char *interned = dup_string(name);
        inp_insert_name(&interned, tables);
        ckt_simulator.findInstance(ckt, &type, &inst, interned, nullptr, nullptr);
        return (FakeInstance *)inst;
    }

    // Null means either no such instance or a parameter that was not set. The result points into
    // the instance's own array and ends with the circuit.
    const Setting *setting(const char *name, int id)
    {
        FakeInstance *f = instance(name);
        return f ? find_setting(f->settings, f->count, id) : nullptr;
    }

    // Walks every bucket instead of hashing, so the test does not depend on the table's hash
    // function. The name must match the stored spelling exactly.
    CircuitNode *node(const char *name)
    {
        for (int i = 0; i < tables->termBucketCount; i++)
            for (TermEntry *e = tables->terms[i]; e; e = e->next)
                if (strcmp(e->name, name) == 0)
                    return e->node;
        return nullptr;
    }

    // Returns -1 for a name that is not in the terminal table.
    int node_number(const char *name)
    {
        CircuitNode *n = node(name);
        return n ? n->number : -1;
    }

    SimCircuit *ckt = nullptr;
    SymbolTables *tables = nullptr;
    Task *task = nullptr;
    // Owned by the fixture: build() replaces it and TearDown frees it, so a pointer to a card is
    // valid until the next build.
    DeckCard *deck = nullptr;
    std::vector<char *> strings;  // texts the test hands over to jobs and frees at the end

private:
    // Sized for the whole table, because SetUp and TearDown copy all of it and not just the slots
    // in use.
    DeviceType *savedDevices_[DEV_MAX_TYPES];
    int savedCount_ = 0;
    int savedSimCount_ = 0;
    LoadedCircuit *savedCurrent_ = nullptr;
};

}  // namespace inpfake
