// Bipolar transistor parameters: instance and model set and ask, aliases, flags, the Celsius
// temperatures, refused ids, the AC refusal of currents and power, and the guarded ft.
#include <cstring>

#include "tests/devices/semiconductor/test_bjtbench.h"

using namespace bjtbench;

TEST(BjtParam, TablesHaveTheirRowCounts)
{
    Bench b;  // registers the device types
    const DeviceType *dev = DEVices[ckt_type_index("BJT")];
    ASSERT_NE(dev, nullptr);
    EXPECT_STREQ(dev->name, "BJT");
    // The counts are fixed on purpose: a row added to or removed from a parameter table must be
    // matched here.
    EXPECT_EQ(*dev->instanceParmCount, 45);
    EXPECT_EQ(*dev->modelParmCount, 64);
    EXPECT_EQ(*dev->terminalCount, 4);
    EXPECT_EQ(dev->classFlag, 0);
    EXPECT_EQ(dev->pzSetup, dev->setup);
    EXPECT_EQ(dev->disto, BJTdisto);
}

TEST(BjtParam, InstanceValuesAndTheIcVector)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    ASSERT_EQ(b.set(q1, "area", 2.5), OK);
    // Temperatures cross the interface in Celsius and are stored in kelvin: 27 becomes 300.15
    // inside and reads back as 27.
    ASSERT_EQ(b.set(q1, "temp", 27.0), OK);
    EXPECT_DOUBLE_EQ(bjt(q1)->temp, 300.15);
    EXPECT_DOUBLE_EQ(b.ask(q1, "temp"), 27.0);
    EXPECT_DOUBLE_EQ(b.ask(q1, "area"), 2.5);

    // A one-element vector sets vbe only and must leave the vce flag clear, or a later fill-in
    // from the solution would be skipped.
    ASSERT_EQ(b.set_vector(q1, "ic", {0.7}), OK);
    EXPECT_DOUBLE_EQ(bjt(q1)->icVBE, 0.7);
    EXPECT_FALSE(bjt(q1)->icVCEGiven);
    ASSERT_EQ(b.set_vector(q1, "ic", {0.6, 5.0}), OK);
    EXPECT_DOUBLE_EQ(b.ask(q1, "icvbe"), 0.6);
    EXPECT_DOUBLE_EQ(b.ask(q1, "icvce"), 5.0);
    EXPECT_TRUE(bjt(q1)->icVCEGiven);
    // Three elements are refused before anything is stored, so vbe keeps 0.6 and does not become
    // 1.0.
    EXPECT_EQ(b.set_vector(q1, "ic", {1.0, 2.0, 3.0}), E_BADPARM);
    EXPECT_DOUBLE_EQ(bjt(q1)->icVBE, 0.6);

    // before any analysis there is no operating point to read
    EXPECT_EQ(b.ask(q1, "vbe"), 0.0);
    EXPECT_EQ(b.ask(q1, "ft"), 0.0);
    EXPECT_EQ(b.ask(q1, "p"), 0.0);

    // Any non-zero flag value counts as set, not just 1.
    ASSERT_EQ(b.iflag(q1, "off", 3), OK);
    EXPECT_TRUE(bjt(q1)->off);
    ParmValue v{};
    EXPECT_EQ(BJTparam(99, &v, q1, nullptr), E_BADPARM);
    // BJT_IC can be set but not asked; its two parts are read through icvbe and icvce.
    EXPECT_EQ(BJTask(b.ckt, q1, BJT_IC, &v, nullptr), E_BADPARM);
    EXPECT_EQ(BJTask(b.ckt, q1, BJT_AREA_SENS, &v, nullptr), E_BADPARM);
}

TEST(BjtParam, ModelValuesAliasesAndFlags)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    struct Case {
        const char *set;
        const char *ask;
        int id;
    };
    // Most rows set a value through an alias and read it back by the id of the main name; c2 and
    // is have no alias here.
    const Case cases[] = {
        {"va", "vaf", BJT_MOD_VAF}, {"ik", "ikf", BJT_MOD_IKF}, {"vb", "var", BJT_MOD_VAR},
        {"pe", "vje", BJT_MOD_VJE}, {"me", "mje", BJT_MOD_MJE}, {"pc", "vjc", BJT_MOD_VJC},
        {"mc", "mjc", BJT_MOD_MJC}, {"ccs", "cjs", BJT_MOD_CJS}, {"ps", "vjs", BJT_MOD_VJS},
        {"ms", "mjs", BJT_MOD_MJS}, {"c2", "c2", BJT_MOD_C2},   {"is", "is", BJT_MOD_IS},
    };
    double value = 1.0;
    for (const Case &k : cases) {
        // Stepping the value before each row, from 2 up to 13, gives each parameter its own
        // number, so an alias wired to the wrong field cannot pass.
        value += 1.0;
        ASSERT_EQ(b.set_model(q1, k.set, value), OK) << k.set;
        EXPECT_DOUBLE_EQ(b.mask(q1, k.id), value) << k.ask;
        EXPECT_TRUE(bjt_given(bjtmodel(q1), k.id)) << k.set;
    }
    ASSERT_EQ(b.set_model(q1, "tnom", 27.0), OK);
    EXPECT_DOUBLE_EQ(bjtmodel(q1)->tnom, 300.15);
    EXPECT_DOUBLE_EQ(b.mask(q1, BJT_MOD_TNOM), 27.0);

    {
        // af reads 0 until given, although set-up gives it 1
        Bench b2;
        // A separate bench is needed because the loop above left b with values such as is = 13,
        // which are no use for a solve.
        Instance *q2 = b2.q("q2", "m2", "c", "b", "0");
        b2.vsrc("vc", "c", "0", 5.0);
        b2.vsrc("vb", "b", "0", 0.7);
        ASSERT_EQ(b2.op(), OK);
        EXPECT_DOUBLE_EQ(bjtmodel(q2)->fNexp, 1.0);
        EXPECT_DOUBLE_EQ(b2.mask(q2, BJT_MOD_AF), 0.0);
        // The default of bf must not set its given bit, since that bit records only what the user
        // supplied.
        EXPECT_FALSE(bjt_given(bjtmodel(q2), BJT_MOD_BF));
    }

    ParmValue v{};
    // A model reads as npn even before set-up has run.
    ASSERT_EQ(BJTmAsk(b.ckt, q1->model, BJT_MOD_TYPE, &v), OK);
    EXPECT_STREQ(v.sValue, "npn");
    ASSERT_EQ(b.mflag(q1, "pnp", 1), OK);
    ASSERT_EQ(b.mflag(q1, "npn", 0), OK);  // a zero flag changes nothing
    ASSERT_EQ(BJTmAsk(b.ckt, q1->model, BJT_MOD_TYPE, &v), OK);
    EXPECT_STREQ(v.sValue, "pnp");
    ASSERT_EQ(BJTmAsk(b.ckt, q1->model, BJT_MOD_NPN, &v), OK);
    EXPECT_EQ(v.iValue, 0);
    ASSERT_EQ(b.mflag(q1, "npn", 1), OK);
    ASSERT_EQ(BJTmAsk(b.ckt, q1->model, BJT_MOD_PNP, &v), OK);
    EXPECT_EQ(v.iValue, 0);

    v.rValue = 1.0;
    // The inverse Early voltage is derived from vaf, so it can be asked but not set.
    EXPECT_EQ(BJTmParam(BJT_MOD_INVEARLYF, &v, q1->model), E_BADPARM);
    EXPECT_EQ(BJTmParam(106, &v, q1->model), E_BADPARM);
    EXPECT_EQ(BJTmAsk(b.ckt, q1->model, 999, &v), E_BADPARM);
}

TEST(BjtParam, CurrentAndPowerRefusedDuringAc)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    b.vsrc("vc", "c", "0", 5.0);
    b.vsrc("vb", "b", "0", 0.7);
    ASSERT_EQ(b.op(), OK);
    ParmValue v{};
    ASSERT_EQ(BJTask(b.ckt, q1, BJT_QUEST_CE, &v, nullptr), OK);
    // The three terminal currents sum to zero with the substrate left out, so the emitter current
    // is minus the sum of collector and base.
    EXPECT_DOUBLE_EQ(v.rValue, -b.ask(q1, "icc") - b.ask(q1, "ib"));

    const uint32_t saved = b.ckt->runningAnalysis;
    b.ckt->runningAnalysis = RUN_AC;
    struct Case {
        int id;
        ErrorCode code;
    };
    const Case cases[] = {{BJT_QUEST_CE, 111}, {BJT_QUEST_CS, 111}, {BJT_QUEST_POWER, 112}};
    for (const Case &k : cases) {
        // The marker shows that a refused request leaves the caller's value untouched. Currents
        // return 111 and power 112, but both report the same message.
        v.rValue = 42.0;
        EXPECT_EQ(BJTask(b.ckt, q1, k.id, &v, nullptr), k.code);
        EXPECT_DOUBLE_EQ(v.rValue, 42.0);
        ASSERT_NE(ckt_pending_message, nullptr);
        EXPECT_STREQ(ckt_pending_message, "Current and power not available for ac analysis");
        EXPECT_STREQ(ckt_pending_routine, "BJTask");
    }
    // The flag belongs to the circuit, so it is put back before the bench is torn down.
    b.ckt->runningAnalysis = saved;
}

TEST(BjtParam, FtGuardedWithoutCapacitance)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    b.vsrc("vc", "c", "0", 5.0);
    b.vsrc("vb", "b", "0", 0.7);
    ASSERT_EQ(b.op(), OK);
    double *x0 = b.ckt->states[0] + q1->stateOffset;
    // The ask reads the stored state, so ft can be steered by writing to it. With no capacitance
    // the divisor would be zero, and the answer must be 0 instead of infinity.
    x0[BJT_CQBE] = x0[BJT_CQBC] = x0[BJT_CQBX] = 0.0;
    EXPECT_EQ(b.ask(q1, "ft"), 0.0);
    x0[BJT_CQBE] = 1e-12;
    x0[BJT_CQBX] = 2e-12;
    // The divisor is 2e-12, the larger of the base-emitter value and the base-collector side, and
    // not their sum of 3e-12.
    EXPECT_DOUBLE_EQ(b.ask(q1, "ft"), x0[BJT_GM] / (6.283185307179586 * 2e-12));
}
