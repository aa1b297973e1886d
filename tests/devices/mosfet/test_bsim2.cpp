// Level-5 MOSFET: the size records per drawn geometry, the temperature pass's limits and errors,
// hand-derived operating points in saturation and triode, and the conductances and capacitances
// against finite differences of the evaluator's own current and charges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "devices/mosfet/bsim2/b2defs.h"
#include "tests/devices/mosfet/bsim2grid.h"
#include "tests/devices/mosfet/bsimbench.h"
#include "tests/devices/mosfet/mos1bench.h"
#include "tests/devices/mosfet/recordedlines.h"

namespace {

using Parms = std::initializer_list<std::pair<const char *, double>>;

struct Circuit : mos1test::Bench {
    Instance *dev(Model *m, const char *name, double w, double l)
    {
        const std::string n(name);
        Instance *i = device(m, name, (n + "d").c_str(), (n + "g").c_str(), "0", "0", w, l);
        vsource(("vd" + n).c_str(), (n + "d").c_str(), "0", 1.0);
        vsource(("vg" + n).c_str(), (n + "g").c_str(), "0", 1.0);
        return i;
    }
    ErrorCode op()
    {
        job(AN_DCOP, "op");
        return run();
    }
};

int size_records(Model *m)
{
    int n = 0;
    for (const B2SizeParams *s = b2_model(m)->sizes; s; s = s->next) n++;
    return n;
}

BsimEval eval(Instance *i, Model *m, double vds, double vbs, double vgs)
{
    BsimEval e;
    bsim2_evaluate(vds, vbs, vgs, b2_inst(i), b2_model(m), &e);
    return e;
}

using bsimtest::slope;

}  // namespace

TEST(Bsim2Temp, InstancesOfOneSizeShareARecord)
{
    Circuit c;
    Model *a = c.model_of("BSIM2", "a", 1, {{"mus0", 400}});
    Model *b = c.model_of("BSIM2", "b", 1, {});
    Instance *m1 = c.dev(a, "m1", 10e-6, 1e-6), *m2 = c.dev(a, "m2", 10e-6, 1e-6), *m3 = c.dev(a, "m3", 10e-6, 2e-6);
    Instance *m4 = c.dev(b, "m4", 10e-6, 1e-6);
    ASSERT_EQ(c.op(), OK);
    EXPECT_EQ(size_records(a), 2);
    EXPECT_EQ(size_records(b), 1);
    EXPECT_EQ(b2_inst(m1)->size, b2_inst(m2)->size);
    EXPECT_NE(b2_inst(m3)->size, b2_inst(m1)->size);
    EXPECT_EQ(b2_inst(m3)->size->length, 2e-6);
    EXPECT_NE(b2_inst(m4)->size, b2_inst(m1)->size);
    // a second pass rebuilds the list rather than adding to it
    ASSERT_EQ(B2temp(a, c.ckt), OK);
    EXPECT_EQ(size_records(a), 2);

    // mus0 = mu0 = 400 is raised to 404 before the scaling by Cox W/L (W/L = 10, Cox = 3.453e-13/3e-6)
    const double cox = 3.453e-13 / 3e-6;
    const B2SizeParams &s = *b2_inst(m1)->size;
    EXPECT_DOUBLE_EQ(s.betas0, 404 * cox * 10);
    EXPECT_DOUBLE_EQ(s.beta0, 400 * cox * 10);
    EXPECT_DOUBLE_EQ(s.vt0, -1 + 0.75 + 0.8 * std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(b2_model(a)->vtm, 300 * 8.625e-5);
    EXPECT_EQ((*b2_model(a))[B2_MOD_PB], 0.1);
    EXPECT_EQ((*b2_model(a))[B2_MOD_VBB], -5.0);
}

TEST(Bsim2Temp, RefusesAVanishingChannel)
{
    struct Case {
        Parms parms;
        const char *message;
    };
    const Case cases[] = {
        {{{"dl", 20}}, "Fatal error: B2: mosfet m1, model b2: Effective channel length <=0"},
        {{{"dw", 30}}, "Fatal error: B2: mosfet m1, model b2: Effective channel width <=0"},
    };
    for (const Case &k : cases) {
        Circuit c;
        Model *m = c.model_of("BSIM2", "b2", 1, k.parms);
        c.dev(m, "m1", 20e-6, 10e-6);
        EXPECT_NE(c.op(), OK);
        const auto &msgs = simbench::record().messages;
        EXPECT_NE(std::find(msgs.begin(), msgs.end(), k.message), msgs.end()) << k.message;
    }
}

TEST(Bsim2Eval, OperatingPointsByHand)
{
    // Defaults, l = w = 5u, vbs = 0, vgs = 2:
    //   Vpb = phi = 0.75, Vth = vfb + phi + k1 sqrt(phi) = -1 + 0.75 + 0.8 * 0.8660254 = 0.4428203,
    //   Vgst = 1.5571797 >= vghigh: strong inversion, VgsVth = Vgst;
    //   g = 1 - 1/(1.744 + 0.8364 phi), Ac = 1 + g k1 / (2 sqrt(phi)) = 1.267101;
    //   Denomi = 1 + ua0 VgsVth = 1.311436, T = u10 VgsVth / (Ac Denomi), EVal = (1 + T + sqrt(1 + 2T))/2,
    //   Vdsat = VgsVth / (Ac sqrt(EVal)) = 1.176187;
    //   Cox = 3.453e-13/3e-6 F/cm^2, W/L = 1: beta0 = 400 Cox, betas0 = 500 Cox, beta30 = 10 Cox,
    //   BetaA = betas0 - beta0 - beta30 vdd; Beta = beta0 + beta30 vds + BetaA tanh(mu20 vds / Vdsat).
    //   vds = 3 > Vdsat: Ids = Beta VgsVth^2 / (2 Ac Denomi EVal) = 3.69199e-5 A;
    //   vds = 0.5 < Vdsat: Ids = Beta vds (VgsVth - Ac vds / 2) / (Denomi + u10 vds).
    Circuit c;
    Model *m = c.model_of("BSIM2", "b2", 1, {});
    Instance *i = c.dev(m, "m1", 5e-6, 5e-6);
    ASSERT_EQ(c.op(), OK);
    const double vgst = 2 - (-1 + 0.75 + 0.8 * std::sqrt(0.75));
    const double g = 1 - 1 / (1.744 + 0.8364 * 0.75), ac = 1 + g * 0.8 / (2 * std::sqrt(0.75));
    const double denomi = 1 + 0.2 * vgst, t = 0.1 * vgst / (ac * denomi);
    const double ev = (1 + t + std::sqrt(1 + 2 * t)) / 2, vdsat = vgst / (ac * std::sqrt(ev));
    const double cox = 3.453e-13 / 3e-6, betaA = (500 - 400 - 10 * 5) * cox;
    auto beta = [&](double vds) { return 400 * cox + 10 * cox * vds + betaA * std::tanh(1.5 * vds / vdsat); };
    EXPECT_NEAR(vdsat, 1.176187, 1e-6);

    const BsimEval sat = eval(i, m, 3.0, 0.0, 2.0);
    mos1test::expect_rel(sat.cdrain, beta(3.0) * vgst * vgst / (2 * ac * denomi * ev), 1e-12, "saturation");
    EXPECT_NEAR(sat.cdrain, 3.69199e-5, 1e-10);
    mos1test::expect_rel(sat.vdsat, vdsat, 1e-12, "vdsat");
    EXPECT_NEAR(sat.von, 2 - vgst, 1e-15);
    // saturation charges: Qg = C (Arg/3 + 2 Vgst/3), Arg = Vth - vfb; Qd = -0.4 (2/3) C Vgst
    const double C = cox * 5e-6 * 5e-6 * 1e4, arg = (2 - vgst) + 1;
    mos1test::expect_rel(sat.qg, C * (arg / 3 + 2 * vgst / 3), 1e-12, "qg");
    mos1test::expect_rel(sat.qd, -0.4 * 2.0 / 3.0 * C * vgst, 1e-12, "qd");

    const BsimEval lin = eval(i, m, 0.5, 0.0, 2.0);
    mos1test::expect_rel(lin.cdrain, beta(0.5) * 0.5 * (vgst - ac * 0.25) / (denomi + 0.1 * 0.5), 1e-12, "triode");
    // the circuit solved the same point through the load, to the Newton tolerance
    mos1test::expect_rel(c.op_value("vdm1#branch"), -eval(i, m, 1.0, 0.0, 1.0).cdrain, 1e-5, "load");
}

TEST(Bsim2Eval, DerivativesMatchFiniteDifferences)
{
    struct Case {
        const char *what;
        double vds, vbs, vgs;
    };
    const Case cases[] = {
        {"saturation", 3.0, -1.0, 2.0},    {"triode", 0.4, -1.0, 2.5},      {"spline", 1.0, -0.5, 0.75},
        {"subthreshold", 1.0, 0.0, 0.1},   {"depletion", 1.0, -1.0, -0.5},  {"accumulation", 1.0, 0.0, -2.0},
        {"hot electrons", 4.0, -1.0, 2.0},
    };
    Circuit c;
    Model *m = c.model_of("BSIM2", "b2", 1,
                          {{"k2", 0.05}, {"eta0", 0.02}, {"etab", -0.003}, {"mu0b", 2}, {"musb", -3}, {"mu2b", 0.1},
                           {"mu2g", 0.05}, {"mu3b", 1}, {"mu3g", 0.5}, {"mu40", 0.2}, {"uab", 0.01}, {"ub0", 0.02},
                           {"u1b", 0.01}, {"u1d", 0.1}, {"nd", 0.05}, {"vofb", 0.1}, {"vofd", 0.05},
                           {"ai0", 1.5}, {"aib", 0.1}, {"bi0", 20}, {"bib", 1}});
    Instance *i = c.dev(m, "m1", 10e-6, 2e-6);
    ASSERT_EQ(c.op(), OK);
    for (const Case &k : cases) {
        const BsimEval e = eval(i, m, k.vds, k.vbs, k.vgs);
        auto id = [&](double vds, double vbs, double vgs) { return eval(i, m, vds, vbs, vgs).cdrain; };
        const double h = 1e-6, tol = 1e-5 * (std::fabs(e.gm) + e.gds + std::fabs(e.gmbs)) + 1e-18;
        EXPECT_NEAR(e.gds, std::max(slope(id, k.vds, k.vbs, k.vgs, 0, h), 1e-20), tol) << k.what;
        EXPECT_NEAR(e.gmbs, slope(id, k.vds, k.vbs, k.vgs, 1, h), tol) << k.what;
        EXPECT_NEAR(e.gm, slope(id, k.vds, k.vbs, k.vgs, 2, h), tol) << k.what;
        // charges in the terminal voltages with the bulk held: vgs = g - s, vds = d - s, vbs = -s
        const double vs = -k.vbs, vd = k.vds + vs, vg = k.vgs + vs;
        const double rows[3][3] = {{e.cggb, e.cgdb, e.cgsb}, {e.cbgb, e.cbdb, e.cbsb}, {e.cdgb, e.cddb, e.cdsb}};
        for (int r = 0; r < 3; r++) {
            const double ctol = 1e-5 * (std::fabs(rows[r][0]) + std::fabs(rows[r][1]) + std::fabs(rows[r][2])) + 1e-24;
            auto q = [&, r](double d, double s, double g) {
                const BsimEval x = eval(i, m, d - s, -s, g - s);
                return r == 0 ? x.qg : r == 1 ? x.qb : x.qd;
            };
            EXPECT_NEAR(rows[r][0], slope(q, vd, vs, vg, 2, h), ctol) << k.what << " row " << r << " gate";
            EXPECT_NEAR(rows[r][1], slope(q, vd, vs, vg, 0, h), ctol) << k.what << " row " << r << " drain";
            EXPECT_NEAR(rows[r][2], slope(q, vd, vs, vg, 1, h), ctol) << k.what << " row " << r << " source";
        }
    }
}

TEST(Bsim2Eval, ThresholdKeepsItsK2SlopeInForwardBias)
{
    // vbs = 0.2 > 0, saturation: Qb = -C/3 (Vth - vfb - VbsEff) with VbsEff = phi - Vpb, Vpb = phi t,
    // t = phi/(phi + vbs); the threshold's slope is k1 dSqrtVpb + k2 (not k2 t^2), dSqrtVpb =
    // -SqrtVpb^2 / (2 phi^1.5), SqrtVpb = phi^1.5 / (phi + vbs/2); eta = 0, so
    // cbsb = -dQb/dvbs = C/3 (k1 dSqrtVpb + k2 - t^2) and cbgb = cbdb = 0.
    Circuit c;
    Model *m = c.model_of("BSIM2", "b2", 1, {{"k2", 0.1}});
    Instance *i = c.dev(m, "m1", 5e-6, 5e-6);
    ASSERT_EQ(c.op(), OK);
    const double phi = 0.75, vbs = 0.2, phis3 = phi * std::sqrt(phi), t = phi / (phi + vbs);
    const double sq = phis3 / (phi + 0.5 * vbs), dsq = -0.5 * sq * sq / phis3;
    const double C = 3.453e-13 / 3e-6 * 5e-6 * 5e-6 * 1e4;
    const BsimEval e = eval(i, m, 3.0, vbs, 3.0);
    mos1test::expect_rel(e.cbsb, C / 3 * (0.8 * dsq + 0.1 - t * t), 1e-12, "cbsb");
    EXPECT_EQ(e.cbgb, 0.0);
    EXPECT_EQ(e.cbdb, 0.0);
}

namespace {

// The evaluator's outputs over a grid of biases, folded per model and gate voltage into one
// 64-bit FNV-1a hash of their bits (zeros of either sign alike): a change in the last digit of
// any current, conductance, charge or capacitance changes the row's hash.
const double kGridVds[] = {0.0, 1e-3, 0.02, 0.1, 0.35, 0.8, 1.2, 2.0, 3.3, 5.0};
const double kGridVbs[] = {-4.0, -2.0, -0.9, -0.3, -0.05, 0.0, 0.1, 0.3, 0.6};
const double kGridVgs[] = {-2.0, -0.6, 0.0, 0.15, 0.3, 0.42, 0.5, 0.58, 0.7, 0.85, 1.1, 1.6, 2.5, 4.0, 6.0};

uint64_t fold(uint64_t h, double x)
{
    if (x == 0.0) x = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    for (int b = 0; b < 8; b++) {
        h ^= (bits >> (8 * b)) & 0xff;
        h *= 0x100000001b3ull;
    }
    return h;
}

uint64_t row_hash(Instance *i, Model *m, double vgs)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (double vds : kGridVds)
        for (double vbs : kGridVbs) {
            const BsimEval e = eval(i, m, vds, vbs, vgs);
            for (double x : {e.cdrain, e.gm, e.gds, e.gmbs, e.qg, e.qb, e.qd, e.cggb, e.cgdb, e.cgsb, e.cbgb, e.cbdb,
                             e.cbsb, e.cdgb, e.cddb, e.cdsb, e.von, e.vdsat})
                h = fold(h, x);
        }
    return h;
}

struct RecordedModel {
    const char *what;
    int polarity;
    Parms parms;
    double w, l;
    uint64_t rows[std::size(kGridVgs)];
};

}  // namespace

// Currents, conductances, charges and capacitances to the last digit, against the values recorded
// from the evaluator as first written: the default model, one with every second-order effect, and
// a short p-channel device with strong subthreshold and hot-electron terms. With
// VX_BSIM2_RECORD set, the test prints the rows instead of checking them.
TEST(Bsim2Eval, ValuesOfTheRecordedGrid)
{
    const RecordedModel models[] = {
        {"defaults", 1, {}, 10e-6, 2e-6,
         {0x4ce26970bf7a856dull, 0x891771b5dac326b7ull, 0x1624ab05ca988472ull,
          0x377dabc778393789ull, 0x0b1046bbd4833c99ull, 0xe50ea9a1b623fe7full,
          0x59be8ba0b667ee3eull, 0x47c549ba59464a0eull, 0x1dc4ced23bb2ac00ull,
          0x24e53492b434177dull, 0xf1eb43182d7c500cull, 0xfdc5a9ad1a7fb2b9ull,
          0x7fc75d687a570703ull, 0xc0452df04b7e451full, 0x0785d881b574984cull}},
        {"every effect", 1,
         {{"k2", 0.05}, {"eta0", 0.02}, {"etab", -0.003}, {"mu0b", 2}, {"musb", -3}, {"mu2b", 0.1},
          {"mu2g", 0.05}, {"mu3b", 1}, {"mu3g", 0.5}, {"mu40", 0.2}, {"uab", 0.01}, {"ub0", 0.02},
          {"u1b", 0.01}, {"u1d", 0.1}, {"nd", 0.05}, {"vofb", 0.1}, {"vofd", 0.05},
          {"ai0", 1.5}, {"aib", 0.1}, {"bi0", 20}, {"bib", 1}},
         10e-6, 2e-6,
         {0xc124b546fec39fd9ull, 0xa6c34d77d2b5b74cull, 0x82a3ef86d75357b1ull,
          0x53f7817d9951dd1eull, 0x75a5fd892e8b1752ull, 0x990cb7ff95ddd69eull,
          0x17f391dbcf6341a6ull, 0x222ca8f88ce1361dull, 0x135588ebb56dc13cull,
          0x1b1aa4125c013100ull, 0xebd6d11820917fe7ull, 0x0e2e173660159223ull,
          0x481a2d11d982338bull, 0x7f6e9035316e8e5full, 0xdd5c7a78b7bb8d86ull}},
        {"short p channel", -1,
         {{"n0", 1.8}, {"nb", 0.2}, {"nd", 0.1}, {"vghigh", 0.2}, {"vglow", -0.12}, {"ai0", 3}, {"bi0", 12},
          {"mu0", 150}, {"mus0", 180}, {"k1", 0.6}, {"phi", 0.8}},
         25e-6, 0.8e-6,
         {0x36ed1858823bc726ull, 0xac4a0acd1c95d2d9ull, 0xb0e37a7be178bab5ull,
          0x54bcbbe620d97443ull, 0x8e2118ea63a6363aull, 0xa331b13ca2da2178ull,
          0x36ec612a63921e4full, 0x5e3826904d12a334ull, 0x2db724e8897e6a75ull,
          0x109684abfcaf1fe0ull, 0x39abe1b528c21deeull, 0x4dba2af94558a615ull,
          0xfb74edf77a10140bull, 0xc8d257d8b3d9de90ull, 0x9a72708be40ae07full}},
    };
    const bool record = std::getenv("VX_BSIM2_RECORD") != nullptr;
    for (const RecordedModel &r : models) {
        Circuit c;
        Model *m = c.model_of("BSIM2", "b2", r.polarity, r.parms);
        Instance *i = c.dev(m, "m1", r.w, r.l);
        ASSERT_EQ(c.op(), OK) << r.what;
        if (record) std::printf("        // %s\n        {", r.what);
        for (size_t k = 0; k < std::size(kGridVgs); k++) {
            const uint64_t h = row_hash(i, m, kGridVgs[k]);
            if (record)
                std::printf("0x%016llxull,%s", static_cast<unsigned long long>(h), k % 3 == 2 ? "\n         " : " ");
            else
                EXPECT_EQ(h, r.rows[k]) << r.what << ", vgs " << kGridVgs[k];
        }
        if (record) std::printf("},\n");
        // the DC modes' evaluation without charges: the same current, conductances and voltages
        for (double vds : kGridVds)
            for (double vbs : kGridVbs)
                for (double vgs : kGridVgs) {
                    const BsimEval full = eval(i, m, vds, vbs, vgs);
                    BsimEval dc;
                    bsim2_evaluate(vds, vbs, vgs, b2_inst(i), b2_model(m), &dc, false);
                    const double pairs[][2] = {{full.cdrain, dc.cdrain}, {full.gm, dc.gm}, {full.gds, dc.gds},
                                               {full.gmbs, dc.gmbs},     {full.von, dc.von}, {full.vdsat, dc.vdsat}};
                    for (const auto &p : pairs)
                        ASSERT_EQ(p[0], p[1]) << r.what << " at " << vds << ", " << vbs << ", " << vgs;
                    EXPECT_EQ(dc.qg, 0.0);
                    EXPECT_EQ(dc.cdsb, 0.0);
                }
    }
}

// The evaluator over biases, geometries, temperatures and both channel types, and whole load
// passes, against the table recorded from the code as it stood before its speed-up: every current,
// conductance, charge, capacitance, stamp and state slot to the last bit.
TEST(Bsim2Eval, ValuesOfTheRecordedTable)
{
    std::vector<std::string> lines = bsim2grid::evaluator_lines();
    for (std::string &l : bsim2grid::load_lines()) lines.push_back(std::move(l));
    mostest::expect_recorded_lines(lines, VX_TEST_DATA "/devices/mosfet/bsim2grid.txt", "bsim2gridrec");
}
