// Level-2 MOSFET distortion: the Taylor coefficients of its currents and charges at the operating
// point, the drain current's from the level-2 evaluation run on values with derivatives.
#include "devices/mosfet/mos2/mos2defs.h"

ErrorCode MOS2distoSetup(Model *, SimCircuit *) { return OK; }

ErrorCode MOS2disto(int mode, Model *models, SimCircuit *ckt)
{
    return mos_frame_disto<Mos2Instance>(mode, models, ckt, MOS2distoSetup);
}
