// Independent current source: direction, superposition with a voltage source, the "i" alias,
// vector parameters and the loaded current.
#include "devices/elements/isource/isrcdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

TEST(Isource, DirectionAndSuperposition)
{
    // 1 mA from node 1 (I+) through the source to ground: node 1 settles at -1 V over 1 kohm
    {
        Circuit c;
        Instance *i1 = c.add("Isource", "i1", {"1", "0"});
        Instance *r1 = c.add("Resistor", "r1", {"1", "0"});
        ASSERT_EQ(c.set(i1, "i", 1e-3), OK);  // "i" sets the DC value as "dc" does
        ASSERT_EQ(c.set(r1, "resistance", 1000.0), OK);
        ASSERT_EQ(c.op(), OK);
        EXPECT_NEAR(c.value("1"), -1.0, 1e-12);
        EXPECT_NEAR(c.ask(i1, "dc"), 1e-3, 1e-18);
        EXPECT_NEAR(c.ask(i1, "current"), 1e-3, 1e-18);
        EXPECT_NEAR(c.ask(i1, "p"), -1e-3, 1e-15);
    }
    // superposition: 10 V through 1k into node b, 2 mA into b, 1k from b to ground:
    // v(b) = 10/2 + 2m x 500 = 6 V
    {
        Circuit c;
        Instance *v1 = c.add("Vsource", "v1", {"a", "0"});
        Instance *r1 = c.add("Resistor", "r1", {"a", "b"});
        Instance *r2 = c.add("Resistor", "r2", {"b", "0"});
        Instance *i1 = c.add("Isource", "i1", {"0", "b"});
        ASSERT_EQ(c.set(v1, "dc", 10.0), OK);
        ASSERT_EQ(c.set(r1, "resistance", 1000.0), OK);
        ASSERT_EQ(c.set(r2, "resistance", 1000.0), OK);
        ASSERT_EQ(c.set(i1, "dc", 2e-3), OK);
        ASSERT_EQ(c.op(), OK);
        EXPECT_NEAR(c.value("b"), 6.0, 1e-9);
        EXPECT_NEAR(c.value("v1#branch"), -4e-3, 1e-12);
    }
}

TEST(Isource, VectorParameters)
{
    Circuit c;
    Instance *i1 = c.add("Isource", "i1", {"1", "0"});
    auto *s = reinterpret_cast<ISRCinstance *>(i1);
    ASSERT_EQ(c.set_vector(i1, "pwl", {0, 0, 1, 1}), OK);
    EXPECT_EQ(c.set_vector(i1, "pulse", {1}), E_BADPARM);
    ParmValue v{};
    ASSERT_EQ(askInstanceParm(c.ckt, i1, ISRC_FCN_TYPE, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, 5);

    ASSERT_EQ(c.set_vector(i1, "distof2", {0.5, 90}), OK);
    EXPECT_DOUBLE_EQ(s->distoF2Mag, 0.5);
    EXPECT_DOUBLE_EQ(s->distoF2Phase, 90.0);
    EXPECT_DOUBLE_EQ(s->distoF1Mag, 0.0);
    EXPECT_EQ(s->given & (SRC_GIVEN_D_F1 | SRC_GIVEN_D_F2), SRC_GIVEN_D_F2);

    ASSERT_EQ(c.set_vector(i1, "ac", {2}), OK);
    EXPECT_EQ(askInstanceParm(c.ckt, i1, ISRC_AC, &v, nullptr), E_BADPARM);  // set-only
    EXPECT_EQ(c.set_vector(i1, "ac", {1, 2, 3}), E_BADPARM);
}
