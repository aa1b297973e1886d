// Resistor: the divider through the operating point, parameters and defaults, the temperature
// pass and the refusal of a zero resistance.
#include "devices/elements/resistor/resdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

// The 1k and 3k resistors carry 10 V / 4000 = 2.5 mA, which leaves 7.5 V at b. The same current is
// checked as the solved branch unknown and through the parameter queries, so both routes must
// agree on its sign.
TEST(Resistor, DividerAndSourceCurrentSign)
{
    Circuit c;
    Instance *v1 = c.add("Vsource", "v1", {"a", "0"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "b"});
    Instance *r2 = c.add("Resistor", "r2", {"b", "0"});
    ASSERT_EQ(c.set(v1, "dc", 10.0), OK);
    ASSERT_EQ(c.set(r1, "resistance", 1000.0), OK);
    ASSERT_EQ(c.set(r2, "resistance", 3000.0), OK);
    // before any analysis there is no solution: currents and powers read as zero
    for (Instance *inst : {r1, v1}) {
        EXPECT_EQ(c.ask(inst, "i"), 0.0);
        EXPECT_EQ(c.ask(inst, "p"), 0.0);
    }
    ASSERT_EQ(c.op(), OK);
    ASSERT_EQ(record().points.size(), 1u);
    EXPECT_NEAR(c.value("a"), 10.0, 1e-9);
    EXPECT_NEAR(c.value("b"), 7.5, 1e-9);
    // the source delivers power: the current into V+ is negative
    EXPECT_NEAR(c.value("v1#branch"), -2.5e-3, 1e-12);
    EXPECT_NEAR(c.ask(r1, "i"), 2.5e-3, 1e-12);
    EXPECT_NEAR(c.ask(r1, "p"), 6.25e-3, 1e-12);
    EXPECT_NEAR(c.ask(v1, "i"), -2.5e-3, 1e-12);
    // A source's p counts delivered power, so it is positive while its i is negative: 10 V x 2.5
    // mA = 25 mW, of which r1 takes 6.25 mW.
    EXPECT_NEAR(c.ask(v1, "p"), 25e-3, 1e-12);
    EXPECT_EQ(record().endCount, 1);
}

TEST(Resistor, ResistanceFromDefaultsGeometryOrValue)
{
    Circuit c;
    // With ground as its first node the source pushes current into a, so at 1 mA the voltage at a
    // reads the resistance in kilohms.
    Instance *i1 = c.add("Isource", "i1", {"0", "a"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    ASSERT_EQ(c.set(i1, "dc", 1e-3), OK);
    // neither a value nor a sheet resistance: 1000 ohms and one warning
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("a"), 1.0, 1e-9);
    ASSERT_EQ(record().messages.size(), 1u);
    EXPECT_EQ(record().messages[0], "Warning: r1: resistance=0, set to 1000");

    // sheet resistance over the drawn geometry: 100 x (10u - 1u) / (4u - 1u) = 300
    ASSERT_EQ(c.set_model(r1, "rsh", 100.0), OK);
    ASSERT_EQ(c.set_model(r1, "narrow", 1e-6), OK);
    ASSERT_EQ(c.set(r1, "l", 10e-6), OK);
    ASSERT_EQ(c.set(r1, "w", 4e-6), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("a"), 0.3, 1e-9);
    EXPECT_NEAR(c.ask(r1, "resistance"), 300.0, 1e-9);

    // an explicit value wins over the geometry
    ASSERT_EQ(c.set(r1, "resistance", 2000.0), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("a"), 2.0, 1e-9);
}

TEST(Resistor, TemperatureCoefficients)
{
    Circuit c;
    Instance *i1 = c.add("Isource", "i1", {"0", "a"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    ASSERT_EQ(c.set(i1, "dc", 1e-3), OK);
    ASSERT_EQ(c.set(r1, "resistance", 1000.0), OK);
    // 100 degrees above tnom, each coefficient adds exactly 1 to the factor; losing either term
    // would give 2 V instead of 3 V.
    ASSERT_EQ(c.set(r1, "temp", 127.0), OK);
    ASSERT_EQ(c.set_model(r1, "tnom", 27.0), OK);
    ASSERT_EQ(c.set_model(r1, "tc1", 0.01), OK);
    ASSERT_EQ(c.set_model(r1, "tc2", 1e-4), OK);
    ASSERT_EQ(c.op(), OK);
    // 1000 x (1 + 0.01 x 100 + 1e-4 x 100^2) = 3000
    EXPECT_NEAR(c.value("a"), 3.0, 1e-9);
    EXPECT_NEAR(c.ask(r1, "temp"), 127.0, 1e-9);
    ParmValue v{};
    Model *model = r1->model;
    ASSERT_EQ(askModelParm(c.ckt, model, RES_MOD_TNOM, &v), OK);
    EXPECT_NEAR(v.rValue, 27.0, 1e-12);
    EXPECT_EQ(askModelParm(c.ckt, model, RES_MOD_R, &v), E_BADPARM);
    EXPECT_EQ(askInstanceParm(c.ckt, r1, RES_RESIST_SENS, &v, nullptr), E_BADPARM);
    EXPECT_EQ(c.set(r1, "i", 1.0), E_BADPARM);  // ask-only
}

TEST(Resistor, ZeroResistanceIsRefused)
{
    struct Case {
        double resistance;
        double tc1;
    };
    // given as 0, and made 0 by a temperature factor of 1 + (-0.01)(100)
    const Case cases[] = {{0.0, 0.0}, {1000.0, -0.01}};
    for (const Case &k : cases) {
        Circuit c;
        Instance *i1 = c.add("Isource", "i1", {"0", "a"});
        Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
        ASSERT_EQ(c.set(i1, "dc", 1e-3), OK);
        ASSERT_EQ(c.set(r1, "resistance", k.resistance), OK);
        ASSERT_EQ(c.set(r1, "temp", 127.0), OK);
        ASSERT_EQ(c.set_model(r1, "tnom", 27.0), OK);
        ASSERT_EQ(c.set_model(r1, "tc1", k.tc1), OK);
        EXPECT_EQ(c.op(), E_PARMVAL);
        ASSERT_EQ(record().messages.size(), 1u);
        EXPECT_EQ(record().messages[0],
                  "Fatal error: r1: resistance is zero or undefined at the instance temperature");
        // The refusal comes before any solution point is recorded.
        EXPECT_TRUE(record().points.empty());
    }
}

TEST(Resistor, CurrentRefusedDuringAc)
{
    Circuit c;
    Instance *v1 = c.add("Vsource", "v1", {"a", "0"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    ASSERT_EQ(c.set(v1, "dc", 1.0), OK);
    ASSERT_EQ(c.set(r1, "resistance", 1.0), OK);
    // A completed operating point ensures that a solution exists, so only the analysis flag set
    // next can cause the refusal.
    ASSERT_EQ(c.op(), OK);
    c.ckt->runningAnalysis = RUN_AC;
    ParmValue v{};
    EXPECT_EQ(askInstanceParm(c.ckt, r1, RES_CURRENT, &v, nullptr), 111);
    EXPECT_STREQ(ckt_pending_message, "Current and power not available for ac analysis");
    EXPECT_STREQ(ckt_pending_routine, "RESask");
    EXPECT_EQ(askInstanceParm(c.ckt, r1, RES_POWER, &v, nullptr), 112);
    // The pending routine is a global that outlives this circuit; clearing it keeps the expected
    // refusal from showing up in later tests.
    c.ckt->runningAnalysis = 0;
    ckt_pending_routine = nullptr;
}
