// The level-3 MOSFET's frame slots: small-signal and pole-zero stamps, convergence test, time-step
// limit, initial conditions from the solution, and release of its records.
#include "devices/mosfet/mos3/mos3defs.h"

ErrorCode MOS3acLoad(Model *models, SimCircuit *ckt)
{
    mos_frame_small_signal<Mos3Model, Mos3Instance>(models, ckt, 0.0, ckt->omega);
    return OK;
}

ErrorCode MOS3pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    mos_frame_small_signal<Mos3Model, Mos3Instance>(models, ckt, s->real, s->imag);
    return OK;
}

ErrorCode MOS3convTest(Model *models, SimCircuit *ckt) { return mos_frame_convtest<Mos3Model, Mos3Instance>(models, ckt); }

ErrorCode MOS3trunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    return mos_frame_trunc(models, ckt, timeStep);
}

ErrorCode MOS3setic(Model *models, SimCircuit *ckt) { return mos_frame_setic<Mos3Instance>(models, ckt); }

ErrorCode MOS3destroy(Model **models) { return mos_frame_destroy<Mos3Instance>(models); }
