// Diode records, parameters, set-up, temperature pass and load: defaults and asks, the forward and
// reverse operating points against the diode equation, breakdown, the temperature dependence of
// the saturation current, the internal node of a series resistance, and the load's mode branches.
#include <cmath>
#include <string>

#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/smpdefs.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

DIOinstance *dio(Instance *i) { return reinterpret_cast<DIOinstance *>(i); }
DIOmodel *dmod(Instance *i) { return reinterpret_cast<DIOmodel *>(i->model); }

const double VT27 = CKT_K_OVER_Q * 300.15;

// v1 (dc) at in, r1 from in to a, the diode from a (anode) to ground.
struct Series : Circuit {
    Instance *v1, *r1, *d1;
    explicit Series(double volts, double ohms = 1e3)
    {
        v1 = add("Vsource", "v1", {"in", "0"});
        EXPECT_EQ(set(v1, "dc", volts), OK);
        r1 = add("Resistor", "r1", {"in", "a"});
        EXPECT_EQ(set(r1, "resistance", ohms), OK);
        d1 = add("Diode", "d1", {"a", "0"});
    }
    void temp(double celsius) { EXPECT_EQ(set_job(&task->head, "temp", celsius), OK); }
};

// The junction voltage where (vs - v) / r equals current(v), by bisection on [lo, hi].
template <typename F> double solve(double vs, double r, F current, double lo, double hi)
{
    for (int k = 0; k < 200; k++) {
        const double mid = 0.5 * (lo + hi);
        if ((vs - mid) / r - current(mid) > 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

TEST(Diode, TypeRecordAndTables)
{
    const DeviceType &t = DIOinfo;
    EXPECT_STREQ(t.name, "Diode");
    EXPECT_STREQ(t.description, "Junction Diode model");
    EXPECT_EQ(*t.terminalCount, 2);
    EXPECT_STREQ(t.terminalNames[0], "D+");
    EXPECT_STREQ(t.terminalNames[1], "D-");
    EXPECT_EQ(*t.instanceParmCount, 19);
    EXPECT_EQ(*t.modelParmCount, 18);
    EXPECT_EQ(t.classFlag, 1);
    EXPECT_EQ(t.setup, t.pzSetup);
    EXPECT_EQ(t.findBranch, nullptr);
    EXPECT_EQ(t.accept, nullptr);
    EXPECT_EQ(t.senSetup, nullptr);
    EXPECT_NE(t.disto, nullptr);
    EXPECT_NE(t.noise, nullptr);
    Circuit c;  // registers the built-in types
    EXPECT_EQ(DEVices[ckt_type_index("Diode")], &DIOinfo);
}

TEST(Diode, ModelDefaultsAfterSetupAndAsks)
{
    Series c(5.0);
    ASSERT_EQ(c.op(), OK);
    struct Case {
        int id;
        double value;
    };
    const Case cases[] = {
        {DIO_MOD_IS, 1e-14}, {DIO_MOD_N, 1.0},     {DIO_MOD_M, 0.5},     {DIO_MOD_VJ, 1.0},
        {DIO_MOD_EG, 1.11},  {DIO_MOD_XTI, 3.0},   {DIO_MOD_FC, 0.5},    {DIO_MOD_IBV, 1e-3},
        {DIO_MOD_AF, 1.0},   {DIO_MOD_RS, 0.0},    {DIO_MOD_TT, 0.0},    {DIO_MOD_CJO, 0.0},
        {DIO_MOD_KF, 0.0},   {DIO_MOD_BV, 0.0},    {DIO_MOD_COND, 0.0},  {DIO_MOD_TNOM, 27.0},
    };
    for (const Case &k : cases) {
        ParmValue v{};
        v.rValue = -99;
        ASSERT_EQ(DIOmAsk(c.ckt, c.d1->model, k.id, &v), OK) << k.id;
        EXPECT_NEAR(v.rValue, k.value, 1e-12 * std::fabs(k.value)) << k.id;
    }
    EXPECT_EQ(dmod(c.d1)->given, 0u);  // defaults never set a given bit
    EXPECT_DOUBLE_EQ(c.ask(c.d1, "area"), 1.0);
    EXPECT_DOUBLE_EQ(c.ask(c.d1, "temp"), 27.0);
    ParmValue v{};
    EXPECT_EQ(DIOmAsk(c.ckt, c.d1->model, DIO_MOD_D, &v), E_BADPARM);
    EXPECT_EQ(DIOmParam(DIO_MOD_COND, &v, c.d1->model), E_BADPARM);
    EXPECT_EQ(DIOmParam(DIO_MOD_D, &v, c.d1->model), OK);
    EXPECT_EQ(DIOparam(DIO_POWER, &v, c.d1, nullptr), E_BADPARM);
    EXPECT_EQ(DIOask(c.ckt, c.d1, DIO_AREA_SENS, &v, nullptr), E_BADPARM);
    EXPECT_EQ(DIOask(c.ckt, c.d1, 19, &v, nullptr), E_BADPARM);
    v.rValue = 42;
    EXPECT_EQ(DIOask(c.ckt, c.d1, DIO_QUEST_SENS_DC, &v, nullptr), OK);
    EXPECT_EQ(v.rValue, 42);  // no sensitivity results: untouched
}

TEST(Diode, ParametersSetGivenBitsAndReadBack)
{
    Series c(1.0);
    struct Case {
        const char *keyword;
        double value;
        uint32_t bit;
    };
    const Case cases[] = {
        {"is", 2e-14, DIO_MOD_GIVEN_IS}, {"rs", 10.0, DIO_MOD_GIVEN_RS},   {"n", 1.5, DIO_MOD_GIVEN_N},
        {"tt", 1e-9, DIO_MOD_GIVEN_TT},  {"cjo", 2e-12, DIO_MOD_GIVEN_CJO}, {"vj", 0.8, DIO_MOD_GIVEN_VJ},
        {"m", 0.4, DIO_MOD_GIVEN_M},     {"eg", 0.7, DIO_MOD_GIVEN_EG},     {"xti", 2.0, DIO_MOD_GIVEN_XTI},
        {"fc", 0.4, DIO_MOD_GIVEN_FC},   {"bv", 50.0, DIO_MOD_GIVEN_BV},    {"ibv", 1e-5, DIO_MOD_GIVEN_IBV},
        {"kf", 1e-16, DIO_MOD_GIVEN_KF}, {"af", 1.2, DIO_MOD_GIVEN_AF},     {"tnom", 50.0, DIO_MOD_GIVEN_TNOM},
        {"cj0", 3e-12, DIO_MOD_GIVEN_CJO},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(c.set_model(c.d1, k.keyword, k.value), OK) << k.keyword;
        EXPECT_TRUE(dmod(c.d1)->given & k.bit) << k.keyword;
    }
    EXPECT_DOUBLE_EQ(dmod(c.d1)->nomTemp, 50.0 + 273.15);
    EXPECT_DOUBLE_EQ(dmod(c.d1)->junctionCap, 3e-12);  // cj0 and cjo share the field
    ParmValue v{};
    ASSERT_EQ(DIOmAsk(c.ckt, c.d1->model, DIO_MOD_TNOM, &v), OK);
    EXPECT_DOUBLE_EQ(v.rValue, 50.0);

    ASSERT_EQ(c.set(c.d1, "area", 3.0), OK);
    ASSERT_EQ(c.set(c.d1, "ic", 0.3), OK);
    ASSERT_EQ(c.set(c.d1, "temp", 75.0), OK);
    EXPECT_EQ(dio(c.d1)->flags, DIO_F_AREA_GIVEN | DIO_F_IC_GIVEN | DIO_F_TEMP_GIVEN);
    EXPECT_DOUBLE_EQ(dio(c.d1)->temp, 75.0 + 273.15);
    EXPECT_DOUBLE_EQ(c.ask(c.d1, "temp"), 75.0);
    EXPECT_DOUBLE_EQ(c.ask(c.d1, "ic"), 0.3);
    v.iValue = 1;
    ASSERT_EQ(DIOparam(DIO_OFF, &v, c.d1, nullptr), OK);
    ASSERT_EQ(DIOask(c.ckt, c.d1, DIO_OFF, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, 1);
    v.iValue = 2;  // only the low bit counts
    ASSERT_EQ(DIOparam(DIO_OFF, &v, c.d1, nullptr), OK);
    EXPECT_FALSE(dio(c.d1)->flags & DIO_F_OFF);
}

TEST(Diode, ForwardOperatingPointMatchesTheDiodeEquation)
{
    Series c(5.0);
    ASSERT_EQ(c.op(), OK);
    const double is = 1e-14, gmin = c.ckt->gmin;
    const double vd = solve(5.0, 1e3, [&](double v) { return is * std::expm1(v / VT27) + gmin * v; }, 0.0, 1.0);
    EXPECT_GT(vd, 0.6);
    EXPECT_LT(vd, 0.8);
    // within the iteration's voltage tolerance (reltol |v| + vntol)
    const double tol = 1e-3 * vd + 1e-6;
    EXPECT_NEAR(c.value("a"), vd, tol);
    EXPECT_NEAR(c.ask(c.d1, "vd"), vd, tol);
    EXPECT_NEAR(c.ask(c.d1, "id"), (5.0 - vd) / 1e3, 1e-3 * 4.3e-3);
    // the stored current is the diode equation at the stored voltage
    const double vs = c.ask(c.d1, "vd");
    EXPECT_NEAR(c.ask(c.d1, "id"), is * std::expm1(vs / VT27) + gmin * vs, 1e-15);
    EXPECT_DOUBLE_EQ(c.ask(c.d1, "c"), c.ask(c.d1, "id"));
    // gd = (id + is) / vt + gmin at the solution
    EXPECT_NEAR(c.ask(c.d1, "gd"), (c.ask(c.d1, "id") + is) / VT27, 1e-9);
    EXPECT_NEAR(c.ask(c.d1, "p"), c.ask(c.d1, "vd") * c.ask(c.d1, "id"), 1e-15);
    // no resistance: the anode is the internal node, and the circuit has just its two nodes and a branch
    EXPECT_EQ(dio(c.d1)->posPrimeNode, c.d1->nodes[0]);
    EXPECT_EQ(c.ckt->stateCount, 5);
}

TEST(Diode, ReverseBiasAndBreakdown)
{
    const double is = 1e-14;
    {
        // without bv: -is (1 + (3 vt / (v e))^3) + gmin v, which tends to -is + gmin v
        Series c(-10.0);
        ASSERT_EQ(c.op(), OK);
        const double vd = c.value("a");
        EXPECT_NEAR(vd, -10.0 + 1e3 * (is + c.ckt->gmin * 10.0), 1e-12);
        const double a = std::pow(3 * VT27 / (vd * std::exp(1.0)), 3);
        EXPECT_NEAR(c.ask(c.d1, "id"), -is * (1 + a) + c.ckt->gmin * vd, 1e-24);
        EXPECT_EQ(dio(c.d1)->tBrkdwnV, 0.0);
    }
    {
        Series c(-10.0);
        ASSERT_EQ(c.set_model(c.d1, "bv", 5.0), OK);
        ASSERT_EQ(c.op(), OK);
        const double tbv = dio(c.d1)->tBrkdwnV;
        EXPECT_NEAR(tbv, 5.0 - VT27 * std::log(1.0 + 1e-3 / is), 1e-6);
        EXPECT_NEAR(tbv, 4.345, 1e-3);
        // at -bv the breakdown current equals ibv (the knee is placed so)
        EXPECT_NEAR(is * std::exp((5.0 - tbv) / VT27), 1e-3, 1e-3 * 1e-3);
        const double gmin = c.ckt->gmin;
        const double vd = solve(-10.0, 1e3, [&](double v) { return -is * std::exp(-(tbv + v) / VT27) + gmin * v; },
                                -10.0, -tbv);
        EXPECT_LT(vd, -5.0);
        EXPECT_GT(vd, -5.2);
        EXPECT_NEAR(c.value("a"), vd, 1e-3 * 5.0 + 1e-6);
        EXPECT_NEAR(c.ask(c.d1, "id"), (-10.0 - vd) / 1e3, 2e-2 * 5e-3);
        const double vs = c.ask(c.d1, "vd");
        EXPECT_NEAR(c.ask(c.d1, "id"), -is * std::exp(-(tbv + vs) / VT27) + gmin * vs, 1e-15);
        EXPECT_TRUE(record().messages.empty());
    }
}

TEST(Diode, IncompatibleBreakdownCurrentWarnsAndUsesBv)
{
    // ibv below is bv / vt: the reverse current already exceeds it at bv
    Series c(-1.0);
    ASSERT_EQ(c.set_model(c.d1, "bv", 5.0), OK);
    ASSERT_EQ(c.set_model(c.d1, "ibv", 1e-13), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_EQ(dio(c.d1)->tBrkdwnV, 5.0);
    ASSERT_EQ(record().messages.size(), 2u);
    char expected[100];
    std::snprintf(expected, sizeof expected, "Warning: d1: breakdown current increased to %g to resolve incompatability",
                  1e-14 * 5.0 / VT27);
    EXPECT_EQ(record().messages[0], expected);
    EXPECT_EQ(record().messages[1], "Warning: with specified saturation current");
    EXPECT_DOUBLE_EQ(dmod(c.d1)->breakdownCurrent, 1e-13);  // the model keeps its value
}

TEST(Diode, OutOfRangeModelParametersAreClampedWithWarnings)
{
    Series c(1.0);
    ASSERT_EQ(c.set_model(c.d1, "m", 1.0), OK);
    ASSERT_EQ(c.set_model(c.d1, "eg", 0.01), OK);
    ASSERT_EQ(c.set_model(c.d1, "fc", 0.99), OK);
    ASSERT_EQ(c.op(), OK);
    const std::string name = "default-Diode";
    ASSERT_EQ(record().messages.size(), 3u);
    EXPECT_EQ(record().messages[0], "Warning: " + name + ": grading coefficient too large, limited to 0.9");
    EXPECT_EQ(record().messages[1], "Warning: " + name + ": activation energy too small, limited to 0.1");
    EXPECT_EQ(record().messages[2], "Warning: " + name + ": coefficient Fc too large, limited to 0.95");
    EXPECT_DOUBLE_EQ(dmod(c.d1)->gradingCoeff, 0.9);
    EXPECT_TRUE(std::isfinite(dio(c.d1)->tF1));
    EXPECT_NEAR(dmod(c.d1)->f2, std::exp(1.9 * std::log(0.05)), 1e-15);
    EXPECT_DOUBLE_EQ(dmod(c.d1)->f3, 1.0 - 0.95 * 1.9);
}

TEST(Diode, SaturationCurrentFollowsTemperature)
{
    struct Case {
        double celsius;
        bool params;  // xti 2 and eg 0.8 instead of the defaults
    };
    const Case cases[] = {{27.0, false}, {127.0, false}, {-23.0, false}, {127.0, true}};
    double forward27 = 0;
    for (const Case &k : cases) {
        Series c(5.0);
        c.temp(k.celsius);
        const double xti = k.params ? 2.0 : 3.0, eg = k.params ? 0.8 : 1.11;
        if (k.params) {
            ASSERT_EQ(c.set_model(c.d1, "xti", xti), OK);
            ASSERT_EQ(c.set_model(c.d1, "eg", eg), OK);
        }
        ASSERT_EQ(c.op(), OK);
        const double t = k.celsius + 273.15, t0 = 300.15;
        // is (T/T0)^xti exp(eg q/k (1/T0 - 1/T))
        const double expected = 1e-14 * std::pow(t / t0, xti) * std::exp(eg / CKT_K_OVER_Q * (1 / t0 - 1 / t));
        EXPECT_NEAR(dio(c.d1)->tSatCur, expected, 1e-9 * expected) << k.celsius;
        const double vt = CKT_K_OVER_Q * t;
        EXPECT_NEAR(dio(c.d1)->tVcrit, vt * std::log(vt / (std::sqrt(2.0) * expected)), 1e-12);
        const double v = c.value("a");
        if (k.celsius == 27.0) forward27 = v;
        if (k.celsius == 127.0 && !k.params) {
            // about -2 mV/K
            EXPECT_LT(v, forward27 - 0.1);
            EXPECT_GT(v, forward27 - 0.3);
        }
    }
    // an instance temperature wins over the circuit's
    Series c(5.0);
    c.temp(127.0);
    ASSERT_EQ(c.set(c.d1, "temp", 27.0), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(dio(c.d1)->tSatCur, 1e-14, 1e-24);
    EXPECT_NEAR(c.value("a"), forward27, 1e-9);
}

TEST(Diode, JunctionPotentialAndCapacitanceAtTnomAreTheModelValues)
{
    Series c(1.0);
    ASSERT_EQ(c.set_model(c.d1, "cjo", 2e-12), OK);
    ASSERT_EQ(c.set_model(c.d1, "vj", 0.7), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(dio(c.d1)->tJctPot, 0.7, 1e-12);
    EXPECT_NEAR(dio(c.d1)->tJctCap, 2e-12, 1e-24);
    EXPECT_NEAR(dio(c.d1)->tDepCap, 0.35, 1e-12);
    // tF1 = vj (1 - (1 - fc)^(1 - m)) / (1 - m)
    EXPECT_NEAR(dio(c.d1)->tF1, 0.7 * (1 - std::sqrt(0.5)) / 0.5, 1e-12);
}

TEST(Diode, SeriesResistanceMakesAnInternalNode)
{
    // 5 V, 1 k and rs 100 with area 2: the junction sees a 50 ohm resistance
    Series c(5.0);
    ASSERT_EQ(c.set_model(c.d1, "rs", 100.0), OK);
    ASSERT_EQ(c.set(c.d1, "area", 2.0), OK);
    ASSERT_EQ(c.op(), OK);
    DIOinstance *here = dio(c.d1);
    EXPECT_NE(here->posPrimeNode, c.d1->nodes[0]);
    EXPECT_NEAR(dmod(c.d1)->conductance, 0.01, 1e-15);
    const double is = 2e-14, gmin = c.ckt->gmin;
    // the current through r1 and rs/area equals the junction current
    const double vj = solve(5.0, 1050.0, [&](double v) { return is * std::expm1(v / VT27) + gmin * v; }, 0.0, 1.0);
    EXPECT_NEAR(c.value("d1#internal"), vj, 1e-3 * vj);
    const double i = (5.0 - vj) / 1050.0;
    EXPECT_NEAR(c.value("a"), vj + 50.0 * i, 1e-3 * vj);
    EXPECT_NEAR(c.ask(c.d1, "id"), i, 1e-3 * i);
    // the resistor's current: the drop over rs / area
    EXPECT_NEAR((c.value("a") - c.value("d1#internal")) / 50.0, (5.0 - c.value("a")) / 1e3, 1e-9);

    // unsetup removes exactly that node; the next set-up makes it again
    const int nodes = c.ckt->eqCount;
    ASSERT_EQ(DIOunsetup(c.d1->model, c.ckt), OK);
    EXPECT_EQ(here->posPrimeNode, 0);
    EXPECT_EQ(c.ckt->eqCount, nodes - 1);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("d1#internal"), vj, 1e-3 * vj);
}

TEST(Diode, InitialisationBranchesOfTheLoad)
{
    Series c(5.0);
    ASSERT_EQ(c.op(), OK);
    DIOinstance *here = dio(c.d1);
    SimCircuit *ckt = c.ckt;
    const int q = c.d1->stateOffset;
    const int size = smp_size(ckt->matrix);
    auto load = [&](uint32_t mode) {
        ckt->mode = mode;
        ckt->noncon = 0;
        smp_clear(ckt->matrix);
        for (int k = 0; k <= size; k++) ckt->rhs[k] = 0;
        EXPECT_EQ(DIOload(c.d1->model, ckt), OK);
        return ckt->states[0][q];
    };
    struct Case {
        const char *what;
        uint32_t mode;
        bool off;
        double vd;
        int noncon;
    };
    const double ic = 0.42;
    here->initCond = ic;
    const Case cases[] = {
        {"junction initialisation", MODE_DCOP | MODE_INITJCT, false, here->tVcrit, 1},
        {"junction initialisation, off", MODE_DCOP | MODE_INITJCT, true, 0.0, 1},
        {"initial conditions in the transient operating point", MODE_TRANOP | MODE_INITJCT | MODE_UIC, false, ic, 1},
        {"fixed initialisation, off", MODE_DCOP | MODE_INITFIX, true, 0.0, 0},
    };
    for (const Case &k : cases) {
        if (k.off)
            here->flags |= DIO_F_OFF;
        else
            here->flags &= ~DIO_F_OFF;
        EXPECT_DOUBLE_EQ(load(k.mode), k.vd) << k.what;
        EXPECT_EQ(ckt->noncon, k.noncon) << k.what;
    }
    here->flags &= ~DIO_F_OFF;

    // the small-signal pass writes the capacitance alone and stamps nothing
    ckt->states[0][q + DIO_CAPCURRENT] = -1;
    ckt->states[0][q] = 0.5;
    load(MODE_DCOP | MODE_INITSMSIG);
    EXPECT_EQ(ckt->states[0][q + DIO_CAPCURRENT], 0.0);  // cjo = tt = 0
    EXPECT_EQ(ckt->noncon, 0);
    EXPECT_EQ(here->negNegPtr[0], 0.0);
    for (int k = 0; k <= size; k++) EXPECT_EQ(ckt->rhs[k], 0.0);
}

TEST(Diode, BypassOnlyWhenAllowedAndNotPredicting)
{
    Series c(5.0);
    ASSERT_EQ(c.op(), OK);
    SimCircuit *ckt = c.ckt;
    const int q = c.d1->stateOffset;
    // a small change of the solution and stale states: a bypass keeps the stale current
    ckt->states[0][q + DIO_CURRENT] = 4.25e-3;
    const double stale = ckt->states[0][q + DIO_CURRENT];
    struct Case {
        int bypass;
        uint32_t mode;
        bool kept;
    };
    const Case cases[] = {
        {1, MODE_DCOP | MODE_INITFLOAT, true},
        {0, MODE_DCOP | MODE_INITFLOAT, false},
        {1, MODE_TRAN | MODE_INITPRED, false},
    };
    for (const Case &k : cases) {
        ckt->bypass = k.bypass;
        ckt->mode = k.mode;
        ckt->states[0][q + DIO_CURRENT] = stale;
        ckt->states[0][q + DIO_VOLTAGE] = ckt->rhsOld[c.d1->nodes[0]];
        ASSERT_EQ(DIOload(c.d1->model, ckt), OK);
        EXPECT_EQ(ckt->states[0][q + DIO_CURRENT] == stale, k.kept) << k.bypass << " " << k.mode;
    }
}

TEST(Diode, ConvergenceTestAndSetic)
{
    Series c(5.0);
    ASSERT_EQ(c.op(), OK);
    SimCircuit *ckt = c.ckt;
    // the test reads the fresh solution; the operating point's own is the one the load used
    for (int k = 0; k < ckt->eqCount; k++) ckt->rhs[k] = ckt->rhsOld[k];
    ckt->noncon = 0;
    ASSERT_EQ(DIOconvTest(c.d1->model, ckt), OK);
    EXPECT_EQ(ckt->noncon, 0);
    ckt->rhs[c.d1->nodes[0]] += 0.01;  // the linearised current moves by gd x 10 mV
    ASSERT_EQ(DIOconvTest(c.d1->model, ckt), OK);
    EXPECT_EQ(ckt->noncon, 1);
    EXPECT_EQ(ckt->troubleElt, c.d1);

    ckt->rhs[c.d1->nodes[0]] = 0.65;
    ckt->rhs[c.d1->nodes[1]] = 0.0;
    ASSERT_EQ(DIOsetic(c.d1->model, ckt), OK);
    EXPECT_DOUBLE_EQ(dio(c.d1)->initCond, 0.65);
    ASSERT_EQ(c.set(c.d1, "ic", 0.1), OK);
    ASSERT_EQ(DIOsetic(c.d1->model, ckt), OK);
    EXPECT_DOUBLE_EQ(dio(c.d1)->initCond, 0.1);
}

TEST(Diode, DcSweepThroughForwardAndReverse)
{
    Series c(0.0);
    AnalysisJob *j = c.analysis(AN_DCTRANSFER);
    ASSERT_EQ(c.set_job_name(j, "name1", "v1"), OK);
    ASSERT_EQ(c.set_job(j, "start1", -5.0), OK);
    ASSERT_EQ(c.set_job(j, "stop1", 5.0), OK);
    ASSERT_EQ(c.set_job(j, "step1", 0.5), OK);
    ASSERT_EQ(doAnalyses(c.ckt, 1, c.task), OK);
    ASSERT_EQ(record().points.size(), 21u);
    const double is = 1e-14, gmin = c.ckt->gmin;
    for (size_t k = 0; k < record().points.size(); k++) {
        const double vs = record().refs[k];
        const double vd = solve(vs, 1e3, [&](double v) { return is * std::expm1(v / VT27) + gmin * v; }, -6.0, 1.0);
        // within the iteration's voltage tolerance at that node
        EXPECT_NEAR(c.value("a", k), vd, 1e-3 * std::fabs(vd) + 1e-6) << vs;
    }
}

// A junction between nodes far from ground: at 100 V the node test passes steps of 0.1 V, a
// factor of 50 in the current, so the diode's own test must hold the iteration until its
// current has converged.
TEST(Diode, OperatingPointCurrentConvergesBetweenHighNodes)
{
    const double is = 1e-14, id = 1e-3;
    for (double offset : {0.0, 100.0, 1000.0}) {
        Circuit c;
        Instance *i1 = c.add("Isource", "i1", {"0", "a"});
        EXPECT_EQ(c.set(i1, "dc", id), OK);
        Instance *d1 = c.add("Diode", "d1", {"a", "b"});
        EXPECT_EQ(c.set_model(d1, "is", is), OK);
        EXPECT_EQ(c.set(c.add("Vsource", "vb", {"b", "0"}), "dc", offset), OK);
        ASSERT_EQ(c.op(), OK);
        const double vd = VT27 * std::log1p(id / is);  // gmin takes 1e-12 of a milliampere
        // the reported current is that of the reported junction voltage: within reltol of 1 mA
        EXPECT_NEAR(c.ask(d1, "id"), id, 1e-3 * id) << offset;
        EXPECT_NEAR(c.value("a") - c.value("b"), vd, 1e-3 * VT27) << offset;
    }
}

// "off" only starts the iteration with the junction at 0 V: held there through the fix state,
// the diode must still leave it and reach its forward point (the diode equation against 1k).
TEST(Diode, OffDiodeLeavesTheFixStateAndConverges)
{
    Series c(5.0);
    ParmValue flag{};
    flag.iValue = 1;
    ASSERT_EQ(ckt_set_inst_param("off", &flag, c.ckt, c.d1->model->type, nullptr, &c.d1), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_LT(c.ckt->stats->totalIter, c.ckt->dcMaxIter);  // the plain iteration, no stepping
    const double is = 1e-14, gmin = c.ckt->gmin;
    const double vd = solve(5.0, 1e3, [&](double v) { return is * std::expm1(v / VT27) + gmin * v; }, 0.0, 1.0);
    EXPECT_NEAR(c.value("a"), vd, 1e-3 * VT27);
    EXPECT_NEAR(c.ask(c.d1, "id"), (5.0 - vd) / 1e3, 1e-3 * (5.0 - vd) / 1e3);
}
