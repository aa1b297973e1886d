// Instance and model records of the Capacitor, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

// State slots: head.stateOffset holds the charge, the next slot the capacitor current.
struct CAPinstance {
    // Has to stay the first member: the routines get an Instance pointer and cast it to this type.
    Instance head;        // terminals C+ then C-
    // Taken from the parameter if given, otherwise computed from the geometry by CAPtemp.
    double capac;         // farad
    // Used in place of the solved voltage when CAPload starts from initial conditions; CAPsetic
    // fills it from the solution if it was not given.
    double initCond;      // volt
    double width;         // metre
    double length;        // metre
    // The four matrix cells, fetched by CAPsetup. Each points to a real part, with the imaginary
    // part in the next double.
    double *posPosPtr;
    double *negNegPtr;
    double *posNegPtr;
    double *negPosPtr;
    uint32_t given;       // CAP_GIVEN_*
    int32_t senParmNo;
};

struct CAPmodel {
    Model head;
    double cj;            // F/m^2
    double cjsw;          // F/m
    double defWidth;      // metre
    // Subtracted from both width and length before the capacitance is computed.
    double narrow;        // metre
    uint32_t given;       // CAP_MOD_GIVEN_*
};

// A set bit marks a value that came from the user, which the default and geometry passes must not
// overwrite.
enum : uint32_t {
    CAP_GIVEN_CAP = 0x1,
    CAP_GIVEN_IC = 0x2,
    CAP_GIVEN_WIDTH = 0x4,
    CAP_GIVEN_LENGTH = 0x8,
};

enum : uint32_t {
    CAP_MOD_GIVEN_CJ = 0x1,
    CAP_MOD_GIVEN_CJSW = 0x2,
    CAP_MOD_GIVEN_DEFW = 0x4,
    CAP_MOD_GIVEN_NARROW = 0x8,
};

// Instance ids lie below 101 and model ids start there. The ids tie the parameter tables to the
// switches in the set and ask routines.
enum : int {
    CAP_CAP = 1,
    CAP_IC = 2,
    CAP_WIDTH = 3,
    CAP_LENGTH = 4,
    CAP_CAP_SENS = 5,
    CAP_CURRENT = 6,
    CAP_POWER = 7,

    CAP_MOD_CJ = 101,
    CAP_MOD_CJSW = 102,
    CAP_MOD_DEFWIDTH = 103,
    CAP_MOD_C = 104,
    CAP_MOD_NARROW = 105,
};

extern const ParmRow CAPparms[];
extern const ParmRow CAPmParms[];
extern DeviceType CAPinfo;

ErrorCode CAPparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode CAPmParam(int id, ParmValue *value, Model *model);
ErrorCode CAPask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode CAPmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode CAPsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode CAPtemp(Model *models, SimCircuit *ckt);
ErrorCode CAPload(Model *models, SimCircuit *ckt);
ErrorCode CAPacLoad(Model *models, SimCircuit *ckt);
ErrorCode CAPpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode CAPtrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode CAPsetic(Model *models, SimCircuit *ckt);
ErrorCode CAPdestroy(Model **models);
