// Level-2 MOSFET: set-up defaults and temperature pass, the drain current against hand values and
// its derivatives against finite differences, the effective-length guard, and AC and transient runs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "devices/mosfet/mos2/mos2defs.h"
#include "tests/devices/mosfet/mos1bench.h"
#include "tests/devices/mosfet/recordedlines.h"
#include "tests/devices/mosfet/mos2grid.h"
#include "tests/devices/mosfet/moslevels.h"

using mos1test::expect_rel;

namespace {

struct Common : mostest::Common {
    Common(mostest::Parms parms, double vg, double vdd, int polarity = 1)
        : mostest::Common("Mos2", parms, polarity * vg, polarity * vdd, polarity)
    {
    }
    Mos2Model *model2() { return reinterpret_cast<Mos2Model *>(m); }
    double mask(int id)
    {
        ParmValue v{};
        EXPECT_EQ(MOS2mAsk(ckt, m, id, &v), OK);
        return v.rValue;
    }
};

// A model with every level-2 effect at hand, in the device's own orientation.
Mos2Inputs rich_inputs()
{
    Mos2Inputs in{};
    in.vbi = 0.3;
    in.phi = 0.7;
    in.pb = 0.8;
    in.vt = 0.02585;
    in.leff = 2e-6;
    in.w = 10e-6;
    in.cox = 3.45314379969e-4;
    in.oxideCap = in.w * in.cox * in.leff;
    in.beta = 1e-4;
    in.gamma = 0.5;
    in.nsub = 1e16;
    in.u0 = 600;
    in.ucrit = 1e4;
    in.xd = std::sqrt(2.0718862798139998e-10 / (1e16 * 1.6021918000000002e-13));
    in.neff = 1;
    return in;
}

}  // namespace

TEST(Mos2Load, SquareLawGivesTheHandValues)
{
    struct Case {
        int polarity;
        double vg, vdd, current;
    };
    // beta = kp w / l = 4e-5: saturated beta vgst^2 / 2, and beta (vgst - vds / 2) vds in triode
    const Case cases[] = {{1, 2.0, 5.0, 2.0e-5}, {1, 2.0, 0.5, 1.5e-5}, {-1, 2.0, 5.0, 2.0e-5}};
    for (const Case &k : cases) {
        Common c({{"vto", k.polarity * 1.0}, {"kp", 2e-5}}, k.vg, k.vdd, k.polarity);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        expect_rel(-k.polarity * c.op_value("vdd#branch"), k.current, 1e-3, "i(vdd)");
    }
}

// gm, gds and gmbs are the derivatives of the current over a grid of bias points that crosses every
// region (cut-off, weak inversion below and above the saturation voltage, linear, saturation, a
// forward-biased source), with points just below and above von and vdsat, for models with each
// level-2 effect, with all of them together, and with the strong narrow-channel term, shallow
// junctions and small neff of a large circuit's cards.
// At each point and variable the two one-sided differences must agree (else a region boundary
// lies within the step and the point is passed over); the derivative must match their mean.
TEST(Mos2Load, ConductancesAreTheDerivativesOfTheCurrent)
{
    struct Case {
        const char *what;
        double nfs, delta, uexp, vmax, lambda, xj;
        double neff = 1.0;
    };
    const Case cases[] = {
        {"depletion lambda", 0, 0, 0, 0, 0, 0},
        {"given lambda", 0, 0, 0, 0, 0.02, 0},
        {"narrow channel", 0, 1.0, 0, 0, 0, 0},
        {"mobility degradation", 0, 0, 0.2, 0, 0.02, 0},
        {"velocity limit", 0, 0, 0, 5e4, 0.02, 0},
        {"velocity limit, depletion lambda", 0, 0, 0, 5e4, 0, 0},
        {"fast surface states", 1e11, 0, 0, 0, 0.02, 0},
        {"fast surface states, depletion lambda", 1e11, 0, 0, 0, 0, 0},
        {"junction depth", 0, 0, 0, 0, 0, 0.5e-6},
        {"every effect", 1e11, 0.5, 0.2, 5e4, 0, 0.5e-6},
        {"every effect, given lambda", 1e11, 0.5, 0.2, 5e4, 0.02, 0.5e-6},
        {"narrow channel, shallow junctions, small neff", 1.3e11, 1.33, 0.001, 3.3e4, 0, 0.04e-6, 0.01},
    };
    const double vgs[] = {0.2, 0.45, 0.7, 0.9, 1.2, 2.0, 3.0, 5.0};
    const double vbs[] = {-2.0, -0.5, -0.05, 0.2};
    const double vds[] = {1e-3, 0.02, 0.1, 0.5, 1.5, 4.0};
    const double h = 1e-6;
    int checked = 0;
    for (const Case &k : cases) {
        Mos2Inputs in = rich_inputs();
        in.nfs = k.nfs;
        in.delta = k.delta;
        in.uexp = k.uexp;
        in.vmax = k.vmax;
        in.lambda = k.lambda;
        in.xj = k.xj;
        in.neff = k.neff;
        for (double vb : vbs) {
            const double von = mos2_evaluate<double>(in, 0.0, vb, 1.0).von;
            std::vector<double> vgAt(std::begin(vgs), std::end(vgs));
            // without weak inversion the current just above von is too small for the differences
            if (k.nfs != 0.0)
                for (double dv : {-1e-2, -1e-3, 1e-3, 1e-2}) vgAt.push_back(von + dv);
            for (double vg : vgAt) {
                const double vdsat = mos2_evaluate<double>(in, vg, vb, 1.0).vdsat;
                std::vector<double> vdAt(std::begin(vds), std::end(vds));
                if (vdsat > 1e-3) vdAt.insert(vdAt.end(), {0.99 * vdsat, 1.01 * vdsat});
                for (double vd : vdAt) {
                    const MosChannel c = mos2_channel(in, vg, vb, vd);
                    const double x[3] = {vg, vb, vd};
                    const double derivative[3] = {c.gm, c.gmbs, c.gds};
                    for (int v = 0; v < 3; v++) {
                        auto at = [&](double dx) {
                            double y[3] = {x[0], x[1], x[2]};
                            y[v] += dx;
                            return mos2_channel(in, y[0], y[1], y[2]).cdrain;
                        };
                        const double up = (at(h) - c.cdrain) / h, down = (c.cdrain - at(-h)) / h;
                        const double scale = std::fabs(c.cdrain) + std::fabs(up) + 1e-18;
                        if (std::fabs(up - down) > 1e-3 * scale) continue;
                        checked++;
                        EXPECT_NEAR(derivative[v], (up + down) / 2, 1e-5 * scale)
                            << k.what << ": d/d" << "gbd"[v] << " at vg " << vg << " vb " << vb << " vd " << vd;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 1500);
}

TEST(Mos2Load, ZeroCurrentPaths)
{
    // the zero-current paths: cut-off, and a drain at the source with only gds
    Mos2Inputs in = rich_inputs();
    EXPECT_EQ(mos2_evaluate<double>(in, 0.5, -1.0, 2.0).path, Mos2Path::Cutoff);
    in.lambda = 0.02;  // the depletion lambda is not formed at vds = 0
    const Mos2Result<double> zero = mos2_evaluate<double>(in, 3.0, 0.0, 0.0);
    EXPECT_EQ(zero.path, Mos2Path::DrainAtZero);
    EXPECT_EQ(zero.cdrain, 0.0);
    const MosChannel atZero = mos2_channel(in, 3.0, 0.0, 0.0);
    EXPECT_EQ(atZero.cdrain, 0.0);
    EXPECT_EQ(atZero.gm, 0.0);
    const double slope = mos2_evaluate<double>(in, 3.0, 0.0, 1e-7).cdrain / 1e-7;
    expect_rel(atZero.gds, slope, 1e-3, "gds at vds = 0");
}

// With a forward-biased bulk the source root is the bounded form, whose square is not phi - vb:
// the saturation voltage is still 0 at von, so the current turns on without a jump there, with
// and without the velocity limit and weak inversion.
// Every current, partial, von, vdsat and path at random biases of the 64 combinations
// of the level-2 effects against the table recorded before the evaluation's speed-up, to the bit.
TEST(Mos2Load, ValuesOfTheRecordedTable)
{
#ifdef _WIN32
    // the table is the native build's: at a few biases near the quartic's residual bound the Windows
    // math library's last bits take another root
    GTEST_SKIP() << "recorded by the native build";
#endif
    const std::vector<std::string> lines = mos2grid::lines();
    mostest::expect_recorded_lines(lines, VX_TEST_DATA "/devices/mosfet/mos2grid.txt", "mos2gridrec");
}

TEST(Mos2Load, ForwardBulkCurrentIsContinuousAtTurnOn)
{
    struct Case {
        const char *what;
        double nfs, vmax;
    };
    const Case cases[] = {{"square law", 0.0, 0.0}, {"velocity limit", 0.0, 5e4}, {"weak inversion", 1e11, 0.0},
                          {"weak inversion, velocity limit", 1e11, 5e4}};
    for (const Case &k : cases) {
        Mos2Inputs in = rich_inputs();
        in.nfs = k.nfs;
        in.vmax = k.vmax;
        for (double vb : {0.1, 0.3, 0.6, 2.0}) {
            const double von = mos2_evaluate<double>(in, 0.0, vb, 1.0).von;
            const double below = mos2_evaluate<double>(in, von - 1e-9, vb, 1.0).cdrain;
            const Mos2Result<double> above = mos2_evaluate<double>(in, von + 1e-9, vb, 1.0);
            // at most the slope of the turn-on times the nanovolt
            EXPECT_NEAR(above.cdrain, below, 1e-13 + 1e-7 * std::fabs(below)) << k.what << " at vb " << vb;
            if (k.nfs == 0.0) {
                EXPECT_LT(above.vdsat, 1e-8) << k.what << " at vb " << vb;
            }
        }
    }
}

TEST(Mos2Param, SetupDefaultsAndTemperaturePass)
{
    {
        Common c({}, 2.0, 5.0);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        const double cox = 3.45314379969e-11 / 1e-7;
        const struct {
            int id;
            double value;
        } defaults[] = {{MOS2_MOD_TOX, 1e-7}, {MOS2_MOD_U0, 600.0},  {MOS2_MOD_KP, 600 * cox * 1e-4},
                        {MOS2_MOD_VTO, 0.0},  {MOS2_MOD_GAMMA, 0.0}, {MOS2_MOD_PHI, 0.6},
                        {MOS2_MOD_CJ, 0.0},   {MOS2_MOD_MJSW, 0.33}, {MOS2_MOD_UCRIT, 1e4},
                        {MOS2_MOD_NEFF, 1.0}, {MOS2_MOD_AF, 1.0},    {MOS2_MOD_PB, 0.8}};
        for (const auto &d : defaults) EXPECT_NEAR(c.mask(d.id), d.value, 1e-14 * d.value) << d.id;
        EXPECT_DOUBLE_EQ(c.model2()->oxideCapFactor, cox);
    }
    // nsub derives phi, gamma, vto, the depletion coefficient and cj, which makes the junction
    // capacitances of the areas; tnom reads back in Celsius
    {
        Common c({{"nsub", 1e15}, {"tnom", 27.0}}, 2.0, 5.0);
        ASSERT_EQ(c.set(c.m1, "ad", 2e-10), OK);
        ASSERT_EQ(c.set(c.m1, "as", 3e-10), OK);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        const double vt = CKT_K_OVER_Q * 300.15, cox = 3.45314379969e-11 / 1e-7;
        const double phi = 2 * vt * std::log(1e21 / 1.45e16);
        expect_rel(c.mask(MOS2_MOD_PHI), phi, 1e-12, "phi");
        const double gamma = std::sqrt(3.3195592080504966e-23 * 1e15) / cox;
        expect_rel(c.mask(MOS2_MOD_GAMMA), gamma, 1e-12, "gamma");
        const double eg = 1.16 - 7.02e-4 * 300.15 * 300.15 / (300.15 + 1108);
        const double wkfng = 3.25 + eg / 2 - eg / 2;  // tpg 1
        const double vto = wkfng - (3.25 + eg / 2 + phi / 2) + gamma * std::sqrt(phi) + phi;
        expect_rel(c.mask(MOS2_MOD_VTO), vto, 1e-12, "vto");
        expect_rel(c.model2()->xd, std::sqrt(2 * 1.0359431399070e-10 / (1.6021918e-19 * 1e21)), 1e-9, "xd");
        const double cj = std::sqrt(1.6597796040252483e-23 * 1e15 / 1.6);
        expect_rel(c.mask(MOS2_MOD_CJ), cj, 1e-12, "cj");
        auto *h = reinterpret_cast<Mos2Instance *>(c.m1);
        expect_rel(h->Cbd, cj * 2e-10, 1e-12, "Cbd");
        expect_rel(h->Cbs, cj * 3e-10, 1e-12, "Cbs");
        EXPECT_EQ(c.model2()->gateType, 1);
        EXPECT_DOUBLE_EQ(c.mask(MOS2_MOD_TNOM), 27.0);
        EXPECT_DOUBLE_EQ(c.model2()->tnom, 300.15);
    }
    // refused: a doping at the intrinsic density, and an oxide of no thickness
    const struct {
        const char *parm;
        double value;
        const char *message;
    } refused[] = {{"nsub", 1e10, "Fatal error: mod: Nsub < Ni"},
                   {"tox", 0.0, "Fatal error: mod: oxide thickness must be positive"}};
    for (const auto &r : refused) {
        Common c({{r.parm, r.value}}, 2.0, 5.0);
        simbench::record().messages.clear();
        EXPECT_EQ(MOS2temp(c.m, c.ckt), E_BADPARM);
        ASSERT_FALSE(simbench::record().messages.empty());
        EXPECT_EQ(simbench::record().messages.back(), r.message);
    }
    // a sheet resistance with nrd 0 makes the internal drain with one square
    {
        Common c({{"rsh", 10.0}}, 2.0, 5.0);
        ASSERT_EQ(c.set(c.m1, "nrd", 0.0), OK);
        c.job(AN_DCOP, "op");
        ASSERT_EQ(c.run(), OK);
        auto *h = reinterpret_cast<Mos2Instance *>(c.m1);
        EXPECT_NE(h->dNodePrime, c.m1->nodes[0]);
        EXPECT_DOUBLE_EQ(h->drainConductance, 0.1);
        EXPECT_DOUBLE_EQ(c.ask(c.m1, "rd"), 10.0);
    }
}

TEST(Mos2Param, ShortChannelWarnsThenIsNotEvaluated)
{
    Common c({{"vto", 1.0}, {"kp", 2e-5}, {"ld", 6e-6}}, 2.0, 5.0);
    c.job(AN_DCOP, "op");
    simbench::record().messages.clear();
    EXPECT_NE(c.run(), OK);
    ASSERT_FALSE(simbench::record().messages.empty());
    EXPECT_EQ(simbench::record().messages.front(), "Warning: m1: effective channel length less than zero");
    ASSERT_NE(ckt_pending_message, nullptr);
    EXPECT_EQ(std::string(ckt_pending_message),
              "m1: effective channel length and width must be positive, not evaluated");
}

TEST(Mos2Circuits, AcGainAndARingRun)
{
    // RL 10k from 5 V, the gate at 2 V with ac 1: the gain is gm RL = beta vgst RL
    expect_rel(mostest::ac_gain("Mos2", {{"vto", 1.0}, {"kp", 2e-5}}), 0.4, 1e-6, "|v(d)|");

    const mostest::Parms n = {{"vto", 0.7},    {"kp", 50e-6}, {"nsub", 1e16}, {"lambda", 0.02}, {"cgso", 2e-10},
                              {"cgdo", 2e-10}, {"cj", 1e-4},  {"nfs", 1e11},  {"vmax", 5e4}};
    const mostest::Parms p = {{"vto", -0.7},   {"kp", 20e-6}, {"nsub", 1e16}, {"lambda", 0.02}, {"cgso", 2e-10},
                              {"cgdo", 2e-10}, {"cj", 1e-4},  {"nfs", 1e11},  {"vmax", 5e4}};
    mostest::ring_runs("Mos2", n, p, 5, 100e-9);
}

TEST(Mos2Circuits, ChannelNoiseIsEightKTGmOverThree)
{
    // the square law, saturated: gm = beta vgst; level 2 always has Cox, here of its 1e-7 m default
    const double w = 20e-6, l = 10e-6, beta = 2e-5 * w / l, gm = beta * 2.0, id = beta * 2.0 * 2.0 / 2;
    mostest::NoiseBench c("Mos2", {{"vto", 1.0}, {"kp", 2e-5}}, {{"kf", 1e-25}}, w, l);
    ASSERT_EQ(c.run(), OK);
    const smallsig::PlotRecord *dens = c.densities();
    ASSERT_NE(dens, nullptr);
    expect_rel(c.ask(c.m1, "gm"), gm, 1e-9);
    const double z = 1.0 / (1.0 / 4e3 + c.ask(c.m1, "gbd") + c.ask(c.m1, "gds"));
    const double kT = 1.3806226e-23 * 300.15, cox = 3.45314379969e-4;
    for (size_t k = 0; k < dens->refs.size(); k++) {
        expect_rel(dens->value("onoise.m1.id", k), 8 * kT * gm / 3 * z * z, 1e-6, "8kT gm/3");
        expect_rel(dens->value("onoise.m1.1overf", k), 1e-25 * id / (dens->refs[k] * w * l * cox * cox) * z * z, 1e-6,
                   "1/f");
    }
}
