// Bipolar transistor load: operating points against the Ebers-Moll and Gummel-Poon formulas
// (betas, Early effect, high injection, area), every derivative against finite differences,
// junction initialisation, the off flag, bypass, the PNP sense and the convergence test.
#include <cmath>

#include "tests/devices/semiconductor/test_bjtbench.h"

using namespace bjtbench;

namespace {

// Thermal voltage kT/q in volts at 300.15 K (27 C), about 0.02586. The formulas below use it
// unscaled, so they hold only for devices at that temperature.
const double VTH = 300.15 * 8.617086918058125e-05;

// q1 with its collector and base held by sources, emitter grounded, substrate at s.
struct Fixed : Bench {
    Instance *q1;
    // The emitter is node 0, so vbe and vce are also the base and collector potentials, and the
    // base-collector voltage is vbe - vce: 0.65 and 5.0 give -4.35 V.
    Fixed(double vbe, double vce, const char *model = "m")
    {
        q1 = q("q1", model, "c", "b", "0", "s");
        vsrc("vc", "c", "0", vce);
        vsrc("vb", "b", "0", vbe);
        vsrc("vs", "s", "0", -2.0);
    }
};

// Gummel-Poon currents of an intrinsic device without leakage diodes.
struct Gp {
    // Zero in vaf, var, ikf or ikr means that the effect is absent, and at() tests for it before
    // dividing. The operating-point test never passes is to the model, so 1e-16 has to agree with
    // the value the device uses.
    double is = 1e-16, bf = 100, br = 1, vaf = 0, var = 0, ikf = 0, ikr = 0, area = 1;
    // collector and base current at the junction voltages
    void at(double vbe, double vbc, double gmin, double &ic, double &ib) const
    {
        const double csat = is * area;
        auto diode = [&](double v) {
            // Below -5 VTH, about -0.129 V, the exponential is dropped and the current stays at
            // -csat apart from gmin. The switch must sit where the device has it, since exp(-5) is
            // still 0.7% of csat.
            return v > -5 * VTH ? csat * (std::exp(v / VTH) - 1) + gmin * v : -csat + gmin * v;
        };
        const double cbe = diode(vbe), cbc = diode(vbc);
        // Base charge from the Early effect alone. In the "early" case vbc is 0.66 - 8 = -7.34 V
        // and vaf is 50, so q1 = 1 / 1.1468 and the transport current rises by about 15%.
        const double q1 = 1 / (1 - (var ? vbe / var : 0) - (vaf ? vbc / vaf : 0));
        double qb = q1;
        if (ikf || ikr) {
            // The knee currents grow with area just as csat does, so apart from gmin the "area"
            // case has the same q2 as "high injection" and three times its current.
            const double q2 = (ikf ? cbe / (ikf * area) : 0) + (ikr ? cbc / (ikr * area) : 0);
            qb = q1 * (1 + std::sqrt(std::max(0.0, 1 + 4 * q2))) / 2;
        }
        // Only the transport current is divided by the base charge. The base-collector diode
        // current over br appears in ic and ib with opposite signs, as it flows from base to
        // collector.
        ic = (cbe - cbc) / qb - cbc / br;
        ib = cbe / bf + cbc / br;
    }
};

}  // namespace

TEST(BjtLoad, OperatingPointAgainstTheFormulas)
{
    struct Case {
        const char *what;
        double vbe, vce;
        Gp gp;
    };
    const Case cases[] = {
        {"forward active", 0.65, 5.0, {}},
        {"saturated", 0.7, 0.1, {}},
        {"reverse active", -3.0, -3.65, {.bf = 50, .br = 4}},
        {"forward beta", 0.68, 3.0, {.bf = 37}},
        {"early", 0.66, 8.0, {.vaf = 50}},
        {"reverse early", 0.66, 2.0, {.vaf = 50, .var = 10}},
        {"high injection", 0.78, 5.0, {.ikf = 1e-4}},
        {"reverse roll-off", -3.0, -3.75, {.br = 2, .ikr = 1e-5}},
        {"area", 0.78, 5.0, {.ikf = 1e-4, .area = 3}},
    };
    for (const Case &k : cases) {
        Fixed f(k.vbe, k.vce, k.what);
        Instance *q1 = f.q1;
        // Only values that differ from the Gp defaults are set, so the plain cases also check the
        // device's own defaults: bf 100, br 1, no Early or knee effect.
        if (k.gp.bf != 100) {
            ASSERT_EQ(f.set_model(q1, "bf", k.gp.bf), OK);
        }
        if (k.gp.br != 1) {
            ASSERT_EQ(f.set_model(q1, "br", k.gp.br), OK);
        }
        if (k.gp.vaf) {
            ASSERT_EQ(f.set_model(q1, "vaf", k.gp.vaf), OK);
        }
        if (k.gp.var) {
            ASSERT_EQ(f.set_model(q1, "var", k.gp.var), OK);
        }
        if (k.gp.ikf) {
            ASSERT_EQ(f.set_model(q1, "ikf", k.gp.ikf), OK);
        }
        if (k.gp.ikr) {
            ASSERT_EQ(f.set_model(q1, "ikr", k.gp.ikr), OK);
        }
        if (k.gp.area != 1) {
            ASSERT_EQ(f.set(q1, "area", k.gp.area), OK);
        }
        ASSERT_EQ(f.op(), OK) << k.what;
        double ic = 0, ib = 0;
        k.gp.at(k.vbe, k.vbe - k.vce, f.ckt->gmin, ic, ib);
        EXPECT_NEAR(f.ask(q1, "icc"), ic, 1e-9 * std::fabs(ic) + 1e-15) << k.what;
        EXPECT_NEAR(f.ask(q1, "ib"), ib, 1e-9 * std::fabs(ib) + 1e-15) << k.what;
        // the sources deliver what the terminals take
        const smallsig::PlotRecord &p = f.plots().back();
        // A source's branch current counts as positive when it enters the positive terminal, so
        // current delivered to the transistor shows up negated.
        EXPECT_NEAR(p.value("vc#branch"), -ic, 1e-9 * std::fabs(ic) + 1e-15) << k.what;
        EXPECT_NEAR(p.value("vb#branch"), -ib, 1e-9 * std::fabs(ib) + 1e-15) << k.what;
    }
}

TEST(BjtLoad, EarlyVoltageSetsTheOutputConductance)
{
    const double vaf = 40.0, vbe = 0.66;
    double ic[2] = {};
    const double vce[2] = {4.0, 9.0};
    for (int k = 0; k < 2; k++) {
        Fixed f(vbe, vce[k]);
        ASSERT_EQ(f.set_model(f.q1, "vaf", vaf), OK);
        ASSERT_EQ(f.op(), OK);
        ic[k] = f.ask(f.q1, "icc");
        // go = Ic / (vaf + vcb) in forward activity
        // gmin and the reverse junction add a few picosiemens
        EXPECT_NEAR(f.ask(f.q1, "go"), ic[k] / (vaf + vce[k] - vbe), 1e-6 * ic[k] / vaf + 3e-12);
    }
    // With only vaf set, ic is about cbe * (1 + (vce - vbe) / vaf), a straight line in vce. The
    // slope between 4 V and 9 V therefore equals cbe / vaf without any error from the wide step.
    const double cbe = 1e-16 * (std::exp(vbe / VTH) - 1);
    EXPECT_NEAR((ic[1] - ic[0]) / (vce[1] - vce[0]), cbe / vaf, 1e-6 * cbe / vaf + 3e-12);
}

TEST(BjtLoad, DerivativesMatchFiniteDifferences)
{
    Fixed f(0.65, 5.0);
    Instance *q1 = f.q1;
    struct P {
        const char *key;
        double value;
    };
    // The values switch on leakage, Early, knee, depletion and transit-time terms together, so a
    // derivative that lacks one of them shows up. With fc 0.6 and a B-E potential of 0.75 V, that
    // junction's join point lies at 0.45 V.
    const P params[] = {
        {"is", 2e-16}, {"bf", 80},   {"br", 3},      {"nf", 1.02},  {"nr", 1.01},  {"vaf", 40},
        {"var", 8},    {"ikf", 5e-3}, {"ikr", 1e-3},  {"ise", 1e-14}, {"ne", 1.6},   {"isc", 1e-13},
        {"nc", 1.8},   {"cje", 1e-12}, {"cjc", 5e-13}, {"xcjc", 0.6},  {"cjs", 2e-12}, {"mjs", 0.4},
        {"tf", 2e-10}, {"xtf", 3},   {"vtf", 4},     {"itf", 0.05}, {"tr", 1e-8},  {"fc", 0.6},
        {"mje", 0.4},  {"mjc", 0.3},
    };
    for (const P &p : params) ASSERT_EQ(f.set_model(q1, p.key, p.value), OK) << p.key;
    ASSERT_EQ(f.set(q1, "area", 1.7), OK);
    // The operating point is solved only to bring the device through set-up and temperature
    // scaling; the voltages under test come from the table below.
    ASSERT_EQ(f.op(), OK);
    struct Bias {
        double vbe, vbc, vbx, vcs;
    };
    // forward, saturated, reverse, B-E above the join point, C-S forward. Below -5 n vt a
    // junction takes the secant csat/|v| as its conductance, which is not the derivative by
    // design, so the junction voltages stay above it here.
    const Bias biases[] = {
        {0.7, -0.1, -3.0, -2.0}, {0.75, 0.5, 0.4, -1.0}, {-0.1, 0.7, 0.6, -0.5},
        {0.6, -0.05, 0.5, 0.3},  {0.55, 0.0, -6.0, 0.2}, {0.72, -0.12, 0.45, -4.0},
    };
    // The truncation error of a central difference on an exponential is about h^2 / (6 VTH^2),
    // here 2.5e-10 relative, far below the 2e-5 allowed. A much smaller step would lose more to
    // rounding than it gains.
    const double h = 1e-6;
    // the floor is the rounding resolution of a difference of values of that size
    auto near = [&](double fd, double analytic, double value, const char *what, int k) {
        EXPECT_NEAR(analytic, fd, 2e-5 * std::fabs(fd) + 1e-15 * std::fabs(value) / h + 1e-18)
            << what << " at bias " << k;
    };
    for (int k = 0; k < (int)(sizeof biases / sizeof biases[0]); k++) {
        const Bias &b = biases[k];
        Eval e0 = evaluate(f.ckt, q1, b.vbe, b.vbc, b.vbx, b.vcs);
        Eval bp = evaluate(f.ckt, q1, b.vbe + h, b.vbc, b.vbx, b.vcs);
        Eval bm = evaluate(f.ckt, q1, b.vbe - h, b.vbc, b.vbx, b.vcs);
        Eval cp = evaluate(f.ckt, q1, b.vbe, b.vbc + h, b.vbx, b.vcs);
        Eval cm = evaluate(f.ckt, q1, b.vbe, b.vbc - h, b.vbx, b.vcs);
        // One pair of evaluations serves both junctions. That works because qbx is compared
        // against vbx alone and qcs against vcs alone, so neither charge may come to depend on the
        // other voltage.
        Eval xp = evaluate(f.ckt, q1, b.vbe, b.vbc, b.vbx + h, b.vcs + h);
        Eval xm = evaluate(f.ckt, q1, b.vbe, b.vbc, b.vbx - h, b.vcs - h);
        // go belongs to vce = vbe - vbc. Raising vbe at fixed vbc therefore moves vce too and adds
        // go to gm, while raising vbc lowers vce and also draws gmu out of the collector current,
        // hence the minus sign below.
        near((bp.icc - bm.icc) / (2 * h), e0.gm + e0.go, e0.icc, "dIc/dVbe", k);
        near((cp.icc - cm.icc) / (2 * h), -(e0.go + e0.gmu), e0.icc, "dIc/dVbc", k);
        near((bp.ib - bm.ib) / (2 * h), e0.gpi, e0.ib, "dIb/dVbe", k);
        near((cp.ib - cm.ib) / (2 * h), e0.gmu, e0.ib, "dIb/dVbc", k);
        near((bp.qbe - bm.qbe) / (2 * h), e0.capbe, e0.qbe, "dQbe/dVbe", k);
        // The forward transit-time charge in qbe varies with vbc as well, so it needs this cross
        // term beside capbe.
        near((cp.qbe - cm.qbe) / (2 * h), e0.geqcb, e0.qbe, "dQbe/dVbc", k);
        near((cp.qbc - cm.qbc) / (2 * h), e0.capbc, e0.qbc, "dQbc/dVbc", k);
        near((xp.qbx - xm.qbx) / (2 * h), e0.capbx, e0.qbx, "dQbx/dVbx", k);
        near((xp.qcs - xm.qcs) / (2 * h), e0.capcs, e0.qcs, "dQcs/dVcs", k);
        EXPECT_GT(e0.capbe, 0.0);
        EXPECT_GT(e0.capcs, 0.0);
    }
}

TEST(BjtLoad, BaseResistanceFollowsTheBaseCharge)
{
    struct Case {
        double rb, rbm, irb;
    };
    // Zero for rbm or irb means not given. A missing rbm falls back to rb, so the first case has a
    // constant resistance, and with rb zero as well the conductance must be zero.
    const Case cases[] = {{200, 0, 0}, {200, 50, 0}, {0, 0, 0}, {200, 50, 1e-4}};
    for (const Case &k : cases) {
        Fixed f(0.7, 3.0);
        ASSERT_EQ(f.set_model(f.q1, "ikf", 1e-3), OK);
        ASSERT_EQ(f.set_model(f.q1, "rb", k.rb), OK);
        if (k.rbm) {
            ASSERT_EQ(f.set_model(f.q1, "rbm", k.rbm), OK);
        }
        if (k.irb) {
            ASSERT_EQ(f.set_model(f.q1, "irb", k.irb), OK);
        }
        ASSERT_EQ(f.set(f.q1, "area", 2.0), OK);
        ASSERT_EQ(f.op(), OK);
        Eval e = evaluate(f.ckt, f.q1, 0.72, -2.0, -2.0, -2.0);
        const double cbe = 2e-16 * (std::exp(0.72 / VTH) - 1) + f.ckt->gmin * 0.72;
        // The area of 2 doubles both is and the knee current, giving 2e-16 and 2e-3. At 0.72 V cbe
        // is about 2.46e-4 A and qb about 1.11, so rb 200 with rbm 50 yields 25 + 67.5 = 92.5 ohm.
        const double qb = (1 + std::sqrt(1 + 4 * cbe / 2e-3)) / 2;
        const double rbm = k.rbm ? k.rbm : k.rb;
        double expected = 0;
        if (k.irb) {
            // The floor on z keeps the division by sqrt(z) finite at tiny or negative base
            // currents. As w goes to zero, (t - w) / (w t^2) tends to 1/3, so the resistance
            // approaches the full rb over area.
            const double z = std::max(e.ib / (k.irb * 2), 1e-9);
            const double w = (std::sqrt(1 + 14.59025 * z) - 1) / (2.4317 * std::sqrt(z));
            const double t = std::tan(w);
            expected = 1 / (rbm / 2 + 3 * (k.rb - rbm) / 2 * (t - w) / (w * t * t));
        } else if (k.rb) {
            expected = 1 / (rbm / 2 + (k.rb - rbm) / (2 * qb));
        }
        // The tolerance is relative, so in the case without rb it is zero and gx has to be exactly
        // 0.
        EXPECT_NEAR(e.gx, expected, 1e-9 * expected) << k.rb << " " << k.rbm << " " << k.irb;
    }
}

TEST(BjtLoad, JunctionInitialisationAndTheOffFlag)
{
    struct Case {
        bool off;
        uint32_t mode;
        double vbe;
        bool counted;
    };
    // Critical voltage for is = 1e-16 and area 1, about 0.849 V. A device that is not off starts
    // its B-E junction there.
    const double vcrit = VTH * std::log(VTH / (std::sqrt(2.0) * 1e-16));
    // An off device starts from zero volts. Its first pass still counts as not converged, but
    // under MODE_INITFIX it is held at zero without raising noncon.
    const Case cases[] = {
        {false, MODE_DCOP | MODE_INITJCT, vcrit, true},
        {true, MODE_DCOP | MODE_INITJCT, 0.0, true},
        {true, MODE_DCOP | MODE_INITFIX, 0.0, false},
    };
    for (const Case &k : cases) {
        Fixed f(0.7, 3.0);
        if (k.off) {
            ASSERT_EQ(f.iflag(f.q1, "off", 1), OK);
        }
        // The solve allocates the states and sets up the device; mode and noncon are overwritten
        // afterwards so that the load can be called by hand.
        ASSERT_EQ(f.op(), OK);
        f.ckt->mode = k.mode;
        f.ckt->noncon = 0;
        ASSERT_EQ(BJTload(f.q1->model, f.ckt), OK);
        const double *x0 = f.ckt->states[0] + f.q1->stateOffset;
        EXPECT_NEAR(x0[BJT_VBE], k.vbe, 1e-12);
        EXPECT_EQ(x0[BJT_VBC], 0.0);
        EXPECT_EQ(f.ckt->noncon, k.counted ? 1 : 0);
    }
}

TEST(BjtLoad, BypassReusesTheStoredOperatingPoint)
{
    struct Case {
        int bypass;
        uint32_t extra;
        bool reused;
    };
    // Reuse needs bypass switched on and no MODE_INITPRED; each of the last two cases breaks one
    // of these conditions.
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {1, MODE_INITPRED, false}};
    for (const Case &k : cases) {
        Fixed f(0.7, 3.0);
        ASSERT_EQ(f.op(), OK);
        double *x0 = f.ckt->states[0] + f.q1->stateOffset;
        const double gpi = x0[BJT_GPI];
        BJTinstance *h = bjt(f.q1);
        // the present solution is the one the state holds
        f.ckt->rhsOld[h->basePrimeNode] = x0[BJT_VBE];
        // The emitter is grounded, so the collector potential is vbe - vbc. Both junction voltages
        // must repeat the stored ones, or the load would recompute whatever the bypass setting.
        f.ckt->rhsOld[h->colPrimeNode] = x0[BJT_VBE] - x0[BJT_VBC];
        x0[BJT_GPI] = 12345.0;  // changes no prediction while the voltages stand still
        f.ckt->bypass = k.bypass;
        f.ckt->mode = MODE_DCOP | MODE_INITFLOAT | k.extra;
        ASSERT_EQ(BJTload(f.q1->model, f.ckt), OK);
        if (k.reused)
            EXPECT_EQ(x0[BJT_GPI], 12345.0);
        else
            EXPECT_NEAR(x0[BJT_GPI], gpi, 1e-9 * gpi);
    }
}

TEST(BjtLoad, PnpMirrorsTheNpn)
{
    Fixed n(0.68, 4.0, "n");
    ASSERT_EQ(n.set_model(n.q1, "vaf", 30.0), OK);
    ASSERT_EQ(n.op(), OK);
    // Read before p is solved, because plots().back() refers to the PNP run from then on.
    const double in = n.plots().back().value("vc#branch");  // the recorder is shared
    Fixed p(-0.68, -4.0, "p");
    ASSERT_EQ(p.mflag(p.q1, "pnp", 1), OK);
    ASSERT_EQ(p.set_model(p.q1, "vaf", 30.0), OK);
    ASSERT_EQ(p.op(), OK);
    // The device reports its currents and voltages in its own polarity, so these agree in sign
    // with the NPN; only the source current below is reversed.
    for (const char *key : {"icc", "ib", "gm", "go", "gpi", "vbe", "vbc"})
        EXPECT_NEAR(p.ask(p.q1, key), n.ask(n.q1, key), 1e-9 * std::fabs(n.ask(n.q1, key))) << key;
    EXPECT_NEAR(p.plots().back().value("vc#branch"), -in, 1e-9 * std::fabs(in));
}

TEST(BjtLoad, ConvergenceTestNamesTheTroubleInstance)
{
    Fixed f(0.7, 3.0);
    ASSERT_EQ(f.op(), OK);
    BJTinstance *h = bjt(f.q1);
    const double *x0 = f.ckt->states[0] + f.q1->stateOffset;
    // The convergence test reads the new solution in rhs, whereas the bypass test above fills
    // rhsOld. Matching the stored voltages first gives the passing case, then a shift of the base
    // alone gives the failing one.
    f.ckt->rhs[h->basePrimeNode] = x0[BJT_VBE];
    f.ckt->rhs[h->colPrimeNode] = x0[BJT_VBE] - x0[BJT_VBC];
    f.ckt->noncon = 0;
    f.ckt->troubleElt = nullptr;
    ASSERT_EQ(BJTconvTest(f.q1->model, f.ckt), OK);
    EXPECT_EQ(f.ckt->noncon, 0);
    f.ckt->rhs[h->basePrimeNode] += 0.01;  // about a 47% step of the collector current
    ASSERT_EQ(BJTconvTest(f.q1->model, f.ckt), OK);
    EXPECT_EQ(f.ckt->noncon, 1);
    EXPECT_EQ(f.ckt->troubleElt, f.q1);
}

TEST(BjtLoad, InitialConditionsFromTheSolutionUnlessGiven)
{
    Fixed f(0.7, 3.0);
    // q2 uses the same model as q1, so a single BJTsetic call covers both, and it shares the
    // collector and base nodes whose solution is overwritten below.
    Instance *q2 = f.q("q2", "m", "c", "b", "0");
    ASSERT_EQ(f.set(q2, "icvbe", 0.55), OK);
    ASSERT_EQ(f.op(), OK);
    f.ckt->rhs[f.q1->nodes[0]] = 2.5;
    f.ckt->rhs[f.q1->nodes[1]] = 0.8;
    ASSERT_EQ(BJTsetic(f.q1->model, f.ckt), OK);
    EXPECT_DOUBLE_EQ(bjt(f.q1)->icVBE, 0.8);
    EXPECT_DOUBLE_EQ(bjt(f.q1)->icVCE, 2.5);
    // The given 0.55 survives, while q2's missing vce is filled in from the solution: each of the
    // two values is decided by itself.
    EXPECT_DOUBLE_EQ(bjt(q2)->icVBE, 0.55);
    EXPECT_DOUBLE_EQ(bjt(q2)->icVCE, 2.5);
}

TEST(BjtLoad, TransientWithInitialConditionsRunsToTheEnd)
{
    Bench b;
    b.vsrc("vcc", "vcc", "0", 5.0);
    b.res("rc", "vcc", "c", 2e3);
    b.res("rb", "vcc", "b", 20e3);
    b.cap("cb", "b", "0", 1e-9);
    Instance *q1 = b.q("q1", "m", "c", "b", "0");
    ASSERT_EQ(b.set_model(q1, "cje", 1e-12), OK);
    ASSERT_EQ(b.set_model(q1, "cjc", 1e-12), OK);
    ASSERT_EQ(b.set_model(q1, "tf", 1e-9), OK);
    ASSERT_EQ(b.set_model(q1, "ptf", 45), OK);
    // The vector holds vbe, then vce: the transistor starts off, with the collector at the supply.
    // MODE_UIC makes the run begin from these values.
    ASSERT_EQ(b.set_vector(q1, "ic", {0.0, 5.0}), OK);
    TranJob *t = b.tran(1e-7, 2e-5);
    t->modeBits = MODE_UIC;
    ASSERT_EQ(b.run(), OK);
    const smallsig::PlotRecord &p = b.plots().back();
    EXPECT_DOUBLE_EQ(p.refs.back(), 2e-5);
    // the base charges through rb and the transistor turns on
    const size_t end = p.refs.size() - 1;
    // With 20k and 1 nF the time constant is 20 us, so the base reaches 0.7 V after about 3 us of
    // the 20 us run. The base current of some 0.2 mA then far exceeds what the 2k load needs for
    // saturation.
    EXPECT_GT(p.value("b", end), 0.5);
    EXPECT_LT(p.value("c", end), 4.0);
}
