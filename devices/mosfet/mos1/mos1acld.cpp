// The level-1 MOSFET's frame slots: small-signal and pole-zero stamps, convergence test, time-step
// limit, initial conditions from the solution, and release of its records.
#include "devices/mosfet/mos1/mos1defs.h"

ErrorCode MOS1acLoad(Model *models, SimCircuit *ckt)
{
    mos_frame_small_signal<Mos1Model, Mos1Instance>(models, ckt, 0.0, ckt->omega);
    return OK;
}

ErrorCode MOS1pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    mos_frame_small_signal<Mos1Model, Mos1Instance>(models, ckt, s->real, s->imag);
    return OK;
}

ErrorCode MOS1convTest(Model *models, SimCircuit *ckt) { return mos_frame_convtest<Mos1Model, Mos1Instance>(models, ckt); }

ErrorCode MOS1trunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    return mos_frame_trunc(models, ckt, timeStep);
}

ErrorCode MOS1setic(Model *models, SimCircuit *ckt) { return mos_frame_setic<Mos1Instance>(models, ckt); }

ErrorCode MOS1destroy(Model **models) { return mos_frame_destroy<Mos1Instance>(models); }
