// Instance record of the independent voltage source, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/srcdefs.h"

// Starts with the terminals V+ then V-, the DC value in volt, the distortion inputs and the
// branch equation.
struct VSRCinstance : IndepSource {
    int32_t functionType; // SRC_* time function
    int32_t functionOrder;
    bool timesRise;       // SRCtimesRise of the coefficients
    double *coeffs;
    double acPhase;       // degrees
    double acMag;         // volt
    double acReal;        // set by VSRCtemp
    double acImag;
    double *posBrPtr;     // (V+, branch)
    double *negBrPtr;     // (V-, branch)
    double *brPosPtr;     // (branch, V+)
    double *brNegPtr;     // (branch, V-)
    double *brBrPtr;      // (branch, branch), pole-zero only
};

struct VSRCmodel {
    Model head;
};

enum : int {
    VSRC_DC = 1,
    VSRC_AC = 2,
    VSRC_AC_MAG = 3,
    VSRC_AC_PHASE = 4,
    VSRC_PULSE = 5,
    VSRC_SINE = 6,
    VSRC_EXP = 7,
    VSRC_PWL = 8,
    VSRC_SFFM = 9,
    VSRC_FCN_TYPE = 11,
    VSRC_FCN_ORDER = 12,
    VSRC_FCN_COEFFS = 13,
    VSRC_AC_REAL = 14,
    VSRC_AC_IMAG = 15,
    VSRC_POS_NODE = 16,
    VSRC_NEG_NODE = 17,
    VSRC_CURRENT = 18,
    VSRC_POWER = 19,
    VSRC_D_F1 = 20,
    VSRC_D_F2 = 21,
};

extern const ParmRow VSRCparms[];
extern DeviceType VSRCinfo;

ErrorCode VSRCparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode VSRCask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode VSRCsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode VSRCpzSetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode VSRCunsetup(Model *models, SimCircuit *ckt);
int VSRCfindBranch(SimCircuit *ckt, Model *models, void *name);
ErrorCode VSRCtemp(Model *models, SimCircuit *ckt);
ErrorCode VSRCload(Model *models, SimCircuit *ckt);
ErrorCode VSRCacLoad(Model *models, SimCircuit *ckt);
ErrorCode VSRCpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode VSRCaccept(SimCircuit *ckt, Model *models);
ErrorCode VSRCdestroy(Model **models);

// Prints "Error: pwl time order is backward\n" once per voltage source whose piecewise-linear
// times do not rise; the run goes on, so the result is always 0.
ErrorCode VSRCpwlCheck(Model *models, SimCircuit *ckt);
