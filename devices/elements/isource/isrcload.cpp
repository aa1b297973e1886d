// Current source: its temperature pass (AC parts), its right-hand-side stamps in DC, transient
// and AC, the breakpoints of its time function and the release of its records.
#include <cmath>

#include "base/vtmem.h"
#include "devices/elements/isource/isrcdefs.h"
#include "devices/elements/srcwave/srcwave.h"

// Turns a source's parameters into currents on the right-hand side. The temperature pass must
// precede the AC load, which stamps the real and imaginary parts it computes. The DC and transient
// load instead picks the DC value or the time function on each call and keeps the result for
// ISRCask. No matrix cell is written, since the current does not depend on the node voltages.
ErrorCode ISRCtemp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ISRCinstance *>(i);
            // An AC request without a magnitude means 1, and without a phase 0, so a bare ac
            // parameter gives a unit source.
            if ((here->given & SRC_GIVEN_AC) && !(here->given & SRC_GIVEN_AC_MAG)) here->acMag = 1.0;
            if ((here->given & SRC_GIVEN_AC) && !(here->given & SRC_GIVEN_AC_PHASE)) here->acPhase = 0.0;
            // Converts degrees to the radians that cos and sin take: magnitude 2 at 90 degrees
            // gives a real part of about 0 and an imaginary part of 2.
            double a = here->acPhase * 0.017453292519943295;
            here->acReal = std::cos(a) * here->acMag;
            here->acImag = std::sin(a) * here->acMag;
        }
    }
    return OK;
}

ErrorCode ISRCload(Model *models, SimCircuit *ckt)
{
    const double ramp = SRCrampFactor(ckt);
    const uint32_t mode = ckt->mode;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ISRCinstance *>(i);
            double v;
            // A given DC value overrides the time function in these two modes only. With dc 1 mA
            // and a pulse, the operating point loads 1 mA and the transient follows the pulse.
            if ((mode & (MODE_DCOP | MODE_DCTRANCURVE)) && (here->given & SRC_GIVEN_DC)) {
                v = here->dcValue;
            } else if ((mode & MODE_DCTRANCURVE) && (here->given & SRC_GIVEN_FUNCTION)) {
                v = here->dcValue;  // a swept source follows the sweep, as the voltage source does
            } else if (here->functionType >= SRC_PULSE && here->functionType <= SRC_PWL) {
                v = SRCwaveformValue(here->functionType, here->functionOrder, here->coeffs, ckt, here->timesRise);
            } else {
                v = here->dcValue;
            }
            here->current = ramp * (ckt->srcFact * v);
            // The current flows from I+ through the source to I-, so it leaves the I+ node and
            // enters the I- node.
            ckt->rhs[here->head.nodes[1]] += here->current;
            ckt->rhs[here->head.nodes[0]] -= here->current;
        }
    }
    return OK;
}

ErrorCode ISRCacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ISRCinstance *>(i);
            int pos = here->head.nodes[0], neg = here->head.nodes[1];
            ckt->rhs[neg] += here->acReal;
            ckt->rhs[pos] -= here->acReal;
            ckt->irhs[neg] += here->acImag;
            ckt->irhs[pos] -= here->acImag;
        }
    }
    return OK;
}

ErrorCode ISRCaccept(SimCircuit *ckt, Model *models)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<ISRCinstance *>(i);
            // Takes the same function data as the evaluation in ISRCload, so breakpoints and
            // values describe one waveform.
            ErrorCode err = SRCwaveformBreaks(here->functionType, here->functionOrder, here->coeffs, ckt, here->timesRise);
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode ISRCdestroy(Model **models)
{
    // the time function's numbers first, then the records themselves
    for (Model *m = *models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next)
            vtmem_free(&reinterpret_cast<ISRCinstance *>(i)->coeffs);
    return elem_destroy(models);
}
