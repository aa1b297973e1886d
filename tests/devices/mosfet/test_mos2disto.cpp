// Level-2 MOSFET distortion set-up: the drain current's second and third derivatives from the
// evaluation on values with derivatives, against hand values of the square law and against finite
// differences of the evaluation itself, and a distortion analysis run.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/mosfet/mos2/mos2defs.h"
#include "kernel/distoan.h"
#include "tests/devices/mosfet/mos1bench.h"
#include "tests/devices/mosfet/moslevels.h"

using mos1test::expect_rel;

namespace {

enum { XX, YY, ZZ, XY, YZ, XZ };
enum { XXX, YYY, ZZZ, XXZ, XXY, YYZ, XYY, XZZ, YZZ, XYZ };

Mos2Inputs square_law()
{
    Mos2Inputs in{};
    in.vbi = 1.0;
    in.phi = 0.6;
    in.pb = 0.8;
    in.vt = 0.02585;
    in.leff = 10e-6;
    in.w = 20e-6;
    in.cox = 3.45314379969e-4;
    in.oxideCap = in.w * in.cox * in.leff;
    in.beta = 4e-5;
    in.u0 = 600;
    in.ucrit = 1e4;
    in.neff = 1;
    return in;
}

}  // namespace

TEST(Mos2Disto, SquareLawDerivativesAreTheHandValues)
{
    const double beta = 4e-5;
    // saturated: I = beta vgst^2 / 2; triode: I = beta (vgst - vd / 2) vd
    const Mos2Derivs sat = mos2_channel_derivs(square_law(), 2.0, 0.0, 5.0);
    ASSERT_EQ(sat.path, Mos2Path::Conducting);
    EXPECT_NEAR(sat.d2[XX], beta, 1e-12 * beta);
    for (int k : {YY, ZZ, XY, YZ, XZ}) EXPECT_NEAR(sat.d2[k], 0.0, 1e-15) << k;
    for (double d : sat.d3) EXPECT_NEAR(d, 0.0, 1e-15);
    const Mos2Derivs tri = mos2_channel_derivs(square_law(), 2.0, 0.0, 0.5);
    EXPECT_NEAR(tri.d2[XZ], beta, 1e-12 * beta);
    EXPECT_NEAR(tri.d2[ZZ], -beta, 1e-12 * beta);
    EXPECT_NEAR(tri.d2[XX], 0.0, 1e-15);
    // cut-off and weak inversion without a saturation voltage carry nothing
    const Mos2Derivs off = mos2_channel_derivs(square_law(), 0.5, 0.0, 5.0);
    EXPECT_EQ(off.path, Mos2Path::Cutoff);
    for (double d : off.d2) EXPECT_EQ(d, 0.0);
    // a drain at the source keeps only the derivatives of gds in vd, and the square law's gds there,
    // beta vgst, does not vary with vd
    const Mos2Derivs zero = mos2_channel_derivs(square_law(), 2.0, 0.0, 0.0);
    EXPECT_EQ(zero.path, Mos2Path::DrainAtZero);
    EXPECT_NEAR(zero.gds, beta, 1e-12 * beta);
    for (double d : zero.d2) EXPECT_EQ(d, 0.0);
    for (double d : zero.d3) EXPECT_EQ(d, 0.0);
}

TEST(Mos2Disto, DerivativesMatchFiniteDifferences)
{
    Mos2Inputs base = square_law();
    base.vbi = 0.3;
    base.phi = 0.7;
    base.leff = 2e-6;
    base.w = 10e-6;
    base.oxideCap = base.w * base.cox * base.leff;
    base.beta = 1e-4;
    base.gamma = 0.5;
    base.nsub = 1e16;
    base.xd = std::sqrt(2.0718862798139998e-10 / (1e16 * 1.6021918000000002e-13));
    struct Case {
        const char *what;
        double vg, vb, vd;
        double nfs, xj, uexp, vmax, lambda;
    };
    const Case cases[] = {
        {"linear", 3.0, -1.0, 0.5, 0, 0, 0, 0, 0},
        {"saturation", 3.0, -1.0, 4.0, 0, 0, 0, 0, 0.02},
        {"depletion lambda", 3.0, -1.0, 4.0, 0, 0, 0, 0, 0},
        {"junction depth", 3.0, -1.0, 0.5, 0, 0.5e-6, 0, 0, 0.02},
        {"mobility degradation", 3.0, -1.0, 4.0, 0, 0, 0.2, 0, 0.02},
        {"velocity limit", 3.0, -1.0, 4.0, 0, 0, 0, 5e4, 0.02},
        {"forward bulk bias", 2.0, 0.2, 3.0, 0, 0, 0, 0, 0.02},
        {"weak inversion", 0.9, -1.0, 2.0, 1e11, 0, 0, 0, 0.02},
    };
    const double h = 1e-3;
    for (const Case &k : cases) {
        Mos2Inputs in = base;
        in.nfs = k.nfs;
        in.xj = k.xj;
        in.uexp = k.uexp;
        in.vmax = k.vmax;
        in.lambda = k.lambda;
        const double x0[3] = {k.vg, k.vb, k.vd};
        auto f = [&](const double *dx) {
            return mos2_evaluate<double>(in, x0[0] + dx[0], x0[1] + dx[1], x0[2] + dx[2]).cdrain;
        };
        auto d2at = [&](const double *dx) {
            return mos2_channel_derivs(in, x0[0] + dx[0], x0[1] + dx[1], x0[2] + dx[2]);
        };
        const Mos2Derivs d = mos2_channel_derivs(in, k.vg, k.vb, k.vd);
        ASSERT_EQ(d.path, Mos2Path::Conducting) << k.what;
        const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
        double scale2 = 0.0;
        for (double v : d.d2) scale2 = std::max(scale2, std::fabs(v));
        for (int p = 0; p < 6; p++) {
            double s = 0.0;
            for (int si : {-1, 1})
                for (int sj : {-1, 1}) {
                    double dx[3] = {0, 0, 0};
                    dx[pairs[p][0]] += si * h;
                    dx[pairs[p][1]] += sj * h;
                    s += si * sj * f(dx);
                }
            EXPECT_NEAR(d.d2[p], s / (4 * h * h), 1e-3 * scale2) << k.what << " second " << p;
        }
        // each third derivative as the difference of a second one along the remaining variable
        const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 2}, {0, 0, 1},
                                    {1, 1, 2}, {0, 1, 1}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
        auto pair_index = [&](int a, int b) {
            for (int p = 0; p < 6; p++)
                if ((pairs[p][0] == a && pairs[p][1] == b) || (pairs[p][0] == b && pairs[p][1] == a)) return p;
            return -1;
        };
        double scale3 = 0.0;
        for (double v : d.d3) scale3 = std::max(scale3, std::fabs(v));
        for (int t = 0; t < 10; t++) {
            double up[3] = {0, 0, 0}, down[3] = {0, 0, 0};
            up[triples[t][2]] = h;
            down[triples[t][2]] = -h;
            const int p = pair_index(triples[t][0], triples[t][1]);
            const double fd = (d2at(up).d2[p] - d2at(down).d2[p]) / (2 * h);
            EXPECT_NEAR(d.d3[t], fd, 1e-3 * scale3) << k.what << " third " << t;
        }
    }
}

TEST(Mos2Disto, AnalysisRunsOnAnAmplifier)
{
    // RL 10k from 5 V, the gate at 2 V with ac 1: the square law's only nonlinearity is beta vgs^2 / 2
    mos1test::Bench c;
    Model *m = c.model_of("Mos2", "mod", 1, {{"vto", 1.0}, {"kp", 2e-5}});
    Instance *m1 = c.device(m, "m1", "d", "g", "0", "0", 20e-6, 10e-6);
    c.vsource("vdd", "vdd", "0", 5.0);
    Instance *vg = c.vsource("vg", "g", "0", 2.0, 1.0);
    ASSERT_EQ(c.set(vg, "distof1", 1.0), OK);
    Instance *rl = c.add("Resistor", "rl", {"vdd", "d"});
    ASSERT_EQ(c.set(rl, "resistance", 10e3), OK);
    auto *dj = reinterpret_cast<DistoJob *>(c.job(AN_DISTO, "disto"));
    dj->stepType = STEP_DECADE;
    dj->numSteps = 1;
    dj->startFreq = 1e3;
    dj->stopFreq = 2e3;
    ASSERT_EQ(c.run(), OK) << (ckt_pending_message ? ckt_pending_message : "");
    const MosDistoCoeffs &k = reinterpret_cast<Mos2Instance *>(m1)->disto;
    expect_rel(k.id_xx, 4e-5 / 2, 1e-9, "id_xx");
    EXPECT_EQ(k.id_xxx, 0.0);
}
