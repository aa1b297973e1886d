// Instance and model records of the Resistor, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

// Declares the resistor's records, parameter ids and routines. Each record starts with the generic
// Instance or Model, which must stay the first member because the routines cast the generic
// pointer straight to the full record. The conductance links the passes: REStemp sets it, then
// loading stamps it through the four cell pointers and the noise routine uses it as the source's
// strength.
struct RESinstance {
    Instance head;        // terminals R+ then R-
    double temp;          // kelvin
    double conduct;       // siemens at the instance temperature, set by REStemp
    double resist;        // ohm at the nominal temperature
    double width;         // metre
    double length;        // metre
    // The four cells of the stamp: for 100 ohm, RESload adds 0.01 to the two diagonal cells and
    // subtracts 0.01 from the other two.
    double *posPosPtr;
    double *negNegPtr;
    double *posNegPtr;
    double *negPosPtr;
    uint32_t given;       // RES_GIVEN_*
    int32_t senParmNo;
    // Log density at the previous frequency point, kept so that RESnoise can integrate across the
    // interval to the next one.
    double noiseLogDensity;
    // Running integral over the sweep for this resistor alone, cleared at the start frequency;
    // inNoise is its input-referred twin.
    double outNoise;
    double inNoise;
};

struct RESmodel {
    Model head;
    double tnom;          // kelvin
    double tc1;
    double tc2;
    double sheetRes;
    double defWidth;
    double narrow;
    uint32_t given;       // RES_MOD_GIVEN_*
};

enum : uint32_t {
    RES_GIVEN_RESIST = 0x1,
    RES_GIVEN_WIDTH = 0x2,
    RES_GIVEN_LENGTH = 0x4,
    RES_GIVEN_TEMP = 0x8,
};

// Numbered separately from the instance bits: 0x1 means the nominal temperature here but the
// resistance there, so a mask must be tested with its own set.
enum : uint32_t {
    RES_MOD_GIVEN_TNOM = 0x1,
    RES_MOD_GIVEN_TC1 = 0x2,
    RES_MOD_GIVEN_TC2 = 0x4,
    RES_MOD_GIVEN_RSH = 0x8,
    RES_MOD_GIVEN_DEFW = 0x10,
    RES_MOD_GIVEN_NARROW = 0x20,
};

enum : int {
    RES_RESIST = 1,
    RES_WIDTH = 2,
    RES_LENGTH = 3,
    RES_RESIST_SENS = 5,
    RES_CURRENT = 6,
    RES_POWER = 7,
    RES_TEMP = 8,

    RES_MOD_TC1 = 101,
    RES_MOD_TC2 = 102,
    RES_MOD_RSH = 103,
    RES_MOD_DEFWIDTH = 104,
    RES_MOD_NARROW = 105,
    RES_MOD_R = 106,
    RES_MOD_TNOM = 107,
};

extern const ParmRow RESparms[];
extern const ParmRow RESmParms[];
extern DeviceType RESinfo;

ErrorCode RESparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode RESmParam(int id, ParmValue *value, Model *model);
ErrorCode RESask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode RESmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode RESsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode REStemp(Model *models, SimCircuit *ckt);
ErrorCode RESload(Model *models, SimCircuit *ckt);
ErrorCode RESpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode RESdestroy(Model **models);
ErrorCode RESnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
