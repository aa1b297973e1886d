// Derivative records: every operation against finite differences of the plain function at random
// points (inputs that carry second and third derivatives of their own), hand-derived mixed
// derivatives, the worked edge values, and results that are also inputs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/distoderivs.h"

namespace {

using Entries = std::array<double, 20>;
typedef long double Real;

// The bytes are copied as they lie, so DistoDerivs must be exactly twenty doubles with no padding,
// laid out in the order of the orders table below. A larger record would write past the array, and
// a reordered field would be compared with the wrong derivative.
Entries entries(const DistoDerivs &d)
{
    Entries e;
    std::memcpy(e.data(), &d, sizeof d);
    return e;
}

// Inverse of entries, resting on the same layout; slot 7, for example, becomes d2_pq and slot 19
// becomes d3_pqr.
DistoDerivs record(const Entries &e)
{
    DistoDerivs d;
    std::memcpy(&d, e.data(), sizeof d);
    return d;
}

// Orders of differentiation in p, q, r of each entry.
const int orders[20][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2},
                           {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {2, 1, 0},
                           {2, 0, 1}, {1, 2, 0}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2}, {1, 1, 1}};

// A cubic polynomial in p, q, r: coefficient of p^a q^b r^c for a + b + c <= 3.
struct Cubic {
    struct Term {
        int a, b, c;
        double k;
    };
    std::vector<Term> terms;

    // Builds 1 + 3 + 6 + 10 = 20 terms for degrees 0 to 3. The constant is fixed while the other
    // coefficients are drawn, so the polynomial stays near that constant for small p, q and r.
    Cubic(std::mt19937 &rng, double constant, double spread)
    {
        std::uniform_real_distribution<double> u(-spread, spread);
        for (int a = 0; a <= 3; a++)
            for (int b = 0; a + b <= 3; b++)
                for (int c = 0; a + b + c <= 3; c++)
                    terms.push_back({a, b, c, a + b + c == 0 ? constant : u(rng)});
    }
    // Evaluated in Real throughout, because the finite differences subtract nearly equal values of
    // this function.
    Real operator()(Real p, Real q, Real r) const
    {
        Real s = 0;
        for (const Term &t : terms)
            s += t.k * std::pow(p, (Real)t.a) * std::pow(q, (Real)t.b) * std::pow(r, (Real)t.c);
        return s;
    }
    // The exact record at a point.
    DistoDerivs at(const double x[3]) const
    {
        // Starts at zero since every term adds its share to each entry. Entries are plain
        // derivatives without Taylor factors, so p^2 gives 2 in the second p derivative, not 1.
        Entries e{};
        for (int n = 0; n < 20; n++) {
            for (const Term &t : terms) {
                const int power[3] = {t.a, t.b, t.c};
                double v = t.k;
                for (int i = 0; i < 3; i++) {
                    const int d = orders[n][i];
                    // Differentiating more often than the power leaves nothing. Leaving here also
                    // avoids a negative exponent below, which at x = 0 would give infinity and
                    // turn the zero into NaN.
                    if (d > power[i]) {
                        v = 0;
                        break;
                    }
                    // Builds the factor that d differentiations bring down: for p^3 with d = 2 it
                    // is 3 * 2 = 6, and the next step multiplies by p^1.
                    for (int f = 0; f < d; f++)
                        v *= power[i] - f;
                    v *= std::pow(x[i], power[i] - d);
                }
                e[n] += v;
            }
        }
        return record(e);
    }
};

typedef std::function<Real(const Real x[3])> Function;

// Nested central differences, each of step h.
Real nested(const Function &f, Real x[3], const int *vars, int count, Real h)
{
    // Each level uses up one variable of the list and shifts the point further, and only the
    // innermost level evaluates f. A repeated variable therefore shifts twice: {0, 0} gives (f(p +
    // 2h) - 2 f(p) + f(p - 2h)) / (4 h^2).
    if (count == 0)
        return f(x);
    const int i = vars[0];
    const Real saved = x[i];
    x[i] = saved + h;
    const Real up = nested(f, x, vars + 1, count - 1, h);
    x[i] = saved - h;
    const Real down = nested(f, x, vars + 1, count - 1, h);
    // The saved value is put back rather than h added again, so no rounding builds up and the
    // caller's next evaluation starts from the same point.
    x[i] = saved;
    return (up - down) / (2 * h);
}

// The derivative of the entry's orders, with one Richardson step.
Real difference(const Function &f, const double point[3], int entry)
{
    // Expands the orders into a list of variables, so {2, 1, 0} becomes 0, 0, 1 with count 3.
    // Entry 0 gives an empty list, and nested then returns the plain value.
    int vars[9], count = 0;  // room for any orders, though entries go to third order only
    for (int i = 0; i < 3; i++)
        for (int d = 0; d < orders[entry][i]; d++)
            vars[count++] = i;
    Real x[3] = {point[0], point[1], point[2]};
    // The step balances two errors. A third derivative at h / 2 = 1e-3 divides by (2e-3)^3 = 8e-9,
    // so a rounding error of 1e-16 in f could grow to about 1e-7, the size of the tolerance. The
    // extra digits of a wider Real keep it well below that.
    const Real h = 2e-3L;
    const Real coarse = nested(f, x, vars, count, h), fine = nested(f, x, vars, count, h / 2);
    // A central difference is off by about c h^2, and by a quarter of that at half the step. Four
    // times the fine value minus the coarse one cancels this term and leaves three times the
    // derivative, with an error of order h^4.
    return (4 * fine - coarse) / 3;
}

struct Op {
    const char *name;
    // With |p|, |q|, |r| at most 0.5, the varying terms add up to at most 4.25 times the spread
    // (1.5 + 1.5 + 1.25). A constant of 2.0 with spread 0.3 thus stays above 0.72, good for roots,
    // powers and inverses, and tan's 0.3 with 0.1 stays below 0.73, short of its pole at pi/2.
    double constantA;  // keeps the inputs inside each function's domain
    double spread;
    // Arguments are result, first input, second input. Operations of one input ignore the last,
    // but it is still passed so that one loop can drive every row.
    std::function<void(DistoDerivs *, const DistoDerivs *, const DistoDerivs *)> apply;
    std::function<Real(Real, Real)> plain;
};

// Shared by the apply and plain halves of a row so they cannot differ. The powers are not whole
// numbers, so no derivative factor vanishes: 2.5 * 1.5 * 0.5 = 1.875 at third order.
const double K_SCALE = -1.75, K_POW = 2.5, K_POW_NEG = -1.5;

// Both the finite difference test and the test of results written over inputs walk this table, so
// a new row is covered by both. The two functions in a row must describe the same mathematics.
const Op ops[] = {
    {"product", 1.2, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *b) { derivs_product(r, a, b); },
     [](Real a, Real b) { return a * b; }},
    {"add", 1.2, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *b) { derivs_add(r, a, b); },
     [](Real a, Real b) { return a + b; }},
    {"scale", 1.2, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_scale(r, a, K_SCALE); },
     [](Real a, Real) { return K_SCALE * a; }},
    {"inverse", 2.0, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_inverse(r, a); },
     [](Real a, Real) { return 1 / a; }},
    {"divide", 2.0, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *b) { derivs_divide(r, a, b); },
     [](Real a, Real b) { return a / b; }},
    {"copy", 1.2, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_copy(r, a); },
     [](Real a, Real) { return a; }},
    {"sqrt", 2.0, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_sqrt(r, a); },
     [](Real a, Real) { return std::sqrt(a); }},
    {"cube", 1.2, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_cube(r, a); },
     [](Real a, Real) { return a * a * a; }},
    {"exp", 0.5, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_exp(r, a); },
     [](Real a, Real) { return std::exp(a); }},
    {"pow", 2.0, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_pow(r, a, K_POW); },
     [](Real a, Real) { return std::pow(a, (Real)K_POW); }},
    {"pow-negative", 2.0, 0.3,
     [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_pow(r, a, K_POW_NEG); },
     [](Real a, Real) { return std::pow(a, (Real)K_POW_NEG); }},
    {"cos", 0.7, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_cos(r, a); },
     [](Real a, Real) { return std::cos(a); }},
    {"atan", 0.4, 0.3, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_atan(r, a); },
     [](Real a, Real) { return std::atan(a); }},
    {"tan", 0.3, 0.1, [](DistoDerivs *r, const DistoDerivs *a, const DistoDerivs *) { derivs_tan(r, a); },
     [](Real a, Real) { return std::tan(a); }},
};

// A record of a single variable: value v and first derivative 1 in that variable.
DistoDerivs variable(int which, double v)
{
    Entries e{};
    e[0] = v;
    e[1 + which] = 1.0;
    return record(e);
}

// Usable as the argument of variable, where 1 + which picks slot 1, 2 or 3, the three first
// derivatives.
const int P = 0, Q = 1, R = 2;

}  // namespace

TEST(DistoDerivs, EveryOperationAgreesWithFiniteDifferencesAtRandomPoints)
{
    std::mt19937 rng(20261221);
    std::uniform_real_distribution<double> where(-0.5, 0.5);
    for (const Op &op : ops) {
        for (int trial = 0; trial < 8; trial++) {
            // The generator runs on through the table, so inserting a row changes the polynomials
            // and points of the rows after it. The second input stays above 1.5 - 0.3 * 4.25 =
            // 0.225, which keeps the division away from zero.
            const Cubic a(rng, op.constantA, op.spread), b(rng, 1.5, 0.3);
            const double x[3] = {where(rng), where(rng), where(rng)};
            const DistoDerivs ra = a.at(x), rb = b.at(x);
            DistoDerivs result;
            op.apply(&result, &ra, &rb);
            const Entries got = entries(result);
            // Differentiates the whole composition in p, q and r, not the operation in its own
            // argument, so the chain rule terms from the inputs' second and third derivatives are
            // tested too.
            const Function f = [&](const Real y[3]) { return op.plain(a(y[0], y[1], y[2]), b(y[0], y[1], y[2])); };
            for (int n = 0; n < 20; n++) {
                const Real expected = difference(f, x, n);
                // The 1 keeps an absolute floor of 1e-7 where the expected derivative is near
                // zero; for large ones the bound grows in proportion.
                EXPECT_NEAR(got[n], (double)expected, 1e-7 * (1 + std::fabs((double)expected)))
                    << op.name << " entry " << n << " trial " << trial;
            }
        }
    }
}

TEST(DistoDerivs, HandDerivedMixedDerivatives)
{
    const double p = 0.7, q = -1.3, r = 0.4;
    const DistoDerivs vp = variable(P, p), vq = variable(Q, q), vr = variable(R, r);
    DistoDerivs pq, pqr, sum, t;
    derivs_product(&pq, &vp, &vq);
    derivs_product(&pqr, &pq, &vr);
    derivs_add(&sum, &vp, &vq);
    // The running sum is both result and first input, which the operations have to allow.
    derivs_add(&sum, &sum, &vr);
    // Here u = -0.364 and w = -0.91, the values of the two products at this point.
    const double u = p * q * r, w = p * q;

    struct Case {
        const char *what;
        double got, expected;
    };
    std::vector<Case> cases;
    derivs_exp(&t, &pqr);  // d3/dp dq dr exp(pqr) = exp(u) (1 + 3u + u^2)
    cases.push_back({"exp pqr", t.d3_pqr, std::exp(u) * (1 + 3 * u + u * u)});
    // Two derivatives in p give (qr)^2 exp(u); the one in q then gives (2 q r^2 + q^2 r^2 p r)
    // exp(u), which is q r^2 (2 + u) exp(u).
    cases.push_back({"exp d3_p2q", t.d3_p2q, std::exp(u) * (q * r * r * (2 + u))});
    derivs_cos(&t, &sum);  // every third derivative of cos(p + q + r) is sin(p + q + r)
    cases.push_back({"cos pqr", t.d3_pqr, std::sin(p + q + r)});
    cases.push_back({"cos q2r", t.d3_q2r, std::sin(p + q + r)});
    derivs_atan(&t, &pq);  // d2/dp dq atan(pq) = (1 - w^2) / (1 + w^2)^2
    cases.push_back({"atan pq", t.d2_pq, (1 - w * w) / ((1 + w * w) * (1 + w * w))});
    derivs_tan(&t, &pq);  // d2/dp dq tan(pq) = sec^2 w (1 + 2 w tan w)
    const double sec2 = 1 / (std::cos(w) * std::cos(w));
    cases.push_back({"tan pq", t.d2_pq, sec2 * (1 + 2 * w * std::tan(w))});
    DistoDerivs abs_pq;
    derivs_scale(&abs_pq, &pq, -1.0);  // -pq > 0 here
    derivs_pow(&t, &abs_pq, 2.5);  // d2/dp dq (-pq)^k = k^2 (-pq)^(k-1) with the sign of the inner -1
    cases.push_back({"pow pq", t.d2_pq, -2.5 * 2.5 * std::pow(-w, 1.5)});
    // The power formula above with k = 1/2: minus k^2 times (-pq)^(-1/2).
    derivs_sqrt(&t, &abs_pq);  // d2/dp dq sqrt(-pq) = -1 / (4 sqrt(-pq))
    cases.push_back({"sqrt pq", t.d2_pq, -1 / (4 * std::sqrt(-w))});
    derivs_divide(&t, &vp, &vq);  // d3/dp dq2 (p / q) = 2 / q^3
    cases.push_back({"divide pq2", t.d3_pq2, 2 / (q * q * q)});
    cases.push_back({"divide q3", t.d3_q3, -6 * p / (q * q * q * q)});
    derivs_inverse(&t, &pq);  // d3/dp2 dq 1/(pq) = -2 / (p^3 q^2)
    cases.push_back({"inverse p2q", t.d3_p2q, -2 / (p * p * p * q * q)});
    DistoDerivs two_q, lin;
    derivs_scale(&two_q, &vq, 2.0);
    derivs_add(&lin, &vp, &two_q);
    derivs_cube(&t, &lin);  // d3/dp dq2 (p + 2q)^3 = 24
    cases.push_back({"cube pq2", t.d3_pq2, 24});
    // Nothing in lin depends on r, so a derivative that includes r has to vanish.
    cases.push_back({"cube pqr", t.d3_pqr, 0});
    derivs_product(&t, &pqr, &pqr);  // d3/dp dq dr (pqr)^2 = 8 pqr
    cases.push_back({"product pqr", t.d3_pqr, 8 * u});
    cases.push_back({"product pr2", t.d3_pr2, 4 * p * q * q});

    for (const Case &c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-12 * (1 + std::fabs(c.expected))) << c.what;
}

TEST(DistoDerivs, WorkedEdgeValues)
{
    // Small whole numbers are exact in binary, so these cases compare with equality instead of a
    // tolerance. The comparison treats 0.0 and -0.0 as equal, while a NaN in any slot fails it.
    DistoDerivs t;
    const DistoDerivs vp = variable(P, 3.0), vq = variable(Q, -2.0);
    derivs_product(&t, &vp, &vq);
    Entries expected{};
    expected[0] = -6.0;
    expected[1] = -2.0;  // d1_p = w
    expected[2] = 3.0;   // d1_q = v
    expected[7] = 1.0;   // d2_pq
    EXPECT_EQ(entries(t), expected);

    const DistoDerivs two = variable(P, 2.0);
    derivs_cube(&t, &two);
    expected = {};
    // For p^3 at p = 2 the value and the p derivatives are 8, 3 * 4 = 12, 6 * 2 = 12 and 6, in
    // slots 0, 1, 4 and 10.
    expected[0] = 8;
    expected[1] = 12;
    expected[4] = 12;
    expected[10] = 6;
    EXPECT_EQ(entries(t), expected);

    const DistoDerivs zero = variable(P, 0.0);
    derivs_exp(&t, &zero);
    expected = {};
    expected[0] = expected[1] = expected[4] = expected[10] = 1;
    EXPECT_EQ(entries(t), expected);

    // square roots of zero, either sign, and with curvature of their own
    Entries z{};
    z[1] = 1.0;
    z[4] = 3.0;
    z[19] = 2.0;
    for (double signedZero : {0.0, -0.0}) {
        z[0] = signedZero;
        const DistoDerivs in = record(z);
        derivs_sqrt(&t, &in);
        // The whole record must come out zero, although the slope 1 / (2 sqrt(x)) has no finite
        // value at 0. The ones left in t by exp would show if an entry were not written.
        EXPECT_EQ(entries(t), Entries{}) << signedZero;
    }

    Entries full;
    for (int n = 0; n < 20; n++)
        full[n] = n + 1.5;
    const DistoDerivs any = record(full);
    derivs_scale(&t, &any, 0.0);
    EXPECT_EQ(entries(t), Entries{});

    // nothing is checked: a zero base of a power gives non-finite derivatives
    derivs_pow(&t, &zero, 2.0);
    EXPECT_EQ(t.value, 0.0);
    EXPECT_FALSE(std::isfinite(t.d1_p));
    derivs_inverse(&t, &zero);
    EXPECT_FALSE(std::isfinite(t.value));
}

TEST(DistoDerivs, ResultMayBeAnInput)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> where(-0.5, 0.5);
    for (const Op &op : ops) {
        const Cubic a(rng, op.constantA, op.spread), b(rng, 1.5, 0.3);
        const double x[3] = {where(rng), where(rng), where(rng)};
        const DistoDerivs ra = a.at(x), rb = b.at(x);
        DistoDerivs separate;
        // The reference is computed into a record of its own before either aliased call.
        op.apply(&separate, &ra, &rb);

        DistoDerivs first = ra;
        op.apply(&first, &first, &rb);
        // Equality is exact because the arithmetic is the same; a difference would mean that an
        // entry was read after the result had overwritten it.
        EXPECT_EQ(entries(first), entries(separate)) << op.name << " into its first input";

        // For operations of one input this only overwrites a record they ignore, yet the result
        // must still match.
        DistoDerivs second = rb;
        op.apply(&second, &ra, &second);
        EXPECT_EQ(entries(second), entries(separate)) << op.name << " into its second input";
    }
    // both inputs and the result one record: the square
    const DistoDerivs vp = variable(P, 1.5);
    DistoDerivs square = vp, expected;
    derivs_product(&expected, &vp, &vp);
    derivs_product(&square, &square, &square);
    EXPECT_EQ(entries(square), entries(expected));
    // The second derivative of p^2 is 2, a check that does not depend on the separate product
    // being right.
    EXPECT_EQ(square.d2_p2, 2.0);
}
