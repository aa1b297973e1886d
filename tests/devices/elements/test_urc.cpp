// Uniform distributed RC line: the lump count and values, the ladder it expands into (capacitors
// or diodes), the divider's operating point, its refusals and a second set-up after unsetup.
#include <cmath>
#include <string>

#include "devices/elements/urc/urcdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::intern;
using simbench::record;

namespace {

// 1 V at node 1, the line from 1 to 2 over ground, r2 = 1k from 2 to ground.
struct Divider : Circuit {
    Instance *u1;
    Divider()
    {
        EXPECT_EQ(set(add("Vsource", "v1", {"1", "0"}), "dc", 1.0), OK);
        u1 = add_of_model("URC", "um", "u1", {"1", "2", "0"});
        EXPECT_EQ(set(u1, "l", 1.0), OK);
        EXPECT_EQ(set(add("Resistor", "r2", {"2", "0"}), "resistance", 1e3), OK);
    }
    Instance *lump(const char *type, const char *suffix)
    {
        int t = ckt_type_index(type);
        Instance *inst = nullptr;
        if (findInstance(ckt, &t, &inst, intern(std::string("u1#") + suffix), nullptr, nullptr) != OK) return nullptr;
        return inst;
    }
    double lump_value(const char *type, const char *suffix, const char *keyword)
    {
        Instance *inst = lump(type, suffix);
        EXPECT_NE(inst, nullptr) << suffix;
        return inst ? ask(inst, keyword) : 0.0;
    }
    Model *lump_model(const char *suffix)
    {
        int t = -1;
        Model *m = nullptr;
        return findModel(ckt, &t, &m, intern(std::string("u1#") + suffix)) == OK ? m : nullptr;
    }
};

}  // namespace

TEST(Urc, LumpCountFromTheModel)
{
    struct Case {
        double k, fmax, rtot, ctot;
        int lumps;
    };
    const Case cases[] = {
        {1.5, 1e9, 1e3, 1e-12, 3},    // wnorm = 2 pi, below 35
        {1.5, 1e12, 1e3, 1e-12, 16},  // ln(6283.2 / 9) / ln 1.5 = 16.2
        {2.0, 1e10, 1e4, 1e-11, 10},  // ln(6283.2 / 4) / ln 2 = 10.6
        {1.5, 1e10, 1e3, 1e-12, 4},   // ln(62.83 / 9) / ln 1.5 = 4.8
    };
    for (const Case &c : cases)
        EXPECT_EQ(urc_lump_count(c.k, c.fmax, c.rtot, c.ctot), c.lumps) << c.k << " " << c.fmax;
    // a ratio next to 1 asks for more lumps than a line may have
    // (ln(1e-8 * 6.3e31) / ln 1.0001 = 548000)
    EXPECT_GT(urc_lump_count(1.0001, 1e40, 1e3, 1e-12), URC_MAX_LUMPS);
}

// The defaults (1 kohm, 1 pF per metre, k = 1.5) over 1 m give three lumps per side; the lumps grow
// by k toward the middle and add up to the line's totals.
TEST(Urc, DefaultLineExpandsIntoItsLadder)
{
    Divider c;
    ASSERT_EQ(c.op(), OK);
    EXPECT_DOUBLE_EQ(c.ask(c.u1, "n"), 3.0);
    const double k = 1.5, r1 = 1e3 * (k - 1) / (2 * k * k * k - 2), c1 = 1e-12 * (k - 1) / ((k + 1) * k * k - 2);
    double rsum = 0, csum = 0;
    for (int i = 1; i <= 3; i++) {
        std::string n = std::to_string(i);
        double lo = c.lump_value("Resistor", ("rlo" + n).c_str(), "resistance");
        double hi = c.lump_value("Resistor", ("rhi" + n).c_str(), "resistance");
        EXPECT_NEAR(lo, r1 * std::pow(k, i - 1), 1e-9);
        EXPECT_DOUBLE_EQ(lo, hi);
        rsum += lo + hi;
        csum += c.lump_value("Capacitor", ("clo" + n).c_str(), "capacitance");
        if (i < 3) csum += c.lump_value("Capacitor", ("chi" + n).c_str(), "capacitance");
    }
    EXPECT_EQ(c.lump("Capacitor", "chi3"), nullptr);
    EXPECT_NEAR(c.lump_value("Capacitor", "clo1", "capacitance"), c1, 1e-24);
    EXPECT_NEAR(rsum, 1e3, 1e-9);
    EXPECT_NEAR(csum, 1e-12, 1e-24);
    // the capacitors go from the ladder to Ref; the middle node is hi3, where both halves meet
    Instance *rlo3 = c.lump("Resistor", "rlo3");
    CircuitNode *middle = nullptr;
    ASSERT_EQ(findNode(c.ckt, &middle, intern("u1#hi3")), OK);
    EXPECT_EQ(rlo3->nodes[1], middle->number);
    EXPECT_EQ(c.lump("Capacitor", "clo3")->nodes[1], 0);
    // in DC the capacitors are open: the line is rtot in series with the load
    EXPECT_NEAR(c.value("2"), 0.5, 1e-6);
}

TEST(Urc, OneLumpMakesNoLowSideNode)
{
    Divider c;
    ASSERT_EQ(c.set(c.u1, "n", 1.9), OK);  // truncated toward zero
    ASSERT_EQ(c.op(), OK);
    EXPECT_DOUBLE_EQ(c.ask(c.u1, "n"), 1.0);
    CircuitNode *node = nullptr;
    EXPECT_NE(findNode(c.ckt, &node, intern("u1#lo1")), OK);
    ASSERT_EQ(findNode(c.ckt, &node, intern("u1#hi1")), OK);
    EXPECT_EQ(c.lump("Resistor", "rlo1")->nodes[1], node->number);
    EXPECT_EQ(c.lump("Resistor", "rhi1")->nodes[0], node->number);
    EXPECT_EQ(c.lump("Capacitor", "clo1")->nodes[0], node->number);
    // one lump a side: r1 = rtot / 2, c1 = ctot
    EXPECT_NEAR(c.lump_value("Resistor", "rlo1", "resistance"), 500.0, 1e-9);
    EXPECT_NEAR(c.lump_value("Capacitor", "clo1", "capacitance"), 1e-12, 1e-24);
    EXPECT_NEAR(c.value("2"), 0.5, 1e-6);
}

// With "isperl" the shunt lumps are diodes of one model whose is, cjo and rs follow the
// line; the area grows by k like the capacitors would.
TEST(Urc, SaturationCurrentMakesDiodeLumps)
{
    Divider c;
    ASSERT_EQ(c.set_model(c.u1, "isperl", 1e-12), OK);
    ASSERT_EQ(c.set_model(c.u1, "rsperl", 10.0), OK);
    Instance *v1 = nullptr;
    int vtype = ckt_type_index("Vsource");
    ASSERT_EQ(findInstance(c.ckt, &vtype, &v1, intern("v1"), nullptr, nullptr), OK);
    ASSERT_EQ(c.set(v1, "dc", -1.0), OK);  // the diodes reverse biased
    ASSERT_EQ(c.op(), OK);
    EXPECT_EQ(c.lump_model("capmod"), nullptr);
    Model *diodes = c.lump_model("diodemod");
    ASSERT_NE(diodes, nullptr);
    EXPECT_EQ(diodes->type, ckt_type_index("Diode"));
    ParmValue v{};
    const double c1 = 1e-12 * 0.5 / (2.5 * 2.25 - 2);
    const DeviceType *dio = DEVices[diodes->type];
    for (int r = 0; r < *dio->modelParmCount; r++) {
        std::string key = dio->modelParms[r].keyword;
        if (key != "cjo" && key != "rs" && key != "is") continue;
        ASSERT_EQ(askModelParm(c.ckt, diodes, dio->modelParms[r].id, &v), OK);
        double want = key == "cjo" ? c1 : key == "rs" ? 10.0 * 1.0 * 3 : 1e-12 * 0.5 / 3.625;
        EXPECT_NEAR(v.rValue, want, 1e-9 * want) << key;
    }
    EXPECT_DOUBLE_EQ(c.lump_value("Diode", "dlo1", "area"), 1.0);
    EXPECT_DOUBLE_EQ(c.lump_value("Diode", "dhi2", "area"), 1.5);
    EXPECT_DOUBLE_EQ(c.lump_value("Diode", "dlo3", "area"), 2.25);
    // reverse biased, the diodes draw next to nothing: rtot and the load still halve the source
    EXPECT_NEAR(c.value("2"), -0.5, 1e-6);
}

// An "isperl" of 0 still makes diodes.
TEST(Urc, ZeroSaturationCurrentStillMakesDiodes)
{
    Divider c;
    ASSERT_EQ(c.set_model(c.u1, "isperl", 0.0), OK);
    ASSERT_EQ(ckt_setup(c.ckt), OK);
    EXPECT_EQ(c.lump_model("capmod"), nullptr);
    ASSERT_NE(c.lump_model("diodemod"), nullptr);
    EXPECT_NE(c.lump("Diode", "dlo1"), nullptr);
    EXPECT_EQ(ckt_unsetup(c.ckt), OK);
}

TEST(Urc, RefusesLinesItCannotGrade)
{
    struct Case {
        double k, lumps, fmax;
        const char *message;
    };
    const Case cases[] = {
        {1.0, 0, 1e9, "Fatal error: u1: uniform RC line needs a grading ratio k other than 1"},
        {1.0, 4, 1e9, "Fatal error: u1: uniform RC line needs a grading ratio k other than 1"},
        {1.5, 1e12, 1e9, "Fatal error: u1: uniform RC line would need more lumps than can be made"},
        {1.0001, 0, 1e40, "Fatal error: u1: uniform RC line would need more lumps than can be made"},
    };
    for (const Case &k : cases) {
        Divider c;
        ASSERT_EQ(c.set_model(c.u1, "k", k.k), OK);
        ASSERT_EQ(c.set_model(c.u1, "fmax", k.fmax), OK);
        if (k.lumps > 0) {
            ASSERT_EQ(c.set(c.u1, "n", k.lumps), OK);
        }
        EXPECT_EQ(c.op(), E_BADPARM);
        ASSERT_FALSE(record().messages.empty());
        EXPECT_EQ(record().messages.back(), k.message);
    }
}

// Unsetup removes the ladder's nodes; the next set-up makes them again and binds the same lumps to
// them, so a second run gives the first run's answer with the same equations.
TEST(Urc, SecondSetupStartsClean)
{
    Divider c;
    ASSERT_EQ(c.op(), OK);
    const int equations = c.ckt->eqCount;
    const double first = c.value("2");
    ASSERT_EQ(ckt_unsetup(c.ckt), OK);
    EXPECT_EQ(c.ckt->eqCount, 3);  // ground, 1 and 2: the ladder's lo1, lo2, hi1, hi2, hi3 are gone
    CircuitNode *node = nullptr;
    EXPECT_NE(findNode(c.ckt, &node, intern("u1#hi1")), OK);
    EXPECT_EQ(c.lump("Capacitor", "clo1")->nodes[0], 0);
    EXPECT_EQ(c.lump("Resistor", "rlo1")->nodes[0], c.node("1")->number);
    EXPECT_EQ(c.lump("Resistor", "rlo1")->nodes[1], 0);
    ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
    EXPECT_EQ(c.ckt->eqCount, equations);
    EXPECT_DOUBLE_EQ(c.value("2"), first);
    int lumps = 0;
    for (Instance *i = c.lump_model("resmod")->instances; i; i = i->next) lumps++;
    EXPECT_EQ(lumps, 6);
}
