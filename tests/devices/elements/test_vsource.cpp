// Independent voltage source: AC defaults, time functions at the operating point and in a
// sweep, vector parameters and their refusals, asks and the pole-zero stamp choice.
#include <cmath>

#include "devices/elements/vsource/vsrcdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

// A source v1 from a to ground loaded by 1 ohm, so v(a) is the loaded value.
struct Loaded : Circuit {
    Instance *v1;
    Loaded()
    {
        v1 = add("Vsource", "v1", {"a", "0"});
        Instance *r = add("Resistor", "r1", {"a", "0"});
        set(r, "resistance", 1.0);
    }
    // Gives the tests the device's own structure, for given bits, function type and stamp pointers
    // that no ask returns. The cast only holds for an instance made as a "Vsource".
    VSRCinstance *src() { return reinterpret_cast<VSRCinstance *>(v1); }
};

}  // namespace

// Each case sets one keyword and leaves the rest to default: magnitude 1, phase 0. So "acphase" 90
// alone is 1 at 90 degrees, real part cos 90 and imaginary part 1.
TEST(Vsource, AcExcitationDefaults)
{
    struct Case {
        const char *what;
        double mag, phase, re, im;
    };
    const Case cases[] = {
        {"ac", 1.0, 0.0, 1.0, 0.0},
        {"acmag", 2.0, 0.0, 2.0, 0.0},
        {"acphase", 1.0, 90.0, std::cos(3.141592653589793 / 2), 1.0},
    };
    for (const Case &k : cases) {
        // A fresh circuit per case, so that given bits and values of the last one cannot hide a
        // missing default.
        Loaded c;
        if (std::string(k.what) == "ac") {
            ASSERT_EQ(c.set_vector(c.v1, "ac", {}), OK);
        } else if (std::string(k.what) == "acmag") {
            ASSERT_EQ(c.set(c.v1, "acmag", 2.0), OK);
        } else {
            ASSERT_EQ(c.set(c.v1, "acphase", 90.0), OK);
        }
        ASSERT_EQ(c.op(), OK);
        EXPECT_TRUE(c.src()->given & SRC_GIVEN_AC) << k.what;
        EXPECT_DOUBLE_EQ(c.ask(c.v1, "acmag"), k.mag) << k.what;
        EXPECT_DOUBLE_EQ(c.ask(c.v1, "acphase"), k.phase) << k.what;
        EXPECT_NEAR(c.ask(c.v1, "acreal"), k.re, 1e-15) << k.what;
        EXPECT_NEAR(c.ask(c.v1, "acimag"), k.im, 1e-15) << k.what;
    }
}

TEST(Vsource, OperatingPointValue)
{
    struct Case {
        bool dcGiven;
        double dc;
        const char *function;
        // The list only refers to its numbers, which live as long as the cases array; a Case
        // copied out of this scope would dangle.
        std::initializer_list<double> coeffs;
        double expected;
    };
    // The sine alone would give its offset 0.5 at time 0, so reading 5.0 shows that the DC value
    // was used.
    const Case cases[] = {
        {true, 5.0, "sin", {0.5, 2, 1000}, 5.0},    // the DC value wins at the operating point
        {false, 0.0, "pulse", {1.5, 4}, 1.5},       // the pulse at time 0
        {false, 0.0, "pwl", {0, -2, 1, 3}, -2.0},   // the first point
        {false, 0.0, "exp", {0.25, 1}, 0.25},
        {false, 0.0, "sffm", {0.75, 1, 1000}, 0.75},
        {true, 3.0, nullptr, {}, 3.0},
    };
    for (const Case &k : cases) {
        Loaded c;
        // Leaving dc out is not the same as setting it to 0: only without it does the time
        // function supply the value.
        if (k.dcGiven) {
            ASSERT_EQ(c.set(c.v1, "dc", k.dc), OK);
        }
        if (k.function) {
            ASSERT_EQ(c.set_vector(c.v1, k.function, k.coeffs), OK);
        }
        ASSERT_EQ(c.op(), OK);
        EXPECT_NEAR(c.value("a"), k.expected, 1e-12) << (k.function ? k.function : "dc");
    }
}

TEST(Vsource, VectorParametersAndAsks)
{
    Loaded c;
    // fewer than two numbers: refused, the old function stays
    ASSERT_EQ(c.set_vector(c.v1, "sin", {0, 1, 50}), OK);
    EXPECT_EQ(c.set_vector(c.v1, "pulse", {1}), E_BADPARM);
    // Type 2 is the sine set above, so the refused pulse changed nothing.
    EXPECT_EQ(c.src()->functionType, 2);
    EXPECT_EQ(c.set_vector(c.v1, "ac", {1, 2, 3}), E_BADPARM);
    EXPECT_FALSE(c.src()->given & SRC_GIVEN_AC);

    ParmValue v{};
    // Asking by the pulse's id returns the sine's three coefficients, the last being its 50.
    ASSERT_EQ(askInstanceParm(c.ckt, c.v1, VSRC_PULSE, &v, nullptr), OK);  // whatever the function
    ASSERT_EQ(v.v.numValue, 3);
    EXPECT_DOUBLE_EQ(v.v.vec.rVec[2], 50.0);
    // The ask hands over an allocated vector; free it before v is reused and the pointer may be
    // lost.
    vtmem_free(&v.v.vec.rVec);
    ASSERT_EQ(askInstanceParm(c.ckt, c.v1, VSRC_FCN_TYPE, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, 2);
    ASSERT_EQ(askInstanceParm(c.ckt, c.v1, VSRC_FCN_ORDER, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, 3);

    ASSERT_EQ(c.set_vector(c.v1, "distof2", {}), OK);
    EXPECT_DOUBLE_EQ(c.src()->distoF2Mag, 1.0);
    EXPECT_DOUBLE_EQ(c.src()->distoF2Phase, 0.0);
    // Comparing the masked value with both bits requires both; a plain truth test would pass with
    // one.
    EXPECT_EQ(c.src()->given & (SRC_GIVEN_D_F2 | SRC_GIVEN_DISTO), SRC_GIVEN_D_F2 | SRC_GIVEN_DISTO);
    ASSERT_EQ(c.set_vector(c.v1, "distof1", {0.5, 45}), OK);
    EXPECT_DOUBLE_EQ(c.src()->distoF1Phase, 45.0);

    EXPECT_EQ(c.set(c.v1, "i", 1.0), E_BADPARM);  // ask-only
    ASSERT_EQ(c.op(), OK);
    // Set by hand after a DC run, so the ask's refusal is tested without running an AC analysis.
    c.ckt->runningAnalysis = RUN_AC;
    EXPECT_EQ(askInstanceParm(c.ckt, c.v1, VSRC_POWER, &v, nullptr), 112);
    EXPECT_STREQ(ckt_pending_message, "Current and power not available in ac analysis");
    EXPECT_STREQ(ckt_pending_routine, "VSRCask");
    c.ckt->runningAnalysis = 0;
    // This pointer is global and outlives the circuit, so it is reset for later tests.
    ckt_pending_routine = nullptr;
}

TEST(Vsource, PoleZeroStampOpensTheInputSource)
{
    // branch row of an "ac" source: (branch, branch) = 1; of any other source: the +-1 pair
    for (bool input : {true, false}) {
        Loaded c;
        ASSERT_EQ(c.set(c.v1, "dc", 1.0), OK);
        if (input) {
            ASSERT_EQ(c.set_vector(c.v1, "ac", {}), OK);
        }
        ASSERT_EQ(c.op(), OK);
        VSRCinstance *s = c.src();
        // Zeroed so that an entry the load leaves alone reads 0, as cell[1] must for the input
        // source.
        double cell[4] = {0, 0, 0, 0};
        // The operating point has bound these pointers to the matrix; redirecting them afterwards
        // lets each stamp be read alone.
        s->posBrPtr = &cell[0];
        s->brPosPtr = &cell[1];
        s->brNegPtr = &cell[2];
        s->brBrPtr = &cell[3];
        double trash = 0;
        s->negBrPtr = &trash;
        ParmComplex sValue{0, 1};
        ASSERT_EQ(VSRCpzLoad(c.v1->model, c.ckt, &sValue), OK);
        EXPECT_DOUBLE_EQ(cell[0], 1.0);
        EXPECT_DOUBLE_EQ(cell[1], input ? 0.0 : 1.0);
        // A 1 here with no voltage entries makes the row read i = 0, an open circuit; the other
        // source's row reads v = 0, a short.
        EXPECT_DOUBLE_EQ(cell[3], input ? 1.0 : 0.0);
    }
}
