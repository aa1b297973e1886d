// Instance record of the current-controlled current source, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

struct CCCSinstance {
    Instance head;        // terminals F+, F-
    int32_t contBranch;   // looked up again at every set-up
    void *contName;       // controlling source
    double gain;
    double *posContBrPtr; // (F+, controlling branch)
    double *negContBrPtr; // (F-, controlling branch)
    uint32_t given;       // 1 gain
    int32_t senParmNo;
};

struct CCCSmodel {
    Model head;
};

enum : int {
    CCCS_GAIN = 1,
    CCCS_CONTROL = 2,
    CCCS_POS_NODE = 3,
    CCCS_NEG_NODE = 4,
    CCCS_GAIN_SENS = 6,
    CCCS_CURRENT = 7,
    CCCS_POWER = 8,
};

extern const ParmRow CCCSparms[];
extern DeviceType CCCSinfo;

ErrorCode CCCSparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode CCCSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode CCCSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode CCCSload(Model *models, SimCircuit *ckt);
ErrorCode CCCSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode CCCSdestroy(Model **models);
