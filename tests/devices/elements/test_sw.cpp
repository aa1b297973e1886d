// Voltage- and current-controlled switches: defaults, the hysteresis band at the operating
// point and along a transient sweep of the control, and the refused controlling source.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/elements/sw/swdefs.h"
#include "simbench.h"

namespace {

using simbench::Circuit;
using simbench::record;

ErrorCode set_flag(Circuit &c, Instance *inst, const char *keyword)
{
    ParmValue v{};
    v.iValue = 1;
    return ckt_set_inst_param(keyword, &v, c.ckt, inst->model->type, nullptr, &inst);
}

// 1 V through 1 kohm into the switch: v(out) tells its state.
struct SwitchBench {
    Circuit c;
    Instance *control;
    Instance *sw;
    SwitchBench(double vt, double vh, bool given = true)
    {
        control = c.add("Vsource", "vc", {"c", "0"});
        Instance *supply = c.add("Vsource", "vs", {"a", "0"});
        EXPECT_EQ(c.set(supply, "dc", 1.0), OK);
        EXPECT_EQ(c.set(c.add("Resistor", "r1", {"a", "out"}), "resistance", 1e3), OK);
        sw = c.add("Switch", "s1", {"out", "0", "c", "0"});
        if (given) {
            EXPECT_EQ(c.set_model(sw, "vt", vt), OK);
            EXPECT_EQ(c.set_model(sw, "vh", vh), OK);
        }
    }
    bool closed_at(double control_volts, bool startOn)
    {
        EXPECT_EQ(c.set(control, "dc", control_volts), OK);
        if (startOn) {
            EXPECT_EQ(set_flag(c, sw, "on"), OK);
        }
        EXPECT_EQ(c.op(), OK);
        return c.value("out") < 0.01;
    }
};

TEST(Switch, HysteresisBandAtTheOperatingPoint)
{
    struct Case {
        double control;
        bool startOn;
        bool closed;
    };
    const Case cases[] = {
        {1.6, false, true}, {0.4, true, false},   // outside the band the control decides
        {1.0, false, false}, {1.0, true, true},  // inside, the initial state stays
        {1.5, false, false}, {0.5, true, true},  // the band edges themselves change nothing
    };
    for (const Case &k : cases) {
        SwitchBench b(1.0, 0.5);
        EXPECT_EQ(b.closed_at(k.control, k.startOn), k.closed) << k.control << " " << k.startOn;
    }
}

TEST(Switch, ModelDefaultsAndMagnitudes)
{
    SwitchBench b(0.0, 0.0, false);
    EXPECT_TRUE(b.closed_at(0.1, false));
    EXPECT_NEAR(b.c.value("out"), 1.0 / 1001.0, 1e-9);  // 1 ohm closed
    SwitchBench open(0.0, 0.0, false);
    EXPECT_FALSE(open.closed_at(-0.1, true));
    EXPECT_NEAR(open.c.value("out"), 1e12 / (1e12 + 1e3), 1e-12);  // 1/gmin open

    SwitchBench neg(1.0, -0.5);
    const DeviceType *dev = DEVices[neg.sw->model->type];
    ParmValue v{};
    ASSERT_EQ(dev->mAsk(neg.c.ckt, neg.sw->model, SW_MOD_VHYS, &v), OK);
    EXPECT_EQ(v.rValue, 0.5);
    ASSERT_EQ(neg.c.set_model(neg.sw, "ron", 4.0), OK);
    ASSERT_EQ(dev->mAsk(neg.c.ckt, neg.sw->model, SW_MOD_GON, &v), OK);
    EXPECT_EQ(v.rValue, 0.25);
    EXPECT_EQ(dev->mAsk(neg.c.ckt, neg.sw->model, SW_MOD_SW, &v), E_BADPARM);
}

TEST(Switch, HysteresisAlongATransientSweep)
{
    SwitchBench b(1.0, 0.5);
    // control rises 0 -> 2 V over 1 ms and falls back over the next
    ASSERT_EQ(b.c.set_vector(b.control, "pwl", {0.0, 0.0, 1e-3, 2.0, 2e-3, 0.0}), OK);
    AnalysisJob *j = nullptr;
    ASSERT_EQ(createAnalysis(b.c.ckt, AN_TRAN, simbench::intern("tran"), &j, b.c.task), OK);
    reinterpret_cast<TranJob *>(j)->step = 1e-5;
    reinterpret_cast<TranJob *>(j)->finalTime = 2e-3;
    reinterpret_cast<TranJob *>(j)->maxStep = 1e-5;
    ErrorCode err = doAnalyses(b.c.ckt, 1, b.c.task);
    if (err == E_UNSUPP) GTEST_SKIP() << "the transient analysis is not built yet";
    ASSERT_EQ(err, OK);
    const std::vector<double> &t = record().refs;
    ASSERT_GT(t.size(), 10u);
    struct Case {
        double time;    // control volts: 2000 t rising, then 4 - 2000 t
        bool closed;
    };
    const Case cases[] = {
        {0.50e-3, false},  // 1.0 V rising: inside the band, still open
        {0.70e-3, false},  // 1.4 V
        {0.80e-3, true},   // 1.6 V: above 1.5, closed
        {1.50e-3, true},   // 1.0 V falling: inside the band, still closed
        {1.70e-3, true},   // 0.6 V
        {1.80e-3, false},  // 0.4 V: below 0.5, open
    };
    for (const Case &k : cases) {
        size_t at = 0;
        while (at + 1 < t.size() && t[at] < k.time) at++;
        EXPECT_EQ(b.c.value("out", at) < 0.01, k.closed) << "t=" << t[at];
    }
}

TEST(CSwitch, CurrentControlAndUnknownSource)
{
    struct Case {
        double volts;  // through 1 kohm into the sensing source
        bool closed;
    };
    const Case cases[] = {{2.0, true}, {0.2, false}, {1.0, false}};
    for (const Case &k : cases) {
        Circuit c;
        Instance *drive = c.add("Vsource", "vc", {"c", "0"});
        ASSERT_EQ(c.set(drive, "dc", k.volts), OK);
        ASSERT_EQ(c.set(c.add("Resistor", "rc", {"c", "m"}), "resistance", 1e3), OK);
        c.add("Vsource", "vsense", {"m", "0"});
        Instance *supply = c.add("Vsource", "vs", {"a", "0"});
        ASSERT_EQ(c.set(supply, "dc", 1.0), OK);
        ASSERT_EQ(c.set(c.add("Resistor", "r1", {"a", "out"}), "resistance", 1e3), OK);
        Instance *w = c.add("CSwitch", "w1", {"out", "0"});
        ASSERT_EQ(c.set_name(w, "control", "vsense"), OK);
        ASSERT_EQ(c.set_model(w, "it", 1e-3), OK);
        ASSERT_EQ(c.set_model(w, "ih", 0.5e-3), OK);
        ASSERT_EQ(c.op(), OK);
        EXPECT_EQ(c.value("out") < 0.01, k.closed) << k.volts;
    }
    Circuit c;
    Instance *w = c.add("CSwitch", "w1", {"out", "0"});
    ASSERT_EQ(c.set_name(w, "control", "vnone"), OK);
    c.add("Resistor", "r1", {"out", "0"});
    EXPECT_EQ(c.op(), E_BADPARM);
    ASSERT_FALSE(record().messages.empty());
    EXPECT_EQ(record().messages[0], "Fatal error: w1: unknown controlling source vnone");
}

}  // namespace
