// Instance record of the current-controlled voltage source, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

struct CCVSinstance {
    Instance head;        // terminals H+, H-
    void *contName;       // controlling source
    int32_t branch;       // equation of the output current, 0 until made
    int32_t contBranch;   // looked up again at every set-up
    double gain;          // ohm
    double *posBrPtr;     // (H+, branch)
    double *negBrPtr;     // (H-, branch)
    double *brPosPtr;     // (branch, H+)
    double *brNegPtr;     // (branch, H-)
    double *brContBrPtr;  // (branch, controlling branch)
    uint32_t given;       // 1 gain
    int32_t senParmNo;
};

struct CCVSmodel {
    Model head;
};

enum : int {
    CCVS_TRANS = 1,
    CCVS_CONTROL = 2,
    CCVS_POS_NODE = 3,
    CCVS_NEG_NODE = 4,
    CCVS_TRANS_SENS = 7,
    CCVS_CURRENT = 8,
    CCVS_POWER = 9,
};

extern const ParmRow CCVSparms[];
extern DeviceType CCVSinfo;

ErrorCode CCVSparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode CCVSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode CCVSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode CCVSunsetup(Model *models, SimCircuit *ckt);
int CCVSfindBranch(SimCircuit *ckt, Model *models, void *name);
ErrorCode CCVSload(Model *models, SimCircuit *ckt);
ErrorCode CCVSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode CCVSdestroy(Model **models);
