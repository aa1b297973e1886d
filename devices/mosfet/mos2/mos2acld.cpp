// The level-2 MOSFET's frame slots: small-signal and pole-zero stamps, convergence test, time-step
// limit, initial conditions from the solution, release of its records, and noise.
#include "devices/mosfet/mos2/mos2defs.h"

ErrorCode MOS2acLoad(Model *models, SimCircuit *ckt)
{
    mos_frame_small_signal<Mos2Model, Mos2Instance>(models, ckt, 0.0, ckt->omega);
    return OK;
}

ErrorCode MOS2pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    mos_frame_small_signal<Mos2Model, Mos2Instance>(models, ckt, s->real, s->imag);
    return OK;
}

ErrorCode MOS2convTest(Model *models, SimCircuit *ckt)
{
    return mos_frame_convtest<Mos2Model, Mos2Instance>(models, ckt);
}

ErrorCode MOS2trunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    return mos_frame_trunc(models, ckt, timeStep);
}

ErrorCode MOS2setic(Model *models, SimCircuit *ckt) { return mos_frame_setic<Mos2Instance>(models, ckt); }

ErrorCode MOS2destroy(Model **models) { return mos_frame_destroy<Mos2Instance>(models); }

ErrorCode MOS2noise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    // level 2 always has an oxide capacitance
    auto csq = [](const Mos2Model *model) { return model->oxideCapFactor * model->oxideCapFactor; };
    return mos_frame_noise<Mos2Model, Mos2Instance>(mode, operation, models, ckt, data, outNdens, csq);
}
