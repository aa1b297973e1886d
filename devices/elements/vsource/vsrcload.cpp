// Voltage source stamps: the branch row in DC and transient, the AC excitation, the pole-zero
// open or short, and the breakpoints of its time function.
#include "devices/elements/srcwave/srcwave.h"
#include "devices/elements/vsource/vsrcdefs.h"

// Fills the matrix and right-hand side for the independent voltage source, one routine per
// analysis, and has the breakpoints of its waveform set. Stamps are added to what the cells
// already hold, so elements can share a node, and the cell pointers must first come from the
// set-up pass. DC and transient work pick a constant or a waveform value, AC uses the parts worked
// out by the temperature pass, and pole-zero work keeps the equations without any excitation.
ErrorCode VSRCload(Model *models, SimCircuit *ckt)
{
    const double ramp = SRCrampFactor(ckt);
    const uint32_t mode = ckt->mode;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VSRCinstance *>(i);
            *here->posBrPtr += 1.0;
            *here->negBrPtr -= 1.0;
            *here->brPosPtr += 1.0;
            *here->brNegPtr -= 1.0;
            double v;
            // An explicit DC value wins over the time function in DC work; without one, an
            // operating point falls through to the waveform value below.
            if ((mode & (MODE_DCOP | MODE_DCTRANCURVE)) && (here->given & SRC_GIVEN_DC)) {
                v = here->dcValue;
            } else if ((mode & MODE_DCTRANCURVE) && (here->given & SRC_GIVEN_FUNCTION)) {
                v = here->dcValue;  // a swept source follows the sweep
            } else if (here->functionType >= SRC_PULSE && here->functionType <= SRC_PWL) {
                v = SRCwaveformValue(here->functionType, here->functionOrder, here->coeffs, ckt, here->timesRise);
            } else {
                v = here->dcValue;
            }
            // Both factors scale the source value and leave the matrix alone: with v = 10, srcFact
            // = 0.5 and ramp = 1 the branch row asks for V(pos) - V(neg) = 5.
            ckt->rhs[here->branch] += ramp * (ckt->srcFact * v);
        }
    }
    return OK;
}

ErrorCode VSRCacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VSRCinstance *>(i);
            *here->posBrPtr += 1.0;
            *here->negBrPtr -= 1.0;
            *here->brPosPtr += 1.0;
            *here->brNegPtr -= 1.0;
            // Neither the ramp nor srcFact applies here; VSRCtemp must have turned magnitude and
            // phase into these two parts.
            ckt->rhs[here->branch] += here->acReal;
            ckt->irhs[here->branch] += here->acImag;
        }
    }
    return OK;
}

ErrorCode VSRCpzLoad(Model *models, SimCircuit *, ParmComplex *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VSRCinstance *>(i);
            *here->posBrPtr += 1.0;
            *here->negBrPtr -= 1.0;
            // With AC given the row reads 1 * I = 0, otherwise V(pos) - V(neg) = 0. The diagonal
            // cell is requested by VSRCpzSetup and not by VSRCsetup.
            if (here->given & SRC_GIVEN_AC) {
                *here->brBrPtr += 1.0;  // the input source is open
            } else {
                *here->brPosPtr += 1.0;
                *here->brNegPtr -= 1.0;
            }
        }
    }
    return OK;
}

ErrorCode VSRCaccept(SimCircuit *ckt, Model *models)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<VSRCinstance *>(i);
            ErrorCode err = SRCwaveformBreaks(here->functionType, here->functionOrder, here->coeffs, ckt, here->timesRise);
            if (err != OK) return err;
        }
    }
    return OK;
}
