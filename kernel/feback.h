// The table of routines through which the kernel reports to the front end: identifiers, the stop
// test, the clock, messages and the output of every analysis. The front end hands it to SIMinit.
#pragma once
#include "base/errcode.h"
#include "kernel/devdefs.h"

struct SimCircuit;
struct CircuitNode;
struct AnalysisJob;

// Severity bits of OUTerror.
enum : int {
    ERR_WARNING = 1,
    ERR_FATAL = 2,
    ERR_PANIC = 4,
    ERR_INFO = 8,
};

struct FrontEndCallbacks {
    // 0: makes "prefix#suffix" (or the suffix alone) into an identifier of the kind; for kind 16
    // a name that exists reports its node through the last argument
    ErrorCode (*newUid)(SimCircuit *ckt, void **uid, void *prefix, const char *suffix, int kind,
                        CircuitNode **node);
    ErrorCode (*deleteUid)(SimCircuit *ckt, void *uid, int kind);                      // 1
    int (*OUTstopTest)();                                                              // 2
    double (*OUTseconds)();                                                            // 3
    void (*OUTerror)(int severity, const char *message, const char **args);            // 4
    ErrorCode (*OUTbeginPlot)(SimCircuit *ckt, AnalysisJob *job, const char *plotName, void *refName,
                              int refType, int numNames, void **dataNames, int dataType,
                              void **run);                                             // 5
    ErrorCode (*OUTpData)(void *run, ParmValue *refValue, ParmValue *values);         // 6
    ErrorCode (*OUTbeginPlotAlt)(SimCircuit *ckt, AnalysisJob *job, const char *plotName,
                                 void *refName, int refType, int numNames, void **dataNames,
                                 int dataType, void **run);                            // 7
    int (*OUTspare1)();                                                                // 8
    int (*OUTspare2)();                                                                // 9
    int (*OUTspare3)();                                                                // 10
    ErrorCode (*OUTendPlot)(void *run);                                                // 11
    int (*OUTspare4)();                                                                // 12
    int (*OUTspare5)();                                                                // 13
    int (*OUTspare6)();                                                                // 14
    // the listing's table of the node voltages an analysis starts from, under the title
    void (*printNodeTable)(const double *solution, CircuitNode *nodes, const char *title);  // 15
    // an analysis has ended: the current plot takes the circuit's start, step and stop
    void (*analysisDone)(SimCircuit *ckt);                                             // 16
};

// The table SIMinit was given; null before.
extern FrontEndCallbacks *ckt_front_end;

// The circuit's present solution through printNodeTable; nothing when the table has no such slot.
void ckt_print_nodetable(SimCircuit *ckt, const char *title);
