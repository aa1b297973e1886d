// Instance record of the voltage-controlled current source, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

struct VCCSinstance {
    Instance head;        // terminals V+, V-, VC+, VC-
    double gain;          // siemens
    double *posContPosPtr;  // (V+, VC+)
    double *posContNegPtr;  // (V+, VC-)
    double *negContPosPtr;  // (V-, VC+)
    double *negContNegPtr;  // (V-, VC-)
    uint32_t given;       // 1 gain
    int32_t senParmNo;
};

struct VCCSmodel {
    Model head;
};

enum : int {
    VCCS_TRANS = 1,
    VCCS_IC = 2,
    VCCS_POS_NODE = 3,
    VCCS_NEG_NODE = 4,
    VCCS_CONT_P_NODE = 5,
    VCCS_CONT_N_NODE = 6,
    VCCS_TRANS_SENS = 8,
    VCCS_CURRENT = 9,
    VCCS_POWER = 10,
    VCCS_VOLTS = 11,
};

extern const ParmRow VCCSparms[];
extern DeviceType VCCSinfo;

ErrorCode VCCSparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode VCCSask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode VCCSsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode VCCSload(Model *models, SimCircuit *ckt);
ErrorCode VCCSpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode VCCSdestroy(Model **models);
