// The pole-zero root search. The poles are the roots of the determinant of the pole-zero
// matrix, the zeros those of the same matrix with the drive in place of the output column; both
// determinants are polynomials in s with real coefficients. Their degree comes from the slope of
// log|det| far out, then Muller's method finds that many roots one by one on the determinant
// divided by the roots already found. Determinants are kept as mantissa and binary exponent, so
// large circuits and large trial frequencies neither overflow nor underflow.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "base/vtmem.h"
#include "kernel/cktnewton.h"
#include "kernel/mifinfo.h"
#include "kernel/pzdefs.h"
#include "kernel/smpdefs.h"

namespace {

using Complex = std::complex<double>;

constexpr double LN2 = 0.69314718055994530942;
constexpr double LN10 = 2.30258509299404568402;

// m x 2^e; m is zero for an exact zero.
struct Scaled {
    Complex m;
    int e = 0;
};

Scaled normalised(Complex m, int e)
{
    const double big = std::max(std::fabs(m.real()), std::fabs(m.imag()));
    if (big == 0.0 || !std::isfinite(big))
        return {m, e};
    int shift;
    std::frexp(big, &shift);
    return {Complex(std::ldexp(m.real(), -shift), std::ldexp(m.imag(), -shift)), e + shift};
}

bool is_zero(const Scaled &v)
{
    return v.m == Complex(0.0, 0.0);
}

double log_abs(const Scaled &v)
{
    return std::log(std::abs(v.m)) + v.e * LN2;
}

// a / b as a plain number; exponents far apart are clamped so the result stays finite.
Complex ratio(const Scaled &a, const Scaled &b)
{
    const Complex q = a.m / b.m;
    const int shift = std::clamp(a.e - b.e, -900, 900);
    return {std::ldexp(q.real(), shift), std::ldexp(q.imag(), shift)};
}

struct Root {
    Complex value;   // imaginary part >= 0; a nonzero one stands for the conjugate pair too
    int multiplicity;
};

// Iteration bounds: a root that takes longer is not trusted.
constexpr int MULLER_LIMIT = 200;
constexpr int START_ATTEMPTS = 8;
// Relative step at which an iterate counts as converged, and the looser one accepted when the
// determinant's own rounding keeps the last steps from shrinking further.
constexpr double STEP_TOL = 1e-12;
constexpr double NOISE_TOL = 1e-8;
// Roots closer than this (relative) to a found one are the same root once more.
constexpr double SAME_ROOT = 1e-5;
// A root whose imaginary part is this small against its magnitude is real.
constexpr double REAL_TOL = 1e-6;
// Below this magnitude a root is zero: no circuit resolves a frequency that low.
constexpr double ZERO_FLOOR = 1e-12;

class Search {
public:
    Search(SimCircuit *ckt, PZJob *job, bool kindZeros) : ckt(ckt), job(job), kindZeros(kindZeros) {}

    ErrorCode run(std::vector<Root> *out);

private:
    SimCircuit *ckt;
    PZJob *job;
    bool kindZeros;
    std::vector<double *> moveFrom, moveTo;   // the solution column's cells and their balance cells
    std::vector<Root> roots;
    ErrorCode failure = OK;                   // a load or factorisation error other than singular
    double scale = 1.0;                       // typical root magnitude, for the first starts

    ErrorCode prepare();
    bool determinant(Complex s, Scaled *out);
    bool deflated(Complex s, Scaled *out);
    struct Survey {
        bool singular = false;   // at every radius
        int degree = -1;
        int atZero = 0;
        double leadingLog = 0.0;
        double scale = 1.0;
    };
    bool survey(Survey *out);
    bool muller(Complex x0, Complex x1, Complex x2, bool deflate, int limit, Complex *root);
    int local_multiplicity(Complex at);
    int counted() const;
};

ErrorCode Search::prepare()
{
    const int solution = job->solutionColumn;
    const int balance = job->balanceColumn;
    if (solution == 0)
        return OK;
    std::vector<int> rows;
    smp_column_rows(ckt->matrix, solution, &rows);
    for (int row : rows) {
        if (row == 0)
            continue;
        double *from = smp_element(ckt->matrix, row, solution);
        double *to = balance ? smp_element(ckt->matrix, row, balance) : nullptr;
        if (!from || (balance && !to))
            return E_NOMEM;
        moveFrom.push_back(from);
        moveTo.push_back(to);
    }
    return OK;
}

// The determinant of the pole-zero matrix at s. False when a load or the factorisation failed
// for another reason than a singular matrix (whose determinant is an exact zero).
bool Search::determinant(Complex s, Scaled *out)
{
    SparseMatrix *matrix = ckt->matrix;
    smp_clear_complex(matrix);
    ParmComplex at{s.real(), s.imag()};
    const int count = ckt_type_count(ckt);
    for (int t = 0; t < count; t++) {
        DeviceType *type = DEVices[t];
        if (!type || !type->pzLoad || !ckt->modelLists[t])
            continue;
        ErrorCode error = type->pzLoad(ckt->modelLists[t], ckt, &at);
        if (error) {
            failure = error;
            return false;
        }
    }
    EnhCktData *enh = ckt->enh;
    if (enh && enh->shuntOn && enh->shuntList)
        for (int k = 0; k < enh->shuntCount; k++)
            if (enh->shuntList[k])
                *enh->shuntList[k] += enh->shuntConductance;
    // The output's two voltages are one unknown: its column joins the balance column and gives
    // way to the drive, a unit current into one input node and out of the other.
    for (size_t k = 0; k < moveFrom.size(); k++) {
        if (moveTo[k]) {
            moveTo[k][0] += moveFrom[k][0];
            moveTo[k][1] += moveFrom[k][1];
        }
        moveFrom[k][0] = moveFrom[k][1] = 0.0;
    }
    if (job->drive1) {
        job->drive1[0] = 1.0;
        job->drive1[1] = 0.0;
    }
    if (job->drive2) {
        job->drive2[0] = -1.0;
        job->drive2[1] = 0.0;
    }
    // a fresh pivot order at every point: one order does not suit s from 0 to far out
    int swaps = 0;
    ErrorCode error = smp_reorder_complex(ckt, matrix, ckt->pivotAbsTol, ckt->pivotRelTol, &swaps);
    if (error == E_SINGULAR) {
        *out = Scaled{};
        return true;
    }
    if (error) {
        failure = error;
        return false;
    }
    double re, im;
    int exponent;
    smp_determinant(matrix, &re, &im, &exponent);
    *out = normalised(Complex(re, im), exponent);
    return true;
}

// The determinant divided by (s - r) for every root found, conjugates included.
bool Search::deflated(Complex s, Scaled *out)
{
    if (!determinant(s, out))
        return false;
    if (is_zero(*out))
        return true;
    for (const Root &r : roots) {
        for (int k = 0; k < r.multiplicity; k++) {
            *out = normalised(out->m / (s - r.value), out->e);
            if (r.value.imag() != 0.0)
                *out = normalised(out->m / (s - std::conj(r.value)), out->e);
        }
    }
    return true;
}

// log|det| on circles of radius 10^k grows by n per decade, n the number of roots inside the
// circle, wherever the circle keeps clear of root magnitudes. The highest such plateau counts
// all finite roots (far out the determinant drowns in rounding and settles nowhere); a plateau
// at the lowest radius counts the roots at 0. False when no plateau shows.
bool Search::survey(Survey *out)
{
    constexpr int LOW = -12, HIGH = 24, N = HIGH - LOW + 1;
    const Complex direction = std::polar(1.0, 2.0);
    double logs[N];
    bool usable[N];
    bool any = false;
    for (int k = 0; k < N; k++) {
        Scaled v;
        if (!determinant(direction * std::pow(10.0, LOW + k), &v))
            return false;
        usable[k] = !is_zero(v);
        logs[k] = usable[k] ? log_abs(v) : 0.0;
        any = any || usable[k];
    }
    out->singular = !any;
    // settled at k: three slopes from k on agree on one whole number
    auto settled = [&](int k, double *whole) {
        if (k + 3 >= N)
            return false;
        for (int j = k; j <= k + 3; j++)
            if (!usable[j])
                return false;
        *whole = std::round((logs[k + 1] - logs[k]) / LN10);
        for (int j = k; j < k + 3; j++)
            if (std::fabs((logs[j + 1] - logs[j]) / LN10 - *whole) > 0.05)
                return false;
        return *whole >= 0.0;
    };
    out->degree = -1;
    double whole = 0.0;
    for (int k = N - 4; k >= 0; k--)
        if (settled(k, &whole)) {
            out->degree = (int)whole;
            out->leadingLog = logs[k] - whole * (LOW + k) * LN10;
            break;
        }
    if (out->degree < 0)
        return true;
    out->atZero = 0;
    double lowLog = 0.0;
    bool lowKnown = false;
    if (settled(0, &whole) && (int)whole <= out->degree) {
        out->atZero = (int)whole;
        lowLog = logs[0] - whole * LOW * LN10;
        lowKnown = true;
    }
    // the product of the other roots gives their typical size
    out->scale = 1.0;
    const int others = out->degree - out->atZero;
    if (lowKnown && others > 0) {
        const double typical = std::exp((lowLog - out->leadingLog) / others);
        if (std::isfinite(typical) && typical > 0.0)
            out->scale = typical;
    }
    return true;
}

// Muller's method from three points, on the deflated or the plain determinant.
bool Search::muller(Complex x0, Complex x1, Complex x2, bool deflate, int limit, Complex *root)
{
    auto value = [&](Complex &x, Scaled *v) {
        // a found root is a pole of the deflated determinant: step off it
        for (const Root &r : roots)
            if (deflate && (x == r.value || x == std::conj(r.value)))
                x += Complex(std::max(std::abs(x), ZERO_FLOOR) * 1e-7, 0.0);
        return deflate ? deflated(x, v) : determinant(x, v);
    };
    Scaled f0, f1, f2;
    if (!value(x0, &f0) || !value(x1, &f1) || !value(x2, &f2))
        return false;
    for (const auto &[x, f] : {std::pair{x0, f0}, std::pair{x1, f1}, std::pair{x2, f2}})
        if (is_zero(f)) {
            *root = x;
            return true;
        }
    double lastRelative = 1.0;
    for (int iteration = 0; iteration < limit; iteration++) {
        // the parabola through the three points, divided through by f2
        const Complex q0 = ratio(f0, f2), q1 = ratio(f1, f2);
        const Complex h1 = x1 - x0, h2 = x2 - x1;
        if (h1 == Complex(0.0) || h2 == Complex(0.0) || h1 + h2 == Complex(0.0))
            return false;
        const Complex d1 = (q1 - q0) / h1, d2 = (1.0 - q1) / h2;
        const Complex a = (d2 - d1) / (h1 + h2);
        const Complex b = a * h2 + d2;
        const Complex disc = std::sqrt(b * b - 4.0 * a);
        const Complex den = std::abs(b + disc) >= std::abs(b - disc) ? b + disc : b - disc;
        Complex dx = den != Complex(0.0) ? -2.0 / den : Complex(std::abs(h2) + std::abs(x2), 0.0);
        if (!std::isfinite(dx.real()) || !std::isfinite(dx.imag()))
            return false;

        Complex x3 = x2 + dx;
        Scaled f3;
        if (!value(x3, &f3))
            return false;
        // a step that makes the value much worse is halved a few times
        for (int k = 0; k < 8 && !is_zero(f3) && log_abs(f3) > log_abs(f2) + std::log(100.0); k++) {
            dx *= 0.5;
            x3 = x2 + dx;
            if (!value(x3, &f3))
                return false;
        }
        if (is_zero(f3) || std::abs(x3) < ZERO_FLOOR) {
            *root = std::abs(x3) < ZERO_FLOOR ? Complex(0.0) : x3;
            return true;
        }
        const double relative = std::abs(dx) / std::abs(x3);
        if (relative <= STEP_TOL || (relative <= NOISE_TOL && lastRelative <= NOISE_TOL)) {
            *root = x3;
            return true;
        }
        lastRelative = relative;
        x0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = f2;
        x2 = x3;
        f2 = f3;
    }
    if (lastRelative <= NOISE_TOL) {
        *root = x2;
        return true;
    }
    return false;
}

// The multiplicity the plain determinant shows at a point: |det| grows as distance^m.
int Search::local_multiplicity(Complex at)
{
    const double reach = std::max(std::abs(at), scale);
    const Complex direction = std::polar(1.0, 0.7);
    Scaled nearer, farther;
    if (!determinant(at + direction * (reach * 1e-4), &nearer) ||
        !determinant(at + direction * (reach * 1e-3), &farther) || is_zero(nearer) || is_zero(farther))
        return 0;
    return (int)std::lround((log_abs(farther) - log_abs(nearer)) / LN10);
}

int Search::counted() const
{
    int n = 0;
    for (const Root &r : roots)
        n += r.multiplicity * (r.value.imag() != 0.0 ? 2 : 1);
    return n;
}

ErrorCode Search::run(std::vector<Root> *out)
{
    ErrorCode error = prepare();
    if (error)
        return error;
    Survey found;
    if (!survey(&found))
        return failure;
    if (found.singular) {
        // for zeros: the output does not follow the input; for poles: no solution anywhere
        ckt_set_pending_message(kindZeros ? "Transfer function is zero at every frequency"
                                                                 : "Pole-zero matrix is singular at every frequency");
        return E_SINGULAR;
    }
    if (found.degree < 0) {
        ckt_set_pending_message("No convergence in pole-zero search");
        return E_ITERLIM;
    }
    const int wanted = found.degree;
    scale = found.scale;
    if (found.atZero > 0)
        roots.push_back({Complex(0.0), found.atZero});

    double reach = scale * 1e-3;
    while (counted() < wanted) {
        bool added = false;
        for (int attempt = 0; attempt < START_ATTEMPTS && !added; attempt++) {
            // start on the positive real axis, away from the stable roots found so far, then
            // turn the starts and widen them
            const Complex u = std::polar(reach * std::pow(3.0, attempt / 2), attempt * 0.9);
            Complex x;
            if (!muller(0.9 * u, 1.1 * u, u, true, MULLER_LIMIT, &x)) {
                if (failure)
                    return failure;
                continue;
            }
            // polish on the plain determinant; keep the result only if it stayed near
            Complex polished;
            if (x != Complex(0.0) &&
                muller(x * (1.0 + 1e-6), x * Complex(1.0 - 1e-6, 1e-6), x, false, 30, &polished) &&
                std::abs(polished - x) <= 1e-4 * std::abs(x))
                x = polished;
            if (failure)
                return failure;
            if (std::fabs(x.imag()) <= REAL_TOL * std::abs(x))
                x.imag(0.0);
            if (std::fabs(x.real()) <= 1e-10 * std::abs(x))
                x.real(0.0);   // on the imaginary axis: what is left is rounding
            if (x.imag() < 0.0)
                x = std::conj(x);

            Root *same = nullptr;
            for (Root &r : roots)
                if (std::abs(x - r.value) <= SAME_ROOT * std::max(std::abs(r.value), scale))
                    same = &r;
            if (same) {
                // a found root again: either a repeated root or the rounding left by deflation
                if (local_multiplicity(same->value) <= same->multiplicity)
                    continue;
                same->multiplicity++;
            } else {
                roots.push_back({x, 1});
            }
            added = true;
            if (std::abs(x) > 0.0)
                reach = 0.5 * std::abs(x);
        }
        if (!added) {
            if (failure)
                return failure;
            ckt_set_pending_message("No convergence in pole-zero search");
            return E_ITERLIM;
        }
    }
    if (counted() != wanted) {
        ckt_set_pending_message("No convergence in pole-zero search");
        return E_ITERLIM;
    }
    *out = roots;
    return OK;
}

}  // namespace

ErrorCode pz_find_roots(SimCircuit *ckt, int kind)
{
    PZJob *job = (PZJob *)ckt->curJob;
    // the set-up put fresh states and solution vectors in place: solve the operating point
    // again and leave its small-signal values in the states, as the AC analysis does
    // code models solve it as a DC analysis; the set-up's analysis state returns after
    const int32_t kind0 = g_mif_info.analysisKind;
    g_mif_info.analysisInit = 1;
    g_mif_info.analysisKind = 0;
    const uint32_t uic = ckt->mode & MODE_UIC;
    ErrorCode error = ckt_op(ckt, MODE_DCOP | MODE_INITJCT | uic, MODE_DCOP | MODE_INITFLOAT | uic, ckt->dcMaxIter);
    if (error)
        return error;
    ckt->mode = MODE_DCOP | MODE_INITSMSIG | uic;
    error = ckt_load(ckt);
    g_mif_info.analysisInit = 0;
    g_mif_info.analysisKind = kind0;
    if (error)
        return error;

    std::vector<Root> roots;
    Search search(ckt, job, kind == PZ_ZEROS);
    error = search.run(&roots);
    if (error)
        return error;

    std::sort(roots.begin(), roots.end(), [](const Root &a, const Root &b) {
        if (std::abs(a.value) != std::abs(b.value))
            return std::abs(a.value) < std::abs(b.value);
        return a.value.imag() < b.value.imag();
    });
    PoleZero **list = kind == PZ_POLES ? &job->poles : &job->zeros;
    int32_t *count = kind == PZ_POLES ? &job->poleCount : &job->zeroCount;
    PoleZero **tail = list;
    while (*tail)
        tail = &(*tail)->next;
    for (const Root &r : roots) {
        auto *entry = (PoleZero *)vtmem_calloc(1, sizeof(PoleZero));
        if (!entry)
            return E_NOMEM;
        entry->real = r.value.real();
        entry->imag = r.value.imag();
        entry->multiplicity = r.multiplicity;
        *tail = entry;
        tail = &entry->next;
        *count += r.multiplicity * (r.value.imag() != 0.0 ? 2 : 1);
    }
    return OK;
}
