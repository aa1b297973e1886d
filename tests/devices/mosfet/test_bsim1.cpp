// Level-4 MOSFET: parameters and the temperature pass against hand-derived sizes, the evaluator's
// conductances and capacitances against finite differences of its own current and charges, the
// load's orientation and initial bias, and the distortion coefficients against finite differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "devices/mosfet/bsim1/b1defs.h"
#include "devices/mosfet/bsim1/b1func.h"
#include "tests/devices/mosfet/bsimbench.h"
#include "tests/devices/mosfet/mos1bench.h"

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

using bsimtest::slope;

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

namespace {

// D_a D_b ... of f by nested central differences.
double nested(const std::function<double(const double (&)[3])> &f, double (&v)[3], const int *vars, int n, double h)
{
    if (n == 0) return f(v);
    const int a = vars[0];
    const double keep = v[a];
    v[a] = keep + h;
    const double up = nested(f, v, vars + 1, n - 1, h);
    v[a] = keep - h;
    const double down = nested(f, v, vars + 1, n - 1, h);
    v[a] = keep;
    return (up - down) / (2 * h);
}

// The four channel functions of x = vgs, y = vbs, z = vds in the n-channel orientation, as the
// load evaluates them in either mode: gate, bulk, drain charge and drain current.
double channel_function(Device &d, int which, const double (&v)[3])
{
    const double x = v[0], y = v[1], z = v[2];
    if (z >= 0) {
        const BsimEval e = d.eval(z, y, x);
        const double f[4] = {e.qg, e.qb, e.qd, e.cdrain};
        return f[which];
    }
    const BsimEval e = d.eval(-z, y - z, x - z);
    const double f[4] = {e.qg, e.qb, -(e.qd + e.qg + e.qb), -e.cdrain};
    return f[which];
}

// Puts the terminals at circuit voltages (source at 0) and runs the distortion set-up.
const double *disto_at(Device &d, double vgs, double vbs, double vds)
{
    const Instance *i = d.m1;
    d.ckt->rhsOld[i->nodes[0]] = vds;
    d.ckt->rhsOld[i->nodes[1]] = vgs;
    d.ckt->rhsOld[i->nodes[2]] = 0.0;
    d.ckt->rhsOld[i->nodes[3]] = vbs;
    EXPECT_EQ(B1distoSetup(d.m, d.ckt), OK);
    return d.inst()->disto;
}

}  // namespace

TEST(Bsim1Disto, CoefficientsMatchFiniteDifferences)
{
    struct Case {
        const char *what;
        double xpart, vgs, vbs, vds;  // circuit voltages against the source terminal
        double step;                  // the differences' steps scaled to the functions' curvature
    };
    const Case cases[] = {
        {"saturation", 0, 3.0, -1.0, 4.0, 1},         {"triode 0/100", 1, 3.0, -1.0, 0.4, 1},
        {"triode 40/60", 0, 3.0, -1.0, 0.4, 1},       {"subthreshold", 0, 0.5, -1.0, 2.0, 0.1},
        {"reversed triode", 0, 2.6, -1.4, -0.4, 1},   {"reversed saturation", 1, -1.0, -5.0, -4.0, 1},
    };
    const int orders[19][3] = {{0}, {1}, {2}, {0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2},
                               {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1}, {1, 1, 2},
                               {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
    const int length[19] = {1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    const double factor[19] = {1, 1, 1, 0.5, 0.5, 0.5, 1, 1, 1, 1.0 / 6, 1.0 / 6, 1.0 / 6, 0.5, 0.5, 0.5,
                               0.5, 0.5, 0.5, 1};
    for (const Case &c : cases) {
        Device d(1, richModel);
        (*d.mod())[B1_MOD_XPART] = c.xpart;
        const double *k = disto_at(d, c.vgs, c.vbs, c.vds);
        EXPECT_EQ(d.inst()->b.mode, c.vds >= 0 ? 1 : -1);
        const int groups[4] = {B1_DQG, B1_DQB, B1_DQD, B1_DID};
        for (int g = 0; g < 4; g++) {
            auto f = [&](const double (&v)[3]) { return channel_function(d, g, v); };
            double v[3] = {c.vgs, c.vbs, c.vds};
            double expected[19], scale[4] = {0, 0, 0, 0};
            for (int n = 0; n < 19; n++) {
                const double h = c.step * (length[n] == 1 ? 1e-5 : length[n] == 2 ? 1e-3 : 1e-2);
                expected[n] = factor[n] * nested(f, v, orders[n], length[n], h);
                scale[length[n]] = std::max(scale[length[n]], std::fabs(expected[n]));
            }
            for (int n = 0; n < 19; n++) {
                const double rel = length[n] == 1 ? 1e-6 : length[n] == 2 ? 1e-4 : 2e-3;
                EXPECT_NEAR(k[groups[g] + n], expected[n], rel * scale[length[n]] + 1e-30)
                    << c.what << " group " << g << " coefficient " << n;
            }
        }
    }
}

TEST(Bsim1Disto, ChannelTypeSignsTheSecondOrderOnly)
{
    Device n(1, richModel), p(-1, richModel);
    const double *kn = disto_at(n, 3.0, -1.0, 0.4);
    const double *kp = disto_at(p, -3.0, 1.0, -0.4);
    for (int g = 0; g < 4; g++) {
        for (int c = 0; c < 19; c++) {
            const double sign = c >= 3 && c < 9 ? -1.0 : 1.0;
            EXPECT_DOUBLE_EQ(kp[19 * g + c], sign * kn[19 * g + c]) << g << " " << c;
        }
    }
}

TEST(Bsim1Disto, JunctionCoefficients)
{
    Device d(1, richModel);
    // reverse-biased: no second- or third-order current
    const double *k = disto_at(d, 3.0, -1.0, 0.4);
    for (int c : {B1_DBS + 1, B1_DBS + 2, B1_DBD + 1, B1_DBD + 2}) EXPECT_EQ(k[c], 0.0);
    // forward-biased source junction: is e^(v/VT) / (2 VT^2) and / (6 VT^3); is = js as, at least 1e-15
    k = disto_at(d, 3.0, 0.3, 0.4);
    const double vt = 300.15 * CKT_K_OVER_Q, is = 1e-15 * std::exp(0.3 / vt);
    mos1test::expect_rel(k[B1_DBS + 1], is / (2 * vt * vt), 1e-9, "second");
    mos1test::expect_rel(k[B1_DBS + 2], is / (6 * vt * vt * vt), 1e-9, "third");
    EXPECT_EQ(B1disto(3, d.m, d.ckt), E_BADPARM);
}

TEST(Bsim1Disto, SecondHarmonicOfTheSquareLaw)
{
    // k1 = 0, n0 = 200, xpart = 1, vds = 5 = vdd: i = beta/2 (vgs - 1)^2 with beta = 2.0718e-4
    // (see SquareLawByHand); a gate drive a cos wt gives a drain second harmonic beta a^2 / 4,
    // and the drain charge (0) and the reverse-biased drain junction add nothing.
    mos1test::Bench c;
    Model *m = c.model_of("BSIM1", "sq", 1,
                          {{"vfb", 0.2}, {"phi", 0.8}, {"muz", 600}, {"mus", 600}, {"tox", 0.02}, {"vdd", 5},
                           {"n0", 200}, {"xpart", 1}});
    c.device(m, "m1", "d", "g", "0", "0", 20e-6, 10e-6);
    c.vsource("vd", "d", "0", 5.0);
    Instance *vg = c.vsource("vg", "g", "0", 2.0);
    const double a = 0.01, beta = 2.0718e-4;
    ASSERT_EQ(c.set_vector(vg, "distof1", {a, 0.0}), OK);
    auto *disto = reinterpret_cast<DistoJob *>(c.job(AN_DISTO, "disto1"));
    ParmValue v{};
    v.iValue = 1;
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, STEP_DECADE, &v), OK);
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, 6, &v), OK);
    v.rValue = 1e3;
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, 4, &v), OK);
    v.rValue = 1e4;
    ASSERT_EQ(setAnalysisParm(c.ckt, &disto->head, 5, &v), OK);
    ASSERT_EQ(c.run(), OK);
    bool seen = false;
    for (const smallsig::PlotRecord &p : c.plots()) {
        if (p.title != "DISTORTION - 2nd harmonic") continue;
        seen = true;
        for (size_t k = 0; k < p.points.size(); k++) {
            const double re = p.value("vd#branch", k, 0), im = p.value("vd#branch", k, 1);
            mos1test::expect_rel(std::hypot(re, im), beta * a * a / 4, 1e-6, "2nd harmonic");
        }
    }
    EXPECT_TRUE(seen);
}

namespace {

int node_count(const SimCircuit *ckt)
{
    int n = 0;
    for (const CircuitNode *node = ckt->nodes; node; node = node->next) n++;
    return n;
}

// One load of the device alone at circuit voltages (source 0) in the given mode; the state slots.
const double *load_at(Device &d, uint32_t mode, double vgs, double vbs, double vds)
{
    const Instance *i = d.m1;
    const BsimInstance &b = d.inst()->b;
    d.ckt->rhsOld[b.dNodePrime] = vds;
    d.ckt->rhsOld[i->nodes[1]] = vgs;
    d.ckt->rhsOld[b.sNodePrime] = 0.0;
    d.ckt->rhsOld[i->nodes[3]] = vbs;
    d.ckt->mode = mode;
    EXPECT_EQ(B1load(d.m, d.ckt), OK);
    return d.ckt->states[0] + i->stateOffset;
}

}  // namespace

TEST(BsimFrame, InternalNodesComeAndGoWithTheSheetResistance)
{
    Device with(1, {{"tox", 0.02}, {"rsh", 20}}, 10e-6, 2e-6);
    const BsimInstance &b = with.inst()->b;
    EXPECT_NE(b.dNodePrime, with.m1->nodes[0]);
    EXPECT_NE(b.sNodePrime, with.m1->nodes[2]);
    EXPECT_DOUBLE_EQ(b.drainConductance, 1.0 / 20);
    const int nodes = node_count(with.ckt);
    ASSERT_EQ(B1unsetup(with.m, with.ckt), OK);
    EXPECT_EQ(node_count(with.ckt), nodes - 2);
    int states = 0;
    ASSERT_EQ(B1setup(with.ckt->matrix, with.m, with.ckt, &states), OK);
    EXPECT_EQ(node_count(with.ckt), nodes);
    EXPECT_EQ(states, BSIM_NUMSTATES);

    Device without(1, {{"tox", 0.02}}, 10e-6, 2e-6);
    EXPECT_EQ(without.inst()->b.dNodePrime, without.m1->nodes[0]);
    EXPECT_EQ(without.inst()->b.drainConductance, 0.0);
}

TEST(BsimFrame, JunctionInitialisationBias)
{
    for (int polarity : {1, -1}) {
        Device d(polarity, richModel);
        const double *s = load_at(d, MODE_DCOP | MODE_INITJCT, 0, 0, 0);
        EXPECT_EQ(s[BSIM_VBS], -1.0);
        EXPECT_EQ(s[BSIM_VGS], polarity * d.inst()->vt0);
        EXPECT_EQ(s[BSIM_VDS], 0.0);
        d.inst()->b.flags |= BSIM_F_OFF;
        s = load_at(d, MODE_DCOP | MODE_INITJCT, 0, 0, 0);
        EXPECT_EQ(s[BSIM_VBS], 0.0);
        EXPECT_EQ(s[BSIM_VGS], 0.0);
    }
}

TEST(BsimFrame, ReversedDeviceMirrorsTheNormalOne)
{
    Device d(1, richModel);
    d.ckt->bypass = 0;
    // drain below source: the evaluator sees the mirrored bias (-vds, vbd, vgd)
    const double vgs = 2.0, vbs = -1.0, vds = -0.5;
    const double *s = load_at(d, MODE_AC | MODE_INITSMSIG, vgs, vbs, vds);
    (void)s;
    // the small-signal set-up takes its bias from the state: put it there and load again
    double *s0 = d.ckt->states[0] + d.m1->stateOffset;
    s0[BSIM_VGS] = vgs;
    s0[BSIM_VBS] = vbs;
    s0[BSIM_VDS] = vds;
    s = load_at(d, MODE_AC | MODE_INITSMSIG, vgs, vbs, vds);
    EXPECT_EQ(d.inst()->b.mode, -1);
    const BsimEval e = d.eval(-vds, vbs - vds, vgs - vds);
    EXPECT_DOUBLE_EQ(s[BSIM_CD] + s[BSIM_CBD], -e.cdrain);
    EXPECT_DOUBLE_EQ(s[BSIM_GM], e.gm);
    // the drain row is the derivative of the physical drain charge -(qg + qb + qs), qs the mirrored
    // evaluation's drain charge, in the physical gate, drain and source voltages (bulk held)
    auto qd = [&](double vd, double vs, double vg) {
        const BsimEval x = d.eval(vs - vd, -vd, vg - vd);
        return -(x.qg + x.qb + x.qd);
    };
    const double vs0 = -vbs, vd0 = vds + vs0, vg0 = vgs + vs0, h = 1e-6;
    const double tol = 1e-6 * std::fabs(s[BSIM_CGGB]);
    EXPECT_NEAR(s[BSIM_CDGB], slope(qd, vd0, vs0, vg0, 2, h), tol);
    EXPECT_NEAR(s[BSIM_CDDB], slope(qd, vd0, vs0, vg0, 0, h), tol);
    EXPECT_NEAR(s[BSIM_CDSB], slope(qd, vd0, vs0, vg0, 1, h), tol);
    // and the source row of the evaluation became the physical source column's partner
    EXPECT_DOUBLE_EQ(s[BSIM_CGDB], e.cgsb);
    EXPECT_DOUBLE_EQ(s[BSIM_CGSB], e.cgdb);
}

TEST(BsimFrame, SettledInstanceIsBypassed)
{
    Device d(1, richModel);
    d.ckt->bypass = 1;
    load_at(d, MODE_DCOP | MODE_INITFLOAT, 2.0, -1.0, 1.0);
    for (int k = 0; k < 20; k++) load_at(d, MODE_DCOP | MODE_INITFLOAT, 2.0, -1.0, 1.0);  // settle the limiting
    const int before = d.ckt->noncon;
    const double *s = load_at(d, MODE_DCOP | MODE_INITFLOAT, 2.0, -1.0, 1.0);
    EXPECT_EQ(d.ckt->noncon, before);
    EXPECT_DOUBLE_EQ(s[BSIM_CD] + s[BSIM_CBD], d.eval(1.0, -1.0, 2.0, false).cdrain);
    EXPECT_EQ(B1convTest(d.m, d.ckt), OK);
    EXPECT_EQ(d.ckt->noncon, before);
}

// A settled device with one stored voltage moved within its tolerance: the bypass then hangs on
// the currents the stored conductances predict over that step. A bypass leaves the state as it
// was, marked conductance included; an evaluation writes it anew.
TEST(BsimFrame, BypassWeighsThePredictedCurrentsOfTheSteps)
{
    struct Case {
        const char *what;
        int stepped, marked;
        double conductance;  // 0: the stored one, raised by a part in 2^10
        bool bypassed;
    };
    const Case cases[] = {
        {"small gm over a gate step", BSIM_VGS, BSIM_GM, 0.0, true},
        {"large gm over a gate step", BSIM_VGS, BSIM_GM, 1e3, false},
        {"small gbs over a bulk step", BSIM_VBS, BSIM_GBS, 0.0, true},
        {"large gbs over a bulk step", BSIM_VBS, BSIM_GBS, 1e3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Device d(1, richModel);
        d.ckt->bypass = 1;
        for (int k = 0; k < 21; k++) load_at(d, MODE_DCOP | MODE_INITFLOAT, 2.0, -1.0, 1.0);
        double *s0 = d.ckt->states[0] + d.m1->stateOffset;
        const double stepped = s0[c.stepped] - 1e-5;
        const double mark = c.conductance ? c.conductance : s0[c.marked] * (1 + 0x1p-10);
        s0[c.stepped] = stepped;
        s0[c.marked] = mark;
        load_at(d, MODE_DCOP | MODE_INITFLOAT, 2.0, -1.0, 1.0);
        EXPECT_EQ(s0[c.stepped] == stepped, c.bypassed);
        EXPECT_EQ(s0[c.marked] == mark, c.bypassed);
    }
}

TEST(Bsim1Eval, DefaultLikeModelsStayFinite)
{
    // only tox: no mobility, n0 = 0; at vgs = vt0 the subthreshold term would be 0/0
    Device bare(1, {{"tox", 0.02}});
    BsimEval e = bare.eval(0.0, 0.0, bare.inst()->vt0);
    EXPECT_EQ(e.cdrain, 0.0);
    EXPECT_EQ(e.gds, 0.0);
    // vdd = 0: the mobility is BetaVdd throughout, so at vds = 0 gds = beta VgsVth = 2.0718e-4 (see
    // SquareLawByHand); k1 = 0 in depletion (vfb < vgs - vbs < vfb + phi) leaves no charge
    Device d(1, {{"vfb", 0.2}, {"phi", 0.8}, {"muz", 600}, {"mus", 600}, {"tox", 0.02}, {"n0", 200}}, 20e-6, 10e-6);
    e = d.eval(0.0, 0.0, 2.0);
    EXPECT_EQ(e.cdrain, 0.0);
    mos1test::expect_rel(e.gds, 2.0718e-4, 1e-12, "gds at vds = 0");
    e = d.eval(1.0, 0.0, 0.5);
    EXPECT_EQ(e.qg, 0.0);
    EXPECT_EQ(e.cggb, 0.0);
}

TEST(BsimFrame, SmallSignalCapacitancesByHand)
{
    // Saturation, A = 1 (k1 = 0 for level 4; level 5's Ac only enters the current): the gate charge
    // moves by 2/3 WLCox per volt of gate and the drain charge by -4/15 WLCox, so a 1 V gate drive
    // at f gives Im i(vg) = w (2/3 WLCox + overlaps) and Im i(vd) = w (4/15 WLCox + gate-drain overlap).
    // Level 4: WLCox = 10u 20u (3.453e-13 / 2e-6 F/cm^2) 1e4; level 5 defaults: 5u 5u (3.453e-13 / 3e-6) 1e4.
    struct Case {
        const char *type;
        Parms parms;
        double w, l, wlcox;
    };
    const Case cases[] = {
        {"BSIM1",
         {{"vfb", 0.2}, {"phi", 0.8}, {"muz", 600}, {"mus", 600}, {"tox", 0.02}, {"vdd", 5}, {"n0", 200},
          {"cgso", 2e-10}, {"cgdo", 3e-10}, {"cgbo", 1e-10}},
         20e-6, 10e-6, 10e-6 * 20e-6 * 3.453e-13 / 2e-6 * 1e4},
        {"BSIM2", {{"cgso", 2e-10}, {"cgdo", 3e-10}, {"cgbo", 1e-10}}, 5e-6, 5e-6,
         5e-6 * 5e-6 * 3.453e-13 / 3e-6 * 1e4},
    };
    const double f = 1e6, omega = 2 * M_PI * f;
    for (const Case &c : cases) {
        mos1test::Bench b;
        Model *m = b.model_of(c.type, "m", 1, c.parms);
        b.device(m, "m1", "d", "g", "0", "0", c.w, c.l);
        b.vsource("vd", "d", "0", 3.0);
        b.vsource("vg", "g", "0", 2.0, 1.0);
        auto *ac = reinterpret_cast<ACJob *>(b.job(AN_AC, "ac"));
        ac->stepType = STEP_LINEAR;
        ac->numSteps = 1;
        ac->startFreq = f;
        ac->stopFreq = 2 * f;
        ASSERT_EQ(b.run(), OK) << c.type;
        const double gdo = 3e-10 * c.w, gso = 2e-10 * c.w, gbo = 1e-10 * c.l;
        bool seen = false;
        for (const smallsig::PlotRecord &p : b.plots()) {
            if (p.dataType != 8 || p.points.empty()) continue;
            seen = true;
            mos1test::expect_rel(std::fabs(p.value("vg#branch", 0, 1)),
                                 omega * (2.0 / 3.0 * c.wlcox + gdo + gso + gbo), 1e-9, c.type);
            mos1test::expect_rel(std::fabs(p.value("vd#branch", 0, 1)), omega * (4.0 / 15.0 * c.wlcox + gdo), 1e-9,
                                 c.type);
        }
        EXPECT_TRUE(seen) << c.type;
    }
}

TEST(BsimFrame, JunctionChargeAtUnitGrading)
{
    // mj = mjsw = 1: the reverse-bias charge is -pb cz ln(1 - v/pb), the limit of the graded form
    const double v = -2.0, pb = 0.8, cz = 1e-13, czsw = 2e-14;
    double q, cap, qnear, capnear;
    bsim_junction_charge(v, cz, czsw, pb, 1.0, pb, 1.0, &q, &cap);
    mos1test::expect_rel(q, -pb * (cz + czsw) * std::log(1 - v / pb), 1e-12, "charge");
    mos1test::expect_rel(cap, (cz + czsw) / (1 - v / pb), 1e-12, "capacitance");
    bsim_junction_charge(v, cz, czsw, pb, 1.0 - 1e-7, pb, 1.0 - 1e-7, &qnear, &capnear);
    mos1test::expect_rel(qnear, q, 1e-6, "continuous in mj");
    // forward bias: the charge's slope is the capacitance
    bsim_junction_charge(0.3, cz, czsw, pb, 0.5, 0.9, 0.33, &q, &cap);
    double q1, q2, c0;
    bsim_junction_charge(0.3 + 1e-6, cz, czsw, pb, 0.5, 0.9, 0.33, &q1, &c0);
    bsim_junction_charge(0.3 - 1e-6, cz, czsw, pb, 0.5, 0.9, 0.33, &q2, &c0);
    mos1test::expect_rel(cap, (q1 - q2) / 2e-6, 1e-7, "forward slope");
}

TEST(BsimFrame, JunctionChargeShortcutsKeepEveryBit)
{
    // the reverse-bias charge and capacitance as both parts' sum, each part taken in full (its
    // power of arg as the exp of a log even without grading)
    auto graded = [](double pot, double arg, double m, double sarg) {
        return std::fabs(1.0 - m) < 1e-10 ? -pot * std::log(arg) : pot * (1.0 - arg * sarg) / (1.0 - m);
    };
    auto both = [&](double v, double czb, double czbsw, double pb, double mj, double pbsw, double mjsw, double *q,
                    double *cap) {
        const double arg = 1.0 - v / pb, sarg = std::exp(-mj * std::log(arg));
        const double argsw = 1.0 - v / pbsw, sargsw = std::exp(-mjsw * std::log(argsw));
        *q = czb * graded(pb, arg, mj, sarg) + czbsw * graded(pbsw, argsw, mjsw, sargsw);
        *cap = czb * sarg + czbsw * sargsw;
    };
    struct Case {
        double v, czb, czbsw, pb, mj, pbsw, mjsw;
    };
    const Case cases[] = {
        {-2.0, 1.5e-14, 0.0, 0.8, 0.5, 0.9, 0.33},     {-2.0, 0.0, 6e-15, 0.8, 0.5, 0.9, 0.33},
        {-2.0, 0.0, 0.0, 0.8, 0.5, 0.9, 0.33},         {-2.0, -0.0, 0.0, 0.8, 0.5, 0.9, 0.33},
        {-1e-300, 1.5e-14, 0.0, 0.8, 0.5, 0.9, 0.33},  {-1e-17, 0.0, 6e-15, 0.8, 0.5, 0.9, 0.33},
        {-3.0, 1.5e-14, 0.0, 0.1, 1.0, 0.1, 1.0},      {-3.0, 1.5e-14, 0.0, 0.8, 0.0, 0.9, 0.0},
        {-9.0, 1.5e-14, 0.0, 0.8, 2.0, 0.9, 150.0},    {-500.0, 1.5e-14, 0.0, 0.1, 0.5, 0.1, 0.5},
        {-4.0, 1.5e-14, 2e-15, 0.8, 0.5, 0.9, 0.33},   {-4.0, 0.0, 2e-15, 0.8, 150.0, 0.9, 0.33},
        {-4.0, 1.5e-14, 2e-15, 0.8, 0.0, 0.9, -0.0},   {-1e300, 1.5e-14, 2e-15, 1e-300, 0.0, 0.9, 0.0},
    };
    auto bits = [](double x) {
        uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (const Case &c : cases) {
        double q, cap, qref, capref;
        bsim_junction_charge(c.v, c.czb, c.czbsw, c.pb, c.mj, c.pbsw, c.mjsw, &q, &cap);
        both(c.v, c.czb, c.czbsw, c.pb, c.mj, c.pbsw, c.mjsw, &qref, &capref);
        EXPECT_EQ(bits(q), bits(qref)) << c.v << " " << c.czb << " " << c.czbsw << " " << c.mjsw;
        EXPECT_EQ(bits(cap), bits(capref)) << c.v << " " << c.czb << " " << c.czbsw << " " << c.mjsw;
    }
}

TEST(BsimFrame, PoleZeroStampIsTheSmallSignalOneAtComplexFrequency)
{
    // at s = sigma + j omega each capacitance sum C enters as (sigma C, omega C); AC is sigma = 0
    Device d(1, richModel);
    d.ckt->mode = MODE_AC | MODE_INITSMSIG;
    double *s0 = d.ckt->states[0] + d.m1->stateOffset;
    s0[BSIM_VGS] = 2.5;
    s0[BSIM_VBS] = -1.0;
    s0[BSIM_VDS] = 0.4;
    ASSERT_EQ(B1load(d.m, d.ckt), OK);
    BsimInstance &b = d.inst()->b;
    double **cells[] = {&b.GgPtr, &b.GdpPtr, &b.DPgPtr, &b.DPdpPtr, &b.SPspPtr, &b.BbPtr};
    auto clear = [&] {
        for (double **c : cells) (*c)[0] = (*c)[1] = 0.0;
    };
    clear();
    ParmComplex s{2.0e6, 3.0e6};
    ASSERT_EQ(B1pzLoad(d.m, d.ckt, &s), OK);
    double pz[6][2];
    for (int k = 0; k < 6; k++) pz[k][0] = (*cells[k])[0], pz[k][1] = (*cells[k])[1];
    clear();
    d.ckt->omega = 3.0e6;
    ASSERT_EQ(B1acLoad(d.m, d.ckt), OK);
    const B1Instance *h = d.inst();
    EXPECT_DOUBLE_EQ(pz[0][1], (*cells[0])[1]);
    EXPECT_DOUBLE_EQ(pz[0][0], 2.0 / 3.0 * (*cells[0])[1]);  // the gate has no conductance
    EXPECT_DOUBLE_EQ((*cells[0])[1], 3.0e6 * (s0[BSIM_CGGB] + h->gdOverlap + h->gsOverlap + h->gbOverlap));
    for (int k = 1; k < 6; k++) EXPECT_DOUBLE_EQ(pz[k][1], (*cells[k])[1]) << k;
}
