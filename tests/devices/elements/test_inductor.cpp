// Inductor and mutual inductance: parameters and asks, branch equations across set-ups, the
// set-up refusals of the mutual, the coupling stamps in DC, transient and AC, a DC operating
// point after a transient, and coupled inductors against their T equivalent in the transient.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "devices/elements/inductor/inddefs.h"
#include "kernel/smpdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

INDinstance *ind(Instance *i) { return reinterpret_cast<INDinstance *>(i); }
MUTinstance *mut(Instance *i) { return reinterpret_cast<MUTinstance *>(i); }

struct Coupled : Circuit {
    Instance *l1, *l2, *k1;
    // v1 (dc 1 V) - r1 - p - l1 - ground; s - l2 - ground, r2 from s to ground; l1 and l2 coupled
    explicit Coupled(double k = 0.5, double L1 = 1e-3, double L2 = 4e-3)
    {
        Instance *v = add("Vsource", "v1", {"in", "0"});
        EXPECT_EQ(set(v, "dc", 1.0), OK);
        Instance *r1 = add("Resistor", "r1", {"in", "p"});
        Instance *r2 = add("Resistor", "r2", {"s", "0"});
        EXPECT_EQ(set(r1, "resistance", 10.0), OK);
        EXPECT_EQ(set(r2, "resistance", 10.0), OK);
        l1 = add("Inductor", "l1", {"p", "0"});
        l2 = add("Inductor", "l2", {"s", "0"});
        EXPECT_EQ(set(l1, "inductance", L1), OK);
        EXPECT_EQ(set(l2, "inductance", L2), OK);
        k1 = add("mutual", "k1", {});
        EXPECT_EQ(set(k1, "coefficient", k), OK);
        EXPECT_EQ(set_name(k1, "inductor1", "l1"), OK);
        EXPECT_EQ(set_name(k1, "inductor2", "l2"), OK);
    }
    AnalysisJob *tran(double step, double stop)
    {
        AnalysisJob *j = nullptr;
        EXPECT_EQ(createAnalysis(ckt, AN_TRAN, simbench::intern("tran"), &j, task), OK);
        auto *t = reinterpret_cast<TranJob *>(j);
        t->step = step;
        t->finalTime = stop;
        return j;
    }
};

}  // namespace

TEST(Inductor, ParametersAndAsks)
{
    Circuit c;
    Instance *l1 = c.add("Inductor", "l1", {"a", "0"});
    ASSERT_EQ(c.set(l1, "inductance", 2e-3), OK);
    ASSERT_EQ(c.set(l1, "ic", 0.5), OK);
    EXPECT_EQ(ind(l1)->given, IND_GIVEN_IND | IND_GIVEN_IC);
    Instance *v = c.add("Vsource", "v1", {"in", "0"});
    ASSERT_EQ(c.set(v, "dc", 1.0), OK);
    Instance *r = c.add("Resistor", "r1", {"in", "a"});
    ASSERT_EQ(c.set(r, "resistance", 100.0), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_DOUBLE_EQ(c.ask(l1, "inductance"), 2e-3);
    EXPECT_DOUBLE_EQ(c.ask(l1, "ic"), 0.5);
    // a short in DC: 10 mA through the branch, no voltage across it
    EXPECT_NEAR(c.ask(l1, "i"), 1e-2, 1e-12);
    EXPECT_NEAR(c.value("l1#internal"), 1e-2, 1e-12);
    EXPECT_NEAR(c.value("a"), 0.0, 1e-12);
    ParmValue value{};
    EXPECT_EQ(INDparam(99, &value, l1, nullptr), E_BADPARM);
    EXPECT_EQ(INDask(c.ckt, l1, IND_IND_SENS, &value, nullptr), E_BADPARM);
    c.ckt->runningAnalysis = RUN_AC;
    EXPECT_EQ(INDask(c.ckt, l1, IND_CURRENT, &value, nullptr), 111);
    EXPECT_STREQ(ckt_pending_routine, "INDask");
    EXPECT_EQ(INDask(c.ckt, l1, IND_POWER, &value, nullptr), 112);
    c.ckt->runningAnalysis = 0;
}

TEST(Inductor, FreshBranchAfterUnsetupMutualKeepsItsInductors)
{
    Coupled c;
    ASSERT_EQ(c.op(), OK);
    INDinstance *i1 = mut(c.k1)->ind1, *i2 = mut(c.k1)->ind2;
    EXPECT_EQ(i1, ind(c.l1));
    EXPECT_EQ(i2, ind(c.l2));
    EXPECT_NE(ind(c.l1)->branch, 0);
    ASSERT_EQ(INDunsetup(c.l1->model, c.ckt), OK);
    EXPECT_EQ(ind(c.l1)->branch, 0);
    EXPECT_EQ(ind(c.l2)->branch, 0);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NE(ind(c.l1)->branch, 0);
    EXPECT_NE(ind(c.l1)->branch, ind(c.l2)->branch);
    EXPECT_EQ(mut(c.k1)->ind1, i1);
    EXPECT_EQ(mut(c.k1)->ind2, i2);
}

TEST(Mutual, SetupRefusals)
{
    {
        // coupling to an inductor that does not exist
        Circuit c;
        Instance *l1 = c.add("Inductor", "l1", {"a", "0"});
        ASSERT_EQ(c.set(l1, "inductance", 1e-3), OK);
        Instance *k1 = c.add("mutual", "k1", {});
        ASSERT_EQ(c.set(k1, "coefficient", 0.9), OK);
        ASSERT_EQ(c.set_name(k1, "inductor1", "l1"), OK);
        ASSERT_EQ(c.set_name(k1, "inductor2", "lx"), OK);
        ErrorCode err = c.op();
        EXPECT_TRUE(err == E_NODEV || err == E_NOMOD) << err;
        ASSERT_FALSE(record().messages.empty());
        EXPECT_EQ(record().messages.back(), "Fatal error: k1: coupling to non-existant inductor lx.");
    }
    {
        // no Inductor type registered under that name
        Circuit c;
        Instance *k1 = c.add("mutual", "k1", {});
        ASSERT_EQ(c.set(k1, "coefficient", 0.9), OK);
        const char *name = INDinfo.name;
        INDinfo.name = "not an inductor";
        ErrorCode err = c.op();
        INDinfo.name = name;
        EXPECT_EQ(err, E_PANIC);
        ASSERT_FALSE(record().messages.empty());
        EXPECT_EQ(record().messages.back(), "Panic: mutual inductor, but inductors not available!");
    }
}

TEST(Mutual, FactorAndTransientStamp)
{
    Coupled c(1.0, 1e-3, 4e-3);
    ASSERT_EQ(c.op(), OK);
    EXPECT_DOUBLE_EQ(mut(c.k1)->factor, 2e-3);
    // in the transient both off-diagonal branch cells take -M ag0
    smp_clear(c.ckt->matrix);
    c.ckt->mode = MODE_TRAN | MODE_INITFLOAT;
    c.ckt->integCoeff[0] = 1e5;
    c.ckt->order = 1;
    c.ckt->method = 1;
    ASSERT_EQ(INDload(c.l1->model, c.ckt), OK);
    EXPECT_DOUBLE_EQ(*mut(c.k1)->br1Br2Ptr, -2e-3 * 1e5);
    EXPECT_DOUBLE_EQ(*mut(c.k1)->br2Br1Ptr, -2e-3 * 1e5);
    EXPECT_DOUBLE_EQ(*ind(c.l1)->brBrPtr, -1e-3 * 1e5);
    // in DC a stale coefficient stamps nothing
    smp_clear(c.ckt->matrix);
    c.ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    ASSERT_EQ(INDload(c.l1->model, c.ckt), OK);
    EXPECT_DOUBLE_EQ(*mut(c.k1)->br1Br2Ptr, 0.0);
    EXPECT_DOUBLE_EQ(*ind(c.l1)->brBrPtr, 0.0);
}

TEST(Mutual, OperatingPointAfterTransientEqualsAFreshOne)
{
    std::vector<double> fresh;
    {
        Coupled c;
        ASSERT_EQ(c.op(), OK);
        fresh = record().points.at(0);
    }
    Coupled c;
    c.tran(1e-6, 1e-4);
    ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
    // the operating point runs alone: the tran job leaves the task meanwhile
    AnalysisJob *tranJob = c.task->jobs;
    c.task->jobs = nullptr;
    ErrorCode err = c.op();
    c.opJob->next = tranJob;
    ASSERT_EQ(err, OK);
    ASSERT_EQ(record().points.size(), 1u);
    ASSERT_EQ(record().points[0].size(), fresh.size());
    for (size_t k = 0; k < fresh.size(); k++) EXPECT_NEAR(record().points[0][k], fresh[k], 1e-12) << k;
}

TEST(Mutual, TransientMatchesTheTEquivalent)
{
    // l1 = l2 = 1 mH, k = 0.5: the T equivalent has 0.5 mH in each arm and 0.5 mH in the shunt
    std::vector<double> refT, refV;
    {
        Circuit c;
        Instance *v = c.add("Vsource", "v1", {"in", "0"});
        ASSERT_EQ(c.set_vector(v, "pulse", {0.0, 1.0, 0.0, 1e-9, 1e-9, 1.0, 2.0}), OK);
        auto element = [&](const char *type, const char *name, const char *a, const char *b, const char *key,
                           double value) { ASSERT_EQ(c.set(c.add(type, name, {a, b}), key, value), OK); };
        element("Resistor", "r1", "in", "p", "resistance", 10.0);
        element("Inductor", "la", "p", "m", "inductance", 0.5e-3);
        element("Inductor", "lm", "m", "0", "inductance", 0.5e-3);
        element("Inductor", "lb", "m", "s", "inductance", 0.5e-3);
        element("Resistor", "r2", "s", "0", "resistance", 10.0);
        AnalysisJob *j = nullptr;
        ASSERT_EQ(createAnalysis(c.ckt, AN_TRAN, simbench::intern("tran"), &j, c.task), OK);
        reinterpret_cast<TranJob *>(j)->step = 1e-6;
        reinterpret_cast<TranJob *>(j)->finalTime = 4e-4;
        ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
        refT = record().refs;
        for (size_t k = 0; k < refT.size(); k++) refV.push_back(c.value("s", k));
    }
    Coupled c(0.5, 1e-3, 1e-3);
    Instance *src = nullptr;
    int type = ckt_type_index("Vsource");
    ASSERT_EQ(findInstance(c.ckt, &type, &src, simbench::intern("v1"), nullptr, nullptr), OK);
    ASSERT_EQ(c.set_vector(src, "pulse", {0.0, 1.0, 0.0, 1e-9, 1e-9, 1.0, 2.0}), OK);
    c.tran(1e-6, 4e-4);
    ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
    const std::vector<double> &t = record().refs;
    EXPECT_EQ(t.back(), 4e-4);
    // compare at the reference points by linear interpolation; the secondary peaks near 0.25 V
    size_t j = 0;
    double worst = 0;
    for (size_t k = 0; k < refT.size(); k++) {
        while (j + 1 < t.size() && t[j + 1] < refT[k]) j++;
        if (j + 1 >= t.size()) break;
        double f = (refT[k] - t[j]) / (t[j + 1] - t[j]);
        double got = c.value("s", j) + f * (c.value("s", j + 1) - c.value("s", j));
        worst = std::fmax(worst, std::fabs(got - refV[k]));
    }
    EXPECT_LT(worst, 2.5e-3);
    // secondary current flows against the primary's (the dot convention: both enter at the dot)
    double peak = 0;
    for (double x : refV) peak = std::fmax(peak, std::fabs(x));
    EXPECT_GT(peak, 0.1);
}

TEST(Mutual, AcTransformerAgainstItsEquations)
{
    // primary: 1 = r1 I1 + j w (L1 I1 + M I2); secondary: 0 = j w (M I1 + L2 I2) + r2 I2
    Coupled c(0.8, 1e-3, 4e-3);
    Instance *src = nullptr;
    int type = ckt_type_index("Vsource");
    ASSERT_EQ(findInstance(c.ckt, &type, &src, simbench::intern("v1"), nullptr, nullptr), OK);
    ASSERT_EQ(c.set_vector(src, "ac", {1.0}), OK);
    ASSERT_EQ(c.ac_sweep_1k_2k(), OK);
    ASSERT_EQ(record().refs.size(), 2u);
    using cplx = std::complex<double>;
    const double L1 = 1e-3, L2 = 4e-3, M = 0.8 * std::sqrt(L1 * L2), R = 10.0;
    for (size_t k = 0; k < 2; k++) {
        double w = 2 * M_PI * record().refs[k];
        cplx z11(R, w * L1), z12(0, w * M), z22(R, w * L2);
        cplx i2 = -z12 / (z11 * z22 - z12 * z12);
        cplx vs = -R * i2;  // v(s) = -r2 I2 with I2 the current into the dot of l2
        size_t at = 0;
        while (at < record().dataNames.size() && record().dataNames[at] != "s") at++;
        ASSERT_LT(at, record().dataNames.size());
        cplx got(record().points[k][2 * at], record().points[k][2 * at + 1]);
        EXPECT_NEAR(std::abs(got - vs), 0.0, 1e-9 * std::abs(vs)) << record().refs[k];
    }
}
