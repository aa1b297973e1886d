// JFET parameters, defaults, set-up and temperature, and the load: the drain current at hand
// values for both channel types, gm and gds against differences of the evaluator, the gate
// junctions, the gate-charge model's derivatives, and a transient with the gate charges.
#include <cmath>
#include <string>

#include "tests/devices/semiconductor/test_jfetbench.h"

using namespace jfetbench;
using smallsig::PlotRecord;

namespace {

double mask(Bench &b, Instance *j, int id)
{
    ParmValue v{};
    EXPECT_EQ(JFETmAsk(b.ckt, j->model, id, &v), OK);
    return v.rValue;
}

// vg at the gate, vd at the drain, the JFET's source grounded.
struct Stage : Bench {
    Instance *j1, *vg, *vd;
    Stage(double vgs, double vds, bool pChannel = false)
    {
        vg = vsrc("vg", "g", "0", vgs);
        vd = vsrc("vd", "d", "0", vds);
        j1 = j("j1", "jm", "d", "g", "0");
        if (pChannel) {
            EXPECT_EQ(mflag(j1, "pjf", 1), OK);
        }
    }
    // the drain current into the device: minus the drain source's branch current
    double drain_current()
    {
        job(AN_DCOP, "op");
        EXPECT_EQ(run(), OK);
        return -plots().back().value("vd#branch");
    }
};

}  // namespace

TEST(JfetParam, TheTypeRecordAndItsTables)
{
    Bench b;  // registers the device types
    const DeviceType *dev = DEVices[ckt_type_index("JFET")];
    ASSERT_NE(dev, nullptr);
    EXPECT_STREQ(dev->description, "Junction Field effect transistor");
    EXPECT_EQ(*dev->instanceParmCount, 27);
    EXPECT_EQ(*dev->modelParmCount, 35);
    EXPECT_EQ(*dev->terminalCount, 3);
    EXPECT_EQ(dev->classFlag, 1);
    EXPECT_EQ(dev->pzSetup, dev->setup);
    EXPECT_EQ(dev->convTest, nullptr);
    EXPECT_EQ(dev->disto, JFETdisto);
    // the initial-condition rows are AC-marked and hidden; "vto" is a second keyword
    EXPECT_EQ(JFETparms[1].type, 0x204b004u);
    EXPECT_EQ(JFETmParms[4].type & 0x200000u, 0x200000u);
}

TEST(JfetParam, ModelDefaultsTypeFlagsAndIcVector)
{
    Stage c(0.0, 1.0);
    ASSERT_EQ(c.op(), OK);
    struct D {
        int id;
        double value;
    };
    const D defaults[] = {{JFET_MOD_VT0, -2},  {JFET_MOD_BETA, 1e-4}, {JFET_MOD_PB, 1},     {JFET_MOD_IS, 1e-14},
                          {JFET_MOD_FC, 0.5},  {JFET_MOD_B, 1},       {JFET_MOD_P, 2},      {JFET_MOD_XI, 1000},
                          {JFET_MOD_Z, 2},     {JFET_MOD_N, 1},       {JFET_MOD_VBD, 1},    {JFET_MOD_CMOD, 1},
                          {JFET_MOD_AF, 1},    {JFET_MOD_LAMBDA, 0},  {JFET_MOD_RD, 0},     {JFET_MOD_RS, 0},
                          {JFET_MOD_CGS, 0},   {JFET_MOD_CGD, 0},     {JFET_MOD_XC, 0},     {JFET_MOD_MXI, 0},
                          {JFET_MOD_IBD, 0},   {JFET_MOD_LFGAMMA, 0}, {JFET_MOD_DELTA, 0},  {JFET_MOD_VST, 0},
                          {JFET_MOD_HFGAMMA, 0}, {JFET_MOD_TAU, 0},   {JFET_MOD_TAUD, 0},   {JFET_MOD_KF, 0},
                          {JFET_MOD_GD, 0},    {JFET_MOD_GS, 0}};
    for (const D &d : defaults) EXPECT_EQ(mask(c, c.j1, d.id), d.value) << d.id;
    EXPECT_EQ(jfetmodel(c.j1)->type, 1);
    EXPECT_NEAR(mask(c, c.j1, JFET_MOD_TNOM), 27.0, 1e-12);
    EXPECT_EQ(jfetmodel(c.j1)->given & JFET_TNOM_GIVEN, 0u);
    ASSERT_EQ(c.set_model(c.j1, "tnom", 50.0), OK);
    EXPECT_NE(jfetmodel(c.j1)->given & JFET_TNOM_GIVEN, 0u);
    EXPECT_NEAR(mask(c, c.j1, JFET_MOD_TNOM), 50.0, 1e-12);

    // "pjf" then "njf" 0 stays p-channel; the type string follows
    ParmValue v{};
    ASSERT_EQ(c.mflag(c.j1, "pjf", 1), OK);
    ASSERT_EQ(c.mflag(c.j1, "njf", 0), OK);
    EXPECT_EQ(jfetmodel(c.j1)->type, -1);
    ASSERT_EQ(JFETmAsk(c.ckt, c.j1->model, JFET_MOD_TYPE, &v), OK);
    EXPECT_STREQ(v.sValue, "pjf");
    ASSERT_EQ(c.mflag(c.j1, "njf", 1), OK);
    ASSERT_EQ(JFETmAsk(c.ckt, c.j1->model, JFET_MOD_PJF, &v), OK);
    EXPECT_EQ(v.iValue, 0);
    EXPECT_EQ(JFETmParam(JFET_MOD_GD, &v, c.j1->model), E_BADPARM);

    // the ic vector: one value sets vds only, two set both, three fail
    JFETinstance *h = jfet(c.j1);
    ASSERT_EQ(c.set_vector(c.j1, "ic", {2.0}), OK);
    EXPECT_EQ(h->icVDS, 2.0);
    EXPECT_EQ(h->flags & (JFET_F_ICVDS_GIVEN | JFET_F_ICVGS_GIVEN), JFET_F_ICVDS_GIVEN);
    ASSERT_EQ(c.set_vector(c.j1, "ic", {3.0, 0.5}), OK);
    EXPECT_EQ(h->icVDS, 3.0);
    EXPECT_EQ(h->icVGS, 0.5);
    EXPECT_EQ(c.set_vector(c.j1, "ic", {1.0, 2.0, 3.0}), E_BADPARM);
    EXPECT_EQ(h->icVDS, 3.0);
    EXPECT_EQ(JFETask(c.ckt, c.j1, JFET_IC, &v, nullptr), E_BADPARM);
    ASSERT_EQ(c.set(c.j1, "temp", 50.0), OK);
    EXPECT_NEAR(h->temp, 323.15, 1e-12);
    EXPECT_NE(h->flags & JFET_F_TEMP_GIVEN, 0u);
}

TEST(JfetParam, AsksOfCurrentsPowerAndNodes)
{
    Stage c(-0.5, 5.0);
    ASSERT_EQ(c.set_model(c.j1, "rd", 10.0), OK);
    const double id = c.drain_current();
    // the stored currents are those of the last iterate, within the Newton tolerances
    EXPECT_NEAR(c.ask(c.j1, "id"), id, 1e-6 * id);
    const double ig = c.ask(c.j1, "ig");
    EXPECT_DOUBLE_EQ(c.ask(c.j1, "iss"), -(c.ask(c.j1, "id") + ig));
    // the power from the terminal voltages of the solution
    EXPECT_NEAR(c.ask(c.j1, "p"), c.ask(c.j1, "id") * 5.0 + ig * -0.5, 1e-12 * id * 5.0);
    ParmValue v{};
    ASSERT_EQ(JFETask(c.ckt, c.j1, JFET_DRAINPRIMENODE, &v, nullptr), OK);
    EXPECT_NE(v.iValue, c.j1->nodes[0]);
    ASSERT_EQ(JFETask(c.ckt, c.j1, JFET_SOURCEPRIMENODE, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, c.j1->nodes[2]);
    c.ckt->runningAnalysis = RUN_AC;
    EXPECT_EQ(JFETask(c.ckt, c.j1, JFET_QUEST_IS, &v, nullptr), 111);
    EXPECT_EQ(JFETask(c.ckt, c.j1, JFET_QUEST_POWER, &v, nullptr), 112);
    EXPECT_STREQ(ckt_pending_message, "Current and power not available for ac analysis");
    EXPECT_STREQ(ckt_pending_routine, "JFETask");
    c.ckt->runningAnalysis = 0;
}

TEST(JfetSetup, InternalNodesTemperatureAndWarnings)
{
    {
        // rd = rs = 0: no internal nodes
        Stage c(0.0, 1.0);
        ASSERT_EQ(c.op(), OK);
        EXPECT_EQ(jfet(c.j1)->drainPrimeNode, c.j1->nodes[0]);
        EXPECT_EQ(jfet(c.j1)->sourcePrimeNode, c.j1->nodes[2]);
        // at T = tnom: is unchanged and tPB = pb up to rounding
        EXPECT_EQ(jfet(c.j1)->tSatCur, 1e-14);
        EXPECT_NEAR(jfet(c.j1)->tGatePot, 1.0, 1e-12);
        // W = (0.5 xi (tPB - vt0) / (1 + xi))^2 with tPB - vt0 = 3
        const double w = 0.5 * 1000 * 3 / 1001;
        EXPECT_NEAR(jfet(c.j1)->smoothW, w * w, 1e-9);
        EXPECT_NEAR(jfet(c.j1)->smoothW, 2.2455, 1e-4);
        // resistances given afterwards make their nodes at the next set-up
        ASSERT_EQ(c.set_model(c.j1, "rd", 10.0), OK);
        ASSERT_EQ(c.set_model(c.j1, "rs", 20.0), OK);
        ASSERT_EQ(c.op(), OK);
        EXPECT_NE(jfet(c.j1)->drainPrimeNode, c.j1->nodes[0]);
        EXPECT_NE(jfet(c.j1)->sourcePrimeNode, c.j1->nodes[2]);
    }
    {
        Stage c(0.0, 1.0);
        ASSERT_EQ(c.set_model(c.j1, "rd", 10.0), OK);
        ASSERT_EQ(c.set_model(c.j1, "rs", 20.0), OK);
        ASSERT_EQ(c.set_model(c.j1, "fc", 0.99), OK);
        ASSERT_EQ(c.op(), OK);
        EXPECT_NE(jfet(c.j1)->drainPrimeNode, c.j1->nodes[0]);
        EXPECT_NE(jfet(c.j1)->sourcePrimeNode, c.j1->nodes[2]);
        // the source node is made first
        EXPECT_LT(jfet(c.j1)->sourcePrimeNode, jfet(c.j1)->drainPrimeNode);
        EXPECT_EQ(mask(c, c.j1, JFET_MOD_GD), 0.1);
        EXPECT_EQ(mask(c, c.j1, JFET_MOD_GS), 0.05);
        EXPECT_EQ(mask(c, c.j1, JFET_MOD_FC), 0.95);
        EXPECT_DOUBLE_EQ(jfetmodel(c.j1)->f2, std::exp(1.5 * std::log(1.0 - 0.95)));
        EXPECT_DOUBLE_EQ(jfetmodel(c.j1)->f3, -0.425);
        int warnings = 0;
        for (const std::string &m : simbench::record().messages)
            if (m == "Warning: jm: Depletion cap. coefficient too large, limited to .95") warnings++;
        EXPECT_EQ(warnings, 1);
        ASSERT_EQ(JFETunsetup(c.j1->model, c.ckt), OK);
        EXPECT_EQ(jfet(c.j1)->drainPrimeNode, 0);
        EXPECT_EQ(jfet(c.j1)->sourcePrimeNode, 0);
    }
    {
        // at 100 C the gate saturation current follows exp((T/tnom - 1) 1.11 / vt)
        Stage c(0.0, 1.0);
        ASSERT_EQ(c.set(c.j1, "temp", 100.0), OK);
        ASSERT_EQ(c.op(), OK);
        const double T = 373.15, vt = CKT_K_OVER_Q * T;
        EXPECT_NEAR(jfet(c.j1)->tSatCur, 1e-14 * std::exp((T / 300.15 - 1) * 1.11 / vt), 1e-26);
        EXPECT_LT(jfet(c.j1)->tGatePot, 1.0);
    }
}

TEST(JfetSetup, ThresholdAtOrAboveTheJunctionPotentialIsRefused)
{
    Stage c(0.0, 1.0);
    ASSERT_EQ(c.set_model(c.j1, "vt0", 1.0), OK);  // pb - vt0 = 0
    EXPECT_NE(c.op(), OK);
    bool said = false;
    for (const std::string &m : simbench::record().messages)
        if (m.find("jm") != std::string::npos && m.find("pb must exceed vt0") != std::string::npos) said = true;
    EXPECT_TRUE(said);
}

TEST(JfetLoad, DrainCurrentAtHandValuesForBothChannelTypes)
{
    // defaults: beta 1e-4, vt0 -2; triode beta vds (2 vgst - vds), saturation beta vgst^2
    struct Case {
        double vgs, vds, id, rel;
    };
    const Case cases[] = {
        {0.0, 10.0, 3.99999e-4, 1e-5},  // saturation, vgst 2
        {0.0, 0.5, 1.75e-4, 1e-6},      // triode
        {-1.0, 10.0, 1.0000e-4, 1e-4},  // saturation, vgst 1
        {-3.0, 10.0, 0.0, 0.0},         // cut off
    };
    for (const Case &k : cases) {
        for (bool p : {false, true}) {
            const double t = p ? -1.0 : 1.0;
            Stage c(t * k.vgs, t * k.vds, p);
            const double id = c.drain_current();
            // and the gate-drain junction's gmin current at vgd
            const double junction = -1e-12 * t * (k.vgs - k.vds);
            EXPECT_NEAR(id, t * k.id + junction, k.id * k.rel + 1e-14) << k.vgs << " " << k.vds << (p ? " p" : " n");
        }
    }
}

TEST(JfetLoad, SaturationJoinsTheTriodeBranchContinuously)
{
    // with the defaults U exceeds Tz at about vds = 2/3 vgst; the current is there about 8/9 beta vgst^2
    Stage c(0.0, 1.0);
    ASSERT_EQ(c.op(), OK);
    const JFETmodel *m = jfetmodel(c.j1);
    const double vgst = 2.0, A = 3.0;
    const double s = m->xi * A / (vgst + m->xi * A), tz = s * 2.0 / 3.0;
    const double vk = tz * vgst;
    const JFETchannel below = JFETchannelCurrent(m, 1e-4, vgst, vk * (1 - 1e-9));
    const JFETchannel above = JFETchannelCurrent(m, 1e-4, vgst, vk * (1 + 1e-9));
    EXPECT_NEAR(below.id, above.id, 1e-12);
    EXPECT_NEAR(below.id, 8.0 / 9.0 * 1e-4 * vgst * vgst, 2e-3 * 1e-4 * vgst * vgst);
    EXPECT_NEAR(below.gds, above.gds, 1e-6 * below.gm);
    EXPECT_NEAR(JFETchannelCurrent(m, 1e-4, vgst, 1e3).id, 1e-4 * vgst * vgst, 1e-6 * 1e-4 * vgst * vgst);
}

TEST(JfetLoad, ConductancesMatchDifferencesOfTheEvaluator)
{
    // every extended term in use; points in triode, saturation, subthreshold and inverse mode
    Stage c(0.0, 1.0);
    struct P {
        const char *key;
        double value;
    };
    const P params[] = {{"lambda", 0.02}, {"b", 0.8},     {"p", 2.4},       {"xi", 4.0},  {"z", 1.6},
                        {"mxi", 0.2},     {"vst", 0.05},  {"lfgamma", 0.03}, {"delta", 0.4}, {"ibd", 1e-9},
                        {"vbd", 2.0},     {"n", 1.3},     {"beta", 2e-3},   {"is", 1e-12}};
    for (const P &p : params) ASSERT_EQ(c.set_model(c.j1, p.key, p.value), OK) << p.key;
    ASSERT_EQ(c.op(), OK);
    const double points[][2] = {{0.2, 0.3}, {0.0, 4.0}, {-1.0, 6.0}, {-2.05, 3.0}, {-0.5, -1.0}, {-0.2, -3.0}};
    const double h = 1e-6;
    for (const auto &pt : points) {
        const double vgs = pt[0], vds = pt[1];
        const Eval e = evaluate(c.ckt, c.j1, vgs, vds);
        const Eval gp = evaluate(c.ckt, c.j1, vgs + h, vds), gn = evaluate(c.ckt, c.j1, vgs - h, vds);
        const Eval dp = evaluate(c.ckt, c.j1, vgs, vds + h), dn = evaluate(c.ckt, c.j1, vgs, vds - h);
        // cd' = Id - cgd(vgs - vds), or -(Id(vgd, -vds) + cgd) in inverse mode: the stored gds is
        // d cd'/dvds and the stored gm is d cd'/dvgs + ggs + ggd in both modes
        const double dgs = (gp.cd - gn.cd) / (2 * h), dds = (dp.cd - dn.cd) / (2 * h);
        const double scale = std::fabs(e.gm) + std::fabs(e.gds) + 1e-9;
        EXPECT_NEAR(e.gm - e.ggs - e.ggd, dgs, 1e-5 * scale) << vgs << " " << vds;
        EXPECT_NEAR(e.gds, dds, 1e-5 * scale) << vgs << " " << vds;
        EXPECT_EQ(e.cd < 0.0, vds < 0.0) << vgs << " " << vds;
        // the gate junctions, forward conduction and breakdown
        const double dcg = ((gp.cg - gn.cg) - 0.0) / (2 * h);
        EXPECT_NEAR(e.ggs + e.ggd, dcg, 1e-5 * (e.ggs + e.ggd)) << vgs << " " << vds;
        EXPECT_NEAR((e.cgd - dp.cgd) / h, e.ggd, 1e-4 * e.ggd + 1e-15);
    }
}

TEST(JfetLoad, GateChargeDerivativesMatchDifferencesOfTheCharge)
{
    const double tPB = 0.9, vt0 = -2.0, xc = 0.3, czgs = 2e-12, czgd = 1e-12, tDep = 0.45;
    const double w = 0.5 * 1000 * (tPB - vt0) / 1001;
    const double W = w * w;
    const double points[][2] = {{0.0, 0.0}, {-1.0, -3.0}, {0.4, 0.2}, {0.6, -1.0}, {-3.0, -0.5}, {-2.5, -2.5}};
    const double h = 1e-6;
    for (const auto &pt : points) {
        double ds, dd, a, b;
        JFETgateCharge(pt[0], pt[1], tPB, W, vt0, tDep, xc, czgs, czgd, &ds, &dd);
        const double qp = JFETgateCharge(pt[0] + h, pt[1], tPB, W, vt0, tDep, xc, czgs, czgd, &a, &b);
        const double qn = JFETgateCharge(pt[0] - h, pt[1], tPB, W, vt0, tDep, xc, czgs, czgd, &a, &b);
        const double rp = JFETgateCharge(pt[0], pt[1] + h, tPB, W, vt0, tDep, xc, czgs, czgd, &a, &b);
        const double rn = JFETgateCharge(pt[0], pt[1] - h, tPB, W, vt0, tDep, xc, czgs, czgd, &a, &b);
        EXPECT_NEAR(ds, (qp - qn) / (2 * h), 1e-6 * czgs) << pt[0] << " " << pt[1];
        EXPECT_NEAR(dd, (rp - rn) / (2 * h), 1e-6 * czgs) << pt[0] << " " << pt[1];
        EXPECT_GT(ds, 0.0);
        EXPECT_GT(dd, 0.0);
    }
}

TEST(JfetLoad, DepletionCapacitancesInTheSmallSignalPass)
{
    // vgs 0, vds 16: capgs = cgs, capgd = cgd / sqrt(1 + 16 / pb) at T = tnom
    Stage c(0.0, 16.0);
    ASSERT_EQ(c.set_model(c.j1, "cgs", 2e-12), OK);
    ASSERT_EQ(c.set_model(c.j1, "cgd", 1e-12), OK);
    auto *ac = reinterpret_cast<ACJob *>(c.job(AN_AC, "ac"));
    ac->stepType = STEP_LINEAR;
    ac->numSteps = 1;
    ac->startFreq = 1e3;
    ac->stopFreq = 2e3;
    ASSERT_EQ(c.run(), OK);
    const double *x0 = c.ckt->states[0] + c.j1->stateOffset;
    EXPECT_NEAR(x0[JFET_QGS], 2e-12, 1e-9 * 2e-12);
    EXPECT_NEAR(x0[JFET_QGD], 1e-12 / std::sqrt(17.0), 1e-6 * 1e-12);
    EXPECT_NEAR(c.ask(c.j1, "qgs"), x0[JFET_QGS], 0.0);
}

TEST(JfetLoad, TransientWithGateChargesOfBothModels)
{
    // a gate step through 10k into cgs + cgd: the gate settles to the source voltage and the
    // drain current follows it; the gate-charge model ends at the same point
    for (double cmod : {1.0, 2.0}) {
        Bench b;
        Instance *vg = b.add("Vsource", "vg", {"in", "0"});
        ASSERT_EQ(b.set_vector(vg, "pulse", {-1.0, 0.0, 1e-7, 1e-9, 1e-9, 1.0, 2.0}), OK);
        ASSERT_EQ(b.set(b.add("Resistor", "rg", {"in", "g"}), "resistance", 1e4), OK);
        b.vsrc("vd", "d", "0", 10.0);
        Instance *j1 = b.j("j1", "jm", "d", "g", "0");
        ASSERT_EQ(b.set_model(j1, "cgs", 5e-12), OK);
        ASSERT_EQ(b.set_model(j1, "cgd", 2e-12), OK);
        ASSERT_EQ(b.set_model(j1, "cmod", cmod), OK);
        auto *t = reinterpret_cast<TranJob *>(b.job(AN_TRAN, "tran"));
        t->step = 1e-8;
        t->finalTime = 2e-6;
        ASSERT_EQ(b.run(), OK) << cmod;
        const PlotRecord &p = b.plots().back();
        const size_t n = p.refs.size();
        EXPECT_NEAR(p.value("g", n - 1), 0.0, 1e-4) << cmod;
        EXPECT_NEAR(-p.value("vd#branch", n - 1), 3.99999e-4, 2e-7) << cmod;
        // before the step: vgs = -1, 1e-4 A
        EXPECT_NEAR(-p.value("vd#branch", 1), 1e-4, 1e-8) << cmod;
    }
}

TEST(JfetLoad, AnInstanceHeldOffStillLetsTheOperatingPointConverge)
{
    // j2 starts off beside j1: both conduct 1e-4 A per unit area at vgs -1 once the fix state ends
    Stage c(-1.0, 10.0);
    Instance *j2 = c.j("j2", "jm", "d", "g", "0");
    ASSERT_EQ(c.set(j2, "area", 3.0), OK);
    ASSERT_EQ(c.iflag(j2, "off", 1), OK);
    const double id = c.drain_current();
    EXPECT_NEAR(id, 4e-4, 1e-8);
    EXPECT_NEAR(c.ask(j2, "id"), 3e-4, 1e-8);
}

TEST(JfetLoad, DrainFeedbackFollowsTheDrainWithItsRelaxationTime)
{
    // vd steps from 5 V to 10 V at 0.1 us; lfgamma 0.05 raises vgst by 0.05 vdf. With tau = 0 the
    // feedback potential is vds at once, with tau = 1 ms it keeps about its value before the step
    for (double tau : {0.0, 1e-3}) {
        Bench b;
        b.vsrc("vg", "g", "0", 0.0);
        Instance *vd = b.add("Vsource", "vd", {"d", "0"});
        ASSERT_EQ(b.set_vector(vd, "pulse", {5.0, 10.0, 1e-7, 1e-9, 1e-9, 1.0, 2.0}), OK);
        Instance *j1 = b.j("j1", "jm", "d", "g", "0");
        ASSERT_EQ(b.set_model(j1, "lfgamma", 0.05), OK);
        ASSERT_EQ(b.set_model(j1, "tau", tau), OK);
        auto *t = reinterpret_cast<TranJob *>(b.job(AN_TRAN, "tran"));
        t->step = 1e-8;
        t->finalTime = 1e-6;
        ASSERT_EQ(b.run(), OK) << tau;
        const PlotRecord &p = b.plots().back();
        const double vdf = b.ask(j1, "vdf");
        const double expectVdf = tau == 0.0 ? 10.0 : 5.0;
        EXPECT_NEAR(vdf, expectVdf, tau == 0.0 ? 1e-9 : 0.01) << tau;
        const double vgst = 2.0 + 0.05 * vdf;
        EXPECT_NEAR(-p.value("vd#branch", p.refs.size() - 1), 1e-4 * vgst * vgst, 1e-3 * 1e-4 * vgst * vgst) << tau;
    }
}
