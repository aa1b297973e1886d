// What the element device types share: the sensitivity output ids, the ask-time helpers and
// the branch-equation and release helpers of set-up.
#pragma once
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"

struct SimCircuit;

// Sensitivity outputs, the same ids in every type that has them.
enum : int {
    SENS_OUT_REAL = 201,
    SENS_OUT_IMAG = 202,
    SENS_OUT_MAG = 203,
    SENS_OUT_PH = 204,
    SENS_OUT_CPLX = 205,
    SENS_OUT_DC = 206,
};

// Entry n of the present solution; 0 before any analysis has made one, so currents and
// powers asked before a run read as zero instead of reading through a null vector.
inline double elem_solution(const SimCircuit *ckt, int n)
{
    return ckt->rhsOld ? ckt->rhsOld[n] : 0.0;
}

// True while an AC analysis runs, when currents and powers are refused.
bool elem_ac_running(const SimCircuit *ckt);

// Refuses a current or power query during AC: stores the pending message and routine name
// and returns the code (111 current, 112 power).
ErrorCode elem_refuse_ac(const char *message, const char *routine, ErrorCode code);

// The sensitivity outputs 201 to 206 of an instance with sensitivity parameter number p.
ErrorCode elem_sens_ask(SimCircuit *ckt, int id, int p, ParmValue *value, ParmValue *select);

// Makes the branch equation <name>#<suffix> of an instance whose branch is still 0.
ErrorCode elem_make_branch(SimCircuit *ckt, int32_t *branch, void *name, const char *suffix);
// The same for an equation of voltage type (the lines' branch rows and internal nodes).
ErrorCode elem_make_volt_equation(SimCircuit *ckt, int32_t *number, void *name, const char *suffix);

// The breakpoint one delay after a line's wave turned, where the other end sees the turn; none
// when a step longer than the delay has already passed that time.
ErrorCode elem_line_break(SimCircuit *ckt, double turn, double delay);

// A line's initial conditions v1, i1, v2, i2 from a vector of 1 to 4 reals, as far as it reaches.
template <typename Inst> ErrorCode elem_line_ic(Inst *here, const ParmValue *value)
{
    int n = value->v.numValue;
    if (n < 1 || n > 4) return E_BADPARM;
    double *order[] = {&here->v1, &here->i1, &here->v2, &here->i2};
    for (int k = 0; k < n; k++) *order[k] = value->v.vec.rVec[k];
    return OK;
}

// The branch equation of the instance of type Inst with that name, made when it has none yet;
// 0 without such an instance, and a branch that cannot be made is reported as no branch at all.
template <typename Inst> int elem_find_branch(SimCircuit *ckt, Model *models, void *name, const char *suffix)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            if (i->name != name) continue;
            auto *here = reinterpret_cast<Inst *>(i);
            if (elem_make_branch(ckt, &here->branch, here->head.name, suffix) != OK) return 0;
            return here->branch;
        }
    }
    return 0;
}

// Gives back the branch equation of every instance of type Inst that made one in set-up.
template <typename Inst> ErrorCode elem_unsetup_branches(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Inst *>(i);
            if (here->branch) {
                ckt_delete_node(ckt, here->branch);
                here->branch = 0;
            }
        }
    }
    return OK;
}

// Frees every instance and model of a list and clears its head.
ErrorCode elem_destroy(Model **models);

// Reports a message with one name argument through the front end's message callback.
void elem_message(int severity, const char *format, void *name);
void elem_message2(int severity, const char *format, void *name1, void *name2);
