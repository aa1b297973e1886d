// Truncation-error control: the step a charge's local error allows, the step limit of all device
// types, and the random step variation with its own generator.
#include <cmath>
#include <limits>

#include "kernel/cktdefs.h"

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
// step, not finite or out of range is left to the exact computation.
bool surely_not_shorter(const StepWeights *sw, const SimCircuit *ckt, int q, double tol,
                        double step)
{
    if (!(step > 0.0 && step < 1e30))
        return false;
    double *const *s = ckt->states;
    int order = sw->order;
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

    double currentTol = ckt->reltol * larger(std::fabs(s[0][q + 1]), std::fabs(s[1][q + 1])) + ckt->abstol;
    double chargeTol = ckt->reltol * larger(larger(std::fabs(s[0][q]), std::fabs(s[1][q])), ckt->chgtol) /
                       ckt->delta;
    double tol = larger(currentTol, chargeTol);
    bool jitter = !ckt->atBreak && ckt->ranTime != 0;
    if (!jitter && surely_not_shorter(sw, ckt, q, tol, *timeStep))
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

    double del = larger(std::fabs(dd[0]) * sw->constant, ckt->abstol);
    del = ckt->trtol * tol / del;
    if (order == 2)
        del = std::sqrt(del);
    else if (order > 2)
        del = std::exp(std::log(del) / order);

    double step = smaller(*timeStep, del);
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
    int count = ckt_type_count(ckt);
    // the weights once for the pass; without them (a bad order) each charge reports the error
    step_weights.ckt = make_weights(ckt, &step_weights) == OK ? ckt : nullptr;
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->trunc || !ckt->modelLists[i])
            continue;
        ErrorCode error = type->trunc(ckt->modelLists[i], ckt, &limit);
        if (error) {
            step_weights.ckt = nullptr;
            return error;
        }
    }
    step_weights.ckt = nullptr;
    // with no variation the factor is exactly 1: no need to draw
    if (!ckt->atBreak && r != 0)
        limit *= ckt_trunc_jitter(1.0, 1.0 - 0.4 * r, 0.1 * r);
    if (std::isnan(limit))
        return E_NAN;
    double doubled = 2 * *timeStep;
    double step = limit < doubled ? limit : doubled;
    if (std::isnan(step))
        return E_NAN;
    if (step < 0)
        return E_TIMESTEP;
    *timeStep = step;
    return OK;
}
