// MES device: parameters and HEMT-dependent defaults, the MESFET and HEMT drain currents at
// hand-derived points, their derivatives and the gate-charge capacitances against finite
// differences, and operating point, AC, noise and transient runs of a common-source stage.
#include <cmath>
#include <complex>
#include <cstring>
#include <string>

#include "devices/semiconductor/mes/mesdefs.h"
#include "tests/devices/semiconductor/test_mesbench.h"
#include "kernel/noisedefs.h"
#include "tests/kernel/smallsig_bench.h"

using smallsig::Bench;
using smallsig::PlotRecord;
using C = std::complex<double>;
using mesbench::expect_near_rel;
using mesbench::mes;

namespace {

ErrorCode set_real(MESmodel *m, int id, double v)
{
    ParmValue p{};
    p.rValue = v;
    return MESmParam(id, &p, &m->head);
}

ErrorCode set_flag(MESmodel *m, int id, int v)
{
    ParmValue p{};
    p.iValue = v;
    return MESmParam(id, &p, &m->head);
}

// A model without instances through set-up and the temperature pass.
void prepare(MESmodel *m)
{
    int states = 0;
    ASSERT_EQ(MESsetup(nullptr, &m->head, nullptr, &states), OK);
    ASSERT_EQ(MEStemp(&m->head, nullptr), OK);
}

double ask_real(MESmodel *m, int id)
{
    ParmValue p{};
    EXPECT_EQ(MESmAsk(nullptr, &m->head, id, &p), OK) << id;
    return p.rValue;
}

struct Hemt {
    double cd, gm, gds, vdss, mvdss, dvdss, dmvdss;
};

Hemt hemt_at(const MESmodel &m, double vgs, double vds, double area = 1.0)
{
    Hemt h{};
    MEShemtDrainCurrent(&m, vds, vgs, &h.cd, &h.gm, &h.gds, &h.vdss, &h.mvdss, &h.dvdss, &h.dmvdss, m.beta * area,
                        m.parasiticFactor * area);
    return h;
}

struct Fet {
    double cd, gm, gds;
};

Fet fet_at(const MESmodel &m, double vgs, double vds, double betaA)
{
    Fet f{};
    mes_fet_current(vgs, vgs - vds, betaA, m.vto, m.alpha, m.b, m.lambda, &f.cd, &f.gm, &f.gds);
    return f;
}

}  // namespace

TEST(MesParams, DefaultsDependOnTheHemtFlag)
{
    MESmodel fet{}, hemt{};
    ASSERT_EQ(set_flag(&fet, MES_MOD_NMF, 1), OK);
    ASSERT_EQ(set_flag(&hemt, MES_MOD_NHT, 1), OK);
    prepare(&fet);
    prepare(&hemt);
    EXPECT_EQ(fet.type, 1);
    EXPECT_FALSE(mes_is_hemt(&fet));
    EXPECT_EQ(ask_real(&fet, MES_MOD_VTO), -2.0);
    EXPECT_EQ(ask_real(&fet, MES_MOD_ALPHA), 2.0);
    EXPECT_EQ(ask_real(&fet, MES_MOD_IS), 1e-14);
    EXPECT_EQ(ask_real(&fet, MES_MOD_BETA), 2.5e-3);
    EXPECT_NEAR(ask_real(&fet, MES_MOD_VCRIT), MES_VT0 * std::log(MES_VT0 / (std::sqrt(2.0) * 1e-14)), 1e-15);
    EXPECT_EQ(ask_real(&fet, MES_MOD_DEPLETIONCAP), 0.5);

    EXPECT_EQ(hemt.type, 1);
    EXPECT_TRUE(mes_is_hemt(&hemt));
    EXPECT_EQ(ask_real(&hemt, MES_MOD_VTO), -1.0);
    EXPECT_EQ(ask_real(&hemt, MES_MOD_ALPHA), 1.0);
    EXPECT_EQ(ask_real(&hemt, MES_MOD_IS), 1.0);
    EXPECT_EQ(hemt.effSatCur, 5e-7);  // is times the gate length
    EXPECT_EQ(ask_real(&hemt, MES_MOD_VCRIT), 0.0);
    EXPECT_NEAR(ask_real(&hemt, MES_MOD_BETA), 1.6021918e-19 * 3e16 * 2e5, 1e-12);
    EXPECT_NEAR(hemt.nsPeak, std::cbrt(2.0 / 0.3), 1e-12);
    ParmValue v{};
    ASSERT_EQ(MESmAsk(nullptr, &hemt.head, MES_MOD_LEVEL, &v), OK);
    EXPECT_EQ(v.iValue, 3);
    // defaults set no given bits: a second pass gives the same values
    EXPECT_EQ(hemt.given1 & ~MES_G1_HEMT, 0u);
    prepare(&hemt);
    EXPECT_EQ(hemt.effSatCur, 5e-7);
}

TEST(MesParams, TypeWordsAliasesAndRefusals)
{
    MESmodel m{};
    ASSERT_EQ(set_flag(&m, MES_MOD_PHT, 1), OK);
    ASSERT_EQ(set_flag(&m, MES_MOD_NMF, 0), OK);  // a zero flag changes nothing
    EXPECT_TRUE(mes_is_hemt(&m));
    ParmValue v{};
    ASSERT_EQ(MESmAsk(nullptr, &m.head, MES_MOD_TYPE, &v), OK);
    EXPECT_STREQ(v.sValue, "pmf");
    ASSERT_EQ(set_flag(&m, MES_MOD_NHT, 1), OK);
    ASSERT_EQ(MESmAsk(nullptr, &m.head, MES_MOD_TYPE, &v), OK);
    EXPECT_STREQ(v.sValue, "nmf");
    ASSERT_EQ(set_flag(&m, MES_MOD_PMF, 1), OK);
    EXPECT_FALSE(mes_is_hemt(&m));
    EXPECT_EQ(m.type, -1);

    ASSERT_EQ(set_real(&m, MES_MOD_VTO, -1.5), OK);  // vt0 and vto share the id
    EXPECT_EQ(ask_real(&m, MES_MOD_VTO), -1.5);
    EXPECT_TRUE(m.given1 & MES_G1_VTO);
    ASSERT_EQ(set_real(&m, MES_MOD_MVTO, -0.5), OK);
    EXPECT_TRUE(m.given2 & MES_G2_MVTO);
    // kf and af are set by id but never answered
    ASSERT_EQ(set_real(&m, MES_MOD_KF, 1e-12), OK);
    EXPECT_EQ(m.kf, 1e-12);
    for (int id : {int(MES_MOD_KF), int(MES_MOD_AF), int(MES_MOD_NMF), int(MES_MOD_NHT), 999})
        EXPECT_EQ(MESmAsk(nullptr, &m.head, id, &v), E_BADPARM) << id;
    for (int id : {int(MES_MOD_GD), int(MES_MOD_VCRIT), int(MES_MOD_TYPE), 999}) EXPECT_EQ(set_real(&m, id, 1.0), E_BADPARM) << id;

    // a model of no type becomes an N-type MESFET
    MESmodel none{};
    none.given1 = MES_G1_HEMT;
    prepare(&none);
    EXPECT_EQ(none.type, 1);
    EXPECT_FALSE(mes_is_hemt(&none));

    // the knee powers are kept above 1
    MESmodel h{};
    ASSERT_EQ(set_flag(&h, MES_MOD_NHT, 1), OK);
    ASSERT_EQ(set_real(&h, MES_MOD_LINPOW, 1.0), OK);
    prepare(&h);
    EXPECT_EQ(ask_real(&h, MES_MOD_LINPOW), 1.01);
    EXPECT_EQ(ask_real(&h, MES_MOD_MLINPOW), 2.0);
}

TEST(MesParams, InstanceVectorOfInitialConditions)
{
    MESinstance inst{};
    double three[3] = {1.0, 2.0, 3.0};
    ParmValue v{};
    v.v.numValue = 3;
    v.v.vec.rVec = three;
    EXPECT_EQ(MESparam(MES_IC, &v, &inst.head, nullptr), E_BADPARM);
    EXPECT_EQ(inst.given, 0u);
    v.v.numValue = 2;
    ASSERT_EQ(MESparam(MES_IC, &v, &inst.head, nullptr), OK);
    EXPECT_EQ(inst.icVDS, 1.0);
    EXPECT_EQ(inst.icVGS, 2.0);
    EXPECT_EQ(inst.given, MES_GIVEN_ICVDS | MES_GIVEN_ICVGS);
    ParmValue out{};
    ASSERT_EQ(MESask(nullptr, &inst.head, MES_IC_VGS, &out, nullptr), OK);
    EXPECT_EQ(out.rValue, 2.0);
}

TEST(MesCurrent, MesfetHandValues)
{
    MESmodel m{};
    prepare(&m);
    struct Case {
        double vgs, vds, cd;
    };
    // beta vgst^2 / (1 + b vgst), times 1 - (1 - alpha vds / 3)^3 below vds = 3 / alpha
    const Case cases[] = {
        {0.0, 5.0, 6.25e-3},
        {0.0, 0.75, 5.46875e-3},
        {-1.0, 5.0, 2.5e-3 / 1.3},
        {0.0, 1.5, 6.25e-3},       // exactly 3 / alpha: saturated
        {-2.0, 5.0, 0.0},          // vgst exactly 0: off
        {-5.0, -5.0, -6.25e-3},    // drain and source exchanged
        {0.0, 0.0, 0.0},
    };
    for (const Case &c : cases) EXPECT_NEAR(fet_at(m, c.vgs, c.vds, m.beta).cd, c.cd, 1e-12) << c.vgs << " " << c.vds;
    // at vds = 0 the output conductance is beta vgst^2 alpha / denom
    EXPECT_NEAR(fet_at(m, 0.0, 0.0, m.beta).gds, 2.5e-3 * 4 * 2 / 1.6, 1e-12);
}

TEST(MesCurrent, HemtHandValues)
{
    MESmodel m{};
    ASSERT_EQ(set_flag(&m, MES_MOD_NHT, 1), OK);
    prepare(&m);
    // overdrive 1 V for both parts: S = Smax (1 - 0.5^10), 2DEG Smax = 0.15 V, parasitic 0.2 V
    const double s = 0.15 * (1 - std::pow(0.5, 10)), ms = 0.2 * (1 - std::pow(0.5, 10));
    const double u = 1 - s, um = 1 - ms;
    const double f = u * u / (1 + 3 * u * u + 0.3 * u * u * u);
    const double deg = 1.6021918e-19 * 3e16 * 2e5 * f;
    const double par = 1.6021918e-19 * 8e4 * (1e14 + 5e14 * um) * um * um;
    Hemt sat = hemt_at(m, 0.0, 1.0);
    expect_near_rel(sat.cd, 211.344683006, 1e-9, "saturated");
    expect_near_rel(sat.cd, deg + par, 1e-12);
    EXPECT_NEAR(sat.vdss, s, 1e-15);
    EXPECT_NEAR(sat.mvdss, ms, 1e-15);
    EXPECT_NEAR(sat.dvdss, 0.15 * 10 / 2 * std::pow(0.5, 9), 1e-15);
    // below both saturation voltages: the square-law knee 1 - (1 - vds/S)^2
    Hemt lin = hemt_at(m, 0.0, 0.1);
    expect_near_rel(lin.cd, 187.383835779, 1e-9, "linear");
    // at vds = 0 the current is 0 in the normal mode's linear region
    EXPECT_EQ(hemt_at(m, 0.0, 0.0).cd, 0.0);
    // beyond vgg the saturation voltage is alpha ec length and no longer moves
    Hemt far = hemt_at(m, 2.0, 1.0);
    EXPECT_NEAR(far.vdss, 0.15, 1e-15);
    EXPECT_EQ(far.dvdss, 0.0);
    // reversed: the same magnitude with the terminals exchanged
    expect_near_rel(hemt_at(m, -1.0, -1.0).cd, -sat.cd, 1e-12, "inverse");
}

TEST(MesCurrent, HemtAboveTheDensityPeakHasNoTransconductance)
{
    MESmodel m{};
    ASSERT_EQ(set_flag(&m, MES_MOD_NHT, 1), OK);
    ASSERT_EQ(set_flag(&m, MES_MOD_LEVEL, 4), OK);
    m.level = 4;
    ASSERT_EQ(set_real(&m, MES_MOD_MA, 0.0), OK);
    ASSERT_EQ(set_real(&m, MES_MOD_MB, 0.0), OK);
    prepare(&m);
    EXPECT_NEAR(m.nsPeak, std::pow(3.0 / 0.3, 0.25), 1e-12);
    const Hemt a = hemt_at(m, 3.0, 2.0), b = hemt_at(m, 3.5, 2.0);
    EXPECT_EQ(a.gm, 0.0);
    EXPECT_EQ(a.cd, b.cd);
    const double p = m.nsPeak, pk = p * p * p;
    expect_near_rel(a.cd, m.beta * pk / (3.0 * pk + 4.0), 1e-12);
}

// gm and gds of both models against central differences, over normal and inverse, linear and
// saturated points, with channel-length modulation.
TEST(MesCurrent, DerivativesMatchFiniteDifferences)
{
    const double h = 1e-6;
    MESmodel fet{};
    ASSERT_EQ(set_real(&fet, MES_MOD_LAMBDA, 0.05), OK);
    prepare(&fet);
    const double pts[][2] = {{0.0, 5.0}, {0.0, 0.75}, {-1.2, 0.3}, {-0.5, -0.6}, {-0.5, -3.0}, {0.3, 1.4}};
    for (const auto &pt : pts) {
        const double vgs = pt[0], vds = pt[1];
        const Fet f = fet_at(fet, vgs, vds, fet.beta);
        const double gm = (fet_at(fet, vgs + h, vds, fet.beta).cd - fet_at(fet, vgs - h, vds, fet.beta).cd) / (2 * h);
        const double gds = (fet_at(fet, vgs, vds + h, fet.beta).cd - fet_at(fet, vgs, vds - h, fet.beta).cd) / (2 * h);
        EXPECT_NEAR(f.gm, gm, 1e-7 * std::fabs(gm) + 1e-12) << vgs << " " << vds;
        EXPECT_NEAR(f.gds, gds, 1e-7 * std::fabs(gds) + 1e-12) << vgs << " " << vds;
    }

    for (int level : {3, 4}) {
        MESmodel m{};
        ASSERT_EQ(set_flag(&m, MES_MOD_NHT, 1), OK);
        ParmValue lv{};
        lv.iValue = level;
        ASSERT_EQ(MESmParam(MES_MOD_LEVEL, &lv, &m.head), OK);
        ASSERT_EQ(set_real(&m, MES_MOD_LAMBDA, 0.1), OK);
        ASSERT_EQ(set_real(&m, MES_MOD_MLAMBDA, 0.2), OK);
        ASSERT_EQ(set_real(&m, MES_MOD_ETA, 0.05), OK);
        ASSERT_EQ(set_real(&m, MES_MOD_LINPOW, 2.5), OK);
        prepare(&m);
        // the inverse points move the overdrive by (eta - 1) vds
        const double hp[][2] = {{0.0, 1.0},  {0.0, 0.05},   {-0.5, 0.12},  {0.5, 0.3},
                                {-0.3, 0.02}, {-0.5, -1.0}, {-0.8, -0.12}, {-0.6, -0.03}};
        for (const auto &pt : hp) {
            const double vgs = pt[0], vds = pt[1];
            const Hemt a = hemt_at(m, vgs, vds, 1e-4);
            const double gm = (hemt_at(m, vgs + h, vds, 1e-4).cd - hemt_at(m, vgs - h, vds, 1e-4).cd) / (2 * h);
            const double gds = (hemt_at(m, vgs, vds + h, 1e-4).cd - hemt_at(m, vgs, vds - h, 1e-4).cd) / (2 * h);
            EXPECT_NEAR(a.gm, gm, 1e-6 * std::fabs(gm) + 1e-12) << level << " " << vgs << " " << vds;
            EXPECT_NEAR(a.gds, gds, 1e-6 * std::fabs(gds) + 1e-12) << level << " " << vgs << " " << vds;
        }
    }
}

// alpha 2 makes the 2DEG saturation voltage rise faster than the overdrive near pinch-off
// (S' = 1.5): the part carries nothing while S exceeds the overdrive, and stays finite.
TEST(MesCurrent, HemtStaysFiniteWhereTheSaturationVoltageExceedsTheOverdrive)
{
    MESmodel m{};
    ASSERT_EQ(set_flag(&m, MES_MOD_NHT, 1), OK);
    ASSERT_EQ(set_real(&m, MES_MOD_ALPHA, 2.0), OK);
    ASSERT_EQ(set_real(&m, MES_MOD_MALPHA, 4.0), OK);
    prepare(&m);
    for (double vgs = -1.0; vgs <= 0.0; vgs += 0.01) {
        for (double vds : {-0.5, -0.05, 0.0, 0.05, 0.5}) {
            const Hemt a = hemt_at(m, vgs, vds, 1e-4);
            double cgs = 0, cgd = 0;
            const double q =
                MEShemtGateCharge(vgs, vgs - vds, a.vdss, a.mvdss, a.dvdss, a.dmvdss, &m, &cgs, &cgd, 1e-4);
            for (double x : {a.cd, a.gm, a.gds, q, cgs, cgd}) ASSERT_TRUE(std::isfinite(x)) << vgs << " " << vds;
            if (vds > 0) {
                EXPECT_GE(a.cd, 0.0);
            }
        }
    }
    // just above pinch-off the 2DEG part is off
    const Hemt a = hemt_at(m, -0.99, 1.0, 1e-4);
    EXPECT_EQ(a.gm, hemt_at(m, -0.99 + 1e-9, 1.0, 1e-4).gm);
}

// The two capacitances of either gate charge are its partial derivatives.
TEST(MesGateCharge, CapacitancesMatchFiniteDifferences)
{
    const double h = 1e-6;
    const double pts[][2] = {{-1.0, -3.0}, {0.0, -2.0}, {0.3, 0.2}, {-0.2, -0.2}, {0.6, 0.55}, {-3.0, -1.0}};
    for (const auto &pt : pts) {
        double cgs, cgd, x, y;
        auto q = [&](double a, double b) { return MESgateCharge(a, b, 0.8, 0.5, -1.5, 2e-12, 3e-13, &x, &y); };
        q(pt[0], pt[1]);
        cgs = x;
        cgd = y;
        EXPECT_NEAR(cgs, (q(pt[0] + h, pt[1]) - q(pt[0] - h, pt[1])) / (2 * h), 1e-6 * cgs) << pt[0] << " " << pt[1];
        EXPECT_NEAR(cgd, (q(pt[0], pt[1] + h) - q(pt[0], pt[1] - h)) / (2 * h), 1e-6 * cgs) << pt[0] << " " << pt[1];
    }
    // equal voltages split the capacitance evenly
    double a, b;
    MESgateCharge(-1.0, -1.0, 0.8, 0.5, -1.5, 2e-12, 3e-13, &a, &b);
    EXPECT_NEAR(a, b, 1e-24);

    // HEMT: the saturation quantities follow the voltages through the drain current
    MESmodel m{};
    ASSERT_EQ(set_flag(&m, MES_MOD_NHT, 1), OK);
    ASSERT_EQ(set_real(&m, MES_MOD_CGSP, 1e-13), OK);
    prepare(&m);
    const double hp[][2] = {{0.0, -0.9}, {0.0, -0.12}, {0.0, -0.15}, {0.0, -0.17}, {-0.5, -0.3}, {-0.3, 0.0}};
    for (const auto &pt : hp) {
        const double vgs = pt[0], vgd = pt[1];
        double x, y;
        auto q = [&](double a1, double b1) {
            const Hemt s = hemt_at(m, a1, a1 - b1, 1e-4);
            return MEShemtGateCharge(a1, b1, s.vdss, s.mvdss, s.dvdss, s.dmvdss, &m, &x, &y, 1e-4);
        };
        q(vgs, vgd);
        const double cgs = x, cgd = y;
        const double tol = 1e-6 * (std::fabs(cgs) + std::fabs(cgd));
        EXPECT_NEAR(cgs, (q(vgs + h, vgd) - q(vgs - h, vgd)) / (2 * h), tol) << vgs << " " << vgd;
        EXPECT_NEAR(cgd, (q(vgs, vgd + h) - q(vgs, vgd - h)) / (2 * h), tol) << vgs << " " << vgd;
    }
    // both channels off: only the peripheral capacitance
    double x, y;
    EXPECT_DOUBLE_EQ(MEShemtGateCharge(-3.0, -3.0, 0, 0, 0, 0, &m, &x, &y, 1e-4), 1e-17 * -3.0);
    EXPECT_EQ(x, 1e-17);
    EXPECT_EQ(y, 0.0);
}
