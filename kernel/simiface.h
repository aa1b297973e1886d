// The simulator interface: the kernel's static table of routines and tables through which the
// front end builds, runs and deletes circuits, and SIMinit, which exchanges it for the front end's
// callback table.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"
#include "kernel/feback.h"

// Lets the front end drive the kernel through function pointers and read its device, analysis and
// parameter tables through counted arrays. A caller gets the table's address from SIMinit, then
// passes the circuit it obtained from CKTinit to the other routines. Simiface.cpp fills the struct
// by position, so member order is part of the contract: a member added, removed or moved here
// needs the same change in that initialiser. The free functions declared below share the slots'
// names and supply their addresses.
struct SimulatorInterface {
    const char *name;
    const char *description;
    const char *version;

    // The return value carries the status, so a new object comes back through a pointer-to-pointer
    // argument, as ckt does here. The trailing numbers count routine slots from this one and leave
    // out the three strings above.
    ErrorCode (*CKTinit)(SimCircuit **ckt);                                                   // 1
    ErrorCode (*deleteCircuit)(SimCircuit *ckt);                                              // 2
    // Names travel as void *, so the compiler accepts a pointer to any object type here. This
    // slot, groundNode and findNode also share one signature, so swapping their entries in the
    // initialiser would still compile.
    ErrorCode (*newNode)(SimCircuit *ckt, CircuitNode **node, void *name);                    // 3
    ErrorCode (*groundNode)(SimCircuit *ckt, CircuitNode **node, void *name);                 // 4
    ErrorCode (*bindNode)(SimCircuit *ckt, Instance *inst, int terminal, CircuitNode *node);  // 5
    ErrorCode (*findNode)(SimCircuit *ckt, CircuitNode **node, void *name);                   // 6
    ErrorCode (*terminalNode)(SimCircuit *ckt, Instance *inst, int terminal, CircuitNode **node,
                              void **name);                                                    // 7
    // The set and ask slots of a pair have identical types, here and for instances, models and
    // analyses. Only their order in the initialiser keeps a write from being wired to a read.
    ErrorCode (*setNodeParm)(SimCircuit *ckt, CircuitNode *node, int id, ParmValue *value);   // 8
    ErrorCode (*askNodeParm)(SimCircuit *ckt, CircuitNode *node, int id, ParmValue *value);   // 9
    ErrorCode (*deleteNode)(SimCircuit *ckt, CircuitNode *node);                              // 10
    ErrorCode (*newInstance)(SimCircuit *ckt, Model *model, Instance **inst, void *name);     // 11
    // value and select have the same type, so exchanging them in a call compiles without a
    // warning.
    ErrorCode (*setInstanceParm)(SimCircuit *ckt, Instance *inst, int id, ParmValue *value,
                                 ParmValue *select);                                          // 12
    ErrorCode (*askInstanceParm)(SimCircuit *ckt, Instance *inst, int id, ParmValue *value,
                                 ParmValue *select);                                          // 13
    // type goes by address here and in findModel, which leaves room to hand a type back, whereas
    // newModel takes it by value.
    ErrorCode (*findInstance)(SimCircuit *ckt, int *type, Instance **inst, void *name, Model *model,
                              void *modelName);                                               // 14
    ErrorCode (*deleteInstance)(SimCircuit *ckt, Instance *inst);                             // 15
    ErrorCode (*newModel)(SimCircuit *ckt, int type, Model **model, void *name);              // 16
    ErrorCode (*setModelParm)(SimCircuit *ckt, Model *model, int id, ParmValue *value);       // 17
    ErrorCode (*askModelParm)(SimCircuit *ckt, Model *model, int id, ParmValue *value);       // 18
    ErrorCode (*findModel)(SimCircuit *ckt, int *type, Model **model, void *name);            // 19
    ErrorCode (*deleteModel)(SimCircuit *ckt, Model *model);                                  // 20
    ErrorCode (*newTask)(SimCircuit *ckt, Task **task, void *name);                           // 21
    ErrorCode (*createAnalysis)(SimCircuit *ckt, int type, void *name, AnalysisJob **job,
                                Task *task);                                                  // 22
    ErrorCode (*setAnalysisParm)(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value); // 23
    ErrorCode (*askAnalysisParm)(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value); // 24
    ErrorCode (*findAnalysis)(SimCircuit *ckt, int *unused, AnalysisJob **job, void *name,
                              Task *task);                                                    // 25
    ErrorCode (*findTask)(SimCircuit *ckt, Task **task, void *name);                          // 26
    ErrorCode (*deleteTask)(SimCircuit *ckt, Task *task);                                     // 27
    ErrorCode (*doAnalyses)(SimCircuit *ckt, int restart, Task *task);                        // 28
    // The one routine slot that returns text instead of an ErrorCode, so its result cannot be
    // checked like the others.
    char *(*troubleMessage)(SimCircuit *ckt, const char *text);                               // 29

    // Starts at 0 although devices is already set, so a loop bounded by this count visits no
    // device type until the count is filled in.
    int32_t numDevices;          // filled in by the front end once the code models are loaded
    DeviceType **devices;
    // Comes from CKT_ANALYSIS_COUNT, not from the size of ckt_analyses, so the constant and the
    // array must be kept in step.
    int32_t numAnalyses;
    AnalysisType **analyses;
    // Computed with sizeof from node_parms, so it follows the array when a row is added; the
    // present three rows give 3.
    int32_t numNodeParms;
    const ParmRow *nodeParms;
    // Also computed with sizeof; the single entry "time" gives 1. That works only while the
    // initialiser can see the array itself and not just a pointer to it.
    int32_t numSpecialSignals;
    const char **specialSignals;
};

// The one static table; SIMinit hands out its address.
extern SimulatorInterface ckt_simulator;

// Keeps the callback table, hands back the simulator interface and sets the physical constants; 0.
ErrorCode SIMinit(FrontEndCallbacks *callbacks, SimulatorInterface **sim);

// The routines of the table.
ErrorCode CKTinit(SimCircuit **ckt);
// Each declaration from here on must match its slot's signature exactly, because a function
// pointer does not convert to one with other parameters. Change the slot and the declaration
// together.
ErrorCode deleteCircuit(SimCircuit *ckt);
ErrorCode newNode(SimCircuit *ckt, CircuitNode **node, void *name);
ErrorCode groundNode(SimCircuit *ckt, CircuitNode **node, void *name);
ErrorCode bindNode(SimCircuit *ckt, Instance *inst, int terminal, CircuitNode *node);
ErrorCode findNode(SimCircuit *ckt, CircuitNode **node, void *name);
ErrorCode terminalNode(SimCircuit *ckt, Instance *inst, int terminal, CircuitNode **node, void **name);
ErrorCode setNodeParm(SimCircuit *ckt, CircuitNode *node, int id, ParmValue *value);
ErrorCode askNodeParm(SimCircuit *ckt, CircuitNode *node, int id, ParmValue *value);
ErrorCode deleteNode(SimCircuit *ckt, CircuitNode *node);
ErrorCode newInstance(SimCircuit *ckt, Model *model, Instance **inst, void *name);
ErrorCode setInstanceParm(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode askInstanceParm(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode findInstance(SimCircuit *ckt, int *type, Instance **inst, void *name, Model *model,
                       void *modelName);
ErrorCode deleteInstance(SimCircuit *ckt, Instance *inst);
ErrorCode newModel(SimCircuit *ckt, int type, Model **model, void *name);
ErrorCode setModelParm(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode askModelParm(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode findModel(SimCircuit *ckt, int *type, Model **model, void *name);
ErrorCode deleteModel(SimCircuit *ckt, Model *model);
ErrorCode newTask(SimCircuit *ckt, Task **task, void *name);
ErrorCode createAnalysis(SimCircuit *ckt, int type, void *name, AnalysisJob **job, Task *task);
ErrorCode setAnalysisParm(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);
ErrorCode askAnalysisParm(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);
ErrorCode findAnalysis(SimCircuit *ckt, int *unused, AnalysisJob **job, void *name, Task *task);
ErrorCode findTask(SimCircuit *ckt, Task **task, void *name);
ErrorCode deleteTask(SimCircuit *ckt, Task *task);
ErrorCode doAnalyses(SimCircuit *ckt, int restart, Task *task);
char *troubleMessage(SimCircuit *ckt, const char *text);
