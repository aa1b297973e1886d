// The code-model records shared with code-model libraries (their 32-bit layouts are the contract;
// the native build keeps the same fields) and the generic code-model routines that fill the
// routine slots of every code-model device type.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/errcode.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"
#include "kernel/mifinfo.h"

// Data types of code-model parameters and instance variables.
enum : int32_t {
    MIF_BOOLEAN = 0,
    MIF_INTEGER = 1,
    MIF_REAL = 2,
    MIF_COMPLEX = 3,
    MIF_STRING = 4,
};

// Port types; 0 to 8 are analog, 9 and 10 event-driven.
enum : int32_t {
    MIF_VOLTAGE = 0,
    MIF_DIFF_VOLTAGE = 1,
    MIF_CURRENT = 2,
    MIF_DIFF_CURRENT = 3,
    MIF_VSOURCE_CURRENT = 4,
    MIF_CONDUCTANCE = 5,
    MIF_DIFF_CONDUCTANCE = 6,
    MIF_RESISTANCE = 7,
    MIF_DIFF_RESISTANCE = 8,
    MIF_DIGITAL = 9,
    MIF_USER_DEFINED = 10,
};

// Connection directions.
enum : int32_t {
    MIF_IN = 0,
    MIF_OUT = 1,
    MIF_INOUT = 2,
};

// Controlled-source kinds joining an input port to an output port.
enum : int32_t {
    MIF_VCVS = 0,
    MIF_VCCS = 1,
    MIF_CCVS = 2,
    MIF_CCCS = 3,
    MIF_NO_SOURCE = -1,
};

struct CodeModelComplex {
    double real;
    double imag;
};

// One element of a parameter or instance variable.
union CodeModelValue {
    int32_t bvalue;
    int32_t ivalue;
    double rvalue;
    CodeModelComplex cvalue;
    char *svalue;
};

struct CodeModelParamValue {
    int32_t isDefault;        // 1 until the model card or mParam sets it
    int32_t size;
    CodeModelValue *element;
};

// A default (or bound) of a parameter, by data type.
struct CodeModelDefault {
    int32_t bvalue;
    int32_t ivalue;
    double rvalue;
    CodeModelComplex cvalue;
    const char *svalue;
};

struct CodeModelParamInfo {
    const char *name;
    const char *description;
    int32_t dataType;
    int32_t hasDefault;
    CodeModelDefault defaultValue;
    int32_t hasMinimum;       // not read by the program
    CodeModelDefault minimum;
    int32_t hasMaximum;       // not read by the program
    CodeModelDefault maximum;
    int32_t isArray;
    int32_t sizedByConnection;
    int32_t connection;       // index of the sizing connection
    int32_t hasLowerBound;    // this and the four below are not read by the program
    int32_t lowerBound;
    int32_t hasUpperBound;
    int32_t upperBound;
    int32_t nullAllowed;
};

struct CodeModelConnInfo {
    const char *name;
    const char *description;
    int32_t direction;
    int32_t defaultType;
    const char *defaultTypeName;
    int32_t allowedTypeCount;
    const int32_t *allowedTypes;
    const char *const *allowedTypeNames;
    int32_t isArray;
    int32_t hasLowerBound;
    int32_t lowerBound;
    int32_t hasUpperBound;
    int32_t upperBound;
    int32_t nullAllowed;
};

struct CodeModelInstVarInfo {
    const char *name;
    const char *description;
    int32_t dataType;
    int32_t isArray;
};

struct CodeModelInstVarValue {
    int32_t size;
    CodeModelValue *element;
};

// What a port senses or drives: a double for analog types, a pointer for event types.
union CodeModelPortValue {
    double rvalue;
    void *pvalue;
    CodeModelComplex cvalue;
};

// Four matrix elements of one input port, in the order the load stamps them.
struct CodeModelElements {
    double *e[4];
};

struct CodeModelPort {
    int32_t type;
    char *typeName;
    char *node1;
    char *node2;              // "0" for single-node types
    char *sourceName;         // type 4
    int32_t isNull;
    CodeModelPortValue input;
    CodeModelPortValue output;
    double **partial;         // [input connection][port]
    CodeModelComplex **acGain;  // [input connection][port]
    int32_t stateIndex;       // of the input value, counted in doubles
    int32_t invert;
    int32_t changed;
    double load;
    double totalLoad;
    double delay;
    char *message;
    int32_t eqNode1;
    int32_t eqNode2;
    int32_t eqBranch;         // output branch
    int32_t eqInputBranch;
    double *branchElements[4];       // (node1, br), (node2, br), (br, node1), (br, node2)
    double *inputBranchElements[4];  // the same for the input branch
    CodeModelElements **partialElements;  // [input connection][port]
    int32_t eventNode;
    int32_t outputNumber;
    int32_t eventPort;
    int32_t eventOutput;
    double savedOutput;
};

struct CodeModelConnection {
    const char *name;
    const char *description;
    int32_t isNull;
    int32_t isInput;
    int32_t isOutput;
    int32_t size;
    CodeModelPort **port;
};

struct CodeModelModel {
    Model head;
    int32_t paramCount;
    CodeModelParamValue **param;
    int32_t analog;
    int32_t event;
};

struct CodeModelState {
    int32_t tag;
    int32_t index;            // into the state vectors, counted in doubles
    int32_t doubles;
    int32_t bytes;
};

struct CodeModelConvEntry {
    int32_t byteOffset;       // into state vector 0
    int32_t gap;
    double last;
};

struct CodeModelInstance {
    Model *model;
    CodeModelInstance *next;
    void *name;
    int32_t connCount;
    CodeModelConnection **conn;
    int32_t instVarCount;
    CodeModelInstVarValue **instVar;
    int32_t paramCount;
    CodeModelParamValue **param;   // the model's array, shared
    int32_t stateCount;
    CodeModelState *state;
    int32_t intgrCount;
    int32_t *intgr;                // byte offsets into the state vectors
    int32_t convCount;
    CodeModelConvEntry *conv;
    int32_t initialized;
    int32_t analog;
    int32_t event;
    int32_t eventIndex;
    int32_t extraCount;            // kept by the library
    void *extra;
    void *cleanupArg;
    void (*cleanup)(void *arg);
};

struct MifInfo;

// The model function's only argument.
struct CodeModelCall {
    int32_t init;
    int32_t analysisKind;
    int32_t analysisInit;
    int32_t callKind;
    double time;
    double omega;
    double sigma;             // real part of the complex frequency
    double temperature;       // Celsius
    double times[8];
    double unused1;
    MifInfo *info;
    int32_t unused2;
    int32_t connCount;
    CodeModelConnection **conn;
    int32_t paramCount;
    CodeModelParamValue **param;
    int32_t instVarCount;
    CodeModelInstVarValue **instVar;
};

typedef void (*CodeModelFunction)(CodeModelCall *call);

#if (defined(_WIN32) && !defined(_WIN64)) || UINTPTR_MAX == 0xffffffffu
static_assert(sizeof(CodeModelValue) == 16 && sizeof(CodeModelParamValue) == 12 &&
                  sizeof(CodeModelInstVarValue) == 8 && sizeof(CodeModelInstVarInfo) == 16,
              "value records keep their 32-bit layout");
static_assert(sizeof(CodeModelParamInfo) == 184 && offsetof(CodeModelParamInfo, defaultValue.rvalue) == 24 &&
                  offsetof(CodeModelParamInfo, defaultValue.cvalue) == 32 &&
                  offsetof(CodeModelParamInfo, defaultValue.svalue) == 48 &&
                  offsetof(CodeModelParamInfo, hasMinimum) == 56 && offsetof(CodeModelParamInfo, hasMaximum) == 104 &&
                  offsetof(CodeModelParamInfo, isArray) == 152 && offsetof(CodeModelParamInfo, connection) == 160 &&
                  offsetof(CodeModelParamInfo, nullAllowed) == 180,
              "CodeModelParamInfo keeps its 32-bit layout");
static_assert(sizeof(CodeModelConnInfo) == 56 && offsetof(CodeModelConnInfo, isArray) == 32 &&
                  offsetof(CodeModelConnInfo, nullAllowed) == 52,
              "CodeModelConnInfo keeps its 32-bit layout");
static_assert(sizeof(CodeModelPort) == 184 && offsetof(CodeModelPort, input) == 24 &&
                  offsetof(CodeModelPort, output) == 40 && offsetof(CodeModelPort, partial) == 56 &&
                  offsetof(CodeModelPort, stateIndex) == 64 && offsetof(CodeModelPort, changed) == 72 &&
                  offsetof(CodeModelPort, load) == 80 && offsetof(CodeModelPort, message) == 104 &&
                  offsetof(CodeModelPort, eqNode1) == 108 && offsetof(CodeModelPort, branchElements) == 124 &&
                  offsetof(CodeModelPort, inputBranchElements) == 140 &&
                  offsetof(CodeModelPort, partialElements) == 156 && offsetof(CodeModelPort, eventNode) == 160 &&
                  offsetof(CodeModelPort, savedOutput) == 176,
              "CodeModelPort keeps its 32-bit layout");
static_assert(sizeof(CodeModelConnection) == 28 && sizeof(CodeModelModel) == 32,
              "connection and model records keep their 32-bit layout");
static_assert(sizeof(CodeModelInstance) == 92 && offsetof(CodeModelInstance, stateCount) == 36 &&
                  offsetof(CodeModelInstance, convCount) == 52 && offsetof(CodeModelInstance, initialized) == 60 &&
                  offsetof(CodeModelInstance, eventIndex) == 72 && offsetof(CodeModelInstance, cleanup) == 88,
              "CodeModelInstance keeps its 32-bit layout");
static_assert(sizeof(CodeModelState) == 16 && sizeof(CodeModelConvEntry) == 16,
              "state-list entries keep their 32-bit layout");
static_assert(sizeof(CodeModelCall) == 152 && offsetof(CodeModelCall, time) == 16 &&
                  offsetof(CodeModelCall, temperature) == 40 && offsetof(CodeModelCall, times) == 48 &&
                  offsetof(CodeModelCall, info) == 120 && offsetof(CodeModelCall, connCount) == 128 &&
                  offsetof(CodeModelCall, instVar) == 148,
              "CodeModelCall keeps its 32-bit layout");
#endif

// ---- instance records ----
void MIFinit_inst(CodeModelModel *model, CodeModelInstance *inst);
int MIFsource_kind(int inputType, int outputType);
char *MIFcopy_string(const char *text);
// Whether a port type is analog (0 to 8).
inline bool mif_analog_type(int type) { return type >= 0 && type <= 8; }
// Ports with an output branch of their own (types 0 and 1 in an output, 7 and 8 anywhere).
inline bool makes_output_branch(const CodeModelConnection *conn, int type)
{
    return (conn->isOutput && (type == MIF_VOLTAGE || type == MIF_DIFF_VOLTAGE)) || type == MIF_RESISTANCE ||
           type == MIF_DIFF_RESISTANCE;
}
// Input ports sensed through a zero-volt branch of their own (types 2 and 3).
inline bool makes_input_branch(const CodeModelConnection *conn, int type)
{
    return conn->isInput && (type == MIF_CURRENT || type == MIF_DIFF_CURRENT);
}
// Calls visit(connection, port) for every port that is not null of every connection that is not null.
template <typename Visit> void mif_each_port(CodeModelInstance *inst, Visit &&visit)
{
    for (int c = 0; c < inst->connCount; c++) {
        CodeModelConnection *conn = inst->conn[c];
        if (conn->isNull)
            continue;
        for (int p = 0; p < conn->size; p++)
            if (!conn->port[p]->isNull)
                visit(conn, conn->port[p]);
    }
}
// A model asks for a breakpoint by lowering the request word, in the record its call points at
// or in the program's own (service slot 0); after the call the lower of the two stands in `into`.
inline void mif_keep_break_request(MifInfo &into, const MifInfo &other)
{
    if (other.breakRequest < into.breakRequest)
        into.breakRequest = other.breakRequest;
}
// The instance's connection, parameter and instance-variable arrays in a model call.
inline void mif_call_arrays(CodeModelCall &call, CodeModelInstance *inst)
{
    call.connCount = inst->connCount;
    call.conn = inst->conn;
    call.paramCount = inst->paramCount;
    call.param = inst->param;
    call.instVarCount = inst->instVarCount;
    call.instVar = inst->instVar;
}
// Calls visit(port) for every port that is not null of every output connection that is not null.
template <typename Visit> void mif_each_output(CodeModelInstance *inst, Visit &&visit)
{
    for (int c = 0; c < inst->connCount; c++) {
        CodeModelConnection *conn = inst->conn[c];
        if (conn->isNull || !conn->isOutput)
            continue;
        for (int p = 0; p < conn->size; p++)
            if (!conn->port[p]->isNull)
                visit(conn->port[p]);
    }
}
// Calls visit(connection index, port index, port) likewise for the input connections.
template <typename Visit> void mif_each_input(CodeModelInstance *inst, Visit &&visit)
{
    for (int c = 0; c < inst->connCount; c++) {
        CodeModelConnection *conn = inst->conn[c];
        if (conn->isNull || !conn->isInput)
            continue;
        for (int p = 0; p < conn->size; p++)
            if (!conn->port[p]->isNull)
                visit(c, p, conn->port[p]);
    }
}
// Calls visit(output port, input connection index, input port index, input port) for every pair.
template <typename Visit> void mif_each_partial(CodeModelInstance *inst, Visit &&visit)
{
    mif_each_output(inst, [&](CodeModelPort *o) {
        mif_each_input(inst, [&](int ic, int ip, CodeModelPort *k) { visit(o, ic, ip, k); });
    });
}
// The code-model descriptor tables of a device type.
inline const CodeModelConnInfo *mif_conn_info(const DeviceType *type)
{
    return (const CodeModelConnInfo *)type->cmConnections;
}
inline const CodeModelParamInfo *mif_param_info(const DeviceType *type)
{
    return (const CodeModelParamInfo *)type->cmParms;
}
inline const CodeModelInstVarInfo *mif_instvar_info(const DeviceType *type)
{
    return (const CodeModelInstVarInfo *)type->cmInstVars;
}
// Whether a registered type is a code-model type (it has a model function).
bool mif_is_code_model(int deviceType);

// Frees the analog state, integration and convergence lists of an instance.
void mif_free_state_lists(CodeModelInstance *inst);

// ---- generic code-model slots ----
ErrorCode MIFsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode MIFunsetup(Model *models, SimCircuit *ckt);
ErrorCode MIFmParam(int id, ParmValue *value, Model *model);
ErrorCode MIFask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode MIFmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode MIFdelete(Model *models, void *instName, Instance **inst);
ErrorCode MIFmDelete(Model **models, void *modelName, Model *model);
ErrorCode MIFdestroy(Model **models);
ErrorCode MIFload(Model *models, SimCircuit *ckt);
ErrorCode MIFpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode MIFconvTest(Model *models, SimCircuit *ckt);
ErrorCode MIFtrunc(Model *models, SimCircuit *ckt, double *timeStep);
void MIFtrunc_inst(int byteOffset, SimCircuit *ckt, double *timeStep);
void MIFauto_partial(CodeModelInstance *inst, CodeModelFunction function, CodeModelCall *call);
void ENHreport_conv_prob(int kind, const char *name, const char *text);
