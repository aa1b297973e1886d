// Helpers every element type uses in its ask and set-up routines: the AC refusal of currents and
// powers, the sensitivity outputs, branch equations, messages through the front end and the
// lines' breakpoints.
#include "base/vtmem.h"
#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/feback.h"

bool elem_ac_running(const SimCircuit *ckt)
{
    return (ckt->runningAnalysis & RUN_AC) != 0;
}

ErrorCode elem_refuse_ac(const char *message, const char *routine, ErrorCode code)
{
    ckt_set_pending_message(message);
    ckt_pending_routine = routine;
    return code;
}

ErrorCode elem_sens_ask(SimCircuit *, int, int, ParmValue *, ParmValue *)
{
    // Without a sensitivity record the value stays untouched; the record comes with the
    // sensitivity analysis.
    return OK;
}

void elem_message(int severity, const char *format, void *name)
{
    const char *args[1] = {static_cast<const char *>(name)};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(severity, format, args);
}

void elem_message2(int severity, const char *format, void *name1, void *name2)
{
    const char *args[2] = {static_cast<const char *>(name1), static_cast<const char *>(name2)};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(severity, format, args);
}

typedef ErrorCode (*EquationMaker)(SimCircuit *, CircuitNode **, void *, const char *);

static ErrorCode make_equation(EquationMaker make, SimCircuit *ckt, int32_t *number, void *name, const char *suffix)
{
    if (*number != 0) return OK;
    CircuitNode *node = nullptr;
    ErrorCode err = make(ckt, &node, name, suffix);
    if (err != OK) return err;
    *number = node->number;
    return OK;
}

ErrorCode elem_make_branch(SimCircuit *ckt, int32_t *branch, void *name, const char *suffix)
{
    return make_equation(ckt_make_branch, ckt, branch, name, suffix);
}

ErrorCode elem_make_volt_equation(SimCircuit *ckt, int32_t *number, void *name, const char *suffix)
{
    return make_equation(ckt_make_volt_node, ckt, number, name, suffix);
}

ErrorCode elem_destroy(Model **models)
{
    Model *m = *models;
    while (m) {
        Model *nextModel = m->next;
        Instance *i = m->instances;
        while (i) {
            Instance *nextInst = i->next;
            vtmem_free(&i);
            i = nextInst;
        }
        vtmem_free(&m);
        m = nextModel;
    }
    *models = nullptr;
    return OK;
}

ErrorCode elem_line_break(SimCircuit *ckt, double turn, double delay)
{
    const double at = turn + delay;
    return at > ckt->time ? ckt_set_break(ckt, at) : OK;
}
