// Level-1 MOSFET parameters, set-up and temperature pass: model flags and tnom, kp and the
// threshold from process parameters, the Nsub refusal, the "ic" vector, internal nodes from
// rsh and nrd, initial conditions from the solution, and currents refused during AC.
#include <gtest/gtest.h>

#include "tests/devices/mosfet/mos1bench.h"

using mos1test::expect_rel;

namespace {

struct Param : mos1test::Bench {
    Model *m = nullptr;
    Instance *m1 = nullptr;
    explicit Param(std::initializer_list<std::pair<const char *, double>> parms, int polarity = 1)
    {
        m = model("mod", polarity, parms);
        m1 = device(m, "m1", "d", "g", "0", "0");
        vsource("vd", "d", "0", 2.0);
        vsource("vg", "g", "0", 3.0);
    }
    Mos1Model *model1() { return reinterpret_cast<Mos1Model *>(m); }
    double mask(int id)
    {
        ParmValue v{};
        EXPECT_EQ(MOS1mAsk(ckt, m, id, &v), OK);
        return v.rValue;
    }
};

}  // namespace

TEST(Mos1Param, PolarityFlagsAndTnom)
{
    Param c({{"tnom", 27.0}});
    ParmValue v{};
    v.iValue = 0;
    ASSERT_EQ(MOS1mParam(MOS1_MOD_PMOS, &v, c.m), OK);  // "pmos 0" keeps the n-channel
    EXPECT_EQ(c.model1()->type, 1);
    ASSERT_EQ(MOS1mAsk(c.ckt, c.m, MOS1_MOD_TYPE, &v), OK);
    EXPECT_STREQ(v.sValue, "nmos");
    v.iValue = 1;
    ASSERT_EQ(MOS1mParam(MOS1_MOD_PMOS, &v, c.m), OK);
    EXPECT_EQ(c.model1()->type, -1);
    ASSERT_EQ(MOS1mAsk(c.ckt, c.m, MOS1_MOD_TYPE, &v), OK);
    EXPECT_STREQ(v.sValue, "pmos");
    EXPECT_DOUBLE_EQ(c.model1()->tnom, 300.15);
    EXPECT_DOUBLE_EQ(c.mask(MOS1_MOD_TNOM), 27.0);
    // kf and af can only be set; unknown ids are refused everywhere
    EXPECT_EQ(MOS1mAsk(c.ckt, c.m, MOS1_MOD_KF, &v), E_BADPARM);
    EXPECT_EQ(MOS1mParam(999, &v, c.m), E_BADPARM);
    EXPECT_EQ(MOS1param(999, &v, c.m1, nullptr), E_BADPARM);
    EXPECT_EQ(MOS1ask(c.ckt, c.m1, 999, &v, nullptr), E_BADPARM);
}

TEST(Mos1Param, ProcessParametersGiveKpAndThreshold)
{
    // tox alone: kp = 600 cox 1e-4
    {
        Param c({{"tox", 1e-7}});
        ASSERT_EQ(c.run(), OK);
        const double cox = 3.45314379969e-11 / 1e-7;
        expect_rel(c.model1()->oxideCapFactor, cox, 1e-15);
        expect_rel(c.mask(MOS1_MOD_KP), 600 * cox * 1e-4, 1e-12);
    }
    // nsub 1e16 with tpg given 0: phi, gamma and vto from the doping with wkfng 3.2
    {
        Param c({{"tox", 1e-7}, {"nsub", 1e16}, {"tnom", 27.0}});
        ParmValue t{};
        t.iValue = 0;
        ASSERT_EQ(MOS1mParam(MOS1_MOD_TPG, &t, c.m), OK);
        ASSERT_EQ(c.run(), OK);
        const double vt = CKT_K_OVER_Q * 300.15, cox = 3.45314379969e-11 / 1e-7;
        const double phi = 2 * vt * std::log(1e22 / 1.45e16);
        expect_rel(c.mask(MOS1_MOD_PHI), phi, 1e-12);
        const double gamma = std::sqrt(3.3195592080504966e-23 * 1e16) / cox;
        expect_rel(c.mask(MOS1_MOD_GAMMA), gamma, 1e-12);
        const double eg = 1.16 - 7.02e-4 * 300.15 * 300.15 / (300.15 + 1108);
        const double wkfngs = 3.2 - (3.25 + eg / 2 + phi / 2);
        expect_rel(c.mask(MOS1_MOD_VTO), wkfngs + gamma * std::sqrt(phi) + phi, 1e-12);
    }
}

TEST(Mos1Param, NsubAtTheIntrinsicDensityIsRefused)
{
    Param c({{"tox", 1e-7}, {"nsub", 1.45e10}});
    simbench::record().messages.clear();
    EXPECT_EQ(c.run(), E_BADPARM);
    ASSERT_FALSE(simbench::record().messages.empty());
    EXPECT_EQ(simbench::record().messages.back(), "Fatal error: mod: Nsub < Ni");
    EXPECT_EQ(c.model1()->substrateDoping, 0.0);
}

TEST(Mos1Param, IcVectorAndSetic)
{
    Param c({});
    struct Case {
        int count;
        ErrorCode result;
        double vds, vgs, vbs;
    };
    const Case cases[] = {{1, OK, 1.0, 0, 0}, {2, OK, 1.0, 2.0, 0}, {3, OK, 1.0, 2.0, 3.0}, {4, E_BADPARM, 0, 0, 0}, {0, E_BADPARM, 0, 0, 0}};
    for (const Case &k : cases) {
        Mos1Instance *h = mos1test::mos(c.m1);
        h->flags = 0;
        h->icVDS = h->icVGS = h->icVBS = 0;
        double values[4] = {1.0, 2.0, 3.0, 4.0};
        ParmValue v{};
        v.v.numValue = k.count;
        v.v.vec.rVec = values;
        EXPECT_EQ(MOS1param(MOS1_IC, &v, c.m1, nullptr), k.result) << k.count;
        EXPECT_EQ(h->icVDS, k.vds);
        EXPECT_EQ(h->icVGS, k.vgs);
        EXPECT_EQ(h->icVBS, k.vbs);
    }
    // setic fills only what was not given, from the solution, without polarity
    Mos1Instance *h = mos1test::mos(c.m1);
    ASSERT_EQ(c.run(), OK);
    h->flags = MOS_G_ICVDS;
    h->icVDS = 7.0;
    ASSERT_NE(c.ckt->rhs, nullptr);
    c.ckt->rhs[c.m1->nodes[0]] = 2.0;
    c.ckt->rhs[c.m1->nodes[1]] = 3.0;
    ASSERT_EQ(MOS1setic(c.m, c.ckt), OK);
    EXPECT_EQ(h->icVDS, 7.0);
    EXPECT_NEAR(h->icVGS, 3.0, 1e-9);
    EXPECT_NEAR(h->icVBS, 0.0, 1e-12);
}

TEST(Mos1Param, SheetResistanceMakesInternalNodes)
{
    Param c({{"rsh", 10.0}});
    ASSERT_EQ(c.set(c.m1, "nrd", 0.0), OK);  // becomes 1 square
    ASSERT_EQ(c.set(c.m1, "nrs", 2.0), OK);
    ASSERT_EQ(c.run(), OK);
    Mos1Instance *h = mos1test::mos(c.m1);
    EXPECT_NE(h->dNodePrime, c.m1->nodes[0]);
    EXPECT_NE(h->sNodePrime, c.m1->nodes[2]);
    EXPECT_DOUBLE_EQ(h->drainConductance, 1.0 / 10.0);
    EXPECT_DOUBLE_EQ(h->sourceConductance, 1.0 / 20.0);
    EXPECT_DOUBLE_EQ(c.ask(c.m1, "rd"), 10.0);
    EXPECT_DOUBLE_EQ(c.ask(c.m1, "rs"), 20.0);
    // a second set-up keeps the nodes; after unsetup they are made again
    const int dp = h->dNodePrime;
    int states = 0;
    ASSERT_EQ(MOS1setup(c.ckt->matrix, c.m, c.ckt, &states), OK);
    EXPECT_EQ(h->dNodePrime, dp);
    EXPECT_EQ(states, MOS_NUMSTATES);
    ASSERT_EQ(MOS1unsetup(c.m, c.ckt), OK);
    EXPECT_EQ(h->dNodePrime, 0);

    // without any resistance the internal nodes are the terminals
    Param plain({});
    ASSERT_EQ(plain.run(), OK);
    EXPECT_EQ(mos1test::mos(plain.m1)->dNodePrime, plain.m1->nodes[0]);
    EXPECT_EQ(plain.ask(plain.m1, "rd"), 0.0);
}

TEST(Mos1Param, CurrentsAndPowerAreRefusedDuringAc)
{
    Param c({});
    ASSERT_EQ(c.run(), OK);
    ParmValue v{};
    c.ckt->runningAnalysis = RUN_AC;
    EXPECT_EQ(MOS1ask(c.ckt, c.m1, MOS1_CG, &v, nullptr), 111);
    EXPECT_EQ(MOS1ask(c.ckt, c.m1, MOS1_POWER, &v, nullptr), 112);
    EXPECT_STREQ(ckt_pending_message, "Current and power not available for ac analysis");
    EXPECT_STREQ(ckt_pending_routine, "MOS1ask");
    // at an operating point the terminal currents sum to zero, and p has no gate term
    c.ckt->runningAnalysis = RUN_DCOP;
    c.ckt->mode = MODE_DCOP;
    const double id = c.ask(c.m1, "id"), ig = c.ask(c.m1, "ig"), ib = c.ask(c.m1, "ib"), is = c.ask(c.m1, "iss");
    EXPECT_NEAR(id + ig + ib + is, 0.0, 1e-18);
    EXPECT_EQ(ig, 0.0);
    const double *v0 = c.ckt->rhsOld;
    EXPECT_NEAR(c.ask(c.m1, "p"), id * v0[c.m1->nodes[0]] + is * v0[c.m1->nodes[2]] + ib * v0[c.m1->nodes[3]], 1e-18);
}

TEST(Mos1Param, NegativeEffectiveLengthWarns)
{
    Param c({{"ld", 1.5e-6}});
    simbench::record().messages.clear();
    ASSERT_EQ(MOS1temp(c.m, c.ckt), OK);
    ASSERT_FALSE(simbench::record().messages.empty());
    EXPECT_EQ(simbench::record().messages.back(), "Warning: mod: effective channel length less than zero");
}
