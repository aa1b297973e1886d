// Diode small-signal stamps: conductance and susceptance in AC, the capacitance times s in
// pole-zero, from the values the small-signal pass left in the states.
#include "devices/semiconductor/diode/diodefs.h"

// Stamps gspr and the junction admittance (g + j b) into the complex cells.
static void stamp(DIOinstance *here, double gspr, double g, double b)
{
    here->posPosPtr[0] += gspr;
    here->negNegPtr[0] += g;
    here->negNegPtr[1] += b;
    here->posPrimePosPrimePtr[0] += g + gspr;
    here->posPrimePosPrimePtr[1] += b;
    here->posPosPrimePtr[0] -= gspr;
    here->negPosPrimePtr[0] -= g;
    here->negPosPrimePtr[1] -= b;
    here->posPrimePosPtr[0] -= gspr;
    here->posPrimeNegPtr[0] -= g;
    here->posPrimeNegPtr[1] -= b;
}

ErrorCode DIOacLoad(Model *models, SimCircuit *ckt)
{
    const double *s0 = ckt->states[0];
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const int q = i->stateOffset;
            const double gspr = model->conductance * here->area;
            stamp(here, gspr, s0[q + DIO_CONDUCT], s0[q + DIO_CAPCURRENT] * ckt->omega);
        }
    }
    return OK;
}

ErrorCode DIOpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    const double *s0 = ckt->states[0];
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const int q = i->stateOffset;
            const double gspr = model->conductance * here->area;
            const double geq = s0[q + DIO_CONDUCT];
            const double xceq = s0[q + DIO_CAPCURRENT];
            // (geq + xceq Re s) + j xceq Im s
            stamp(here, gspr, geq + xceq * s->real, xceq * s->imag);
        }
    }
    return OK;
}
