// The distortion product kernels. Each pair (_re, _im) evaluates one complex sum of building-block
// terms and returns one part of it, so that both parts always come from the same arithmetic.
#include "kernel/distokernels.h"

namespace {

// Every intermediate value travels as this pair, passed and returned by value. It stays an
// aggregate so that the outer functions can write {re, im} straight into an argument list. They
// repack their doubles, run one shared complex expression and pick r or i at the end.
struct Cx {
    double r, i;
};

// Complex product, for example (1 + 2i)(3 + 4i) gives 3 - 8 = -5 and 4 + 6 = 10. No conjugate is
// taken here or in any helper built on it, so a response at a negative frequency must arrive
// already conjugated.
Cx mul(Cx a, Cx b) { return {a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r}; }
Cx add(Cx a, Cx b) { return {a.r + b.r, a.i + b.i}; }
Cx scale(double k, Cx a) { return {k * a.r, k * a.i}; }

// The real factor k is applied last, to both parts, after the complex product is complete.
Cx mul2(double k, Cx a, Cx b) { return scale(k, mul(a, b)); }
Cx mul3(double k, Cx a, Cx b, Cx c) { return scale(k, mul(mul(a, b), c)); }
// The operands cross over: a goes with d and b with c. Called with U1, V1, U2, V2 it gives U1 V2 +
// V1 U2, and when both variables are the same this becomes 2 U1 U2, a doubling that the callers
// must allow for.
Cx cross2(double k, Cx a, Cx b, Cx c, Cx d) { return scale(k, add(mul(a, d), mul(b, c))); }
// Here d, e and f are the partners of a, b and c. Each product replaces one of the first three by
// its partner, so for the variables p, p, q the sum is P1 P1 Q2 + 2 P1 Q1 P2.
Cx cross3(double k, Cx a, Cx b, Cx c, Cx d, Cx e, Cx f)
{
    return scale(k, add(add(mul(mul(a, b), f), mul(mul(b, c), d)), mul(mul(a, c), e)));
}
// Arguments come as four (u, v) pairs, one for each response set. Sets 2 and 3 are crossed with
// weight 1 and sets 1 and 4 with weight 2, so swapping two sets changes the result.
Cx cross4(double k, Cx a, Cx b, Cx c, Cx d, Cx e, Cx f, Cx g, Cx h)
{
    return scale(k, add(add(mul(d, e), mul(c, f)), scale(2.0, add(mul(b, g), mul(a, h)))));
}

// Multiplying by this rounded constant can differ in the last bit from dividing by 3.
constexpr double ONE_THIRD = 0.3333333333333333;

// Variables of each coefficient, in coefficient order (0 p, 1 q, 2 r).
constexpr int pair_vars[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
// Row n names the variables of t[n], so row 6, {1, 1, 2}, belongs to tqqr. The order of this table
// and of the arrays built in the outer functions must change together, because nothing checks that
// they agree.
constexpr int triple_vars[10][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1}, {0, 0, 2},
                                    {0, 1, 1}, {1, 1, 2}, {0, 2, 2}, {1, 2, 2}, {0, 1, 2}};

// Coefficients and responses of one kernel call; x[s][u] is response set s + 1 of variable u.
struct Terms {
    // Both lists are borrowed, not copied. They point at arrays local to the calling function, so
    // a Terms must be used up before that function returns.
    const double *d;
    const double *t;
    Cx x[4][3];
};

// Each unordered pair is visited once and no factor of 2 is added for mixed pairs, so the
// coefficient must already contain it. For (p + q)^2 the list holds pp = 1, qq = 1, pq = 2; with
// P1 = 1 and Q1 = 2 the sum is 1 + 4 + 4 = 9.
Cx sum_2f1(const Terms &a)
{
    Cx s{0.0, 0.0};
    for (int n = 0; n < 6; n++) {
        const int u = pair_vars[n][0], v = pair_vars[n][1];
        s = add(s, mul2(a.d[n], a.x[0][u], a.x[0][v]));
    }
    return s;
}

// Two ways of reaching 3 f1 are added: a second-order coefficient mixing an f1 response with a 2
// f1 response (set 2), and a third-order coefficient acting on three f1 responses. Set 2 must
// therefore be solved before this sum can be formed.
Cx sum_3f1(const Terms &a)
{
    Cx s{0.0, 0.0};
    for (int n = 0; n < 6; n++) {
        const int u = pair_vars[n][0], v = pair_vars[n][1];
        s = add(s, cross2(a.d[n], a.x[0][u], a.x[0][v], a.x[1][u], a.x[1][v]));
    }
    for (int n = 0; n < 10; n++) {
        const int u = triple_vars[n][0], v = triple_vars[n][1], w = triple_vars[n][2];
        s = add(s, mul3(a.t[n], a.x[0][u], a.x[0][v], a.x[0][w]));
    }
    return s;
}

// The half cancels the doubling in cross2 for equal variables, leaving D P1 P2. A mixed pair
// becomes the mean of its two crossings, D (P1 Q2 + Q1 P2) / 2.
Cx sum_f12(const Terms &a)
{
    Cx s{0.0, 0.0};
    for (int n = 0; n < 6; n++) {
        const int u = pair_vars[n][0], v = pair_vars[n][1];
        s = add(s, cross2(a.d[n], a.x[0][u], a.x[0][v], a.x[1][u], a.x[1][v]));
    }
    return scale(0.5, s);
}

// Each term adds up to 2 f1 - f2: two f1 responses with set 2, set 3 (2 f1) with set 2, or set 1
// with set 4 (f1 - f2). All four sets must be filled, with set 2 already conjugated.
Cx sum_2f12(const Terms &a)
{
    Cx s{0.0, 0.0};
    for (int n = 0; n < 10; n++) {
        const int u = triple_vars[n][0], v = triple_vars[n][1], w = triple_vars[n][2];
        s = add(s, cross3(a.t[n], a.x[0][u], a.x[0][v], a.x[0][w], a.x[1][u], a.x[1][v], a.x[1][w]));
    }
    for (int n = 0; n < 6; n++) {
        const int u = pair_vars[n][0], v = pair_vars[n][1];
        s = add(s, cross4(a.d[n], a.x[0][u], a.x[0][v], a.x[1][u], a.x[1][v], a.x[2][u], a.x[2][v], a.x[3][u],
                          a.x[3][v]));
    }
    // The common third turns the threefold ppp sum 3 T P1^2 P2 into T P1^2 P2; it divides the
    // second-order terms as well.
    return scale(ONE_THIRD, s);
}

// The one-variable members, written out on their own.
Cx one_2f1(double dpp, Cx p1)
{
    return mul2(dpp, p1, p1);
}

// With D = 3, T = 2, P1 = 2 and P2 = 5, the cross term gives 3 (10 + 10) = 60 and the cubic term 2
// * 8 = 16, together 76. Unlike the f1, f2 products, the cross term is not halved.
Cx one_3f1(double dpp, double tppp, Cx p1, Cx p2)
{
    return add(cross2(dpp, p1, p1, p2, p2), mul3(tppp, p1, p1, p1));
}

// With D = 4, P1 = 2 and P2 = 3, cross2 gives 4 (6 + 6) = 48 and the half brings it to 24.
Cx one_f12(double dpp, Cx p1, Cx p2)
{
    return scale(0.5, cross2(dpp, p1, p1, p2, p2));
}

// With D = 3, T = 1, P1 = P2 = 1, P3 = 2 and P4 = 0.5, cross3 gives 3 and cross4 gives 3 (2 + 2 +
// 2 (0.5 + 0.5)) = 18, so the result is 21 / 3 = 7.
Cx one_2f12(double dpp, double tppp, Cx p1, Cx p2, Cx p3, Cx p4)
{
    return scale(ONE_THIRD, add(cross3(tppp, p1, p1, p1, p2, p2, p2), cross4(dpp, p1, p1, p2, p2, p3, p3, p4, p4)));
}

// Kernels without third-order terms read no T list.
constexpr double none[10] = {};

// Packs the kernels that need one or two response sets. An omitted second set defaults to zero,
// and a null t is replaced by the zero list so that the pointer in Terms can be read in every
// case.
Terms three(const double *d, const double *t, Cx p1, Cx q1, Cx r1, Cx p2 = {}, Cx q2 = {}, Cx r2 = {})
{
    // The empty braces zero all four response sets; sets 3 and 4 keep those zeros.
    Terms a{d, t ? t : none, {}};
    a.x[0][0] = p1;
    a.x[0][1] = q1;
    a.x[0][2] = r1;
    a.x[1][0] = p2;
    a.x[1][1] = q2;
    a.x[1][2] = r2;
    return a;
}

// Repacks the named fields into the indexed form that sum_2f12 walks. The record is read without a
// null check, and every field takes part, so the caller must set all 40, using zeros for a
// variable that is absent.
Cx three_2f12(const Disto2f12Args *g)
{
    const double d[6] = {g->dpp, g->dqq, g->drr, g->dpq, g->dqr, g->dpr};
    const double t[10] = {g->tppp, g->tqqq, g->trrr, g->tppq, g->tppr, g->tpqq, g->tqqr, g->tprr, g->tqrr, g->tpqr};
    // The sum is taken inside this function because d and t die with it.
    Terms a{d, t, {}};
    const Cx x[4][3] = {{{g->p1r, g->p1i}, {g->q1r, g->q1i}, {g->r1r, g->r1i}},
                        {{g->p2r, g->p2i}, {g->q2r, g->q2i}, {g->r2r, g->r2i}},
                        {{g->p3r, g->p3i}, {g->q3r, g->q3i}, {g->r3r, g->r3i}},
                        {{g->p4r, g->p4i}, {g->q4r, g->q4i}, {g->r4r, g->r4i}}};
    for (int s = 0; s < 4; s++)
        for (int u = 0; u < 3; u++)
            a.x[s][u] = x[s][u];
    return sum_2f12(a);
}

}  // namespace

// ---- building blocks ----
double disto_mul2_re(double k, double ar, double ai, double br, double bi) { return mul2(k, {ar, ai}, {br, bi}).r; }
// An _im function repeats the whole evaluation of its _re partner, so asking for both parts costs
// two evaluations.
double disto_mul2_im(double k, double ar, double ai, double br, double bi) { return mul2(k, {ar, ai}, {br, bi}).i; }

double disto_mul3_re(double k, double ar, double ai, double br, double bi, double cr, double ci)
{
    return mul3(k, {ar, ai}, {br, bi}, {cr, ci}).r;
}
double disto_mul3_im(double k, double ar, double ai, double br, double bi, double cr, double ci)
{
    return mul3(k, {ar, ai}, {br, bi}, {cr, ci}).i;
}

// The pairing depends on position: the fourth number multiplies the first and the third multiplies
// the second.
double disto_cross2_re(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di)
{
    return cross2(k, {ar, ai}, {br, bi}, {cr, ci}, {dr, di}).r;
}
double disto_cross2_im(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di)
{
    return cross2(k, {ar, ai}, {br, bi}, {cr, ci}, {dr, di}).i;
}

double disto_cross3_re(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi)
{
    return cross3(k, {ar, ai}, {br, bi}, {cr, ci}, {dr, di}, {er, ei}, {fr, fi}).r;
}
double disto_cross3_im(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi)
{
    return cross3(k, {ar, ai}, {br, bi}, {cr, ci}, {dr, di}, {er, ei}, {fr, fi}).i;
}

double disto_cross4_re(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi, double gr, double gi, double hr,
                       double hi)
{
    return cross4(k, {ar, ai}, {br, bi}, {cr, ci}, {dr, di}, {er, ei}, {fr, fi}, {gr, gi}, {hr, hi}).r;
}
double disto_cross4_im(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi, double gr, double gi, double hr,
                       double hi)
{
    return cross4(k, {ar, ai}, {br, bi}, {cr, ci}, {dr, di}, {er, ei}, {fr, fi}, {gr, gi}, {hr, hi}).i;
}

// ---- one controlling variable ----
double disto1_2f1_re(double dpp, double p1r, double p1i) { return one_2f1(dpp, {p1r, p1i}).r; }
double disto1_2f1_im(double dpp, double p1r, double p1i) { return one_2f1(dpp, {p1r, p1i}).i; }

double disto1_3f1_re(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i)
{
    return one_3f1(dpp, tppp, {p1r, p1i}, {p2r, p2i}).r;
}
double disto1_3f1_im(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i)
{
    return one_3f1(dpp, tppp, {p1r, p1i}, {p2r, p2i}).i;
}

// For f1 - f2 the sign of the second imaginary part matters: with D = 1 and P1 = 1 + i, passing 1
// + i gives 2i, while passing its conjugate 1 - i gives 2.
double disto1_f12_re(double dpp, double p1r, double p1i, double p2r, double p2i)
{
    return one_f12(dpp, {p1r, p1i}, {p2r, p2i}).r;
}
double disto1_f12_im(double dpp, double p1r, double p1i, double p2r, double p2i)
{
    return one_f12(dpp, {p1r, p1i}, {p2r, p2i}).i;
}

double disto1_2f12_re(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i, double p3r,
                      double p3i, double p4r, double p4i)
{
    return one_2f12(dpp, tppp, {p1r, p1i}, {p2r, p2i}, {p3r, p3i}, {p4r, p4i}).r;
}
double disto1_2f12_im(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i, double p3r,
                      double p3i, double p4r, double p4i)
{
    return one_2f12(dpp, tppp, {p1r, p1i}, {p2r, p2i}, {p3r, p3i}, {p4r, p4i}).i;
}

// ---- three controlling variables ----
double disto3_2f1_re(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i)
{
    // The coefficient qr stands before pr, matching the pair table. Exchanging the two would
    // compile and quietly apply each to the wrong variables.
    const double d[6] = {dpp, dqq, drr, dpq, dqr, dpr};
    return sum_2f1(three(d, nullptr, {p1r, p1i}, {q1r, q1i}, {r1r, r1i})).r;
}
double disto3_2f1_im(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i)
{
    const double d[6] = {dpp, dqq, drr, dpq, dqr, dpr};
    return sum_2f1(three(d, nullptr, {p1r, p1i}, {q1r, q1i}, {r1r, r1i})).i;
}

double disto3_3f1_re(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double tppp,
                     double tqqq, double trrr, double tppq, double tppr, double tpqq, double tqqr, double tprr,
                     double tqrr, double tpqr, double p1r, double p1i, double q1r, double q1i, double r1r,
                     double r1i, double p2r, double p2i, double q2r, double q2i, double r2r, double r2i)
{
    const double d[6] = {dpp, dqq, drr, dpq, dqr, dpr};
    // The sixteen coefficients are adjacent doubles in the parameter list, so the compiler cannot
    // catch a call that passes them in another order.
    const double t[10] = {tppp, tqqq, trrr, tppq, tppr, tpqq, tqqr, tprr, tqrr, tpqr};
    return sum_3f1(three(d, t, {p1r, p1i}, {q1r, q1i}, {r1r, r1i}, {p2r, p2i}, {q2r, q2i}, {r2r, r2i})).r;
}
double disto3_3f1_im(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double tppp,
                     double tqqq, double trrr, double tppq, double tppr, double tpqq, double tqqr, double tprr,
                     double tqrr, double tpqr, double p1r, double p1i, double q1r, double q1i, double r1r,
                     double r1i, double p2r, double p2i, double q2r, double q2i, double r2r, double r2i)
{
    const double d[6] = {dpp, dqq, drr, dpq, dqr, dpr};
    const double t[10] = {tppp, tqqq, trrr, tppq, tppr, tpqq, tqqr, tprr, tqrr, tpqr};
    return sum_3f1(three(d, t, {p1r, p1i}, {q1r, q1i}, {r1r, r1i}, {p2r, p2i}, {q2r, q2i}, {r2r, r2i})).i;
}

double disto3_f12_re(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i, double p2r, double p2i,
                     double q2r, double q2i, double r2r, double r2i)
{
    const double d[6] = {dpp, dqq, drr, dpq, dqr, dpr};
    // As in the one-variable form, the second set is used as given, so the caller conjugates P2,
    // Q2 and R2 for the difference frequency.
    return sum_f12(three(d, nullptr, {p1r, p1i}, {q1r, q1i}, {r1r, r1i}, {p2r, p2i}, {q2r, q2i}, {r2r, r2i})).r;
}
double disto3_f12_im(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i, double p2r, double p2i,
                     double q2r, double q2i, double r2r, double r2i)
{
    const double d[6] = {dpp, dqq, drr, dpq, dqr, dpr};
    return sum_f12(three(d, nullptr, {p1r, p1i}, {q1r, q1i}, {r1r, r1i}, {p2r, p2i}, {q2r, q2i}, {r2r, r2i})).i;
}

// The arguments go by record here, and the kernel only reads it, so one filled record can serve
// both this call and the imaginary one.
double disto3_2f12_re(const Disto2f12Args *args) { return three_2f12(args).r; }
double disto3_2f12_im(const Disto2f12Args *args) { return three_2f12(args).i; }
