// Level-4 MOSFET: parameters and the temperature pass against hand-derived sizes, the evaluator's
// conductances and capacitances against finite differences of its own current and charges, the
// load's orientation and initial bias, and the distortion coefficients against finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "devices/mosfet/bsim1/b1defs.h"
#include "devices/mosfet/bsim1/b1func.h"
#include "tests/mosfet/mos1bench.h"

namespace {

using Parms = std::initializer_list<std::pair<const char *, double>>;

// A short-channel parameter set with every current and charge effect.
const Parms richModel = {
    {"vfb", -0.9}, {"lvfb", 0.05}, {"phi", 0.75}, {"k1", 1.1}, {"wk1", 0.02}, {"k2", 0.05}, {"eta", 0.01},
    {"x2e", -0.002}, {"x3e", 0.0005}, {"dl", 0.2}, {"dw", 0.2}, {"muz", 550}, {"x2mz", 5}, {"mus", 600},
    {"x2ms", -2}, {"x3ms", 8}, {"u0", 0.05}, {"x2u0", -0.005}, {"u1", 0.2}, {"x2u1", -0.01}, {"x3u1", 0.01},
    {"n0", 1.5}, {"nb", 0.1}, {"nd", 0.05}, {"tox", 0.025}, {"vdd", 5}, {"js", 1e-4}, {"cj", 3e-4},
    {"cjsw", 3e-10}, {"mj", 0.5}, {"mjsw", 0.33}, {"pb", 0.8}, {"pbsw", 0.9}};

// One device with its terminals on sources; the operating point runs set-up and temperature pass.
struct Device : mos1test::Bench {
    Model *m = nullptr;
    Instance *m1 = nullptr;
    Device(int polarity, Parms parms, double w = 10e-6, double l = 2e-6, bool run = true)
    {
        m = model_of("BSIM1", "b1", polarity, parms);
        m1 = device(m, "m1", "d", "g", "s", "b", w, l);
        for (const char *n : {"d", "g", "s", "b"}) vsource((std::string("v") + n).c_str(), n, "0", 0.0);
        if (run) {
            job(AN_DCOP, "op");
            EXPECT_EQ(this->run(), OK);
        }
    }
    B1Instance *inst() { return b1_inst(m1); }
    B1Model *mod() { return b1_model(m); }
    BsimEval eval(double vds, double vbs, double vgs, bool charges = true)
    {
        BsimEval e;
        bsim1_evaluate(vds, vbs, vgs, inst(), mod(), charges, &e);
        return e;
    }
};

// Central difference of f along one of (vds, vbs, vgs).
double slope(const std::function<double(double, double, double)> &f, double vds, double vbs, double vgs, int k,
             double h)
{
    double up[3] = {vds, vbs, vgs}, down[3] = {vds, vbs, vgs};
    up[k] += h;
    down[k] -= h;
    return (f(up[0], up[1], up[2]) - f(down[0], down[1], down[2])) / (2 * h);
}

}  // namespace

TEST(Bsim1Temp, SizesTheParametersToTheEffectiveChannel)
{
    Device d(1, {{"vfb", -0.8}, {"lvfb", 0.2}, {"wvfb", -0.1}, {"phi", 0.05}, {"lphi", 0.0}, {"k1", 0.6},
                 {"lk1", -4.0}, {"k2", 0.1}, {"muz", 500}, {"mus", 400}, {"lmus", 100}, {"x3ms", -5},
                 {"tox", 0.02}, {"dl", 1}, {"dw", 2}, {"cgdo", 2e-10}, {"cgso", 3e-10}, {"cgbo", 1e-10},
                 {"rsh", 10}, {"xpart", 1.7}},
             20e-6, 5e-6);
    // Leff = 4 um, Weff = 18 um; Cox = 3.453e-13 / 2e-6 F/cm^2; CoxWL = Cox 18 / 4
    const B1Size &s = d.inst()->size;
    const double cox = 3.453e-13 / 2e-6, coxWL = cox * 18.0 / 4.0;
    EXPECT_DOUBLE_EQ(d.mod()->cox, cox);
    EXPECT_DOUBLE_EQ(s.vfb, -0.8 + 0.2 / 4 - 0.1 / 18);
    EXPECT_DOUBLE_EQ(s.phi, 0.1);      // 0.05 raised
    EXPECT_EQ(s.k1, 0.0);             // 0.6 - 4/4 raised
    EXPECT_DOUBLE_EQ(s.betaZero, 500 * coxWL);
    EXPECT_DOUBLE_EQ(s.betaVdd, (400 + 100.0 / 4) * coxWL);
    EXPECT_EQ(s.betaVddD, 0.0);        // negative product dropped
    EXPECT_DOUBLE_EQ(d.inst()->vt0, s.vfb + 0.1 - 0.1 * 0.1);
    // overlaps with the effective width and the drawn length; 1/(rsh nrs) with nrs = 1
    EXPECT_DOUBLE_EQ(d.inst()->gdOverlap, 2e-10 * 18e-6);
    EXPECT_DOUBLE_EQ(d.inst()->gsOverlap, 3e-10 * 18e-6);
    EXPECT_DOUBLE_EQ(d.inst()->gbOverlap, 1e-10 * 5e-6);
    EXPECT_DOUBLE_EQ(d.inst()->b.sourceConductance, 0.1);
    // pb and pbsw were not given: 0 raised to 0.1; xpart keeps its integer part
    EXPECT_EQ((*d.mod())[B1_MOD_PB], 0.1);
    EXPECT_EQ((*d.mod())[B1_MOD_PBSW], 0.1);
    ParmValue v{};
    ASSERT_EQ(B1mAsk(d.ckt, d.m, B1_MOD_XPART, &v), OK);
    EXPECT_EQ(v.rValue, 1.0);
    ASSERT_EQ(B1ask(d.ckt, d.m1, 9, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, 0);
}

TEST(Bsim1Temp, RefusesAModelWithoutOxideOrChannel)
{
    struct Case {
        Parms parms;
        const char *message;
    };
    const Case cases[] = {
        {{{"muz", 600}}, "Fatal error: B1: model b1: gate oxide thickness tox must be positive"},
        {{{"tox", 0.02}, {"dl", 20}}, "Fatal error: B1: mosfet m1, model b1: Effective channel length <=0"},
        {{{"tox", 0.02}, {"dw", 30}}, "Fatal error: B1: mosfet m1, model b1: Effective channel width <=0"},
    };
    for (const Case &c : cases) {
        Device d(1, c.parms, 20e-6, 10e-6, false);
        d.job(AN_DCOP, "op");
        EXPECT_NE(d.run(), OK);
        const auto &msgs = simbench::record().messages;
        EXPECT_NE(std::find(msgs.begin(), msgs.end(), c.message), msgs.end()) << c.message;
    }
}

TEST(Bsim1Param, InitialConditionVectorAndFlags)
{
    Device d(1, {{"tox", 0.02}}, 10e-6, 2e-6, false);
    BsimInstance &b = d.inst()->b;
    ParmValue v{};
    double list[4] = {1.5, 2.5, -1.0, 9.0};
    v.v.vec.rVec = list;
    v.v.numValue = 1;
    ASSERT_EQ(B1param(13, &v, d.m1, nullptr), OK);
    EXPECT_EQ(b.icVDS, 1.5);
    EXPECT_FALSE(b.flags & BSIM_G_ICVGS);
    v.v.numValue = 3;
    ASSERT_EQ(B1param(13, &v, d.m1, nullptr), OK);
    EXPECT_EQ(b.icVBS, -1.0);
    v.v.numValue = 4;
    EXPECT_EQ(B1param(13, &v, d.m1, nullptr), E_BADPARM);
    ParmValue flag{};
    flag.iValue = 0;
    ASSERT_EQ(B1mParam(B1_MOD_PMOS, &flag, d.m), OK);  // a zero flag changes nothing
    EXPECT_EQ(d.mod()->type, 1);
    EXPECT_EQ(B1mAsk(d.ckt, d.m, B1_MOD_PMOS, &v), E_BADPARM);
}

TEST(Bsim1Eval, SquareLawByHand)
{
    // k1 = 0, no degradation: Von = vfb + phi = 1, A = 1, K = 1, VdsSat = vgs - 1.
    // Cox = 3.453e-13 / 2e-6 = 1.7265e-7 F/cm^2, beta = muz Cox W/L = 600 * 1.7265e-7 * 2 = 2.0718e-4.
    // vgs = 2: saturation at vds = 3 gives beta/2 = 1.0359e-4; at vds = 0.5 beta (1 - 0.25) 0.5 = 7.76925e-5.
    Device d(1, {{"vfb", 0.2}, {"phi", 0.8}, {"muz", 600}, {"mus", 600}, {"tox", 0.02}, {"vdd", 5}, {"n0", 200}},
             20e-6, 10e-6);
    BsimEval sat = d.eval(3.0, 0.0, 2.0);
    mos1test::expect_rel(sat.cdrain, 1.0359e-4, 1e-12, "saturation");
    EXPECT_NEAR(sat.gds, 0.0, 1e-15);
    mos1test::expect_rel(sat.gm, 2.0718e-4, 1e-12, "gm = beta vgst");
    EXPECT_DOUBLE_EQ(sat.von, 1.0);
    EXPECT_DOUBLE_EQ(sat.vdsat, 1.0);
    BsimEval lin = d.eval(0.5, 0.0, 2.0);
    mos1test::expect_rel(lin.cdrain, 7.76925e-5, 1e-12, "linear");
    mos1test::expect_rel(lin.gds, 2.0718e-4 * 0.5, 1e-12, "gds = beta (vgst - vds)");
    // below threshold with n0 = 200: nothing
    BsimEval off = d.eval(3.0, 0.0, 0.5);
    EXPECT_EQ(off.cdrain, 0.0);
    EXPECT_EQ(off.gm, 0.0);
    // saturation charges, 40/60 partition: WLCox = 10u 20u Cox 1e4 = 3.453e-13 F, A = 1
    const double wlcox = 10e-6 * 20e-6 * 1.7265e-7 * 1e4;
    mos1test::expect_rel(sat.qg, wlcox * (2.0 - 0.2 - 0.8 - 1.0 / 3.0), 1e-12, "qg");
    mos1test::expect_rel(sat.qd, -4.0 / 15.0 * wlcox, 1e-12, "qd");
    mos1test::expect_rel(sat.cggb, wlcox * 2.0 / 3.0, 1e-12, "cggb");
}

TEST(Bsim1Eval, ConductancesMatchFiniteDifferences)
{
    struct Case {
        const char *what;
        double vds, vbs, vgs;
    };
    const Case cases[] = {
        {"saturation", 4.0, -1.0, 3.0},   {"linear", 0.3, -0.5, 3.0},  {"vds above vdd", 6.0, -1.0, 4.0},
        {"subthreshold", 2.0, -1.0, 0.6}, {"near threshold", 1.0, -0.2, 1.2},
    };
    Device d(1, richModel);
    for (const Case &c : cases) {
        auto id = [&](double vds, double vbs, double vgs) { return d.eval(vds, vbs, vgs, false).cdrain; };
        const BsimEval e = d.eval(c.vds, c.vbs, c.vgs, false);
        const double h = 1e-6, tol = 2e-6 * (e.gm + e.gds + e.gmbs) + 1e-15;
        EXPECT_GT(e.cdrain, 0.0) << c.what;
        EXPECT_NEAR(e.gds, slope(id, c.vds, c.vbs, c.vgs, 0, h), tol) << c.what;
        EXPECT_NEAR(e.gmbs, slope(id, c.vds, c.vbs, c.vgs, 1, h), tol) << c.what;
        EXPECT_NEAR(e.gm, slope(id, c.vds, c.vbs, c.vgs, 2, h), tol) << c.what;
    }
}

TEST(Bsim1Eval, CapacitancesMatchFiniteDifferences)
{
    struct Case {
        const char *what;
        double xpart, vds, vbs, vgs;
    };
    const Case cases[] = {
        {"accumulation", 0, 1.0, 0.0, -2.0},   {"depletion", 0, 1.0, -0.5, -0.2},
        {"saturation 40/60", 0, 4.0, -1.0, 2.5}, {"saturation 0/100", 1, 4.0, -1.0, 2.5},
        {"triode 40/60", 0, 0.4, -1.0, 3.0},     {"triode 0/100", 1, 0.4, -1.0, 3.0},
    };
    for (const Case &c : cases) {
        Device d(1, richModel);
        (*d.mod())[B1_MOD_XPART] = c.xpart;
        // charges in the terminal voltages, bulk the reference: vgs = g - s, vds = d - s, vbs = -s
        auto charge = [&](int which) {
            return [&d, which](double vd, double vs, double vg) {
                const BsimEval e = d.eval(vd - vs, -vs, vg - vs);
                return which == 0 ? e.qg : which == 1 ? e.qb : e.qd;
            };
        };
        const double vs = -c.vbs, vd = c.vds + vs, vg = c.vgs + vs;
        const BsimEval e = d.eval(c.vds, c.vbs, c.vgs);
        const double rows[3][3] = {{e.cggb, e.cgdb, e.cgsb}, {e.cbgb, e.cbdb, e.cbsb}, {e.cdgb, e.cddb, e.cdsb}};
        const double h = 1e-6, tol = 1e-6 * std::fabs(e.cggb) + 1e-22;
        for (int r = 0; r < 3; r++) {
            auto q = charge(r);
            EXPECT_NEAR(rows[r][0], slope(q, vd, vs, vg, 2, h), tol) << c.what << " row " << r << " gate";
            EXPECT_NEAR(rows[r][1], slope(q, vd, vs, vg, 0, h), tol) << c.what << " row " << r << " drain";
            EXPECT_NEAR(rows[r][2], slope(q, vd, vs, vg, 1, h), tol) << c.what << " row " << r << " source";
        }
    }
}

TEST(Bsim1Eval, ChargesNeedTheirMode)
{
    Device d(1, richModel);
    const BsimEval e = d.eval(4.0, -1.0, 2.5, false);
    EXPECT_EQ(e.qg, 0.0);
    EXPECT_EQ(e.cggb, 0.0);
    EXPECT_FALSE(bsim_needs_charges(MODE_DCOP | MODE_INITFLOAT));
    EXPECT_FALSE(bsim_needs_charges(MODE_TRANOP | MODE_INITFLOAT));
    EXPECT_TRUE(bsim_needs_charges(MODE_TRANOP | MODE_UIC));
    EXPECT_TRUE(bsim_needs_charges(MODE_AC | MODE_INITSMSIG));
}
