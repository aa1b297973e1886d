// Capacitor: parameters and asks, capacitance from model geometry, the open circuit in DC, the
// AC susceptance and pole-zero stamps, initial conditions and the current refusal during AC.
#include <cmath>
#include <cstring>

#include "devices/elements/capacitor/capdefs.h"
#include "kernel/smpdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

// Valid only for instances of the "Capacitor" type, as the cast checks nothing.
CAPinstance *cap(Instance *i) { return reinterpret_cast<CAPinstance *>(i); }

}  // namespace

// Each keyword must store its value, raise its own given bit and read back unchanged. The direct
// calls after the loop cover ids that are refused, or that can be set but not asked.
TEST(Capacitor, ParametersAskBackAndRefusals)
{
    Circuit c;
    Instance *c1 = c.add("Capacitor", "c1", {"a", "0"});
    struct Case {
        const char *keyword;
        double value;
        uint32_t bit;
    };
    const Case cases[] = {
        {"capacitance", 2e-6, CAP_GIVEN_CAP},
        {"ic", 1.5, CAP_GIVEN_IC},
        {"w", 3e-6, CAP_GIVEN_WIDTH},
        {"l", 4e-6, CAP_GIVEN_LENGTH},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(c.set(c1, k.keyword, k.value), OK) << k.keyword;
        EXPECT_TRUE(cap(c1)->given & k.bit) << k.keyword;
        EXPECT_DOUBLE_EQ(c.ask(c1, k.keyword), k.value) << k.keyword;
    }
    ParmValue v{};
    EXPECT_EQ(CAPparam(99, &v, c1, nullptr), E_BADPARM);
    EXPECT_EQ(CAPask(c.ckt, c1, CAP_CAP_SENS, &v, nullptr), E_BADPARM);  // set-only
    EXPECT_EQ(CAPmParam(CAP_MOD_C, &v, c1->model), OK);                  // the model marker
    EXPECT_EQ(CAPmAsk(c.ckt, c1->model, CAP_MOD_C, &v), E_BADPARM);
    EXPECT_EQ(CAPmAsk(c.ckt, c1->model, 77, &v), E_BADPARM);
}

// The expected value is cj·W·L + 2·cjsw·(W + L), with W and L each reduced by narrow. The first
// case gives 2e-13 + 6e-14 = 2.6e-13 F, the second 1.8e-13 + 5.8e-14 = 2.38e-13 F, and the third
// -1e-14 + 1.8e-14 = 8e-15 F, its area term being negative.
TEST(Capacitor, CapacitanceFromModelGeometry)
{
    struct Case {
        bool width, length;
        double w, l, expected;
    };
    // cj 1e-3 F/m^2, cjsw 1e-9 F/m, narrow 1e-6 m, defw 1e-5 m
    const Case cases[] = {
        {true, true, 11e-6, 21e-6, 1e-3 * 10e-6 * 20e-6 + 2 * 1e-9 * (10e-6 + 20e-6)},
        {false, true, 0, 21e-6, 1e-3 * 9e-6 * 20e-6 + 2 * 1e-9 * (9e-6 + 20e-6)},
        // a missing length counts as 0 before the narrowing
        {true, false, 11e-6, 0, 1e-3 * 10e-6 * -1e-6 + 2 * 1e-9 * (10e-6 - 1e-6)},
    };
    for (const Case &k : cases) {
        // A fresh circuit for each case, so a width or length given in one case doesn't count as
        // given in the next.
        Circuit c;
        Instance *c1 = c.add("Capacitor", "c1", {"a", "0"});
        // The capacitor is open in DC, so the resistor supplies node a's only path to ground;
        // without it the operating point would have no unique solution.
        Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
        ASSERT_EQ(c.set(r1, "resistance", 1.0), OK);
        ASSERT_EQ(c.set_model(c1, "cj", 1e-3), OK);
        ASSERT_EQ(c.set_model(c1, "cjsw", 1e-9), OK);
        ASSERT_EQ(c.set_model(c1, "narrow", 1e-6), OK);
        if (k.width) {
            ASSERT_EQ(c.set(c1, "w", k.w), OK);
        }
        if (k.length) {
            ASSERT_EQ(c.set(c1, "l", k.l), OK);
        }
        // The capacitance is read only after the run, once the geometry has been turned into
        // capac.
        ASSERT_EQ(c.op(), OK);
        // The absolute tolerance has to be this tiny because the values themselves are only 1e-14
        // to 1e-13 F; a usual 1e-12 would accept anything, even zero.
        EXPECT_NEAR(cap(c1)->capac, k.expected, 1e-24);
        // Asking for a width that wasn't given returns the model's default, without the narrowing.
        EXPECT_DOUBLE_EQ(c.ask(c1, "w"), k.width ? k.w : 1e-5);
    }
}

TEST(Capacitor, OpenCircuitAtTheOperatingPoint)
{
    // 2 V through 1 kohm into 1 kohm: the capacitor across the lower resistor changes nothing
    Circuit c;
    Instance *v = c.add("Vsource", "v1", {"in", "0"});
    ASSERT_EQ(c.set(v, "dc", 2.0), OK);
    Instance *r1 = c.add("Resistor", "r1", {"in", "out"});
    Instance *r2 = c.add("Resistor", "r2", {"out", "0"});
    ASSERT_EQ(c.set(r1, "resistance", 1e3), OK);
    ASSERT_EQ(c.set(r2, "resistance", 1e3), OK);
    Instance *c1 = c.add("Capacitor", "c1", {"out", "0"});
    ASSERT_EQ(c.set(c1, "capacitance", 1e-6), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("out"), 1.0, 1e-12);
    // the shared diagonal cell holds the two resistors' conductances alone
    EXPECT_DOUBLE_EQ(cap(c1)->posPosPtr[0], 2e-3);
}

// Calls the load functions directly and compares the four matrix cells. For AC the stamp is jωC =
// j·1e3·2e-6 = j2e-3; for pole-zero it is sC = (3 + 4j)·2e-6 = 6e-6 + j8e-6. The diagonal cells
// take it with a plus sign, the off-diagonal ones with a minus.
TEST(Capacitor, AcAndPoleZeroStamps)
{
    Circuit c;
    // Both terminals are kept off ground, so the stamp falls on four separate cells between two
    // real nodes.
    Instance *c1 = c.add("Capacitor", "c1", {"a", "b"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    Instance *r2 = c.add("Resistor", "r2", {"b", "0"});
    ASSERT_EQ(c.set(r1, "resistance", 1.0), OK);
    ASSERT_EQ(c.set(r2, "resistance", 1.0), OK);
    ASSERT_EQ(c.set(c1, "capacitance", 2e-6), OK);
    // The operating point must run first: the loads and the cell pointers below rely on the setup
    // it performs.
    ASSERT_EQ(c.op(), OK);
    CAPinstance *here = cap(c1);
    double *cells[] = {here->posPosPtr, here->negNegPtr, here->posNegPtr, here->negPosPtr};
    const double sign[] = {1, 1, -1, -1};
    // only the capacitor's cells matter here; the resistors' share is cleared with them
    auto clear = [&] {
        // Index 0 of a cell is the real part and index 1 the imaginary part. Both are zeroed
        // before each load, so the second check sees nothing of the first.
        for (double *cell : cells) cell[0] = cell[1] = 0.0;
    };
    clear();
    c.ckt->omega = 1e3;
    ASSERT_EQ(CAPacLoad(c1->model, c.ckt), OK);
    for (int k = 0; k < 4; k++) {
        EXPECT_DOUBLE_EQ(cells[k][0], 0.0);
        EXPECT_DOUBLE_EQ(cells[k][1], sign[k] * 2e-3);
    }
    clear();
    ParmComplex s = {3.0, 4.0};
    ASSERT_EQ(CAPpzLoad(c1->model, c.ckt, &s), OK);
    for (int k = 0; k < 4; k++) {
        EXPECT_DOUBLE_EQ(cells[k][0], sign[k] * 6e-6);
        EXPECT_DOUBLE_EQ(cells[k][1], sign[k] * 8e-6);
    }
}

TEST(Capacitor, SetupTakesTwoStateSlotsEach)
{
    Circuit c;
    Instance *c1 = c.add("Capacitor", "c1", {"a", "0"});
    Instance *c2 = c.add("Capacitor", "c2", {"a", "0"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    ASSERT_EQ(c.set(r1, "resistance", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    // The absolute difference is used so the test doesn't depend on which capacitor is set up
    // first.
    EXPECT_EQ(std::abs(c1->stateOffset - c2->stateOffset), 2);
    // Two capacitors at two slots each make 4, so the resistor takes none.
    EXPECT_EQ(c.ckt->stateCount, 4);
}

// c1 has no given value and gets v(a) - v(b) = 3 - 1 = 2 V. c2 keeps its 0.25 V although its node
// a is also at 3 V.
TEST(Capacitor, SeticTakesTheInitialNodeVoltagesUnlessGiven)
{
    Circuit c;
    Instance *c1 = c.add("Capacitor", "c1", {"a", "b"});
    Instance *c2 = c.add("Capacitor", "c2", {"a", "0"});
    ASSERT_EQ(c.set(c2, "ic", 0.25), OK);
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    Instance *r2 = c.add("Resistor", "r2", {"b", "0"});
    ASSERT_EQ(c.set(r1, "resistance", 1.0), OK);
    ASSERT_EQ(c.set(r2, "resistance", 1.0), OK);
    ASSERT_EQ(c.op(), OK);
    // Taken after the operating point, and then overwritten by hand to stand for the initial node
    // voltages.
    double *rhs = c.ckt->rhs;
    rhs[c1->nodes[0]] = 3.0;
    rhs[c1->nodes[1]] = 1.0;
    ASSERT_EQ(CAPsetic(c1->model, c.ckt), OK);
    EXPECT_DOUBLE_EQ(cap(c1)->initCond, 2.0);
    EXPECT_DOUBLE_EQ(cap(c2)->initCond, 0.25);
}

// Plants a state value and a node voltage, then switches the analysis flags by hand to reach each
// branch of CAPask without running those analyses.
TEST(Capacitor, CurrentAndPowerByRunningAnalysis)
{
    Circuit c;
    Instance *c1 = c.add("Capacitor", "c1", {"a", "0"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    ASSERT_EQ(c.set(r1, "resistance", 1.0), OK);
    ASSERT_EQ(c.set(c1, "capacitance", 1e-6), OK);
    ASSERT_EQ(c.op(), OK);
    const int q = c1->stateOffset;
    // The current is read from the second of the capacitor's two state slots, and the power
    // multiplies it by the voltage in rhsOld: 2e-3 A · 3 V = 6e-3 W.
    c.ckt->states[0][q + 1] = 2e-3;
    c.ckt->rhsOld[c1->nodes[0]] = 3.0;
    ParmValue v{};

    c.ckt->runningAnalysis = RUN_AC;
    EXPECT_EQ(CAPask(c.ckt, c1, CAP_CURRENT, &v, nullptr), 111);
    EXPECT_STREQ(ckt_pending_message, "Current and power not available for ac analysis");
    EXPECT_STREQ(ckt_pending_routine, "CAPask");
    EXPECT_EQ(CAPask(c.ckt, c1, CAP_POWER, &v, nullptr), 112);

    struct Case {
        uint32_t running, mode;
        double current, power;
    };
    const Case cases[] = {
        {RUN_DCOP, MODE_DCOP, 0.0, 0.0},
        {RUN_TRAN, MODE_TRANOP, 0.0, 0.0},
        {RUN_TRAN, MODE_TRAN, 2e-3, 6e-3},
    };
    // The planted 2e-3 stays in the state throughout, so the zeros in the first two cases come
    // from the analysis and mode, not from an empty slot. RUN_TRAN appears twice because its
    // initial operating point must also report no current.
    for (const Case &k : cases) {
        c.ckt->runningAnalysis = k.running;
        c.ckt->mode = k.mode;
        // A marker that differs from the expected results, so an ask that returns OK without
        // writing the value is noticed.
        v.rValue = -1;
        ASSERT_EQ(CAPask(c.ckt, c1, CAP_CURRENT, &v, nullptr), OK);
        EXPECT_DOUBLE_EQ(v.rValue, k.current);
        ASSERT_EQ(CAPask(c.ckt, c1, CAP_POWER, &v, nullptr), OK);
        EXPECT_DOUBLE_EQ(v.rValue, k.power);
    }
    // with no analysis running the value is left alone
    c.ckt->runningAnalysis = 0;
    v.rValue = -1;
    ASSERT_EQ(CAPask(c.ckt, c1, CAP_CURRENT, &v, nullptr), OK);
    EXPECT_DOUBLE_EQ(v.rValue, -1);
    c.ckt->runningAnalysis = 0;
}
