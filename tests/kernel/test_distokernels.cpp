// Distortion product kernels: the worked values, every kernel and building block against its
// formula in complex arithmetic, and each three-variable kernel reducing to its one-variable twin
// when the q and r responses are zero.
#include <gtest/gtest.h>

#include <complex>
#include <cmath>
#include <random>

#include "kernel/distokernels.h"

namespace {

using C = std::complex<double>;

void expect_complex(double re, double im, C expected, const char *what)
{
    // Both parts are held to the size of the whole complex number, since one part may be small
    // only because large products cancelled in it.
    const double tol = 1e-12 * (1 + std::abs(expected));
    EXPECT_NEAR(re, expected.real(), tol) << what;
    EXPECT_NEAR(im, expected.imag(), tol) << what;
}

// Coefficients and responses drawn at random, the three variables' responses in sets 1 to 4.
struct Sample {
    // The order of both coefficient arrays is fixed: the index tables in rule_2f12, the
    // assignments in args and the positional kernel calls all follow it.
    double d[6];   // pp qq rr pq qr pr
    double t[10];  // ppp qqq rrr ppq ppr pqq qqr prr qrr pqr
    C x[4][3];     // x[set][p q r]

    explicit Sample(std::mt19937 &rng)
    {
        std::uniform_real_distribution<double> u(-2.0, 2.0);
        for (double &v : d)
            v = u(rng);
        for (double &v : t)
            v = u(rng);
        for (auto &set : x)
            for (C &v : set)
                v = C(u(rng), u(rng));
    }
    // Leaves the coefficients alone, so mixed terms vanish through their responses and only d[0]
    // and t[0] still count.
    void zero_q_and_r()
    {
        for (auto &set : x)
            set[1] = set[2] = 0.0;
    }
    // Sets are numbered from 1 here, as in the formulas, but stored from 0.
    C P(int s) const { return x[s - 1][0]; }
    C Q(int s) const { return x[s - 1][1]; }
    C R(int s) const { return x[s - 1][2]; }

    Disto2f12Args args() const
    {
        Disto2f12Args g{};
        g.dpp = d[0], g.dqq = d[1], g.drr = d[2], g.dpq = d[3], g.dqr = d[4], g.dpr = d[5];
        g.tppp = t[0], g.tqqq = t[1], g.trrr = t[2], g.tppq = t[3], g.tppr = t[4];
        g.tpqq = t[5], g.tqqr = t[6], g.tprr = t[7], g.tqrr = t[8], g.tpqr = t[9];
        // Fills the 24 response fields by walking on from p1r. They must be adjacent doubles
        // ordered by set, then p, q, r, then real and imaginary part: set 3, variable q (s = 2, v
        // = 1) goes to slots 14 and 15.
        double *resp = &g.p1r;
        for (int s = 0; s < 4; s++)
            for (int v = 0; v < 3; v++) {
                resp[6 * s + 2 * v] = x[s][v].real();
                resp[6 * s + 2 * v + 1] = x[s][v].imag();
            }
        return g;
    }
};

// The rules written out term by term.
C rule_2f1(const Sample &s)
{
    // Mixed products appear once, without a factor of 2, so d[3] has to stand for the pq and qp
    // contributions together.
    const C P1 = s.P(1), Q1 = s.Q(1), R1 = s.R(1);
    return s.d[0] * P1 * P1 + s.d[1] * Q1 * Q1 + s.d[2] * R1 * R1 + s.d[3] * P1 * Q1 + s.d[4] * Q1 * R1 +
           s.d[5] * P1 * R1;
}

C rule_3f1(const Sample &s)
{
    // The second-order part pairs set 1 with set 2 in both orders, which is why pure terms carry a
    // 2 and mixed ones a sum. The third-order part uses set 1 alone. With set 2 equal to set 1,
    // the second-order part would be twice rule_2f1.
    const C P1 = s.P(1), Q1 = s.Q(1), R1 = s.R(1), P2 = s.P(2), Q2 = s.Q(2), R2 = s.R(2);
    return s.d[0] * 2.0 * P1 * P2 + s.d[1] * 2.0 * Q1 * Q2 + s.d[2] * 2.0 * R1 * R2 + s.d[3] * (P1 * Q2 + Q1 * P2) +
           s.d[4] * (Q1 * R2 + R1 * Q2) + s.d[5] * (P1 * R2 + R1 * P2) + s.t[0] * P1 * P1 * P1 +
           s.t[1] * Q1 * Q1 * Q1 + s.t[2] * R1 * R1 * R1 + s.t[3] * P1 * P1 * Q1 + s.t[4] * P1 * P1 * R1 +
           s.t[5] * P1 * Q1 * Q1 + s.t[6] * Q1 * Q1 * R1 + s.t[7] * P1 * R1 * R1 + s.t[8] * Q1 * R1 * R1 +
           s.t[9] * P1 * Q1 * R1;
}

C rule_f12(const Sample &s)
{
    // Half the second-order part of rule_3f1, so with both sets equal it falls back to rule_2f1.
    const C P1 = s.P(1), Q1 = s.Q(1), R1 = s.R(1), P2 = s.P(2), Q2 = s.Q(2), R2 = s.R(2);
    return 0.5 * (2.0 * s.d[0] * P1 * P2 + 2.0 * s.d[1] * Q1 * Q2 + 2.0 * s.d[2] * R1 * R2 +
                  s.d[3] * (P1 * Q2 + Q1 * P2) + s.d[4] * (Q1 * R2 + R1 * Q2) + s.d[5] * (P1 * R2 + R1 * P2));
}

C rule_2f12(const Sample &s)
{
    // Rows stand in the order of d and t, with 0, 1, 2 for p, q, r; row 3 of the triples, {0, 0,
    // 1}, belongs to t[3], the ppq coefficient.
    static const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
    static const int triples[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1}, {0, 0, 2},
                                       {0, 1, 1}, {1, 1, 2}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};
    C sum = 0;
    for (int n = 0; n < 10; n++) {
        const int u = triples[n][0], v = triples[n][1], w = triples[n][2];
        const C *x1 = s.x[0], *x2 = s.x[1];
        // Each of the three factors takes its turn from set 2 while the other two come from set 1.
        // For ppp that is 3 P1 P1 P2, and for ppq it is 2 P1 Q1 P2 + P1 P1 Q2.
        sum += s.t[n] * (x1[u] * x1[v] * x2[w] + x1[u] * x1[w] * x2[v] + x1[v] * x1[w] * x2[u]);
    }
    for (int n = 0; n < 6; n++) {
        const int u = pairs[n][0], v = pairs[n][1];
        const C *x1 = s.x[0], *x2 = s.x[1], *x3 = s.x[2], *x4 = s.x[3];
        // Sets 2 and 3 pair up with weight 1, sets 1 and 4 with weight 2, each in both orders. For
        // pp this becomes 2 P2 P3 + 4 P1 P4.
        sum += s.d[n] * (x2[u] * x3[v] + x2[v] * x3[u] + 2.0 * (x1[u] * x4[v] + x1[v] * x4[u]));
    }
    // The division applies to both sums, so a lone ppp term ends as t[0] P1 P1 P2.
    return sum / 3.0;
}

// The kernels called with a sample.
struct Got {
    double re, im;
};

Got k3_2f1(const Sample &s)
{
    const C P1 = s.P(1), Q1 = s.Q(1), R1 = s.R(1);
    // The real and imaginary kernels go through one argument list, so the two calls cannot get
    // different inputs. The order is positional and of one type throughout, so the compiler would
    // not notice a swap.
    auto call = [&](auto fn) {
        return fn(s.d[0], s.d[1], s.d[2], s.d[3], s.d[4], s.d[5], P1.real(), P1.imag(), Q1.real(), Q1.imag(),
                  R1.real(), R1.imag());
    };
    return {call(disto3_2f1_re), call(disto3_2f1_im)};
}

Got k3_3f1(const Sample &s)
{
    const C P1 = s.P(1), Q1 = s.Q(1), R1 = s.R(1), P2 = s.P(2), Q2 = s.Q(2), R2 = s.R(2);
    const double *d = s.d, *t = s.t;
    // Six second-order coefficients, ten third-order ones, then set 1 and set 2, each as real and
    // imaginary parts of p, q, r.
    auto call = [&](auto fn) {
        return fn(d[0], d[1], d[2], d[3], d[4], d[5], t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9],
                  P1.real(), P1.imag(), Q1.real(), Q1.imag(), R1.real(), R1.imag(), P2.real(), P2.imag(), Q2.real(),
                  Q2.imag(), R2.real(), R2.imag());
    };
    return {call(disto3_3f1_re), call(disto3_3f1_im)};
}

Got k3_f12(const Sample &s)
{
    const C P1 = s.P(1), Q1 = s.Q(1), R1 = s.R(1), P2 = s.P(2), Q2 = s.Q(2), R2 = s.R(2);
    const double *d = s.d;
    auto call = [&](auto fn) {
        return fn(d[0], d[1], d[2], d[3], d[4], d[5], P1.real(), P1.imag(), Q1.real(), Q1.imag(), R1.real(),
                  R1.imag(), P2.real(), P2.imag(), Q2.real(), Q2.imag(), R2.real(), R2.imag());
    };
    return {call(disto3_f12_re), call(disto3_f12_im)};
}

Got k3_2f12(const Sample &s)
{
    // This kernel takes its arguments by pointer; g lives until both calls have returned.
    const Disto2f12Args g = s.args();
    return {disto3_2f12_re(&g), disto3_2f12_im(&g)};
}

Got k1_2f1(const Sample &s)
{
    // The one-variable wrappers pass on just the pp and ppp coefficients and the p responses, so a
    // full sample can be given to them without zeroing q and r first.
    const C P1 = s.P(1);
    return {disto1_2f1_re(s.d[0], P1.real(), P1.imag()), disto1_2f1_im(s.d[0], P1.real(), P1.imag())};
}

Got k1_3f1(const Sample &s)
{
    const C P1 = s.P(1), P2 = s.P(2);
    return {disto1_3f1_re(s.d[0], s.t[0], P1.real(), P1.imag(), P2.real(), P2.imag()),
            disto1_3f1_im(s.d[0], s.t[0], P1.real(), P1.imag(), P2.real(), P2.imag())};
}

Got k1_f12(const Sample &s)
{
    const C P1 = s.P(1), P2 = s.P(2);
    return {disto1_f12_re(s.d[0], P1.real(), P1.imag(), P2.real(), P2.imag()),
            disto1_f12_im(s.d[0], P1.real(), P1.imag(), P2.real(), P2.imag())};
}

Got k1_2f12(const Sample &s)
{
    const C P1 = s.P(1), P2 = s.P(2), P3 = s.P(3), P4 = s.P(4);
    auto call = [&](auto fn) {
        return fn(s.d[0], s.t[0], P1.real(), P1.imag(), P2.real(), P2.imag(), P3.real(), P3.imag(), P4.real(),
                  P4.imag());
    };
    return {call(disto1_2f12_re), call(disto1_2f12_im)};
}

// Ties the two kernels of one kind to a common formula, so the tests can loop over all kinds
// through plain function pointers.
struct Family {
    const char *name;
    Got (*three)(const Sample &);
    Got (*one)(const Sample &);
    C (*rule)(const Sample &);
};

const Family families[] = {
    {"2f1", k3_2f1, k1_2f1, rule_2f1},
    {"3f1", k3_3f1, k1_3f1, rule_3f1},
    {"f12", k3_f12, k1_f12, rule_f12},
    {"2f12", k3_2f12, k1_2f12, rule_2f12},
};

}  // namespace

TEST(DistoKernels, WorkedValues)
{
    struct Case {
        const char *what;
        double got, expected;
    };
    // By hand: (1 + i)^2 = 2i; 2 * 1 * i = 2i; i^3 = -i, with the second-order coefficient zero;
    // and 1 * 1 * 1 = 1 from the third-order term alone.
    const Case cases[] = {
        {"2f1 re", disto1_2f1_re(1, 1, 1), 0},
        {"2f1 im", disto1_2f1_im(1, 1, 1), 2},
        {"f12 re", disto1_f12_re(2, 1, 0, 0, 1), 0},
        {"f12 im", disto1_f12_im(2, 1, 0, 0, 1), 2},
        {"3f1 re", disto1_3f1_re(0, 1, 0, 1, 0, 0), 0},
        {"3f1 im", disto1_3f1_im(0, 1, 0, 1, 0, 0), -1},
        {"2f12 re", disto1_2f12_re(0, 1, 1, 0, 1, 0, 0, 0, 0, 0), 1},
        {"2f12 im", disto1_2f12_im(0, 1, 1, 0, 1, 0, 0, 0, 0, 0), 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.expected) << c.what;
}

TEST(DistoKernels, EveryKernelFollowsItsRule)
{
    std::mt19937 rng(1142);
    for (int trial = 0; trial < 20; trial++) {
        Sample s(rng);
        for (const Family &f : families) {
            const Got three = f.three(s);
            expect_complex(three.re, three.im, f.rule(s), f.name);
            // The copy is zeroed only for the formula. The one-variable kernel still receives the
            // full sample, while the formula needs q and r gone to lose its mixed terms.
            Sample single = s;
            single.zero_q_and_r();
            const Got one = f.one(s);  // the one-variable kernel reads only the p responses
            expect_complex(one.re, one.im, f.rule(single), f.name);
        }
    }
}

TEST(DistoKernels, ThreeVariablesWithoutQAndRAreTheOneVariableTwin)
{
    std::mt19937 rng(31);
    for (int trial = 0; trial < 20; trial++) {
        Sample s(rng);
        s.zero_q_and_r();
        for (const Family &f : families) {
            // Both get the same zeroed sample. The bound is relative with no absolute floor, so
            // the q and r terms have to add nothing at all to the three-variable result.
            const Got three = f.three(s), one = f.one(s);
            // two separate codings of one formula: equal to the last few bits of the math library
            EXPECT_NEAR(three.re, one.re, 1e-13 * std::fabs(one.re)) << f.name;
            EXPECT_NEAR(three.im, one.im, 1e-13 * std::fabs(one.im)) << f.name;
        }
    }
}

TEST(DistoKernels, BuildingBlocks)
{
    // The eight values differ from one another, so exchanged arguments change the expected sums.
    // For mul2, a * b = -2.875 + 1.375i, and times k it is 3.59375 - 1.71875i.
    const C a(1.5, -0.5), b(-2, 0.25), c(0.75, 1), d(-1, -1), e(0.5, 2), f(3, -0.125), g(-0.25, 0.5), h(1, 1.5);
    const double k = -1.25;
    expect_complex(disto_mul2_re(k, a.real(), a.imag(), b.real(), b.imag()),
                   disto_mul2_im(k, a.real(), a.imag(), b.real(), b.imag()), k * a * b, "mul2");
    expect_complex(disto_mul3_re(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag()),
                   disto_mul3_im(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag()), k * a * b * c, "mul3");
    // Outer with outer and inner with inner: a * d + b * c has the shape of P1 Q2 + Q1 P2 when a,
    // b are from one set and c, d from the other.
    expect_complex(
        disto_cross2_re(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag(), d.real(), d.imag()),
        disto_cross2_im(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag(), d.real(), d.imag()),
        k * (a * d + b * c), "cross2");
    // Reading a, b, c as set 1 and d, e, f as set 2 for the same three variables, this is the
    // three-way sum in rule_2f12: f, d and e each stand in for c, a and b in turn.
    expect_complex(disto_cross3_re(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag(), d.real(), d.imag(),
                                   e.real(), e.imag(), f.real(), f.imag()),
                   disto_cross3_im(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag(), d.real(), d.imag(),
                                   e.real(), e.imag(), f.real(), f.imag()),
                   k * (a * b * f + b * c * d + a * c * e), "cross3");
    // With the pairs (a, b), (c, d), (e, f), (g, h) as sets 1 to 4, this is the second-order sum
    // of rule_2f12 before its division by 3.
    expect_complex(disto_cross4_re(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag(), d.real(), d.imag(),
                                   e.real(), e.imag(), f.real(), f.imag(), g.real(), g.imag(), h.real(), h.imag()),
                   disto_cross4_im(k, a.real(), a.imag(), b.real(), b.imag(), c.real(), c.imag(), d.real(), d.imag(),
                                   e.real(), e.imag(), f.real(), f.imag(), g.real(), g.imag(), h.real(), h.imag()),
                   k * (d * e + c * f + 2.0 * (b * g + a * h)), "cross4");
}
