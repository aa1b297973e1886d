// The BSIM1 MOSFET's frame slots: load, small-signal and pole-zero stamps, convergence test,
// time-step limit, initial conditions from the solution, and release of its records.
#include "devices/mosfet/bsim1/b1defs.h"

ErrorCode B1load(Model *models, SimCircuit *ckt) { return bsim_load(B1ops, models, ckt); }

ErrorCode B1acLoad(Model *models, SimCircuit *ckt) { return bsim_small_signal(B1ops, models, ckt, 0.0, ckt->omega); }

ErrorCode B1pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    return bsim_small_signal(B1ops, models, ckt, s->real, s->imag);
}

ErrorCode B1convTest(Model *models, SimCircuit *ckt) { return bsim_convtest(B1ops, models, ckt); }

ErrorCode B1trunc(Model *models, SimCircuit *ckt, double *timeStep) { return bsim_trunc(models, ckt, timeStep); }

ErrorCode B1setic(Model *models, SimCircuit *ckt) { return bsim_setic(models, ckt); }

ErrorCode B1destroy(Model **models) { return bsim_destroy(models); }
