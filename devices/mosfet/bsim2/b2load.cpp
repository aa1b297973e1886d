// The BSIM2 MOSFET's frame slots: load, small-signal and pole-zero stamps, convergence test,
// time-step limit, initial conditions from the solution, and release of its records.
#include "devices/mosfet/bsim2/b2defs.h"

ErrorCode B2load(Model *models, SimCircuit *ckt) { return b2_load_pass(models, ckt); }

ErrorCode B2acLoad(Model *models, SimCircuit *ckt) { return bsim_small_signal(B2ops, models, ckt, 0.0, ckt->omega); }

ErrorCode B2pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    return bsim_small_signal(B2ops, models, ckt, s->real, s->imag);
}

ErrorCode B2convTest(Model *models, SimCircuit *ckt) { return bsim_convtest(B2ops, models, ckt); }

ErrorCode B2trunc(Model *models, SimCircuit *ckt, double *timeStep) { return bsim_trunc(models, ckt, timeStep); }

ErrorCode B2setic(Model *models, SimCircuit *ckt) { return bsim_setic(models, ckt); }

ErrorCode B2destroy(Model **models)
{
    for (Model *m = *models; m; m = m->next) b2_free_sizes(b2_model(m));
    return bsim_destroy(models);
}
