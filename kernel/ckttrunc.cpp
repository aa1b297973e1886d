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

ErrorCode ckt_trunc_error(int q, SimCircuit *ckt, double *timeStep)
{
    int order = ckt->order;
    double constant;
    if (ckt->method == 1 && order >= 1 && order <= 2)
        constant = trap_error[order - 1];
    else if (ckt->method == 2 && order >= 1 && order <= CKT_MAX_ORDER)
        constant = gear_error[order - 1];
    else
        return E_ORDER;
    double **s = ckt->states;
    if (!s[order + 1])
        return E_ORDER;

    double currentTol = ckt->reltol * std::fmax(std::fabs(s[0][q + 1]), std::fabs(s[1][q + 1])) + ckt->abstol;
    double chargeTol = ckt->reltol * std::fmax(std::fmax(std::fabs(s[0][q]), std::fabs(s[1][q])), ckt->chgtol) /
                       ckt->delta;
    double tol = std::fmax(currentTol, chargeTol);

    // divided differences of the last order + 2 charges
    double dd[CKT_MAX_STATES];
    double w[CKT_MAX_STATES];
    for (int i = 0; i <= order + 1; i++)
        dd[i] = s[i][q];
    for (int i = 0; i <= order; i++)
        w[i] = ckt->oldDelta[i];
    for (int j = order; j >= 0; j--) {
        for (int i = 0; i <= j; i++)
            dd[i] = (dd[i] - dd[i + 1]) / w[i];
        if (j > 0)
            for (int i = 0; i < j; i++)
                w[i] = ckt->oldDelta[i] + w[i + 1];
    }

    double del = std::fmax(std::fabs(dd[0]) * constant, ckt->abstol);
    del = ckt->trtol * tol / del;
    if (order == 2)
        del = std::sqrt(del);
    else if (order > 2)
        del = std::exp(std::log(del) / order);

    double step = std::fmin(*timeStep, del);
    if (!ckt->atBreak && ckt->ranTime != 0)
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
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->trunc || !ckt->modelLists[i])
            continue;
        ErrorCode error = type->trunc(ckt->modelLists[i], ckt, &limit);
        if (error)
            return error;
    }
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
