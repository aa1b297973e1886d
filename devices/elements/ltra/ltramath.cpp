// The lossy line's numerical routines, kept apart from the device so that they can be checked
// against tables on their own.
#include "devices/elements/ltra/ltramath.h"

#include <cmath>

// Supplies the mathematics of the line's transient convolution: interpolation weights, integrals
// of straight segments, Bessel and error functions, and the coefficient series built from them.
// LTRArcCoeffs and LTRArlcCoeffs take each signal as straight between time points, which makes a
// coefficient the difference between two neighbouring slopes of an integrated response. Both walk
// from the newest point into the past and need strictly increasing time points that end before the
// present time. Nothing is remembered between calls; results leave through the pointers passed in.
int LTRAquadInterp(double t, double t1, double t2, double t3, double *w1, double *w2, double *w3)
{
    // Exact hits come first, so that a stored value is returned without rounding.
    if (t == t1) {
        *w1 = 1.0, *w2 = 0.0, *w3 = 0.0;
        return 0;
    }
    if (t == t2) {
        *w1 = 0.0, *w2 = 1.0, *w3 = 0.0;
        return 0;
    }
    if (t == t3) {
        *w1 = 0.0, *w2 = 0.0, *w3 = 1.0;
        return 0;
    }
    // Coincident times would divide by zero: 1 is returned and the weights stay unwritten. For t =
    // 1.5 and the times 0, 1, 2 the weights are -0.125, 0.75 and 0.375, which add up to 1.
    if (t2 - t1 == 0.0 || t3 - t2 == 0.0 || t1 - t3 == 0.0) return 1;
    *w1 = (t - t2) * (t - t3) / ((t1 - t2) * (t1 - t3));
    *w2 = (t - t1) * (t - t3) / ((t2 - t1) * (t2 - t3));
    *w3 = (t - t1) * (t - t2) / ((t3 - t1) * (t3 - t2));
    return 0;
}

// A time outside t1 to t2 extrapolates: t = 3 over the times 1 and 2 gives the weights -1 and 2.
// Equal times return 1 and leave the weights unwritten.
int LTRAlinInterp(double t, double t1, double t2, double *w1, double *w2)
{
    if (t1 == t2) return 1;
    if (t == t1) {
        *w1 = 1.0, *w2 = 0.0;
        return 0;
    }
    if (t == t2) {
        *w1 = 0.0, *w2 = 1.0;
        return 0;
    }
    *w2 = (t - t1) / (t2 - t1);
    *w1 = 1.0 - *w2;
    return 0;
}

// Integral from lo to hi of the line through (xLo, yLo) and (xHi, yHi). With y going from 1 to 3
// over 0 to 2 and these same limits it is 2 + 2 = 4. A segment without width counts as zero.
double LTRAintegLinear(double lo, double hi, double yLo, double yHi, double xLo, double xHi)
{
    if (xHi == xLo) return 0.0;
    const double m = (yHi - yLo) / (xHi - xLo);
    return (hi - lo) * yLo + 0.5 * m * ((hi - xLo) * (hi - xLo) - (lo - xLo) * (lo - xLo));
}

// Integrates the line twice: the inner integral runs from a to x, the outer one takes x from lo to
// hi. For y from 1 to 3 over 0 to 2 with a = 0 the result is 0.5 (4 + 8/3) = 10/3.
double LTRAintegQuadratic(double lo, double hi, double a, double yLo, double yHi, double xLo, double xHi)
{
    if (xHi == xLo) return 0.0;
    const double m = (yHi - yLo) / (xHi - xLo);
    const double cube = ((hi - xLo) * (hi - xLo) * (hi - xLo) - (lo - xLo) * (lo - xLo) * (lo - xLo)) / 3.0;
    return 0.5 * (yLo * ((hi - a) * (hi - a) - (lo - a) * (lo - a)) + m * (cube - (hi - lo) * (a - xLo) * (a - xLo)));
}

// e^|x| as a power of two, as the tables' users compute it.
static double exp_abs(double ax)
{
    return std::pow(2.0, ax * 1.4426950408889634);
}

// Horner's scheme from the highest coefficient down; c[0] is the constant term and the result at x
// = 0.
static double poly(const double *c, int count, double x)
{
    double sum = 0.0;
    for (int k = count - 1; k >= 0; k--) sum = sum * x + c[k];
    return sum;
}

// The polynomial approximations of the modified Bessel functions below and above |x| = 3.75.
static const double i0_small[] = {1.0, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813};
static const double i0_large[] = {0.39894228, 0.01328592, 0.00225319, -0.00157565, 0.00916281,
                                  -0.02057706, 0.02635537, -0.01647633, 0.00392377};
static const double i1_small[] = {0.5, 0.87890594, 0.51498869, 0.15084934, 0.02658733, 0.00301532, 0.00032411};
static const double i1_large[] = {0.39894228, -0.03988024, -0.00362018, 0.00163801, -0.01031555,
                                  0.02282967, -0.02895312, 0.01787654, -0.00420059};

// Above the limit the polynomial runs in 3.75 / |x|, which stays at or below 1, and the
// exponential growth is a factor of its own.
double LTRAbessI0(double x)
{
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return poly(i0_small, 7, y);
    }
    return exp_abs(ax) / std::sqrt(ax) * poly(i0_large, 9, 3.75 / ax);
}

// An odd function: computed for |x|, with the sign put back at the end.
double LTRAbessI1(double x)
{
    const double ax = std::fabs(x);
    double value;
    if (ax < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        value = ax * poly(i1_small, 7, y);
    } else {
        value = exp_abs(ax) / std::sqrt(ax) * poly(i1_large, 9, 3.75 / ax);
    }
    return x < 0.0 ? -value : value;
}

// Leaving the factor |x| out of the small branch gives 0.5 at x = 0 without a division. The
// quotient is even, so no sign is restored.
double LTRAbessI1xOverX(double x)
{
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return poly(i1_small, 7, y);
    }
    return exp_abs(ax) / (ax * std::sqrt(ax)) * poly(i1_large, 9, 3.75 / ax);
}

// An approximation for x of zero or more, which holds for the RC routine's square roots. At x = 0
// the sum is 1 and the result 0.
double LTRAerf(double x)
{
    static const double a[] = {0.0705230784, 0.0422820123, 0.0092705272, 0.0001520143, 0.0002765672, 0.0000430638};
    double sum = 1.0, power = 1.0;
    for (double coefficient : a) {
        power *= x;
        sum += coefficient * power;
    }
    double p16 = sum;
    for (int k = 0; k < 4; k++) p16 *= p16;  // the 16th power
    return 1.0 - 1.0 / p16;
}

// Zero before the delay T, since nothing can arrive earlier. At x = T the Bessel argument vanishes
// and I1(u) / u takes its limit 0.5.
double LTRArlcTail(double x, double T, double alpha, double beta)
{
    if (alpha == 0.0 || x < T) return 0.0;
    const double u = x == T ? 0.0 : alpha * std::sqrt(x * x - T * T);
    const double i1OverU = u == 0.0 ? 0.5 : LTRAbessI1xOverX(u);
    return alpha * alpha * T * std::exp(-beta * x) * i1OverU;
}

// Compares areas under |y|: two trapezoids through the middle point against one that skips it. For
// (0,0), (1,1), (2,2) the areas 0.5 + 1.5 match 2. With the middle raised to 2 they are 1 + 2
// against 2, off by 1. The comparison is strict, so with both tolerances zero no point passes.
int LTRAlineCheck(double x1, double y1, double x2, double y2, double x3, double y3, double reltol,
                  double abstol)
{
    const double a1 = (std::fabs(y1) + std::fabs(y2)) * std::fabs(x2 - x1) / 2.0;
    const double a2 = (std::fabs(y2) + std::fabs(y3)) * std::fabs(x3 - x2) / 2.0;
    const double a = (std::fabs(y1) + std::fabs(y3)) * std::fabs(x3 - x1) / 2.0;
    return std::fabs(a - a2 - a1) < (a1 + a2) * reltol + abstol ? 1 : 0;
}

namespace {

// One coefficient series: stores h[i] = D(i) - D(i+1) until a stored value falls to the cut-off.
struct Series {
    double *h;
    double previous;  // D(i + 1)
    double cutoff;
    bool running = true;
    bool strictBelow;  // the RC series stop below the cut-off, the RLC ones at it
    void store(int i, double d)
    {
        // Entries past the cut-off must still be written, as the arrays hold coefficients of
        // earlier steps that the convolution would otherwise add.
        if (!running) {
            h[i] = 0.0;
            return;
        }
        h[i] = d - previous;
        previous = d;
        const double mag = std::fabs(h[i]);
        // With a cut-off of 0 the strict test never ends a series, while the other ends it at the
        // first exact zero.
        if (strictBelow ? mag < cutoff : mag <= cutoff) running = false;
    }
};

// The RC line's three ramp functions at x, with a = r c len^2 and k = c / r.
struct RcRamps {
    double a, k;
    double g1(double x) const { return std::sqrt(1.2732395447351628 * k * x); }
    // E(x) and e^(-a / 4x), evaluated once per interval end
    void tail(double x, double *e, double *expTerm) const
    {
        // From 100 on the complement of the error function is negligible and is set to zero
        // outright.
        const double arg = a / (4.0 * x);
        *e = arg < 100.0 ? 1.0 - LTRAerf(std::sqrt(arg)) : 0.0;
        *expTerm = std::exp(-arg);
    }
    double g2(double x, double e, double expTerm) const
    {
        return x == 0.0 ? 0.0 : (x + a / 2.0) * e - std::sqrt(x * a * 0.3183098861837907) * expTerm;
    }
    double g3(double x, double e, double expTerm) const
    {
        return x == 0.0 ? 0.0 : (2.0 * std::sqrt(x * 0.3183098861837907) * expTerm - std::sqrt(a) * e) * std::sqrt(k);
    }
};

}  // namespace

// The first coefficients belong to the open interval from t[n] to the present time, and their
// slopes start the three series as D(n + 1). Each older interval contributes its ramp's rise
// divided by its length.
void LTRArcCoeffs(double *h1First, double *h2First, double *h3First, double *h1, double *h2, double *h3,
                  int, double cByR, double rclsqr, double time, const double *t, int n, double cutTolerance)
{
    const RcRamps ramps{rclsqr, cByR};
    const double h = time - t[n];
    double e = 0, ex = 0;
    ramps.tail(h, &e, &ex);
    double g1 = ramps.g1(h), g2 = ramps.g2(h, e, ex), g3 = ramps.g3(h, e, ex);
    *h1First = g1 / h;
    *h2First = g2 / h;
    *h3First = g3 / h;
    Series s1{h1, *h1First, std::fabs(*h1First * cutTolerance), true, true};
    Series s2{h2, *h2First, std::fabs(*h2First * cutTolerance), true, true};
    Series s3{h3, *h3First, std::fabs(*h3First * cutTolerance), true, true};
    for (int i = n; i >= 1; i--) {
        const double hi = time - t[i - 1], delta = t[i] - t[i - 1];
        const double g1hi = ramps.g1(hi);
        s1.store(i, (g1hi - g1) / delta);
        g1 = g1hi;
        // Both far-end functions use the same tail terms, so these are computed while at least one
        // series runs. A stopped series never restarts, so g2 and g3 may then stay behind.
        if (s2.running || s3.running) {
            ramps.tail(hi, &e, &ex);
            const double g2hi = ramps.g2(hi, e, ex), g3hi = ramps.g3(hi, e, ex);
            s2.store(i, (g2hi - g2) / delta);
            s3.store(i, (g3hi - g3) / delta);
            g2 = g2hi;
            g3 = g3hi;
        } else {
            h2[i] = h3[i] = 0.0;
        }
    }
}

namespace {

struct RlcResponses {
    double T, alpha, beta;
    double g1(double x) const
    {
        if (beta == 0.0) return x;
        if (x == 0.0) return 0.0;
        const double bx = beta * x;
        return ((LTRAbessI0(bx) + LTRAbessI1(bx)) * std::exp(-bx) - 1.0) * x;
    }
    double g2(double x) const { return LTRArlcTail(x, T, alpha, beta); }
    double g3(double x) const
    {
        // Taking off e^(-beta T) lets the function start from zero at x = T, where I0 is 1.
        if (x <= T || beta == 0.0) return 0.0;
        return LTRAbessI0(alpha * std::sqrt(x * x - T * T)) * std::exp(-beta * x) - std::exp(-beta * T);
    }
};

}  // namespace

// h2 and h3 are written from auxIndex down only. Entries above it can be left from earlier steps,
// so the caller's convolution has to start at the index returned here.
void LTRArlcCoeffs(double *h1First, double *h2First, double *h3First, double *h1, double *h2, double *h3,
                   int, double T, double alpha, double beta, double time, const double *t, int n,
                   double cutTolerance, int *auxIndex)
{
    int aux;
    if (T == 0.0) {
        aux = n;
    } else if (time - T <= 0.0) {
        aux = 0;
    } else {
        aux = 0;
        for (int i = n; i >= 0; i--) {
            // A point exactly one delay back would give the delay's segment no length and a
            // division by zero, so the next older one is taken. With points 0, 1, 2, 3 and time 4,
            // T = 2 meets point 2 and gives aux 1; T = 2.5 gives aux 1 through the test below.
            if (time - t[i] == T) {
                aux = i - 1;
                break;
            }
            if (time - t[i] > T) {
                aux = i;
                break;
            }
        }
    }
    *auxIndex = aux;

    const RlcResponses g{T, alpha, beta};
    double hPrime = 0.0, g2Start = 0.0, g2End = 0.0, g3End = 0.0;
    // The far-end responses begin at the delay, so the first segment runs from T to hPrime. With
    // aux 0 both first coefficients are zero and the loop over h2 and h3 does not run.
    if (aux != 0) {
        hPrime = time - t[aux];
        const double deltaPrime = hPrime - T;
        g2Start = g.g2(T);
        g2End = g.g2(hPrime);
        g3End = g.g3(hPrime);
        *h2First = LTRAintegQuadratic(T, hPrime, T, g2Start, g2End, T, hPrime) / deltaPrime;
        *h3First = LTRAintegLinear(T, hPrime, 0.0, g3End, T, hPrime) / deltaPrime;
    } else {
        *h2First = *h3First = 0.0;
    }

    const double h = time - t[n];
    double g1Lo = g.g1(h);
    *h1First = g1Lo / h;
    Series s1{h1, *h1First, std::fabs(*h1First * cutTolerance), true, false};
    // The near end reacts to its own voltage without delay, so this series covers all intervals
    // from the newest on.
    for (int i = n; i >= 1; i--) {
        const double hi = time - t[i - 1];
        const double g1Hi = g.g1(hi);
        s1.store(i, (g1Hi - g1Lo) / (t[i] - t[i - 1]));
        g1Lo = g1Hi;
    }

    Series s2{h2, *h2First, std::fabs(*h2First * cutTolerance), true, false};
    Series s3{h3, *h3First, std::fabs(*h3First * cutTolerance), true, false};
    // the previous step's pair of g2 values, starting with the delay's segment
    double prevStart = g2Start, prevEnd = g2End;
    for (int i = aux; i >= 1; i--) {
        const double lo = time - t[i], hi = time - t[i - 1], delta = t[i] - t[i - 1];
        const double prevLo = i == n ? 0.0 : time - t[i + 1], prevHi = lo;
        const double g2Hi = g.g2(hi), g3Hi = g.g3(hi);
        if (s2.running) {
            const double d2 = LTRAintegQuadratic(lo, hi, lo, prevEnd, g2Hi, lo, hi) / delta;
            // d2 starts its inner integral at lo and so leaves out the area under g2 before it. In
            // the difference of two neighbouring slopes only the previous interval's area remains
            // of that, and the linear integral adds it. Because of this extra term the series
            // cannot use store(): previous must hold d2 alone.
            h2[i] = d2 - s2.previous + LTRAintegLinear(prevLo, prevHi, prevStart, prevEnd, prevLo, prevHi);
            s2.previous = d2;
            if (std::fabs(h2[i]) <= s2.cutoff) s2.running = false;
        } else {
            h2[i] = 0.0;
        }
        s3.store(i, LTRAintegLinear(lo, hi, g3End, g3Hi, lo, hi) / delta);
        // The far limit of this interval is the near limit of the next older one, so each response
        // is evaluated once per time point.
        prevStart = prevEnd;
        prevEnd = g2Hi;
        g3End = g3Hi;
    }
}
