// The level-1 MOSFET's noise slot: the shared MOSFET noise with level 1's oxide capacitance rule.
#include "devices/mosfet/mos1/mos1defs.h"

ErrorCode MOS1noise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens)
{
    // without tox the flicker term takes the oxide capacitance of a 1e-7 m oxide, so it stays finite
    auto csq = [](const Mos1Model *model) {
        const double cox = model->oxideCapFactor != 0.0 ? model->oxideCapFactor : 3.45314379969e-4;
        return cox * cox;
    };
    return mos_frame_noise<Mos1Model, Mos1Instance>(mode, operation, models, ckt, data, outNdens, csq);
}
