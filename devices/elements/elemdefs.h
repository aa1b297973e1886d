// What the element device types share: the sensitivity output ids and the ask-time helpers.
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

// Frees every instance and model of a list and clears its head.
ErrorCode elem_destroy(Model **models);

// Reports a message with one name argument through the front end's message callback.
void elem_message(int severity, const char *format, void *name);
void elem_message2(int severity, const char *format, void *name1, void *name2);
