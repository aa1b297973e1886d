// Instance record of the lossless transmission line, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

// Each end is z0 from its positive terminal to an internal node, then a voltage source (the branch
// row) carrying the wave that left the other end td earlier.
struct TRAinstance {
    Instance head;        // terminals P1+, P1-, P2+, P2-
    int32_t int1;         // internal node of end 1
    int32_t int2;         // internal node of end 2
    double z0;            // ohm
    double conductance;   // 1/z0, set by TRAtemp
    double td;            // second
    double nl;            // normalised length at f
    double f;             // hertz
    double input1;        // delayed wave last put into branch row 1
    double input2;        // delayed wave last put into branch row 2
    double v1, i1, v2, i2;  // initial conditions of the two ends
    double rel;           // slope test, relative
    double abs;           // slope test, absolute
    double *history;      // entries of (time, wave leaving end 2, wave leaving end 1)
    int32_t historyLast;  // index of the newest entry
    int32_t historyCapacity;  // index of the last entry there is room for
    int32_t br1;
    int32_t br2;
    double *br1Br2Ptr;
    double *br1Int1Ptr;
    double *br1Neg1Ptr;
    double *br1Neg2Ptr;
    double *br1Pos2Ptr;
    double *br2Br1Ptr;
    double *br2Int2Ptr;
    double *br2Neg1Ptr;
    double *br2Neg2Ptr;
    double *br2Pos1Ptr;
    double *int1Br1Ptr;
    double *int1Int1Ptr;
    double *int1Pos1Ptr;
    double *int2Br2Ptr;
    double *int2Int2Ptr;
    double *int2Pos2Ptr;
    double *neg1Br1Ptr;
    double *neg2Br2Ptr;
    double *pos1Int1Ptr;
    double *pos1Pos1Ptr;
    double *pos2Int2Ptr;
    double *pos2Pos2Ptr;
    uint32_t given;       // TRA_GIVEN_*
};

enum : uint32_t {
    TRA_GIVEN_Z0 = 0x1,
    TRA_GIVEN_TD = 0x2,
    TRA_GIVEN_NL = 0x4,
    TRA_GIVEN_F = 0x8,
    TRA_GIVEN_V1 = 0x10,
    TRA_GIVEN_I1 = 0x20,
    TRA_GIVEN_V2 = 0x40,
    TRA_GIVEN_I2 = 0x80,
    TRA_GIVEN_REL = 0x100,
    TRA_GIVEN_ABS = 0x200,
};

enum : int {
    TRA_Z0 = 1,
    TRA_TD = 2,
    TRA_NL = 3,
    TRA_FREQ = 4,
    TRA_V1 = 5,
    TRA_I1 = 6,
    TRA_V2 = 7,
    TRA_I2 = 8,
    TRA_IC = 9,
    TRA_RELTOL = 10,
    TRA_ABSTOL = 11,
    TRA_POS_NODE1 = 12,
    TRA_NEG_NODE1 = 13,
    TRA_POS_NODE2 = 14,
    TRA_NEG_NODE2 = 15,
    TRA_DELAY = 18,
};

extern const ParmRow TRAparms[];
extern DeviceType TRAinfo;

ErrorCode TRAparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode TRAask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode TRAsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode TRAunsetup(Model *models, SimCircuit *ckt);
ErrorCode TRAtemp(Model *models, SimCircuit *ckt);
ErrorCode TRAload(Model *models, SimCircuit *ckt);
ErrorCode TRAacLoad(Model *models, SimCircuit *ckt);
ErrorCode TRAaccept(SimCircuit *ckt, Model *models);
ErrorCode TRAtrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode TRAdestroy(Model **models);

// The wave leaving an end: the voltage across it plus z0 times its branch current, in a solution.
inline double tra_wave(const double *solution, int pos, int neg, int branch, double z0)
{
    return solution[pos] - solution[neg] + z0 * solution[branch];
}
