// Linear controlled sources: the sign convention of each (E and G by node pair, F and H
// through a controlling voltage source), branch lookup on demand and the refusals.
#include "devices/elements/vcvs/vcvsdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

// 1 V at node c; 1 V through 1 kohm into a 0 V sense source vs, so i(vs) = +1 mA into its V+;
// the controlled source drives node out, loaded by 1 kohm.
struct Driven : Circuit {
    Instance *load;
    Driven()
    {
        Instance *v1 = add("Vsource", "v1", {"c", "0"});
        Instance *rs = add("Resistor", "rs", {"c", "s"});
        Instance *vs = add("Vsource", "vs", {"s", "0"});
        load = add("Resistor", "rl", {"out", "0"});
        set(v1, "dc", 1.0);
        set(vs, "dc", 0.0);
        set(rs, "resistance", 1000.0);
        set(load, "resistance", 1000.0);
    }
};

}  // namespace

TEST(ControlledSources, SignConventions)
{
    struct Case {
        const char *type;
        double gain;
        double vout;     // by hand
        double current;  // "i": the branch current of E and H, gain x control of G and F
    };
    const Case cases[] = {
        {"VCVS", 2.0, 2.0, -2e-3},    // v(out) = 2 v(c); the source delivers 2 mA
        {"VCCS", 1e-3, -1.0, 1e-3},   // 1 mA leaves out through the source: -1 V over 1 kohm
        {"CCVS", 1000.0, 1.0, -1e-3}, // v(out) = 1000 x 1 mA
        {"CCCS", 2.0, -2.0, 2e-3},    // 2 mA leaves out through the source
    };
    for (const Case &k : cases) {
        Driven c;
        Instance *e;
        if (k.type[0] == 'V') {
            e = c.add(k.type, "x1", {"out", "0", "c", "0"});
        } else {
            e = c.add(k.type, "x1", {"out", "0"});
            ASSERT_EQ(c.set_name(e, "control", "vs"), OK);
        }
        ASSERT_EQ(c.set(e, "gain", k.gain), OK);
        ASSERT_EQ(c.op(), OK) << k.type;
        EXPECT_NEAR(c.value("out"), k.vout, 1e-9) << k.type;
        EXPECT_NEAR(c.value("vs#branch"), 1e-3, 1e-12) << k.type;
        EXPECT_DOUBLE_EQ(c.ask(e, "gain"), k.gain) << k.type;
        EXPECT_NEAR(c.ask(e, "i"), k.current, 1e-12) << k.type;
        EXPECT_NEAR(c.ask(e, "p"), k.vout * k.current, 1e-12) << k.type;
    }
}

TEST(ControlledSources, CurrentControlThroughVcvsBranchMadeOnDemand)
{
    // F1 is set up before E1 (type order), so E1's branch comes from its findBranch slot
    Circuit c;
    Instance *v1 = c.add("Vsource", "v1", {"c", "0"});
    Instance *e1 = c.add("VCVS", "e1", {"m", "0", "c", "0"});
    Instance *rm = c.add("Resistor", "rm", {"m", "0"});
    Instance *f1 = c.add("CCCS", "f1", {"out", "0"});
    Instance *rl = c.add("Resistor", "rl", {"out", "0"});
    c.set(v1, "dc", 1.0);
    c.set(e1, "gain", 3.0);
    c.set(rm, "resistance", 1000.0);
    c.set(rl, "resistance", 1000.0);
    ASSERT_EQ(c.set_name(f1, "control", "e1"), OK);
    ASSERT_EQ(c.set(f1, "gain", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    // e1 delivers 3 mA into rm, so its branch current is -3 mA; f1 pushes it out of node out
    EXPECT_NEAR(c.value("e1#branch"), -3e-3, 1e-12);
    EXPECT_NEAR(c.value("out"), 3.0, 1e-9);
}

TEST(ControlledSources, Refusals)
{
    Circuit c;
    Instance *i1 = c.add("Isource", "i1", {"0", "a"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    Instance *f1 = c.add("CCCS", "f1", {"a", "0"});
    c.set(i1, "dc", 1e-3);
    c.set(r1, "resistance", 1000.0);
    ASSERT_EQ(c.set_name(f1, "control", "r1"), OK);
    EXPECT_EQ(c.op(), E_BADPARM);
    ASSERT_FALSE(record().messages.empty());
    EXPECT_EQ(record().messages.back(), "Fatal error: f1: unknown controlling source r1");

    Instance *e1 = c.add("VCVS", "e1", {"a", "0", "a", "0"});
    ParmValue v{};
    v.rValue = 1.0;
    EXPECT_EQ(setInstanceParm(c.ckt, e1, VCVS_IC, &v, nullptr), E_BADPARM);
    Instance *g1 = c.add("VCCS", "g1", {"a", "0", "a", "0"});
    EXPECT_EQ(c.set(g1, "ic", 1.0), E_BADPARM);
    c.ckt->runningAnalysis = RUN_AC;
    EXPECT_EQ(askInstanceParm(c.ckt, g1, 10, &v, nullptr), 112);
    EXPECT_STREQ(ckt_pending_routine, "VCCSask");
    c.ckt->runningAnalysis = 0;
    ckt_pending_routine = nullptr;
}
