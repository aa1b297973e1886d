// Level-3 MOSFET parameters: what the temperature pass derives from nsub and tox, the asked values
// with their own rules, the refused cards, and the internal nodes of series resistance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/devices/mosfet/mos3bench.h"

using mos1test::expect_rel;

namespace {

struct Dev : mos3test::Bench {
    Model *m;
    Instance *m1;
    explicit Dev(std::initializer_list<std::pair<const char *, double>> parms, int p = 1, double w = 20e-6,
                 double l = 10e-6)
    {
        m = model3("nm", p, parms);
        m1 = device(m, "m1", "d", "g", "0", "0", w, l);
        vsource("vdd", "d", "0", 5.0 * p);
        vsource("vg", "g", "0", 2.0 * p);
        job(AN_DCOP, "op");
    }
    Mos3Model *mod() { return reinterpret_cast<Mos3Model *>(m); }
    // asks the model through its table's id, as the front end does
    ErrorCode mask_value(const char *keyword, ParmValue *v)
    {
        const DeviceType *dev = DEVices[m->type];
        for (int k = 0; k < *dev->modelParmCount; k++)
            if (std::strcmp(dev->modelParms[k].keyword, keyword) == 0)
                return dev->mAsk(ckt, m, dev->modelParms[k].id, v);
        ADD_FAILURE() << "no keyword " << keyword;
        return E_BADPARM;
    }
    double mask(const char *keyword)
    {
        ParmValue v{};
        EXPECT_EQ(mask_value(keyword, &v), OK) << keyword;
        return v.rValue;
    }
};

}  // namespace

TEST(Mos3Param, TemperaturePassDerivesFromNsubAndTox)
{
    // nsub 1e16, tox 5e-8 at tnom = 27 C: the hand-derived threshold terms
    Dev d({{"nsub", 1e16}, {"tox", 5e-8}, {"delta", 0.5}});
    ASSERT_EQ(d.run(), OK);
    const double cox = 3.45314379969e-11 / 5e-8;
    const double vt = 300.15 * CKT_K_OVER_Q;
    const double phi = 2 * vt * std::log(1e22 / 1.45e16);
    const double gamma = std::sqrt(3.3195592080504966e-23 * 1e16) / cox;
    const double eg = 1.16 - 7.02e-4 * 300.15 * 300.15 / (300.15 + 1108);
    const double vfb = (3.25 + 0.5 * eg - 0.5 * eg) - (3.25 + 0.5 * eg + 0.5 * phi);
    const double alpha = 2.0718862798139998e-10 / (1e16 * 1.6021918000000002e-13);
    expect_rel(d.mask("phi"), phi, 1e-12, "phi");
    expect_rel(d.mask("gamma"), gamma, 1e-12, "gamma");
    expect_rel(d.mask("vto"), vfb + gamma * std::sqrt(phi) + phi, 1e-12, "vto");
    expect_rel(d.mask("alpha"), alpha, 1e-12, "alpha");
    expect_rel(d.mask("xd"), std::sqrt(alpha), 1e-12, "xd");
    expect_rel(d.mask("kp"), 600 * cox * 1e-4, 1e-12, "kp from u0 and tox");
    // delta is asked as the narrow factor, input_delta as entered, and cannot be set
    expect_rel(d.mask("delta"), 0.5 * 1.627255678934287e-10 / cox, 1e-12, "narrow factor");
    expect_rel(d.mask("input_delta"), 0.5, 1e-15, "input_delta");
    ParmValue v{};
    v.rValue = 1.0;
    Model *m = d.m;
    EXPECT_EQ(ckt_set_model_param("input_delta", &v, d.ckt, m->type, nullptr, &m), E_BADPARM);

    // without nsub: phi 0.6, gamma 0, and xd and alpha kept as set
    Dev k({{"xd", 2e-7}, {"alpha", 4e-14}});
    ASSERT_EQ(k.run(), OK);
    EXPECT_EQ(k.mask("phi"), 0.6);
    EXPECT_EQ(k.mask("gamma"), 0.0);
    EXPECT_EQ(k.mask("xd"), 2e-7);
    EXPECT_EQ(k.mask("alpha"), 4e-14);
    expect_rel(k.mask("kp"), 600 * 3.45314379969e-4 * 1e-4, 1e-12, "kp of the default oxide");
}

TEST(Mos3Param, AskedValuesWithTheirOwnRules)
{
    Dev d({{"vto", -1.0}, {"tnom", 50.0}}, -1);
    ASSERT_EQ(d.run(), OK);
    ParmValue v{};
    ASSERT_EQ(d.mask_value("type", &v), OK);
    EXPECT_STREQ(v.sValue, "pmos");
    expect_rel(d.mask("tnom"), 50.0, 1e-12, "tnom in Celsius");
    for (const char *setOnly : {"kf", "af"}) EXPECT_NE(d.mask_value(setOnly, &v), OK) << setOnly;
    // ic: three at most; two set vds and vgs only
    EXPECT_EQ(d.set_vector(d.m1, "ic", {1, 2, 3, 4}), E_BADPARM);
    EXPECT_FALSE(mos3test::mos(d.m1)->flags & MOS_G_ICVDS);
    EXPECT_EQ(d.set_vector(d.m1, "ic", {1.5, 2.5}), OK);
    EXPECT_EQ(d.ask(d.m1, "icvds"), 1.5);
    EXPECT_EQ(d.ask(d.m1, "icvgs"), 2.5);
    EXPECT_FALSE(mos3test::mos(d.m1)->flags & MOS_G_ICVBS);
}

TEST(Mos3Param, SeriesResistanceNodes)
{
    struct Case {
        const char *what;
        double rd, nrd;
        bool internalDrain;
        double gdrain;
    };
    const Case cases[] = {
        {"rsh over nrd squares", -1, 2.0, true, 1.0 / (10.0 * 2.0)},
        {"nrd given 0: no resistor", -1, 0.0, false, 0.0},
        {"rd given", 40.0, 2.0, true, 1.0 / 40.0},
    };
    for (const Case &c : cases) {
        Dev d({{"rsh", 10.0}});
        if (c.rd >= 0) {
            EXPECT_EQ(d.set_model(d.m1, "rd", c.rd), OK);
        }
        EXPECT_EQ(d.set(d.m1, "nrd", c.nrd), OK);
        ASSERT_EQ(d.run(), OK) << c.what;
        const Mos3Instance *h = mos3test::mos(d.m1);
        EXPECT_EQ(h->dNodePrime != d.m1->nodes[0], c.internalDrain) << c.what;
        expect_rel(h->drainConductance, c.gdrain, 1e-12, c.what);
        expect_rel(d.ask(d.m1, "rd"), c.gdrain != 0 ? 1.0 / c.gdrain : 0.0, 1e-12, c.what);
    }
}

TEST(Mos3Param, RefusedCards)
{
    struct Case {
        const char *what;
        std::initializer_list<std::pair<const char *, double>> parms;
        double w, l;
    };
    const Case cases[] = {
        {"nsub at the intrinsic density", {{"nsub", 1.45e10}}, 20e-6, 10e-6},
        {"tox 0", {{"tox", 0.0}}, 20e-6, 10e-6},
        {"tox negative", {{"tox", -1e-8}}, 20e-6, 10e-6},
        {"l exactly 2 ld", {{"ld", 5e-6}}, 20e-6, 10e-6},
        {"w 0", {}, 0.0, 10e-6},
    };
    for (const Case &c : cases) {
        Dev d(c.parms, 1, c.w, c.l);
        EXPECT_EQ(d.run(), E_BADPARM) << c.what;
    }
    // slightly above the intrinsic density is accepted
    Dev ok({{"nsub", 1.46e10}});
    EXPECT_EQ(ok.run(), OK);
}

// Level 3 numbers its asked values on its own: each id answers its own field or state slot.
TEST(Mos3Param, AskedIdsReachTheirFields)
{
    Dev d({{"rd", 25.0}}, 1);
    ParmValue off{};
    off.iValue = 1;
    Instance *m1 = d.m1;
    ASSERT_EQ(ckt_set_inst_param("off", &off, d.ckt, m1->model->type, nullptr, &m1), OK);
    ASSERT_EQ(d.run(), OK);
    const Mos3Instance *h = mos3test::mos(d.m1);
    const double *s0 = d.ckt->states[0] + d.m1->stateOffset;
    struct Case {
        int id;
        double expected;
    };
    const Case cases[] = {
        {MOS3_W, 20e-6},
        {MOS3_L, 10e-6},
        {MOS3_OFF, 1.0},
        {MOS3_CAPGS_ID, s0[MOS_CAPGS]},
        {MOS3_CAPGD_ID, s0[MOS_CAPGD]},
        {MOS3_DRAINCONDUCT, 1.0 / 25.0},
        {MOS3_CD, h->cd},
        {MOS3_CAPZEROBIASBSSW, h->Cbssw},
        {MOS3_VBD, s0[MOS_VBD]},
        {int(MOS3_VBD) + MOS_VGS, s0[MOS_VGS]},
        {MOS3_CQBS, s0[MOS_CQBS]},
        {MOS3_TEMP, h->temp - CKT_CELSIUS_OFFSET},
        {MOS3_DRAINRESIST, 25.0},
    };
    for (const Case &c : cases) {
        ParmValue v{};
        ASSERT_EQ(MOS3ask(d.ckt, d.m1, c.id, &v, nullptr), OK) << c.id;
        EXPECT_DOUBLE_EQ(v.rValue, c.expected) << c.id;
    }
    ParmValue node{};
    ASSERT_EQ(MOS3ask(d.ckt, d.m1, MOS3_DNODEPRIME, &node, nullptr), OK);
    EXPECT_EQ(node.iValue, h->dNodePrime);
    EXPECT_NE(h->dNodePrime, d.m1->nodes[0]);
    // a sensitivity read-out leaves the value alone; ids past the table are refused
    ParmValue untouched{};
    untouched.rValue = 7.0;
    EXPECT_EQ(MOS3ask(d.ckt, d.m1, MOS3_W_SENS_REAL, &untouched, nullptr), OK);
    EXPECT_EQ(untouched.rValue, 7.0);
    for (int id : {0, int(MOS3_IC), 80}) EXPECT_EQ(MOS3ask(d.ckt, d.m1, id, &untouched, nullptr), E_BADPARM) << id;
}

// Away from tnom level 3 keeps the model's is in its critical voltages and the model's pb in its
// junction polynomial, and a given zero rd is no resistor even with rsh.
TEST(Mos3Param, TemperaturePassKeepsModelIsAndPb)
{
    Dev d({{"is", 1e-14}, {"cbd", 1e-12}, {"pb", 0.8}, {"mj", 0.5}, {"fc", 0.5}, {"rd", 0.0}, {"rsh", 10.0}});
    ASSERT_EQ(d.set(d.m1, "temp", 100.0), OK);
    ASSERT_EQ(d.set(d.m1, "nrd", 2.0), OK);
    ASSERT_EQ(d.run(), OK);
    const Mos3Instance *h = mos3test::mos(d.m1);
    const double vt = (100.0 + CKT_CELSIUS_OFFSET) * CKT_K_OVER_Q;
    expect_rel(h->sourceVcrit, vt * std::log(vt / (std::sqrt(2.0) * 1e-14)), 1e-12, "vcrit of the model's is");
    EXPECT_NE(h->tSatCur, 1e-14);
    // f3 = cbd mj (1 - fc)^-mj / ((1 - fc) pb) with the model's pb, not the one at 100 C
    const double a = 0.5;
    expect_rel(h->f3d, h->Cbd * 0.5 * std::pow(a, -0.5) / (a * 0.8), 1e-12, "f3 at the model's pb");
    EXPECT_GT(std::fabs(h->tBulkPot - 0.8), 1e-3);
    EXPECT_EQ(h->drainConductance, 0.0);
    EXPECT_EQ(h->sourceConductance, 1.0 / 10.0);
}
