// The level-3 MOSFET's noise slot: the shared MOSFET noise over the level-3 records.
#include "devices/mosfet/mos3/mos3defs.h"

ErrorCode MOS3noise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    // the temperature pass always leaves a positive oxide capacitance
    auto csq = [](const Mos3Model *model) { return model->oxideCapFactor * model->oxideCapFactor; };
    return mos_frame_noise<Mos3Model, Mos3Instance>(mode, operation, models, ckt, data, outNdens, csq);
}
