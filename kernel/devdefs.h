// Parameter tables and the device-type record: the one interface through which the kernel
// reaches every device type. The kernel never names a type; it walks DEVices and calls slots.
#pragma once
#include <cstdint>

#include "base/errcode.h"

struct SimCircuit;
struct CircuitNode;
struct Model;
struct Instance;
struct SparseMatrix;
struct Ptree;
struct NoiseData;
struct SensInfo;

// Type-word bits of a parameter row.
enum : uint32_t {
    PV_FLAG = 0x1,
    PV_INTEGER = 0x2,
    PV_REAL = 0x4,
    PV_COMPLEX = 0x8,
    PV_NODE = 0x10,
    PV_STRING = 0x20,
    PV_INSTANCE = 0x40,
    PV_PARSETREE = 0x80,
    PV_VECTOR = 0x8000,
    PV_KINDMASK = 0x80ff,
    PV_ASK = 0x1000,
    PV_SET = 0x2000,
    PV_UNINTERESTING = 0x10000,
    PV_PRINCIPAL = 0x20000,
    PV_AC = 0x40000,
    PV_AC_ONLY = 0x80000,
    PV_REDUNDANT = 0x200000,
    PV_SETQUERY = 0x400000,
    PV_ORQUERY = 0x800000,
    PV_CHKQUERY = 0x1000000,
    PV_MANY = 0x2000000,
};

struct ParmRow {
    const char *keyword;  // compared case-sensitively by the kernel
    int32_t id;           // several rows may share one id (aliases)
    uint32_t type;
    const char *description;
};

struct ParmComplex {
    double real;
    double imag;
};

// The value exchanged by param, mParam, ask, mAsk and the analysis set and query routines;
// the row's kind says which member is meant.
struct ParmValue {
    union {
        int32_t iValue;        // flag, integer
        double rValue;         // real
        ParmComplex cValue;    // complex
        char *sValue;          // string
        CircuitNode *nValue;   // node
        void *uValue;          // instance: the front end's unique identifier
        Ptree *tValue;         // parse tree
        struct {
            int32_t numValue;
            union {
                int32_t *iVec;
                double *rVec;
                ParmComplex *cVec;
                char **sVec;
                CircuitNode **nVec;
                void **uVec;
                Ptree **tVec;
            } vec;
        } v;                   // vector (0x8000)
    };
};

// Routine slots, in their fixed order. "models" is the head of the circuit's model list of the type.
typedef ErrorCode (*DevParamFn)(int id, ParmValue *value, Instance *inst, ParmValue *select);
typedef ErrorCode (*DevModParamFn)(int id, ParmValue *value, Model *model);
typedef ErrorCode (*DevLoadFn)(Model *models, SimCircuit *ckt);
typedef ErrorCode (*DevSetupFn)(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
typedef ErrorCode (*DevTruncFn)(Model *models, SimCircuit *ckt, double *timeStep);
typedef int (*DevFindBranchFn)(SimCircuit *ckt, Model *models, void *name);
typedef ErrorCode (*DevAcceptFn)(SimCircuit *ckt, Model *models);
typedef ErrorCode (*DevDestroyFn)(Model **models);
typedef ErrorCode (*DevModDeleteFn)(Model **models, void *modelName, Model *model);
typedef ErrorCode (*DevDeleteFn)(Model *models, void *instName, Instance **inst);
typedef ErrorCode (*DevAskFn)(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
typedef ErrorCode (*DevModAskFn)(SimCircuit *ckt, Model *model, int id, ParmValue *value);
typedef ErrorCode (*DevPzLoadFn)(Model *models, SimCircuit *ckt, ParmComplex *s);
typedef ErrorCode (*DevSenSetupFn)(SensInfo *info, Model *models);
typedef ErrorCode (*DevSenSlotFn)(Model *models, SimCircuit *ckt);
typedef ErrorCode (*DevSenPrintFn)(Model *models, SimCircuit *ckt);
typedef ErrorCode (*DevDistoFn)(int mode, Model *models, SimCircuit *ckt);
typedef ErrorCode (*DevNoiseFn)(int mode, int operation, Model *models, SimCircuit *ckt,
                                NoiseData *data, double *outNoiseDensity);

struct DeviceType {
    const char *name;
    const char *description;
    int *terminalCount;
    int *terminalNameCount;
    const char **terminalNames;
    int *instanceParmCount;
    const ParmRow *instanceParms;
    int *modelParmCount;
    const ParmRow *modelParms;
    int32_t classFlag;

    // code-model part; null in every built-in type but poly
    void *cmModelFunction;
    int *cmConnectionCount;
    void *cmConnections;
    int *cmParmCount;
    void *cmParms;
    int *cmInstVarCount;
    void *cmInstVars;

    DevParamFn param;          // 0
    DevModParamFn mParam;      // 1
    DevLoadFn load;            // 2
    DevSetupFn setup;          // 3
    DevLoadFn unsetup;         // 4
    DevSetupFn pzSetup;        // 5
    DevLoadFn temp;            // 6
    DevTruncFn trunc;          // 7
    DevFindBranchFn findBranch;// 8
    DevLoadFn acLoad;          // 9
    DevAcceptFn accept;        // 10
    DevDestroyFn destroy;      // 11
    DevModDeleteFn mDelete;    // 12
    DevDeleteFn deleteInst;    // 13
    DevLoadFn setic;           // 14
    DevAskFn ask;              // 15
    DevModAskFn mAsk;          // 16
    DevPzLoadFn pzLoad;        // 17
    DevLoadFn convTest;        // 18
    DevSenSetupFn senSetup;    // 19
    DevSenSlotFn senSlot2;     // 20
    DevSenSlotFn senSlot3;     // 21
    DevSenSlotFn senSlot4;     // 22
    DevSenPrintFn senPrint;    // 23
    DevSenSlotFn senSlot6;     // 24
    DevDistoFn disto;          // 25
    DevNoiseFn noise;          // 26

    int *instanceSize;
    int *modelSize;
};

constexpr int DEV_MAX_TYPES = 1024;
extern DeviceType *DEVices[DEV_MAX_TYPES];
extern int DEVcount;

// Index of the registered type named exactly so (case-sensitive); -1 when none.
int ckt_type_index(const char *name);
