// Instance record of the arbitrary source, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

struct Ptree;

enum : int32_t {
    ASRC_VOLTAGE = 1,
    ASRC_CURRENT = 2,
};

enum : int {
    ASRC_V = 1,
    ASRC_I = 2,
    ASRC_POS_NODE = 3,
    ASRC_NEG_NODE = 4,
};

struct ASRCinstance {
    Instance head;        // terminals src+, src-
    int32_t type;         // ASRC_VOLTAGE or ASRC_CURRENT
    int32_t branch;       // the voltage form's own current; 0 until made
    Ptree *tree;
    // Matrix cells by variable: current form (src+, c) and (src-, c) in slots 2j and 2j+1;
    // voltage form (branch, c) in slot 2j. A variable that is no node or source has none.
    double **cells;
    int32_t cellCount;
    double *posBrPtr;     // (src+, branch)
    double *negBrPtr;     // (src-, branch)
    double *brNegPtr;     // (branch, src-)
    double *brPosPtr;     // (branch, src+)
    double lastValue;
    double *acValues;     // the n derivatives and the value kept at the small-signal point
    int32_t contBranch;   // the last source branch looked up by setup
    int32_t workCount;    // variables the work arrays hold
    double *vals;         // work arrays made by setup, so that loads allocate nothing
    double *derivs;
};

struct ASRCmodel {
    Model head;
};

extern const ParmRow ASRCparms[];
extern DeviceType ASRCinfo;

ErrorCode ASRCparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode ASRCsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode ASRCunsetup(Model *models, SimCircuit *ckt);
int ASRCfindBranch(SimCircuit *ckt, Model *models, void *name);
ErrorCode ASRCload(Model *models, SimCircuit *ckt);
ErrorCode ASRCacLoad(Model *models, SimCircuit *ckt);
ErrorCode ASRCpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode ASRCconvTest(Model *models, SimCircuit *ckt);
ErrorCode ASRCdestroy(Model **models);
