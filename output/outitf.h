// The output interface: the front end's side of the callback table through which every analysis
// reports identifiers, messages and its points, and the run records that collect them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/errcode.h"
#include "kernel/devdefs.h"

struct SimCircuit;
struct CircuitNode;
struct AnalysisJob;
struct Plot;
struct DataVector;

// Kernel value records are ParmValue: one reference value (real or complex), or the data of a
// point as {count, array of reals or of (real, imaginary) pairs}.
typedef ParmValue OutValue;

enum : int32_t {
    OUT_REAL = 4,     // IF_REAL
    OUT_COMPLEX = 8,  // IF_COMPLEX
};

// "regular" of an event-driven node's descriptor, whose outIndex is the event node's index; its
// values are the plot values of the node's type.
constexpr int32_t OUT_EVENT_NODE = 2;

struct DataDescriptor {
    char *name;
    int32_t type;
    int32_t regular;    // 1 a solution entry, 0 a special item, OUT_EVENT_NODE
    int32_t outIndex;
    char *device;       // special item: interned in the circuit's name table
    char *parameter;
    int32_t depIndex;
    int32_t typeCache;
    void *instCache;
    DataVector *vector;
};

struct RunDescriptor {
    char *analysis;     // one-character text: the analysis type number
    SimCircuit *circuit;
    char *circuitName;
    char *plotName;
    int32_t dataCount;
    int32_t refIndex;
    DataDescriptor *data;
    int32_t toFile;
    int32_t binary;
    Plot *plot;
    FILE *file;
    long countPosition;
    int32_t pointCount;
    int32_t isComplex;
    int32_t stale;      // 0 fresh, 1 marked stale, -1 replaced by a newer run
    RunDescriptor *next;
    int32_t mode;
    int32_t dataCapacity;
    int32_t logScale;   // the reference is the frequency of a sweep by decades or octaves
    RunDescriptor *nextBorn;  // next of every run made, ended or not (the module frees them all)
    int32_t open;       // begun and not ended: a paused run may still be resumed into it
    int32_t lost;       // its plot or one of its vectors was freed: it holds none of them now
    // File runs: per kept item after the reference, the data position a real value is copied
    // from, or -1 for an item that needs its descriptor (complex, event node, special)
    int32_t *sources;
};

// The callback routines, in slot order.
ErrorCode newUid(SimCircuit *ckt, void **uid, void *prefix, const char *suffix, int kind, CircuitNode **node);
ErrorCode deleteUid(SimCircuit *ckt, void *uid, int kind);
int OUTstopTest();
double OUTseconds();
void OUTerror(int severity, const char *message, const char **args);
ErrorCode OUTbeginPlot(SimCircuit *ckt, AnalysisJob *job, const char *plotName, void *refName,
                       int refType, int numNames, void **dataNames, int dataType, void **run);
ErrorCode OUTpData(void *run, OutValue *refValue, OutValue *values);
ErrorCode OUTbeginPlotAlt(SimCircuit *ckt, AnalysisJob *job, const char *plotName, void *refName,
                          int refType, int numNames, void **dataNames, int dataType, void **run);
ErrorCode OUTendPlot(void *run);
int OUTspare1();
int OUTspare2();
int OUTspare3();
int OUTspare4();
int OUTspare5();
int OUTspare6();

// Run set-up and the pieces it is made of.
ErrorCode OUTsetupRun(AnalysisJob *job, SimCircuit *ckt, const char *circuitName, const char *plotName,
                      const char *refName, int refType, int numNames, char **dataNames, int dataType,
                      int mode, RunDescriptor **run);
void OUTaddData(RunDescriptor *run, const char *name, int type, int outIndex);
void OUTaddSpecial(RunDescriptor *run, const char *text, const char *device, const char *parameter,
                   int depIndex, int type);
int OUTparseSpecial(const char *text, char *device, char *parameter, char *dependent, size_t size);
int OUTnameEqual(const char *a, const char *b);
int OUTgetSpecial(DataDescriptor *desc, RunDescriptor *run, OutValue *value);
void OUTappendReal(DataDescriptor *desc, double value);
void OUTappendComplex(DataDescriptor *desc, double real, double imaginary);
void *OUTgrowBuffer(void *data, size_t size);
void OUTresetRun(RunDescriptor *run);
void OUTmakePlot(RunDescriptor *run);
void OUTkeepRun(RunDescriptor *run);
void OUTfinishPlot(RunDescriptor *run);
void OUTfreezeRuns(int word);
void OUTmarkRunsStale();
// A vector or plot about to be freed: every run holding it lets go of its plot and vectors.
void OUTforgetVector(const DataVector *v);
void OUTforgetPlot(const Plot *pl);
// Whether a run begun and not ended has lost its data, so that resuming it has nothing to fill.
int OUTopenRunLost();
// A new run starts: no earlier run can be resumed any more.
void OUTcloseRuns();
// The rawfile of a stopped run is about to be closed: each run writing into it gives its point
// count and writes nothing more; 1 when such a run may still be resumed.
int OUTreleaseFile(FILE *file);
ErrorCode OUTdumpSolution(SimCircuit *ckt, OutValue *refValue, RunDescriptor *run);
const char *ft_datestring();

// The table the front end's start-up hands to SIMinit.
struct FrontEndCallbacks;
extern FrontEndCallbacks out_callbacks;

// Fills the plot slots of the front end's seam table (curplot and its fields, the current plot's
// variables and type name). The front end's start-up calls it once.
void out_install_seams();

// Module state.
extern RunDescriptor *out_run_list;
extern int32_t out_stop_request;

// Forgets every run (their plots belong to the plot list). Used by tests.
void OUTresetModule();
