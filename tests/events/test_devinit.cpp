// Device-type registry: the fixed order of the built-in types, lookups by exact name, and the
// refusal of DEVinit, and of the device floor's own start of the built-ins, to store past a table.
#include "kernel/devdefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "devices/common/devtypes.h"
#include "events/evtstart.h"
#include "events/udninfo.h"

namespace {

// Every test starts from empty tables; what was registered before is put back afterwards.
class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedTypes, DEVices, sizeof DEVices);
        std::memcpy(savedNodeTypes, g_evt_udn_info, sizeof g_evt_udn_info);
        savedCount = DEVcount;
        savedNodeCount = g_evt_udn_count;
        std::memset(DEVices, 0, sizeof DEVices);
        std::memset(g_evt_udn_info, 0, sizeof g_evt_udn_info);
        DEVcount = 0;
        g_evt_udn_count = 0;
    }
    void TearDown() override
    {
        std::memcpy(DEVices, savedTypes, sizeof DEVices);
        std::memcpy(g_evt_udn_info, savedNodeTypes, sizeof g_evt_udn_info);
        DEVcount = savedCount;
        g_evt_udn_count = savedNodeCount;
    }
    DeviceType *savedTypes[DEV_MAX_TYPES];
    UdnInfo *savedNodeTypes[EVT_MAX_UDN_TYPES];
    int savedCount, savedNodeCount;
};

std::string terminal_list(const DeviceType *t)
{
    std::string list;
    int count = t->terminalCount ? *t->terminalCount : 0;
    for (int i = 0; i < count; i++)
        list += (i ? " " : "") + std::string(t->terminalNames[i]);
    return list;
}

// The routine slots a record fills, as slot numbers.
std::set<int> filled_slots(const DeviceType *t)
{
    const bool filled[27] = {
        t->param != nullptr,    t->mParam != nullptr,   t->load != nullptr,       t->setup != nullptr,
        t->unsetup != nullptr,  t->pzSetup != nullptr,  t->temp != nullptr,       t->trunc != nullptr,
        t->findBranch != nullptr, t->acLoad != nullptr, t->accept != nullptr,     t->destroy != nullptr,
        t->mDelete != nullptr,  t->deleteInst != nullptr, t->setic != nullptr,    t->ask != nullptr,
        t->mAsk != nullptr,     t->pzLoad != nullptr,   t->convTest != nullptr,   t->senSetup != nullptr,
        t->senSlot2 != nullptr, t->senSlot3 != nullptr, t->senSlot4 != nullptr,   t->senPrint != nullptr,
        t->senSlot6 != nullptr, t->disto != nullptr,    t->noise != nullptr,
    };
    std::set<int> slots;
    for (int i = 0; i < 27; i++)
        if (filled[i])
            slots.insert(i);
    return slots;
}

std::set<int> slot_list(const char *text)
{
    std::set<int> slots;
    std::istringstream words(text);
    for (int slot; words >> slot;)
        slots.insert(slot);
    return slots;
}

}  // namespace

// The registration order is a contract: model records carry these numbers. A type that is
// built (it has an instance table) must bring its table sizes, and fill no slot but its own
// (a slot whose analysis is built later may still be empty).
TEST_F(Registry, BuiltInTypesInTheirFixedOrder)
{
    struct Row {
        const char *name;
        const char *terminals;
        int instanceRows;
        int modelRows;
        int flag;
        const char *slots;
    };
    const char *mos = "0 1 2 3 4 5 6 7 9 11 14 15 16 17 18 25 26";
    const Row rows[] = {
        {"URC", "P1 P2 Ref", 5, 7, 0, "0 1 3 4 5 11 15 16"},
        {"ASRC", "src+ src-", 4, 0, 1, "0 2 3 4 5 8 9 11 17 18"},
        {"BJT", "collector base emitter substrate", 45, 64, 0, "0 1 2 3 4 5 6 7 9 11 14 15 16 17 18 25 26"},
        {"BSIM1", "Drain Gate Source Bulk", 13, 79, 1, "0 1 2 3 4 5 6 7 9 11 14 15 16 17 18 25"},
        {"BSIM2", "Drain Gate Source Bulk", 13, 135, 1, "0 1 2 3 4 5 6 7 9 11 14 15 16 17 18"},
        {"Capacitor", "C+ C-", 13, 5, 0, "0 1 2 3 5 6 7 9 11 14 15 16 17"},
        {"CCCS", "F+ F-", 13, 0, 1, "0 2 3 5 9 11 15 17"},
        {"CCVS", "H+ H-", 13, 0, 1, "0 2 3 4 5 8 9 11 15 17"},
        {"CSwitch", "W+ W-", 7, 7, 0, "0 1 2 3 5 9 11 15 16 17 26"},
        {"Diode", "D+ D-", 19, 18, 1, "0 1 2 3 4 5 6 7 9 11 14 15 16 17 18 25 26"},
        {"Inductor", "L+ L-", 13, 0, 0, "0 2 3 4 5 7 9 11 15 17"},
        {"mutual", "", 10, 0, 0, "0 3 5 9 11 15 17 19 23"},
        {"Isource", "I+ I-", 22, 0, 1, "0 2 6 9 10 11 15"},
        {"JFET", "Drain Gate Source", 27, 35, 1, "0 1 2 3 4 5 6 7 9 11 14 15 16 17 25 26"},
        {"LTRA", "P1+ P1- P2+ P2-", 9, 18, 0, "0 1 2 3 4 5 6 7 9 10 11 15 16"},
        {"MES", "Drain Gate Source", 24, 55, 1, "0 1 2 3 4 5 6 7 9 11 14 15 16 17 25 26"},
        {"Mos1", "Drain Gate Source Bulk", 78, 35, 1, mos},
        {"Mos2", "Drain Gate Source Bulk", 79, 42, 1, mos},
        {"Mos3", "Drain Gate Source Bulk", 79, 44, 1, mos},
        {"Mos6", "Drain Gate Source Bulk", 78, 42, 1, "0 1 2 3 4 6 7 11 14 15 16 18"},
        {"Resistor", "R+ R-", 13, 7, 0, "0 1 2 3 5 6 9 11 15 16 17 26"},
        {"Switch", "S+ S- SC+ SC-", 8, 7, 0, "0 1 2 3 5 9 11 15 16 17 26"},
        {"Tranline", "P1+ P1- P2+ P2-", 17, 0, 0, "0 2 3 4 5 6 7 9 10 11 15"},
        {"VCCS", "V+ V- VC+ VC-", 16, 0, 1, "0 2 3 5 9 11 15 17"},
        {"VCVS", "V+ V- VC+ VC-", 16, 0, 1, "0 2 3 4 5 8 9 11 15 17"},
        {"Vsource", "V+ V-", 21, 0, 1, "0 2 3 4 5 6 8 9 10 11 15 17"},
        {"poly", "", 1, 1, 1, nullptr},  // a code model: its slots are the code-model layer's
    };
    static_assert(sizeof rows / sizeof rows[0] == 27);

    ASSERT_EQ(DEVinit(), 0);
    ASSERT_EQ(DEVcount, 27);
    for (int i = 0; i < 27; i++) {
        const Row &row = rows[i];
        const DeviceType *t = DEVices[i];
        SCOPED_TRACE(row.name);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->name, row.name);
        EXPECT_NE(t->description, nullptr);
        EXPECT_EQ(ckt_type_index(row.name), i);
        EXPECT_EQ(terminal_list(t), row.terminals);
        if (t->terminalCount) {
            ASSERT_NE(t->terminalNameCount, nullptr);
            EXPECT_EQ(*t->terminalNameCount, *t->terminalCount);
        }
        EXPECT_EQ(t->classFlag, row.flag);
        if (!t->instanceParms) {  // not built yet: nothing but the name and terminals
            EXPECT_TRUE(filled_slots(t).empty());
            continue;
        }
        ASSERT_NE(t->instanceParmCount, nullptr);
        EXPECT_EQ(*t->instanceParmCount, row.instanceRows);
        EXPECT_EQ(t->modelParmCount ? *t->modelParmCount : 0, row.modelRows);
        if (row.slots) {
            std::set<int> allowed = slot_list(row.slots);
            for (int slot : filled_slots(t))
                EXPECT_TRUE(allowed.count(slot)) << "slot " << slot << " is not one of this type's";
        }
        EXPECT_NE(t->instanceSize, nullptr);
        EXPECT_NE(t->modelSize, nullptr);
    }

    ASSERT_EQ(g_evt_udn_count, 1);
    EXPECT_STREQ(g_evt_udn_info[0]->name, "d");
    EXPECT_STREQ(g_evt_udn_info[0]->description, "12 state digital data");
}

TEST_F(Registry, LookupIsExactAndCaseSensitive)
{
    ASSERT_EQ(DEVinit(), 0);
    struct Case {
        const char *name;
        int index;
    };
    const Case cases[] = {{"Resistor", 20}, {"Vsource", 25}, {"poly", 26}, {"URC", 0},   {"resistor", -1},
                          {"RESISTOR", -1}, {"Resisto", -1}, {"Resistors", -1}, {"", -1}, {nullptr, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(ckt_type_index(c.name), c.index) << (c.name ? c.name : "(null)");
}

// Types already present keep their numbers; the built-ins follow them and lookups find the first.
TEST_F(Registry, AppendsAfterTypesAlreadyPresent)
{
    DeviceType earlier{};
    earlier.name = "Resistor";
    DEVices[0] = &earlier;
    DEVcount = 1;
    ASSERT_EQ(DEVinit(), 0);
    EXPECT_EQ(DEVcount, 28);
    EXPECT_EQ(DEVices[0], &earlier);
    EXPECT_STREQ(DEVices[21]->name, "Resistor");
    EXPECT_EQ(ckt_type_index("Resistor"), 0);
    EXPECT_EQ(ckt_type_index("poly"), 27);
}

// The counts are tested before anything is stored, so a full table is never written past.
TEST_F(Registry, FullTablesAreNeverStoredPast)
{
    g_evt_udn_count = EVT_MAX_UDN_TYPES;
    EXPECT_EQ(DEVinit(), 2);
    EXPECT_EQ(g_evt_udn_count, EVT_MAX_UDN_TYPES);
    EXPECT_EQ(DEVcount, 0);

    g_evt_udn_count = EVT_MAX_UDN_TYPES - 1;  // the last free node-type entry is still used
    DEVcount = DEV_MAX_TYPES - 26;
    EXPECT_EQ(DEVinit(), 1);
    EXPECT_EQ(g_evt_udn_count, EVT_MAX_UDN_TYPES);
    EXPECT_STREQ(g_evt_udn_info[EVT_MAX_UDN_TYPES - 1]->name, "d");
    EXPECT_EQ(DEVcount, DEV_MAX_TYPES - 26);
    for (int i = DEV_MAX_TYPES - 26; i < DEV_MAX_TYPES; i++)
        EXPECT_EQ(DEVices[i], nullptr);

    g_evt_udn_count = 0;
    DEVcount = DEV_MAX_TYPES - 27;  // exactly room for the 27
    EXPECT_EQ(DEVinit(), 0);
    EXPECT_EQ(DEVcount, DEV_MAX_TYPES);
    EXPECT_STREQ(DEVices[DEV_MAX_TYPES - 1]->name, "poly");
}

// The built-in types alone, as the device floor starts them without the event layer: the same
// room test, on their own count.
TEST_F(Registry, BuiltInsAloneAreNeverStoredPast)
{
    struct Case {
        int count;
        int result;
    };
    const Case cases[] = {{-1, 1}, {DEV_MAX_TYPES - 25, 1}, {DEV_MAX_TYPES, 1}, {DEV_MAX_TYPES - 26, 0}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        std::memset(DEVices, 0, sizeof DEVices);
        DEVcount = c.count;
        EXPECT_EQ(dev_add_builtin_types(), c.result);
        if (c.result) {
            EXPECT_EQ(DEVcount, c.count);
            for (int i = 0; i < DEV_MAX_TYPES; i++)
                EXPECT_EQ(DEVices[i], nullptr);
        } else {
            EXPECT_EQ(DEVcount, c.count + 26);
            EXPECT_STREQ(DEVices[c.count]->name, "URC");
            EXPECT_STREQ(DEVices[c.count + 25]->name, "Vsource");
        }
    }
    EXPECT_EQ(g_evt_udn_count, 0);  // the node types are the event layer's
}
