// MES devices in circuits: the drain current at the operating point for MESFET and HEMT models,
// the asks, the common-source stage's AC gain and Miller gate current, its channel and flicker
// noise, and a transient gate step that settles at the new operating point.
#include <cmath>
#include <complex>
#include <string>
#include <utility>

#include "devices/semiconductor/mes/mesdefs.h"
#include "tests/devices/semiconductor/test_mesbench.h"
#include "kernel/noisedefs.h"
#include "tests/kernel/smallsig_bench.h"

using smallsig::PlotRecord;
using semibench::C;
using mesbench::expect_near_rel;
using mesbench::mes;

namespace {

using semibench::FOUR_KT;
const double RL = 400.0;
// the default MESFET at vgs = 0: beta vgst (1 + denom) / denom^2 with vgst 2, denom 1.6
const double GM0 = 2.5e-3 * 2 * 2.6 / (1.6 * 1.6);

struct Bench : semibench::Bench {
    Instance *z1 = nullptr;
    Instance *vg = nullptr;
    Instance *mesfet(const char *d, const char *g, const char *s)
    {
        z1 = add("MES", "z1", {d, g, s});
        return z1;
    }
    ErrorCode model_flag(const char *keyword)
    {
        ParmValue v{};
        v.iValue = 1;
        Model *m = z1->model;
        return ckt_set_model_param(keyword, &v, ckt, m->type, nullptr, &m);
    }
    const PlotRecord *plot(const std::string &prefix)
    {
        for (const PlotRecord &p : plots())
            if (p.title.rfind(prefix, 0) == 0) return &p;
        ADD_FAILURE() << "no plot " << prefix;
        return nullptr;
    }
    // two AC points, at 1 and 2 kHz
    ErrorCode ac_1k_2k()
    {
        auto *ac = reinterpret_cast<ACJob *>(job(AN_AC, "ac"));
        ac->stepType = STEP_LINEAR;
        ac->numSteps = 1;
        ac->startFreq = 1e3;
        ac->stopFreq = 2e3;
        return run();
    }
    // vdd through RL to the drain, the gate at vgs (ac 1), the source grounded
    void stage(double vgs)
    {
        vsrc("vdd", "dd", "0", 5.0);
        EXPECT_EQ(set(add("Resistor", "rl", {"dd", "d"}), "resistance", RL), OK);
        vg = vsrc("vg", "g", "0", vgs);
        EXPECT_EQ(set(vg, "acmag", 1.0), OK);
        mesfet("d", "g", "0");
    }
};

}  // namespace

TEST(MesCircuits, OperatingPointDrainCurrents)
{
    struct Case {
        bool hemt;
        double vg, vd, id;
    };
    const Case cases[] = {
        {false, 0.0, 5.0, 6.25e-3},
        {false, 0.0, 0.75, 5.46875e-3},  // lfact = 1 - 0.5^3
        {false, -1.0, 5.0, 2.5e-3 / 1.3},
        {true, 0.0, 1.0, 211.344683006e-4},  // the HEMT current of 1 m gate width at area 1e-4
        {true, 0.0, 0.1, 187.383835779e-4},
    };
    for (const Case &c : cases) {
        Bench b;
        b.vsrc("vg", "1", "0", c.vg);
        b.vsrc("vd", "2", "0", c.vd);
        b.mesfet("2", "1", "0");
        if (c.hemt) {
            ASSERT_EQ(b.model_flag("nht"), OK);
            ASSERT_EQ(b.set(b.z1, "area", 1e-4), OK);
        }
        ASSERT_EQ(b.op(), OK);
        const PlotRecord &op = b.plots().back();
        expect_near_rel(-op.value("vd#branch"), c.id, 5e-4, "drain current");
        // the current into the source is all the device takes in
        const double cd = b.ask(b.z1, "cd"), cg = b.ask(b.z1, "cg");
        EXPECT_DOUBLE_EQ(b.ask(b.z1, "iss"), -(cd + cg));
        EXPECT_NEAR(b.ask(b.z1, "p"), cd * c.vd + cg * c.vg, 1e-9 * std::fabs(cd * c.vd));
        expect_near_rel(b.ask(b.z1, "vgs"), c.vg, 1e-9);
    }
}

TEST(MesCircuits, InternalNodesOfTheSeriesResistances)
{
    Bench b;
    b.stage(0.0);
    ASSERT_EQ(b.set_model(b.z1, "rd", 10.0), OK);
    ASSERT_EQ(b.op(), OK);
    ParmValue v{};
    ASSERT_EQ(MESask(b.ckt, b.z1, MES_SOURCEPRIMENODE, &v, nullptr), OK);
    EXPECT_EQ(v.iValue, b.z1->nodes[2]);  // no rs: the source itself
    ASSERT_EQ(MESask(b.ckt, b.z1, MES_DRAINPRIMENODE, &v, nullptr), OK);
    EXPECT_NE(v.iValue, b.z1->nodes[0]);
    // saturated either way: the same current, 10 ohm lower drain
    const PlotRecord &op = b.plots().back();
    expect_near_rel(op.value("d"), 5.0 - RL * 6.25e-3, 1e-6, "drain");
}

TEST(MesCircuits, CommonSourceGainAndMillerGateCurrent)
{
    Bench b;
    b.stage(0.0);
    ASSERT_EQ(b.set_model(b.z1, "cgs", 1e-12), OK);
    ASSERT_EQ(b.set_model(b.z1, "cgd", 2e-13), OK);
    ASSERT_EQ(b.ac_1k_2k(), OK);
    // the small-signal pass leaves the gate capacitances in the charge slots
    const double *x = b.ckt->states[0] + b.z1->stateOffset;
    double capgs, capgd;
    MESgateCharge(0.0, 0.0 - (5.0 - RL * 6.25e-3), 1.0, 0.5, -2.0, 1e-12, 2e-13, &capgs, &capgd);
    expect_near_rel(x[MES_QGS], capgs, 1e-6, "capgs");
    expect_near_rel(x[MES_QGD], capgd, 1e-6, "capgd");
    EXPECT_NEAR(x[MES_GM], GM0, 1e-9);

    const PlotRecord *p = nullptr;
    for (const PlotRecord &r : b.plots())
        if (r.dataType == 8 && !r.points.empty()) p = &r;
    ASSERT_NE(p, nullptr);
    const double gain = -GM0 * RL;
    for (size_t k = 0; k < 2; k++) {
        const double w = 2 * M_PI * 1e3 * (k + 1);
        const C vd(p->value("d", k, 0), p->value("d", k, 1));
        expect_near_rel(vd.real(), gain, 1e-6, "gain");
        // the gate takes j w (cgs + cgd (1 - A)); the source's branch current is its negative
        const C ig(p->value("vg#branch", k, 0), p->value("vg#branch", k, 1));
        expect_near_rel(-ig.imag(), w * (capgs + capgd * (1 - gain)), 1e-4, "gate");
    }
}

TEST(MesCircuits, ChannelAndFlickerNoiseDensities)
{
    Bench b;
    b.stage(0.0);
    ASSERT_EQ(b.set_model(b.z1, "rd", 10.0), OK);
    ParmValue kf{};
    kf.rValue = 1e-14;
    ASSERT_EQ(MESmParam(MES_MOD_KF, &kf, b.z1->model), OK);
    b.noise_decades("d", "vg", 1);
    ASSERT_EQ(b.run(), OK);
    const PlotRecord *dens = b.plot("Noise Spectral");
    ASSERT_NE(dens, nullptr);
    const double cd = b.ask(b.z1, "cd");
    for (size_t k = 0; k < 3; k++) {
        const double f = 10 * std::pow(10.0, double(k));
        // the channel current flows through RL alone
        const double channel = FOUR_KT * 2.0 / 3.0 * GM0 * RL * RL;
        const double flicker = 1e-14 * cd / f * RL * RL;
        expect_near_rel(dens->value("onoise.z1.id", k), channel, 1e-5, "channel");
        expect_near_rel(dens->value("onoise.z1.1overf", k), flicker, 1e-5, "flicker");
        // rd's noise current circulates through rd: the current source of the channel takes none
        EXPECT_LT(dens->value("onoise.z1.rd", k), 1e-9 * FOUR_KT / 10 * RL * RL);
        EXPECT_EQ(dens->value("onoise.z1.rs", k), 0.0);
        expect_near_rel(dens->value("onoise.z1", k),
                        dens->value("onoise.z1.id", k) + dens->value("onoise.z1.1overf", k) +
                            dens->value("onoise.z1.rd", k),
                        1e-12, "total");
    }
    const PlotRecord *total = b.plot("Integrated Noise");
    ASSERT_NE(total, nullptr);
    expect_near_rel(total->value("onoise_total.z1.id"), FOUR_KT * 2.0 / 3.0 * GM0 * RL * RL * 990, 1e-5, "id");
}

TEST(MesCircuits, GateStepSettlesAtTheNewOperatingPoint)
{
    Bench b;
    b.vsrc("vdd", "dd", "0", 5.0);
    EXPECT_EQ(b.set(b.add("Resistor", "rl", {"dd", "d"}), "resistance", RL), OK);
    Instance *vin = b.add("Vsource", "vin", {"in", "0"});
    ASSERT_EQ(b.set_vector(vin, "pulse", {0.0, -1.0, 1e-9, 1e-10, 1e-10, 1.0, 2.0}), OK);
    EXPECT_EQ(b.set(b.add("Resistor", "rg", {"in", "g"}), "resistance", 1e3), OK);
    b.mesfet("d", "g", "0");
    ASSERT_EQ(b.set_model(b.z1, "cgs", 1e-12), OK);
    ASSERT_EQ(b.set_model(b.z1, "cgd", 2e-13), OK);
    auto *tran = reinterpret_cast<TranJob *>(b.job(AN_TRAN, "tran"));
    tran->step = 1e-10;
    tran->finalTime = 3e-8;
    ASSERT_EQ(b.run(), OK);
    const PlotRecord &t = b.plots().back();
    ASSERT_GT(t.points.size(), 10u);
    // before the step the operating point, after it the current of vgs = -1
    EXPECT_NEAR(t.value("d", 0), 5.0 - RL * 6.25e-3, 1e-6);
    EXPECT_NEAR(t.value("d", t.points.size() - 1), 5.0 - RL * 2.5e-3 / 1.3, 1e-4);
    // the gate capacitance slows the gate: 1 ns after the edge it is still on its way
    bool between = false;
    for (size_t k = 0; k < t.points.size(); k++) {
        if (t.refs[k] > 1.6e-9 && t.refs[k] < 2.4e-9) {
            const double g = t.value("g", k);
            between = between || (g < -0.05 && g > -0.95);
        }
    }
    EXPECT_TRUE(between);
}

namespace {

// vg (dc v0, distof1 amplitude a) at the gate, the drain held at vd by its source, whose branch
// carries the channel's distortion current.
struct DistoBench : Bench {
    explicit DistoBench(double v0, double a, double vd)
    {
        vg = vsrc("vg", "g", "0", v0);
        EXPECT_EQ(set_vector(vg, "distof1", {a, 0.0}), OK);
        vsrc("vd", "d", "0", vd);
        mesfet("d", "g", "0");
        auto *disto = reinterpret_cast<DistoJob *>(job(AN_DISTO, "disto1"));
        ParmValue v{};
        v.iValue = 1;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, STEP_DECADE, &v), OK);
        v.iValue = 1;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, 6, &v), OK);
        v.rValue = 1e3;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, 4, &v), OK);
        v.rValue = 1e4;
        EXPECT_EQ(setAnalysisParm(ckt, &disto->head, 5, &v), OK);
    }
    C branch(const char *title, size_t k)
    {
        const PlotRecord *p = plot(title);
        return p ? C(p->value("vd#branch", k, 0), p->value("vd#branch", k, 1)) : C(0);
    }
};

}  // namespace

TEST(MesCircuits, HarmonicsFollowTheTaylorCoefficientsOfTheChannelCurrent)
{
    // i = beta v^2 / (1 + b v) at v = vgst = 2: i'' = 2 beta / (1 + b v)^3, i''' = -6 b beta / (1 + b v)^4;
    // a cos wt at the gate gives i'' a^2 / 4 at 2f and i''' a^3 / 24 at 3f
    const double a = 0.01, beta = 2.5e-3, b = 0.3, den = 1 + b * 2;
    DistoBench c(0.0, a, 5.0);
    ASSERT_EQ(c.run(), OK);
    const double d2 = 2 * beta / (den * den * den), d3 = 6 * b * beta / (den * den * den * den);
    const double *k = mes(c.z1)->disto;
    EXPECT_EQ(mes(c.z1)->mode, 1);
    expect_near_rel(k[MES_CDR_X2], d2 / 2, 1e-12, "x2");
    expect_near_rel(k[MES_CDR_X3], -d3 / 6, 1e-12, "x3");
    EXPECT_EQ(k[MES_CDR_Y2], 0.0);  // saturated without channel-length modulation
    EXPECT_EQ(k[MES_GGD2], 0.0);    // the gate-drain junction is far reverse-biased
    for (size_t p = 0; p < 2; p++) {
        expect_near_rel(std::abs(c.branch("DISTORTION - 2nd harmonic", p)), d2 * a * a / 4, 1e-6, "2nd");
        expect_near_rel(std::abs(c.branch("DISTORTION - 3rd harmonic", p)), d3 * a * a * a / 24, 1e-6, "3rd");
    }
}

// The stored drain coefficients are the partial derivatives of i(vgs, vds), also with drain and
// source exchanged: compared with differences of the evaluator's own gm and gds.
TEST(MesCircuits, DrainCoefficientsInBothModesMatchFiniteDifferences)
{
    const double h = 1e-5;
    struct Point {
        double vg, vd;
        int mode;
    };
    for (const Point pt : {Point{-0.5, 0.8, 1}, Point{-0.5, -0.6, -1}, Point{-0.3, -2.0, -1}}) {
        DistoBench c(pt.vg, 0.01, pt.vd);
        ASSERT_EQ(c.set_model(c.z1, "lambda", 0.05), OK);
        ASSERT_EQ(c.run(), OK);
        const MESmodel *m = reinterpret_cast<MESmodel *>(c.z1->model);
        auto at = [&](double vgs, double vds) {
            double cd, gm, gds;
            mes_fet_current(vgs, vgs - vds, m->beta, m->vto, m->alpha, m->b, m->lambda, &cd, &gm, &gds);
            return std::pair{gm, gds};
        };
        const double vgs = pt.vg, vds = pt.vd;
        const double ipp = (at(vgs + h, vds).first - at(vgs - h, vds).first) / (2 * h);
        const double irr = (at(vgs, vds + h).second - at(vgs, vds - h).second) / (2 * h);
        const double ipr = (at(vgs, vds + h).first - at(vgs, vds - h).first) / (2 * h);
        const double *k = mes(c.z1)->disto;
        EXPECT_EQ(mes(c.z1)->mode, pt.mode);
        EXPECT_NEAR(k[MES_CDR_X], at(vgs, vds).first, 1e-12);
        EXPECT_NEAR(k[MES_CDR_Y], at(vgs, vds).second, 1e-12);
        EXPECT_NEAR(k[MES_CDR_X2], ipp / 2, 1e-6 * std::fabs(ipp) + 1e-12) << pt.vd;
        EXPECT_NEAR(k[MES_CDR_Y2], irr / 2, 1e-6 * std::fabs(irr) + 1e-12) << pt.vd;
        EXPECT_NEAR(k[MES_CDR_XY], ipr, 1e-6 * std::fabs(ipr) + 1e-12) << pt.vd;
    }
}

// The gate charges of the distortion are the load's capacitances times their voltages: their
// stored second partials match differences of MESgateCharge's capgs * vgs and capgd * vgd.
TEST(MesCircuits, ChargeCoefficientsFollowTheLoadsCapacitances)
{
    DistoBench c(-0.5, 0.01, 0.8);
    ASSERT_EQ(c.set_model(c.z1, "cgs", 1e-12), OK);
    ASSERT_EQ(c.set_model(c.z1, "cgd", 3e-13), OK);
    ASSERT_EQ(c.run(), OK);
    const MESmodel *m = reinterpret_cast<MESmodel *>(c.z1->model);
    auto charges = [&](double vgs, double vgd) {
        double cgs = 0, cgd = 0;
        MESgateCharge(vgs, vgd, m->pb, 1.0 / m->alpha, m->vto, m->cgs, m->cgd, &cgs, &cgd);
        return std::pair{cgs * vgs, cgd * vgd};
    };
    const double vgs = -0.5, vgd = -1.3, h = 1e-4;
    const double qgs_pp =
        (charges(vgs + h, vgd).first - 2 * charges(vgs, vgd).first + charges(vgs - h, vgd).first) / (h * h);
    const double qgd_qq =
        (charges(vgs, vgd + h).second - 2 * charges(vgs, vgd).second + charges(vgs, vgd - h).second) / (h * h);
    const double *k = mes(c.z1)->disto;
    expect_near_rel(k[MES_QGS_X2], qgs_pp / 2, 1e-5, "qgs x2");
    expect_near_rel(k[MES_QGD_Y2], qgd_qq / 2, 1e-5, "qgd y2");
}

// Each of the fifteen cells with its own stamp: rd and rs give distinct internal nodes, and the
// small-signal values are set by hand in the states.
TEST(MesCircuits, AcAndPoleZeroStamps)
{
    // the source on a node of its own: ground's cells are not kept
    Bench b;
    b.vsrc("vdd", "dd", "0", 5.0);
    EXPECT_EQ(b.set(b.add("Resistor", "rl", {"dd", "d"}), "resistance", RL), OK);
    b.vsrc("vg", "g", "0", 0.0);
    b.vsrc("vs", "s", "0", 0.0);
    b.mesfet("d", "g", "s");
    ASSERT_EQ(b.set_model(b.z1, "rd", 4.0), OK);
    ASSERT_EQ(b.set_model(b.z1, "rs", 5.0), OK);
    ASSERT_EQ(b.set(b.z1, "area", 2.0), OK);
    ASSERT_EQ(b.op(), OK);
    MESinstance *h = mes(b.z1);
    double *x = b.ckt->states[0] + b.z1->stateOffset;
    const double gm = 3e-3, gds = 2e-4, ggs = 1e-9, ggd = 2e-9, cgs = 1e-12, cgd = 3e-13;
    x[MES_GM] = gm;
    x[MES_GDS] = gds;
    x[MES_GGS] = ggs;
    x[MES_GGD] = ggd;
    x[MES_QGS] = cgs;
    x[MES_QGD] = cgd;
    double *cells[15] = {h->drainDrainPrimePtr,       h->gateDrainPrimePtr,      h->gateSourcePrimePtr,
                         h->sourceSourcePrimePtr,     h->drainPrimeDrainPtr,     h->drainPrimeGatePtr,
                         h->drainPrimeSourcePrimePtr, h->sourcePrimeGatePtr,     h->sourcePrimeSourcePtr,
                         h->sourcePrimeDrainPrimePtr, h->drainDrainPtr,          h->gateGatePtr,
                         h->sourceSourcePtr,          h->drainPrimeDrainPrimePtr, h->sourcePrimeSourcePrimePtr};
    const double gdpr = 2.0 / 4.0, gspr = 2.0 / 5.0;
    // cells in the order above: (conductance, capacitance factor of s)
    struct Cell {
        double g, c;
    };
    const Cell table[15] = {
        {-gdpr, 0},          {-ggd, -cgd},  {-ggs, -cgs}, {-gspr, 0},        {-gdpr, 0},
        {gm - ggd, -cgd},    {-gds - gm, 0}, {-ggs - gm, -cgs}, {-gspr, 0},  {-gds, 0},
        {gdpr, 0},           {ggs + ggd, cgs + cgd}, {gspr, 0}, {ggd + gds + gdpr, cgd},
        {gspr + gm + ggs + gds, cgs},
    };
    auto check = [&](double sr, double si, const char *what) {
        for (int k = 0; k < 15; k++) {
            const double re = table[k].g + table[k].c * sr, im = table[k].c * si;
            EXPECT_NEAR(cells[k][0], re, 1e-12 * std::fabs(re) + 1e-30) << what << " cell " << k;
            EXPECT_NEAR(cells[k][1], im, 1e-12 * std::fabs(im) + 1e-30) << what << " cell " << k;
        }
    };
    auto clear = [&] {
        for (double *cell : cells) cell[0] = cell[1] = 0.0;
    };
    clear();
    b.ckt->omega = 1e6;
    ASSERT_EQ(MESacLoad(b.z1->model, b.ckt), OK);
    check(0.0, 1e6, "ac");
    clear();
    ParmComplex s = {3e5, 4e5};
    ASSERT_EQ(MESpzLoad(b.z1->model, b.ckt, &s), OK);
    check(3e5, 4e5, "pz");
}

// The first iterate of the operating point: -1 V on both junctions, 0 V for an instance that
// is off; a bypassed instance stamps its stored values and leaves the states alone.
// "off" only chooses the first guess: a conducting device held off in the fix state still reaches
// its operating point, the current of the default MESFET at vgs = 0 (2.5m * 4 / 1.6).
TEST(MesCircuits, OffDeviceLeavesTheFixStateAndConverges)
{
    Bench b;
    b.vsrc("vg", "1", "0", 0.0);
    b.vsrc("vd", "2", "0", 5.0);
    b.mesfet("2", "1", "0");
    ParmValue v{};
    v.iValue = 1;
    ASSERT_EQ(MESparam(MES_OFF, &v, b.z1, nullptr), OK);
    ASSERT_EQ(b.op(), OK);
    expect_near_rel(-b.plots().back().value("vd#branch"), 6.25e-3, 5e-4, "drain current");
}

TEST(MesCircuits, JunctionInitialisationAndBypass)
{
    for (int off : {0, 1}) {
        Bench b;
        b.stage(0.0);
        ASSERT_EQ(b.op(), OK);
        ParmValue v{};
        v.iValue = off;
        ASSERT_EQ(MESparam(MES_OFF, &v, b.z1, nullptr), OK);
        double *x = b.ckt->states[0] + b.z1->stateOffset;
        b.ckt->mode = MODE_DCOP | MODE_INITJCT;
        ASSERT_EQ(MESload(b.z1->model, b.ckt), OK);
        EXPECT_EQ(x[MES_VGS], off ? 0.0 : -1.0);
        EXPECT_EQ(x[MES_VGD], off ? 0.0 : -1.0);
        if (!off) {
            // vgs = -1 conducts in a depletion device: vgst 1 and vds 0 give gds alone
            EXPECT_NEAR(x[MES_GDS], 2.5e-3 * 2 / 1.3, 1e-12);
        }
        b.ckt->mode = MODE_DCOP | MODE_INITFIX;
        ASSERT_EQ(MESload(b.z1->model, b.ckt), OK);
        if (off) {
            EXPECT_EQ(x[MES_VGS], 0.0);
        }
    }

    Bench b;
    b.stage(0.0);
    ASSERT_EQ(b.op(), OK);
    double *x = b.ckt->states[0] + b.z1->stateOffset;
    // the stored values are those of the solution: a repeated load at it is bypassed
    const int noncon = b.ckt->noncon;
    const double stored[9] = {x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8]};
    x[MES_GM] *= 1.0 + 1e-12;  // a trace of the stored value in the stamp, not a new evaluation
    const double marked = x[MES_GM];
    b.ckt->bypass = 1;
    b.ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    ASSERT_EQ(MESload(b.z1->model, b.ckt), OK);
    EXPECT_EQ(x[MES_GM], marked);
    for (int k = 0; k < 9; k++) {
        if (k != MES_GM) {
            EXPECT_EQ(x[k], stored[k]) << k;
        }
    }
    EXPECT_EQ(b.ckt->noncon, noncon);
}

TEST(MesCircuits, PTypeMirrorsTheCurrentsAndTheSecondOrderCoefficients)
{
    DistoBench n(0.0, 0.01, 5.0), p(0.0, 0.01, -5.0);
    ParmValue v{};
    v.iValue = 1;
    ASSERT_EQ(MESmParam(MES_MOD_PMF, &v, p.z1->model), OK);
    ASSERT_EQ(n.run(), OK);
    ASSERT_EQ(p.run(), OK);
    // the states are type-scaled: the same values
    expect_near_rel(p.ask(p.z1, "cd"), n.ask(n.z1, "cd"), 1e-9, "cd");
    const double *kn = mes(n.z1)->disto, *kp = mes(p.z1)->disto;
    for (int k : {int(MES_CDR_X2), int(MES_GGS2)}) expect_near_rel(kp[k], -kn[k], 1e-9, "second order");
    for (int k : {int(MES_CDR_X3), int(MES_GGS3)}) expect_near_rel(kp[k], kn[k], 1e-9, "third order");
    expect_near_rel(std::abs(p.branch("DISTORTION - 2nd harmonic", 0)),
                    std::abs(n.branch("DISTORTION - 2nd harmonic", 0)), 1e-6, "2nd");
}

// Output names are formatted by the name list's own bound, whatever the instance's name.
TEST(MesCircuits, NoiseNamesOfALongInstanceName)
{
    Bench b;
    b.vsrc("vdd", "dd", "0", 5.0);
    EXPECT_EQ(b.set(b.add("Resistor", "rl", {"dd", "d"}), "resistance", RL), OK);
    b.vg = b.vsrc("vg", "g", "0", 0.0);
    EXPECT_EQ(b.set(b.vg, "acmag", 1.0), OK);
    const std::string name(700, 'z');
    b.z1 = b.add("MES", name.c_str(), {"d", "g", "0"});
    b.noise_decades("d", "vg", 1)->stopFreq = 100;
    ASSERT_EQ(b.run(), OK);
    const PlotRecord *dens = b.plot("Noise Spectral");
    ASSERT_NE(dens, nullptr);
    EXPECT_GT(dens->value("onoise", 0), 0.0);
}

// A HEMT stage: the small-signal pass leaves the charge model's capacitances at the operating
// point, and a gate step through a resistor settles at the new operating point.
TEST(MesCircuits, HemtCapacitancesAndGateStep)
{
    const double area = 1e-4, rl = 20.0;
    auto build = [&](Bench &b) {
        b.vsrc("vdd", "dd", "0", 1.5);
        EXPECT_EQ(b.set(b.add("Resistor", "rl", {"dd", "d"}), "resistance", rl), OK);
        Instance *vin = b.add("Vsource", "vin", {"in", "0"});
        EXPECT_EQ(b.set_vector(vin, "pulse", {0.0, -0.5, 1e-9, 1e-10, 1e-10, 1.0, 2.0}), OK);
        EXPECT_EQ(b.set(vin, "acmag", 1.0), OK);
        EXPECT_EQ(b.set(b.add("Resistor", "rg", {"in", "g"}), "resistance", 1e3), OK);
        b.mesfet("d", "g", "0");
        EXPECT_EQ(b.model_flag("nht"), OK);
        EXPECT_EQ(b.set(b.z1, "area", area), OK);
        EXPECT_EQ(b.set_model(b.z1, "cgsp", 1e-13), OK);
    };
    MESmodel model{};  // a copy: the first circuit goes before the second is built
    const MESmodel *m = &model;
    double vd0 = 0;
    {
        Bench b;
        build(b);
        ASSERT_EQ(b.ac_1k_2k(), OK);
        model = *reinterpret_cast<const MESmodel *>(b.z1->model);
        const double *x = b.ckt->states[0] + b.z1->stateOffset;
        const double vgs = x[MES_VGS], vgd = x[MES_VGD];
        double cd, gm, gds, s, ms, ds, dms, cgs, cgd;
        MEShemtDrainCurrent(m, vgs - vgd, vgs, &cd, &gm, &gds, &s, &ms, &ds, &dms, m->beta * area,
                            m->parasiticFactor * area);
        MEShemtGateCharge(vgs, vgd, s, ms, ds, dms, m, &cgs, &cgd, area);
        EXPECT_GT(cgs, 1e-17);
        expect_near_rel(x[MES_QGS], cgs, 1e-9, "capgs");
        expect_near_rel(x[MES_QGD], cgd, 1e-9, "capgd");
        expect_near_rel(x[MES_GM], gm, 1e-9, "gm");
        vd0 = 1.5 - rl * cd;
    }
    Bench b;
    build(b);
    auto *tran = reinterpret_cast<TranJob *>(b.job(AN_TRAN, "tran"));
    tran->step = 1e-10;
    tran->finalTime = 2e-8;
    ASSERT_EQ(b.run(), OK);
    const PlotRecord &t = b.plots().back();
    EXPECT_NEAR(t.value("d", 0), vd0, 1e-6);
    // the end: the drain current of vgs = -0.5 through rl
    const double vd = t.value("d", t.points.size() - 1);
    double cd, gm, gds, s, ms, ds, dms;
    MEShemtDrainCurrent(m, vd, -0.5, &cd, &gm, &gds, &s, &ms, &ds, &dms, m->beta * area, m->parasiticFactor * area);
    EXPECT_NEAR(vd, 1.5 - rl * cd, 1e-4);
    EXPECT_GT(vd, vd0);
}
