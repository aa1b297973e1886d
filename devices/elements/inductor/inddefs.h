// Instance records of the Inductor and the mutual type, their parameter ids and routines. The two
// types work as a pair: the inductor's load also applies every mutual coupling of the circuit.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

// State slots: head.stateOffset holds the flux, the next slot its derivative (the terminal voltage).
struct INDinstance {
    Instance head;        // terminals L+ then L-
    int32_t branch;       // current equation; 0 until setup makes it
    double induct;        // henry
    double initCond;      // ampere
    double *posBrPtr;     // (positive, branch)
    double *negBrPtr;     // (negative, branch)
    double *brNegPtr;     // (branch, negative)
    double *brPosPtr;     // (branch, positive)
    double *brBrPtr;      // (branch, branch)
    uint32_t given;       // IND_GIVEN_*
    int32_t senParmNo;
};

struct INDmodel {
    Model head;
};

struct MUTinstance {
    Instance head;        // no terminals
    double coupling;      // k
    double factor;        // M = k sqrt(L1 L2), henry; set by setup
    void *indName1;
    void *indName2;
    INDinstance *ind1;
    INDinstance *ind2;
    double *br1Br2Ptr;    // (branch 1, branch 2)
    double *br2Br1Ptr;    // (branch 2, branch 1)
    uint32_t given;       // MUT_GIVEN_*
    int32_t MUTsenParmNo;
};

struct MUTmodel {
    Model head;
};

enum : uint32_t {
    IND_GIVEN_IND = 0x1,
    IND_GIVEN_IC = 0x2,
    MUT_GIVEN_COEFF = 0x1,
};

enum : int {
    IND_IND = 1,
    IND_IC = 2,
    IND_FLUX = 3,
    IND_VOLT = 4,
    IND_IND_SENS = 5,
    IND_CURRENT = 6,
    IND_POWER = 7,

    MUT_COEFF = 401,
    MUT_IND1 = 402,
    MUT_IND2 = 403,
    MUT_COEFF_SENS = 404,
    // the sensitivity outputs of the mutual: 600 in place of 200
    MUT_SENS_REAL = 601,
    MUT_SENS_IMAG = 602,
    MUT_SENS_MAG = 603,
    MUT_SENS_PH = 604,
    MUT_SENS_CPLX = 605,
    MUT_SENS_DC = 606,
};

extern const ParmRow INDparms[];
extern const ParmRow MUTparms[];
extern DeviceType INDinfo;
extern DeviceType MUTinfo;

ErrorCode INDparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode INDask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode INDsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode INDunsetup(Model *models, SimCircuit *ckt);
ErrorCode INDload(Model *models, SimCircuit *ckt);
ErrorCode INDacLoad(Model *models, SimCircuit *ckt);
ErrorCode INDpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode INDtrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode INDdestroy(Model **models);

ErrorCode MUTparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode MUTask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode MUTsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode MUTacLoad(Model *models, SimCircuit *ckt);
ErrorCode MUTpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode MUTdestroy(Model **models);
ErrorCode MUTsenSetup(SensInfo *info, Model *models);
ErrorCode MUTsenPrint(Model *models, SimCircuit *ckt);

// The circuit's model list of the named type (Inductor or mutual); null when it has none.
Model *ind_models_of(SimCircuit *ckt, const char *typeName);
