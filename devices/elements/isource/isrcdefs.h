// Instance record of the independent current source, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/srcdefs.h"

// Starts with the terminals I+ then I-, the DC value in ampere and the distortion inputs.
struct ISRCinstance : IndepSource {
    int32_t functionType; // SRC_* time function
    int32_t functionOrder;
    double *coeffs;
    double acPhase;       // degrees
    double acMag;         // ampere
    double acReal;        // set by ISRCtemp
    double acImag;
    bool timesRise;       // SRCtimesRise of the coefficients
    double current;       // last loaded value, ramp and source factor included
};

struct ISRCmodel {
    Model head;
};

enum : int {
    ISRC_DC = 1,
    ISRC_AC_MAG = 2,
    ISRC_AC_PHASE = 3,
    ISRC_AC = 4,
    ISRC_PULSE = 5,
    ISRC_SINE = 6,
    ISRC_EXP = 7,
    ISRC_PWL = 8,
    ISRC_SFFM = 9,
    ISRC_NEG_NODE = 10,
    ISRC_POS_NODE = 11,
    ISRC_AC_REAL = 12,
    ISRC_AC_IMAG = 13,
    ISRC_FCN_TYPE = 14,
    ISRC_FCN_ORDER = 15,
    ISRC_FCN_COEFFS = 16,
    ISRC_POWER = 17,
    ISRC_D_F1 = 18,
    ISRC_D_F2 = 19,
    ISRC_CURRENT = 21,
};

extern const ParmRow ISRCparms[];
extern DeviceType ISRCinfo;

ErrorCode ISRCparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode ISRCask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode ISRCtemp(Model *models, SimCircuit *ckt);
ErrorCode ISRCload(Model *models, SimCircuit *ckt);
ErrorCode ISRCacLoad(Model *models, SimCircuit *ckt);
ErrorCode ISRCaccept(SimCircuit *ckt, Model *models);
ErrorCode ISRCdestroy(Model **models);
