// Instance record of the voltage-controlled voltage source, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

struct VCVSinstance {
    Instance head;        // terminals V+, V-, VC+, VC-
    int32_t branch;       // equation of the output current, 0 until made
    double gain;
    double *posBrPtr;     // (V+, branch)
    double *negBrPtr;     // (V-, branch)
    double *brPosPtr;     // (branch, V+)
    double *brNegPtr;     // (branch, V-)
    double *brContPosPtr; // (branch, VC+)
    double *brContNegPtr; // (branch, VC-)
    uint32_t given;       // 1 gain
    int32_t senParmNo;
};

struct VCVSmodel {
    Model head;
};

enum : int {
    VCVS_GAIN = 1,
    VCVS_POS_NODE = 2,
    VCVS_NEG_NODE = 3,
    VCVS_CONT_P_NODE = 4,
    VCVS_CONT_N_NODE = 5,
    VCVS_IC = 7,
    VCVS_GAIN_SENS = 9,
    VCVS_CURRENT = 10,
    VCVS_POWER = 11,
    VCVS_VOLTS = 12,
};

extern const ParmRow VCVSparms[];
extern DeviceType VCVSinfo;

ErrorCode VCVSparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode VCVSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode VCVSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode VCVSunsetup(Model *models, SimCircuit *ckt);
int VCVSfindBranch(SimCircuit *ckt, Model *models, void *name);
ErrorCode VCVSload(Model *models, SimCircuit *ckt);
ErrorCode VCVSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode VCVSdestroy(Model **models);
