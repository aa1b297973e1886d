// Bipolar transistor set-up and temperature: defaults, internal nodes only for non-zero series
// resistances and their removal, the fc limit, derived values, and the temperature scaling.
#include <cmath>

#include "tests/devices/semiconductor/test_bjtbench.h"

using namespace bjtbench;
using simbench::record;

namespace {

// Walks the circuit's node list and compares names by content; nodes without a name are skipped.
// Internal nodes are looked up as instance#terminal, such as q1#base.
bool node_named(SimCircuit *ckt, const char *name)
{
    for (CircuitNode *n = ckt->nodes; n; n = n->next)
        if (n->name && std::string(static_cast<const char *>(n->name)) == name) return true;
    return false;
}

}  // namespace

TEST(BjtSetup, InternalNodesOnlyForSeriesResistance)
{
    struct Case {
        double rc, rb, re;
        bool c, b, e;
    };
    // Any non-zero resistance makes a node, even 0.001 ohm, while negative zero compares equal to
    // zero and makes none.
    const Case cases[] = {
        {0, 0, 0, false, false, false},
        {0, 0.001, 0, false, true, false},
        {10, 0, -0.0, true, false, false},
        {10, 100, 2, true, true, true},
    };
    for (const Case &k : cases) {
        Bench b;
        Instance *q1 = b.q("q1", "m", "c", "b", "0");
        b.vsrc("vc", "c", "0", 5.0);
        b.vsrc("vb", "b", "0", 0.7);
        ASSERT_EQ(b.set_model(q1, "rc", k.rc), OK);
        ASSERT_EQ(b.set_model(q1, "rb", k.rb), OK);
        ASSERT_EQ(b.set_model(q1, "re", k.re), OK);
        ASSERT_EQ(b.op(), OK);
        BJTinstance *h = bjt(q1);
        EXPECT_EQ(h->colPrimeNode != q1->nodes[0], k.c);
        EXPECT_EQ(h->basePrimeNode != q1->nodes[1], k.b);
        EXPECT_EQ(h->emitPrimeNode != q1->nodes[2], k.e);
        EXPECT_EQ(node_named(b.ckt, "q1#collector"), k.c);
        EXPECT_EQ(node_named(b.ckt, "q1#base"), k.b);
        EXPECT_EQ(node_named(b.ckt, "q1#emitter"), k.e);
        // The terminal numbers are copied first so that the checks after BJTunsetup do not depend
        // on the instance still holding them.
        const int ext[3] = {q1->nodes[0], q1->nodes[1], q1->nodes[2]};
        ASSERT_EQ(BJTunsetup(q1->model, b.ckt), OK);
        // Only nodes the device made itself are reset to 0. A prime node that merely aliased a
        // terminal keeps the terminal's number.
        EXPECT_EQ(h->colPrimeNode, k.c ? 0 : ext[0]);
        EXPECT_EQ(h->basePrimeNode, k.b ? 0 : ext[1]);
        EXPECT_EQ(h->emitPrimeNode, k.e ? 0 : ext[2]);
        EXPECT_FALSE(node_named(b.ckt, "q1#base"));
        EXPECT_EQ(q1->nodes[0], ext[0]);
        // resistances given after a set-up without them make their nodes at the next one
        for (const char *r : {"rc", "rb", "re"}) ASSERT_EQ(b.set_model(q1, r, 5.0), OK);
        ASSERT_EQ(b.op(), OK);
        // In the first case the prime nodes still hold terminal numbers when set-up runs again, so
        // set-up cannot take a non-zero number as proof that an internal node exists.
        EXPECT_NE(h->colPrimeNode, ext[0]);
        EXPECT_NE(h->basePrimeNode, ext[1]);
        EXPECT_NE(h->emitPrimeNode, ext[2]);
        EXPECT_TRUE(node_named(b.ckt, "q1#base"));
    }
}

TEST(BjtSetup, DefaultsLeaveGivenBitsClear)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    b.vsrc("vc", "c", "0", 5.0);
    b.vsrc("vb", "b", "0", 0.7);
    ASSERT_EQ(b.set_model(q1, "c2", 2.0), OK);
    ASSERT_EQ(b.set_model(q1, "is", 1e-15), OK);
    ASSERT_EQ(b.set_model(q1, "rb", 50.0), OK);
    ASSERT_EQ(b.op(), OK);
    const BJTmodel *m = bjtmodel(q1);
    EXPECT_EQ(m->type, 1);
    EXPECT_EQ(m->betaF, 100.0);
    EXPECT_EQ(m->leakBEemissionCoeff, 1.5);
    EXPECT_EQ(m->leakBCemissionCoeff, 2.0);
    EXPECT_EQ(m->potentialBE, 0.75);
    EXPECT_EQ(m->junctionExpBE, 0.33);
    EXPECT_EQ(m->baseFractionBCcap, 1.0);
    EXPECT_EQ(m->energyGap, 1.11);
    EXPECT_EQ(m->tempExpIS, 3.0);
    EXPECT_EQ(m->depletionCapCoeff, 0.5);
    // Without ise, the leakage current is c2 * is = 2.0 * 1e-15.
    EXPECT_DOUBLE_EQ(m->leakBEcurrent, 2e-15);
    // rbm was not given and takes the value of rb, which leaves the base resistance constant.
    EXPECT_EQ(m->minBaseResist, 50.0);
    // A missing vaf gives an inverse of zero, which turns the Early effect off without a division
    // by zero.
    EXPECT_EQ(m->invEarlyVoltF, 0.0);
    // The comparison is exact: the given mask holds the three parameters set above and no bit for
    // a filled-in default.
    EXPECT_EQ(m->given, BJT_GIVEN(BJT_MOD_C2) | BJT_GIVEN(BJT_MOD_IS) | BJT_GIVEN(BJT_MOD_RB));
    EXPECT_EQ(bjt(q1)->area, 1.0);
    EXPECT_DOUBLE_EQ(m->tnom, 300.15);

    // a given ise wins over c2
    Bench b2;
    Instance *q2 = b2.q("q2", "m2", "c", "b", "0");
    b2.vsrc("vc", "c", "0", 5.0);
    b2.vsrc("vb", "b", "0", 0.7);
    ASSERT_EQ(b2.set_model(q2, "c2", 2.0), OK);
    ASSERT_EQ(b2.set_model(q2, "ise", 3e-14), OK);
    ASSERT_EQ(b2.set_model(q2, "vaf", 50.0), OK);
    ASSERT_EQ(b2.set_model(q2, "vtf", 2.0), OK);
    ASSERT_EQ(b2.set_model(q2, "ptf", 30.0), OK);
    ASSERT_EQ(b2.set_model(q2, "tf", 1e-9), OK);
    ASSERT_EQ(b2.op(), OK);
    EXPECT_EQ(bjtmodel(q2)->leakBEcurrent, 3e-14);
    EXPECT_DOUBLE_EQ(b2.mask(q2, BJT_MOD_INVEARLYF), 1.0 / 50.0);
    EXPECT_DOUBLE_EQ(b2.mask(q2, BJT_MOD_TRANSVBCFACT), 1.0 / (1.44 * 2.0));
    // ptf is in degrees: 30 degrees is 0.5236 rad, and times a tf of 1e-9 this gives a delay of
    // 5.236e-10 s.
    EXPECT_DOUBLE_EQ(b2.mask(q2, BJT_MOD_EXCESSPHASEFACTOR), 30.0 * M_PI / 180.0 * 1e-9);
}

TEST(BjtSetup, FcLimitedOnceWithAWarning)
{
    struct Case {
        double fc, kept;
        size_t warnings;
    };
    // The limit itself is allowed, so 0.9999 passes without a warning and only larger values are
    // cut back.
    const Case cases[] = {{0.99995, 0.9999, 1}, {0.9999, 0.9999, 0}, {0.3, 0.3, 0}};
    for (const Case &k : cases) {
        Bench b;
        Instance *q1 = b.q("q1", "mfc", "c", "b", "0");
        b.vsrc("vc", "c", "0", 5.0);
        b.vsrc("vb", "b", "0", 0.7);
        ASSERT_EQ(b.set_model(q1, "fc", k.fc), OK);
        // The message list is shared between benches, so it is emptied to keep an earlier case's
        // warning out of the count.
        record().messages.clear();
        ASSERT_EQ(b.op(), OK);
        // The first pass stored the limited value, so this one finds nothing above the limit.
        ASSERT_EQ(BJTtemp(q1->model, b.ckt), OK);  // a second pass warns no more
        EXPECT_EQ(bjtmodel(q1)->depletionCapCoeff, k.kept);
        size_t count = 0;
        for (const std::string &text : record().messages)
            if (text == "Warning: BJT model mfc, parameter fc limited to 0.9999") count++;
        EXPECT_EQ(count, k.warnings) << k.fc;
    }
}

TEST(BjtSetup, GradingCoefficientOfOneStaysFinite)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    b.vsrc("vc", "c", "0", 5.0);
    Instance *vb = b.vsrc("vb", "b", "0", 0.7);
    ASSERT_EQ(b.set(vb, "acmag", 1.0), OK);
    // The usual charge formula divides by 1 - m, which is zero here, so the device needs the
    // logarithmic limit for both junctions.
    ASSERT_EQ(b.set_model(q1, "mje", 1.0), OK);
    ASSERT_EQ(b.set_model(q1, "mjc", 1.0), OK);
    ASSERT_EQ(b.set_model(q1, "cje", 1e-12), OK);
    ASSERT_EQ(b.set_model(q1, "cjc", 1e-12), OK);
    ASSERT_EQ(b.op(), OK);
    EXPECT_TRUE(std::isfinite(bjt(q1)->tf1));
    EXPECT_TRUE(std::isfinite(bjt(q1)->tf4));
    // the charge below the join point is the limit -vj cj ln(1 - v/vj)
    Eval r = evaluate(b.ckt, q1, 0.2, -1.0, -1.0, -1.0);
    // No tf is set, so qbe is depletion charge alone: 0.75e-12 * 0.310 = 2.33e-13 C at 0.2 V.
    EXPECT_NEAR(r.qbe, -0.75 * 1e-12 * std::log(1 - 0.2 / 0.75), 1e-24);
    EXPECT_NEAR(r.capbe, 1e-12 / (1 - 0.2 / 0.75), 1e-24);
    // With fc at its default of 0.5 the join point is 0.375 V, so 0.6 V tests the extension above
    // it while 0.2 V stayed below.
    Eval high = evaluate(b.ckt, q1, 0.6, -1.0, -1.0, -1.0);
    EXPECT_TRUE(std::isfinite(high.qbe));
    EXPECT_GT(high.capbe, r.capbe);
}

TEST(BjtTemp, SaturationCurrentAndBetaScaling)
{
    const double is = 1e-15, eg = 1.11, xti = 3.0, xtb = 1.5;
    struct Case {
        double tempC;
    };
    const Case cases[] = {{27.0}, {127.0}, {-40.0}};
    for (const Case &k : cases) {
        Bench b;
        Instance *q1 = b.q("q1", "m", "c", "b", "0");
        b.vsrc("vc", "c", "0", 5.0);
        b.vsrc("vb", "b", "0", 0.6);
        ASSERT_EQ(b.set_model(q1, "is", is), OK);
        ASSERT_EQ(b.set_model(q1, "xtb", xtb), OK);
        ASSERT_EQ(b.set_model(q1, "cje", 1e-12), OK);
        b.task->temperature = k.tempC + 273.15;
        ASSERT_EQ(b.op(), OK);
        const double T = k.tempC + 273.15, Tn = 300.15, vt = T * 8.617086918058125e-05;
        // Log of the factor on the saturation current. At 127 C it is 10.73 from the band gap plus
        // 0.86 from xti, so is grows by about 1.08e5.
        const double factlog = (T / Tn - 1) * eg / vt + xti * std::log(T / Tn);
        const BJTinstance *h = bjt(q1);
        EXPECT_NEAR(h->tSatCur, is * std::exp(factlog), 1e-12 * is * std::exp(factlog));
        // Beta follows a power law: at 127 C the ratio 1.333 to the power 1.5 raises 100 to about
        // 154.
        EXPECT_NEAR(h->tBetaF, 100.0 * std::pow(T / Tn, xtb), 1e-10);
        // critical voltage from the model's is, not the scaled one
        EXPECT_DOUBLE_EQ(h->tVcrit, vt * std::log(vt / (std::sqrt(2.0) * is)));
        // At the nominal temperature the scaling must reduce to the identity, so the values come
        // back as given.
        if (k.tempC == 27.0) {
            EXPECT_DOUBLE_EQ(h->tSatCur, is);
            EXPECT_NEAR(h->tBEpot, 0.75, 1e-12);
            EXPECT_NEAR(h->tBEcap, 1e-12, 1e-24);
        }
        // the collector current follows is_t at the same junction voltage
        const double gmin = b.ckt->gmin, csat = h->tSatCur;
        const double cbe = csat * (std::exp(0.6 / vt) - 1) + gmin * 0.6;
        const double cbc = -csat + gmin * -4.4;  // the linear reverse branch below -5 vt
        // No Early voltage or knee current is set, so the base charge is 1 and the transport
        // current needs no divisor. vbc is 0.6 - 5 = -4.4 V.
        const double ic = cbe - cbc - cbc / h->tBetaR;
        EXPECT_NEAR(b.ask(q1, "icc"), ic, 1e-9 * ic);
    }
}

TEST(BjtTemp, InstanceTemperatureOverridesTheCircuit)
{
    Bench b;
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    // Both instances share one model, so a temperature stored per model instead of per instance
    // would fail here.
    Instance *q2 = b.q("q2", "m", "c", "b", "0");
    b.vsrc("vc", "c", "0", 5.0);
    b.vsrc("vb", "b", "0", 0.6);
    ASSERT_EQ(b.set(q2, "temp", 127.0), OK);
    ASSERT_EQ(b.op(), OK);
    EXPECT_DOUBLE_EQ(bjt(q1)->temp, 300.15);
    EXPECT_DOUBLE_EQ(b.ask(q2, "temp"), 127.0);
    // The saturation current grows by about 1e5 between 27 C and 127 C, so a factor of 1e3 leaves
    // a wide margin and still proves that q2 was scaled by itself.
    EXPECT_GT(bjt(q2)->tSatCur, 1e3 * bjt(q1)->tSatCur);
}
