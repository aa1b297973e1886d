// Instance and model records of the lossy transmission line, its parameter ids and routines.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

enum LtraCase : int32_t {
    LTRA_CASE_NONE = 0,
    LTRA_CASE_RLC,
    LTRA_CASE_RC,
    LTRA_CASE_RG,
    LTRA_CASE_LC,
    LTRA_CASE_RL,  // refused
};

// All line data lives in the model; the coefficient arrays are indexed like the transient's
// time-point list.
struct LTRAmodel {
    Model head;
    double h1First, h2First, h3First;  // coefficients of the present step
    double *h1Coeffs, *h2Coeffs, *h3Coeffs;
    int32_t coeffSize;
    double g, r, l, c, len;  // per metre; len in metres
    double td;               // second (RLC, LC)
    double z0, y0;           // ohm, siemens (RLC, LC)
    double alpha, beta;      // r / 2l (RLC)
    double attenuation;      // e^(-beta td) (RLC), 1 (LC)
    double cByR, rclsqr;     // c / r and r c len^2 (RC)
    double intH1, intH2, intH3;  // the responses' integrals to infinite time
    double coshTerm, rSinhTerm, gSinhTerm;  // static RG two-port
    int32_t auxIndex;        // the time point just before time - td
    double compactrel, compactabs;
    double cutTolerance;     // no keyword sets it: 0
    double rel, abs;         // slope test
    int32_t truncNR, truncDontCut;
    int32_t controlMode;
    int32_t interpMode;      // LTRA_MOD_LININTERP, _QUADINTERP or _MIXEDINTERP
    int32_t stepLimitMode;   // LTRA_MOD_STEPLIMIT or _NOSTEPLIMIT
    double maxSafeStep;      // RLC: where the response tail becomes straight
    int32_t lineCase;        // LtraCase
    uint32_t given;          // LTRA_MOD_GIVEN_*
};

struct LTRAinstance {
    Instance head;           // terminals P1+, P1-, P2+, P2-
    int32_t br1, br2;
    double input1, input2;   // right-hand sides of the branch rows
    double v1, i1, v2, i2;   // initial conditions; the convolution's reference values
    double *v1Hist, *i1Hist, *v2Hist, *i2Hist;  // port values per time point
    int32_t histSize;
    double *br1Pos1Ptr, *br1Neg1Ptr, *br1Pos2Ptr, *br1Neg2Ptr, *br1Br1Ptr, *br1Br2Ptr;
    double *br2Pos1Ptr, *br2Neg1Ptr, *br2Pos2Ptr, *br2Neg2Ptr, *br2Br1Ptr, *br2Br2Ptr;
    double *pos1Br1Ptr, *neg1Br1Ptr, *pos2Br2Ptr, *neg2Br2Ptr;
    double *pos1Pos1Ptr, *neg1Neg1Ptr, *pos2Pos2Ptr, *neg2Neg2Ptr;  // taken, never loaded
};

enum : uint32_t {
    LTRA_MOD_GIVEN_R = 0x1,
    LTRA_MOD_GIVEN_L = 0x2,
    LTRA_MOD_GIVEN_G = 0x4,
    LTRA_MOD_GIVEN_C = 0x8,
    LTRA_MOD_GIVEN_LEN = 0x10,
    LTRA_MOD_GIVEN_REL = 0x20,
    LTRA_MOD_GIVEN_ABS = 0x40,
};

enum : int {
    LTRA_V1 = 6,
    LTRA_I1 = 7,
    LTRA_V2 = 8,
    LTRA_I2 = 9,
    LTRA_IC = 10,
    LTRA_POS_NODE1 = 13,
    LTRA_NEG_NODE1 = 14,
    LTRA_POS_NODE2 = 15,
    LTRA_NEG_NODE2 = 16,

    LTRA_MOD_LTRA = 0,
    LTRA_MOD_R = 1,
    LTRA_MOD_L = 2,
    LTRA_MOD_G = 3,
    LTRA_MOD_C = 4,
    LTRA_MOD_LEN = 5,
    LTRA_MOD_RELTOL = 11,
    LTRA_MOD_ABSTOL = 12,
    LTRA_MOD_NOCONTROL = 28,
    LTRA_MOD_STEPLIMIT = 32,
    LTRA_MOD_NOSTEPLIMIT = 33,
    LTRA_MOD_LININTERP = 34,
    LTRA_MOD_QUADINTERP = 35,
    LTRA_MOD_MIXEDINTERP = 36,
    LTRA_MOD_RELTOL_COMPACT = 42,
    LTRA_MOD_ABSTOL_COMPACT = 43,
    LTRA_MOD_TRUNCNR = 46,
    LTRA_MOD_TRUNCDONTCUT = 47,
};

extern const ParmRow LTRAparms[];
extern const ParmRow LTRAmParms[];
extern DeviceType LTRAinfo;

ErrorCode LTRAparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode LTRAmParam(int id, ParmValue *value, Model *model);
ErrorCode LTRAask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode LTRAmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode LTRAsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode LTRAunsetup(Model *models, SimCircuit *ckt);
ErrorCode LTRAtemp(Model *models, SimCircuit *ckt);
ErrorCode LTRAload(Model *models, SimCircuit *ckt);
ErrorCode LTRAacLoad(Model *models, SimCircuit *ckt);
ErrorCode LTRAaccept(SimCircuit *ckt, Model *models);
ErrorCode LTRAtrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode LTRAdestroy(Model **models);

// Frees a model's coefficient arrays and its instances' history arrays.
void ltra_release_arrays(LTRAmodel *model);
