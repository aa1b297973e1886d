// Time-step control of code models: the truncation error of every quantity a model registered
// for integration, estimated by divided differences over the state vectors.
#include <cmath>

#include "events/mifdefs.h"

// Limits the next time step by the integration error of registered quantities. Each entry of an
// instance's intgr list is a position in the state vectors, and MIFtrunc_inst turns its recent
// values into a permitted step. *timeStep is only ever lowered, so the strictest quantity decides.
ErrorCode MIFtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    for (Model *m = models; m; m = m->next)
        for (CodeModelInstance *inst = (CodeModelInstance *)m->instances; inst; inst = inst->next)
            for (int i = 0; i < inst->intgrCount; i++)
                MIFtrunc_inst(inst->intgr[i], ckt, timeStep);
    return OK;
}

// The offset counts bytes, not doubles: the third double of a state vector is at 16.
void MIFtrunc_inst(int byteOffset, SimCircuit *ckt, double *timeStep)
{
    static const double trap_coeff[] = {0.5, 0.08333333333};
    static const double gear_coeff[] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};
    int order = ckt->order;
    if (order < 1 || order > CKT_MAX_ORDER || (ckt->method != 2 && order > 2))
        return;  // the kernel's order limits keep these out

    double q[CKT_MAX_STATES];
    for (int k = 0; k < CKT_MAX_STATES && k <= order + 1; k++)
        q[k] = *(double *)((char *)ckt->states[k] + byteOffset);

    double charge = std::fmax(std::fmax(std::fabs(q[0]), std::fabs(q[1])), ckt->chgtol);
    double chargeTol = ckt->reltol * charge / ckt->delta;
    double rateTol = ckt->reltol * std::fabs(q[0] - q[1]) / ckt->delta + ckt->abstol;
    double tol = std::fmax(chargeTol, rateTol);

    double d[CKT_MAX_STATES];
    double h[CKT_MAX_STATES];
    for (int i = 0; i <= order + 1; i++)
        d[i] = q[i];
    for (int i = 0; i <= order; i++)
        h[i] = ckt->oldDelta[i];
    // Each pass raises the order of the differences in place; i must ascend because d[i] needs the
    // old d[i + 1]. At order 1 with unit steps, values 4, 1, 0 become 3, 1 and then (3 - 1) / 2 =
    // 1.
    for (int j = order; j >= 0; j--) {
        for (int i = 0; i <= j; i++)
            d[i] = (d[i] - d[i + 1]) / h[i];
        if (j > 0)
            for (int i = 0; i < j; i++)
                h[i] = h[i + 1] + ckt->oldDelta[i];
    }

    double coeff = ckt->method == 2 ? gear_coeff[order - 1] : trap_coeff[order - 1];
    // The abstol floor keeps the divisor above zero when the quantity does not curve.
    double step = ckt->trtol * tol / std::fmax(std::fabs(d[0]) * coeff, ckt->abstol);
    if (order == 2)
        step = std::sqrt(step);
    else if (order > 2)
        step = std::exp(std::log(step) / order);
    if (step < *timeStep)
        *timeStep = step;
}
