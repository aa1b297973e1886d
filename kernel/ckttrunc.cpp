// Truncation-error control: the step a charge's local error allows, the step limit of all device
// types, and the random step variation with its own generator.
#include <cmath>
#include <limits>

#include "kernel/cktdefs.h"
#include "kernel/cktinteg.h"

TruncPass ckt_trunc_pass;

// One generator for every build, so that runs with a random step variation repeat exactly.
static uint32_t rand_state = 17;

void ckt_srand(uint32_t seed)
{
    rand_state = seed;
}

int ckt_rand()
{
    rand_state = rand_state * 1103515245u + 12345u;
    return (int)((rand_state >> 16) & 0x7fff);
}

static const double trap_error[] = {0.5, 0.08333333333};
static const double gear_error[] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};

namespace {

// What the local error of every charge in a step shares: the error constant and, for each pass
// of the divided differences, the spans of the past points it divides by.
struct StepWeights {
    const SimCircuit *ckt;  // the circuit they were made for, while its truncation pass runs
    int order;
    double constant;
    double span[CKT_MAX_ORDER + 1][CKT_MAX_ORDER + 1];  // [pass j][i], i <= j
    double inverse[CKT_MAX_ORDER + 1][CKT_MAX_ORDER + 1];  // their reciprocals
    // Within the pass: the step no charge's limit can lower the pass's result from (the pass
    // ends at the smaller of its limit and twice the step).
    double cap;
};

StepWeights step_weights;

ErrorCode make_weights(const SimCircuit *ckt, StepWeights *sw)
{
    int order = ckt->order;
    if (ckt->method == 1 && order >= 1 && order <= 2)
        sw->constant = trap_error[order - 1];
    else if (ckt->method == 2 && order >= 1 && order <= CKT_MAX_ORDER)
        sw->constant = gear_error[order - 1];
    else
        return E_ORDER;
    sw->order = order;
    sw->cap = std::numeric_limits<double>::infinity();
    double w[CKT_MAX_STATES];
    for (int i = 0; i <= order; i++)
        w[i] = ckt->oldDelta[i];
    for (int j = order; j >= 0; j--) {
        for (int i = 0; i <= j; i++) {
            sw->span[j][i] = w[i];
            sw->inverse[j][i] = 1.0 / w[i];
        }
        for (int i = 0; i < j; i++)
            w[i] = ckt->oldDelta[i] + w[i + 1];
    }
    return OK;
}

// std::fmax and std::fmin, NaN operands included, for operands that are never zeros of opposite
// signs; inline, where the library's are calls.
inline double larger(double a, double b)
{
    return a < b || a != a ? b : a;
}
inline double smaller(double a, double b)
{
    return b < a || a != a ? b : a;
}

// True when the charge's step is surely no shorter than the step given, so that the step stays
// as it is. Reciprocals stand in for the divisions, and a bound on the difference that makes,
// from the same differences taken of the magnitudes, for their rounding; whatever is near the
// step, not finite or out of range is left to the exact computation. Fixed is the order when
// it is known here (the loops then unroll), 0 when the weights give it.
template <int fixed>
bool surely_not_shorter(const StepWeights *sw, const SimCircuit *ckt, int q, double tol,
                        double step)
{
    if (!(step > 0.0 && step < 1e30))
        return false;
    double *const *s = ckt->states;
    const int order = fixed > 0 ? fixed : sw->order;
    double dd[CKT_MAX_STATES], mag[CKT_MAX_STATES];
    dd[0] = s[0][q];
    mag[0] = std::fabs(dd[0]);
    for (int i = 1; i <= order + 1; i++) {
        dd[i] = s[i][q];
        mag[i] = std::fabs(dd[i]);
    }
    for (int j = order; j >= 0; j--)
        for (int i = 0; i <= j; i++) {
            dd[i] = (dd[i] - dd[i + 1]) * sw->inverse[j][i];
            mag[i] = (mag[i] + mag[i + 1]) * sw->inverse[j][i];
        }
    if (!(mag[0] < 1e290) || (mag[0] != 0.0 && mag[0] < 1e-290))
        return false;
    // Each pass rounds three times at most (difference, reciprocal, product), so either result is
    // within 21 roundings, 2.4e-15, of the magnitudes' differences from the true difference.
    double error = larger((std::fabs(dd[0]) + 1e-14 * mag[0]) * sw->constant, ckt->abstol);
    double power = step;
    for (int k = 1; k < order; k++)
        power *= step;
    // exp and log of higher orders round less tightly than a square root
    double margin = order > 2 ? 1e-9 : 1e-11;
    double bound = power * error * (1.0 + margin);
    return bound > 1e-290 && bound < 1e290 && ckt->trtol * tol >= bound;
}

// The bound at the weights' order: the orders of the trapezoidal method on their own.
bool surely_not_shorter_any(const StepWeights *sw, const SimCircuit *ckt, int q, double tol,
                            double step)
{
    switch (sw->order) {
    case 1: return surely_not_shorter<1>(sw, ckt, q, tol, step);
    case 2: return surely_not_shorter<2>(sw, ckt, q, tol, step);
    default: return surely_not_shorter<0>(sw, ckt, q, tol, step);
    }
}

// The tolerance of a charge from its present and last charge and current.
inline double charge_tolerance(const SimCircuit *ckt, double q0, double q1, double i0, double i1)
{
    double currentTol = ckt->reltol * larger(std::fabs(i0), std::fabs(i1)) + ckt->abstol;
    double chargeTol = ckt->reltol * larger(larger(std::fabs(q0), std::fabs(q1)), ckt->chgtol) / ckt->delta;
    return larger(currentTol, chargeTol);
}

// The step a charge allows from its tolerance and its highest divided difference.
inline double allowed_step(const StepWeights *sw, const SimCircuit *ckt, double tol, double dd)
{
    double del = larger(std::fabs(dd) * sw->constant, ckt->abstol);
    del = ckt->trtol * tol / del;
    if (sw->order == 2)
        del = std::sqrt(del);
    else if (sw->order > 2)
        del = std::exp(std::log(del) / sw->order);
    return del;
}

}  // namespace

ErrorCode ckt_trunc_error(int q, SimCircuit *ckt, double *timeStep)
{
    StepWeights local;
    const StepWeights *sw = &step_weights;
    if (step_weights.ckt != ckt) {
        ErrorCode error = make_weights(ckt, &local);
        if (error)
            return error;
        sw = &local;
    }
    int order = sw->order;
    double **s = ckt->states;
    if (!s[order + 1])
        return E_ORDER;
    bool jitter = !ckt->atBreak && ckt->ranTime != 0;

    double tol = charge_tolerance(ckt, s[0][q], s[1][q], s[0][q + 1], s[1][q + 1]);
    // a step not a number is left to the exact computation
    double quick = *timeStep > sw->cap ? sw->cap : *timeStep;
    if (!jitter && surely_not_shorter_any(sw, ckt, q, tol, quick))
        return OK;

    // divided differences of the last order + 2 charges; those of charges that were all zero are
    // zero (charges far from any activity, whose steps all come out the same)
    double dd[CKT_MAX_STATES];
    dd[0] = s[0][q];
    bool zero = dd[0] == 0.0;
    for (int i = 1; i <= order + 1; i++) {
        dd[i] = s[i][q];
        zero = zero && dd[i] == 0.0;
    }
    if (!zero) {
        for (int j = order; j >= 0; j--)
            for (int i = 0; i <= j; i++)
                dd[i] = (dd[i] - dd[i + 1]) / sw->span[j][i];
    }

    double step = smaller(*timeStep, allowed_step(sw, ckt, tol, dd[0]));
    if (jitter)
        step *= 1.0 - ((double)ckt_rand() / CKT_RAND_MAX) * ckt->ranTime;
    *timeStep = step;
    return OK;
}

double ckt_trunc_jitter(double x, double y, double z)
{
    double sum = 0;
    for (int i = 0; i < 12; i++)
        sum += (double)ckt_rand() / CKT_RAND_MAX;
    double m = (x + y) / 2 + 2 * z * (sum - 6);
    return std::fmax(y, std::fmin(x, m));
}

ErrorCode ckt_trunc(SimCircuit *ckt, double *timeStep)
{
    double limit = std::numeric_limits<double>::infinity();
    double r = ckt->ranTime;
    const double doubled = 2 * *timeStep;
    int count = ckt_type_count(ckt);
    // the weights once for the pass; without them (a bad order) each charge reports the error
    step_weights.ckt = make_weights(ckt, &step_weights) == OK ? ckt : nullptr;
    // no random factor on the limit or on any charge's step
    const bool fixed = ckt->atBreak || r == 0;
    if (step_weights.ckt && fixed) {
        // the pass ends at most at twice the step, so that charges surely allowing that much
        // need no exact estimate
        if (doubled > 0.0 && doubled < std::numeric_limits<double>::infinity())
            step_weights.cap = doubled;
        // charges with no history: the pass's entry for devices takes their limit inline
        bool history = true;
        for (int i = 0; i <= step_weights.order + 1; i++)
            history = history && ckt->states[i];
        if (history) {
            ckt_trunc_pass.order = step_weights.order;
            ckt_trunc_pass.zeroStep =
                allowed_step(&step_weights, ckt, charge_tolerance(ckt, 0.0, 0.0, 0.0, 0.0), 0.0);
            ckt_trunc_pass.ckt = ckt;
        }
    }
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->trunc || !ckt->modelLists[i])
            continue;
        ErrorCode error = type->trunc(ckt->modelLists[i], ckt, &limit);
        if (error) {
            step_weights.ckt = nullptr;
            ckt_trunc_pass.ckt = nullptr;
            return error;
        }
    }
    step_weights.ckt = nullptr;
    ckt_trunc_pass.ckt = nullptr;
    // with no variation the factor is exactly 1: no need to draw
    if (!fixed)
        limit *= ckt_trunc_jitter(1.0, 1.0 - 0.4 * r, 0.1 * r);
    if (std::isnan(limit))
        return E_NAN;
    double step = limit < doubled ? limit : doubled;
    if (std::isnan(step))
        return E_NAN;
    if (step < 0)
        return E_TIMESTEP;
    *timeStep = step;
    return OK;
}
