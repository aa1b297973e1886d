// Switch loads: the state decision with hysteresis and the conductance stamp (DC and
// transient), and the AC and pole-zero stamps of the settled state.
#include "devices/elements/sw/swdefs.h"

// Turns a switch's control value into an on or off conductance and adds it to the four matrix
// cells between its terminals. SWload takes the control voltage from the previous solution and
// lets sw_decide pick the state according to the circuit mode, record it in state vector 0 and
// stamp it. The small-signal loads make no decision: they stamp whatever state 0 holds, so the
// operating point must have settled first.
static void stamp(SWcommon *sw, double g)
{
    sw->conduct = g;
    *sw->posPosPtr += g;
    *sw->negNegPtr += g;
    *sw->posNegPtr -= g;
    *sw->negPosPtr -= g;
}

static double decide(const SWmodel *model, double control, double old)
{
    // With threshold 2 and hysteresis 0.5 the switch closes above 2.5 and opens below 1.5. Between
    // them, and exactly at either limit, it keeps `old`.
    if (control > model->threshold + model->hysteresis) return 1.0;
    if (control < model->threshold - model->hysteresis) return 0.0;
    return old;
}

int sw_decide(SimCircuit *ckt, const SWmodel *model, SWcommon *sw, int stateOffset, double control)
{
    double *state0 = ckt->states[0] + stateOffset;
    double state;
    int flipped = 0;
    if (ckt->mode & (MODE_INITJCT | MODE_INITFIX)) {
        // The control value is ignored here, so iteration starts from the position requested on
        // the instance.
        state = (sw->zeroState & 1) ? 1.0 : 0.0;
        *state0 = state;
    } else if (ckt->mode & MODE_INITSMSIG) {
        state = *state0;
    } else if (ckt->mode & MODE_INITFLOAT) {
        const double old = *state0;
        state = decide(model, control, old);
        if (state != old) {
            *state0 = state;
            // A flip changes the matrix just used, so it is counted as non-convergence to force
            // another iteration.
            ckt->noncon++;
            flipped = 1;
        }
    } else if (ckt->mode & (MODE_INITTRAN | MODE_INITPRED)) {
        // History comes from state vector 1, the previous time point, so inside the hysteresis
        // band the switch stays as it was there. A change here is not counted as a flip.
        state = decide(model, control, ckt->states[1][stateOffset]);
        *state0 = state;
    } else {
        state = *state0;  // no initialisation bit: keep the state being iterated
    }
    stamp(sw, state != 0.0 ? model->onConduct : model->offConduct);
    return flipped;
}

void sw_stamp_state(SimCircuit *ckt, const SWmodel *model, SWcommon *sw, int stateOffset)
{
    const int on = (int)ckt->states[0][stateOffset];
    const double g = on ? model->onConduct : model->offConduct;
    *sw->posPosPtr += g;
    *sw->negNegPtr += g;
    *sw->posNegPtr -= g;
    *sw->negPosPtr -= g;
}

ErrorCode SWload(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        const auto *model = reinterpret_cast<const SWmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<SWinstance *>(i);
            const double control = ckt->rhsOld[i->nodes[2]] - ckt->rhsOld[i->nodes[3]];
            // When several switches flip in one load, the last one is left as the trouble element.
            if (sw_decide(ckt, model, &here->sw, i->stateOffset, control)) ckt->troubleElt = i;
        }
    }
    return OK;
}

ErrorCode SWacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next)
            sw_stamp_state(ckt, reinterpret_cast<const SWmodel *>(m), &reinterpret_cast<SWinstance *>(i)->sw,
                           i->stateOffset);
    return OK;
}

ErrorCode SWpzLoad(Model *models, SimCircuit *ckt, ParmComplex *)
{
    // The complex frequency is unused because a plain conductance does not depend on it.
    return SWacLoad(models, ckt);
}
