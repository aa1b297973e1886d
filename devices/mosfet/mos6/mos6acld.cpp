// The level-6 MOSFET's frame slots: convergence test, time-step limit, initial conditions from the
// solution, and release of its records.
#include "devices/mosfet/mos6/mos6defs.h"

ErrorCode MOS6convTest(Model *models, SimCircuit *ckt)
{
    return mos_frame_convtest<Mos6Model, Mos6Instance>(models, ckt);
}

ErrorCode MOS6trunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    return mos_frame_trunc(models, ckt, timeStep);
}

ErrorCode MOS6setic(Model *models, SimCircuit *ckt) { return mos_frame_setic<Mos6Instance>(models, ckt); }

ErrorCode MOS6destroy(Model **models) { return mos_frame_destroy<Mos6Instance>(models); }
