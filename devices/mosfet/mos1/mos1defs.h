// Instance and model records of the level-1 MOSFET, its parameter ids, given bits and routines.
#pragma once
#include <cstdint>

#include "devices/mosfet/mosframe/mosframe.h"
#include "kernel/cktdefs.h"

struct NoiseData;

// Given bits of the model, in parameter order from bit 0.
enum : uint32_t {
    MOS1_MG_TYPE = 1u << 0,
    MOS1_MG_LD = 1u << 1,
    MOS1_MG_JS = 1u << 2,
    MOS1_MG_IS = 1u << 3,
    MOS1_MG_RD = 1u << 4,
    MOS1_MG_RS = 1u << 5,
    MOS1_MG_RSH = 1u << 6,
    MOS1_MG_KP = 1u << 7,
    MOS1_MG_CGSO = 1u << 8,
    MOS1_MG_CGDO = 1u << 9,
    MOS1_MG_CGBO = 1u << 10,
    MOS1_MG_VTO = 1u << 11,
    MOS1_MG_CBD = 1u << 12,
    MOS1_MG_CBS = 1u << 13,
    MOS1_MG_CJ = 1u << 14,
    MOS1_MG_CJSW = 1u << 15,
    MOS1_MG_PB = 1u << 16,
    MOS1_MG_MJ = 1u << 17,
    MOS1_MG_MJSW = 1u << 18,
    MOS1_MG_FC = 1u << 19,
    MOS1_MG_PHI = 1u << 20,
    MOS1_MG_GAMMA = 1u << 21,
    MOS1_MG_LAMBDA = 1u << 22,
    MOS1_MG_NSUB = 1u << 23,
    MOS1_MG_TPG = 1u << 24,
    MOS1_MG_NSS = 1u << 25,
    MOS1_MG_TOX = 1u << 26,
    MOS1_MG_U0 = 1u << 27,
    MOS1_MG_TNOM = 1u << 28,
    MOS1_MG_KF = 1u << 29,
    MOS1_MG_AF = 1u << 30,
};

struct Mos1Model {
    Model head;
    int32_t type;           // polarity: +1 n-channel, -1 p-channel
    double tnom;            // kelvin
    double latDiff;         // ld, m
    double jctSatCurDensity;// js, A/m^2
    double jctSatCur;       // is, A
    double drainResistance; // rd, ohm
    double sourceResistance;// rs, ohm
    double sheetResistance; // rsh, ohm/square
    double transconductance;// kp, A/V^2
    double gateSourceOverlapCapFactor;  // cgso, F/m
    double gateDrainOverlapCapFactor;   // cgdo, F/m
    double gateBulkOverlapCapFactor;    // cgbo, F/m
    double oxideCapFactor;  // F/m^2, computed by temp
    double vt0;             // vto, V
    double capBD;           // cbd, F
    double capBS;           // cbs, F
    double bulkCapFactor;   // cj, F/m^2
    double sideWallCapFactor;  // cjsw, F/m
    double bulkJctPotential;// pb, V
    double bulkJctBotGradingCoeff;   // mj
    double bulkJctSideGradingCoeff;  // mjsw
    double fwdCapDepCoeff;  // fc
    double phi;             // V
    double gamma;           // V^0.5
    double lambda;          // 1/V
    double substrateDoping; // nsub, 1/cm^3
    int32_t gateType;       // tpg
    double surfaceStateDensity;  // nss, 1/cm^2
    double oxideThickness;  // tox, m
    double surfaceMobility; // u0, cm^2/Vs
    double fNcoef;          // kf
    double fNexp;           // af
    uint32_t given;         // MOS1_MG_*
};

using Mos1Instance = MosInstance;

enum : int {
    MOS1_W = 1,
    MOS1_L = 2,
    MOS1_AS = 3,
    MOS1_AD = 4,
    MOS1_PS = 5,
    MOS1_PD = 6,
    MOS1_NRS = 7,
    MOS1_NRD = 8,
    MOS1_OFF = 9,
    MOS1_IC = 10,
    MOS1_IC_VBS = 11,
    MOS1_IC_VDS = 12,
    MOS1_IC_VGS = 13,
    MOS1_W_SENS = 14,
    MOS1_L_SENS = 15,
    MOS1_CB = 16,
    MOS1_CG = 17,
    MOS1_CS = 18,
    MOS1_POWER = 19,
    MOS1_TEMP = 20,

};

// Ids of the values that can only be asked.
enum : int {
    MOS1_DNODE = 203,
    MOS1_GNODE = 204,
    MOS1_SNODE = 205,
    MOS1_BNODE = 206,
    MOS1_DNODEPRIME = 207,
    MOS1_SNODEPRIME = 208,
    MOS1_SOURCECONDUCT = 209,
    MOS1_DRAINCONDUCT = 210,
    MOS1_VON = 211,
    MOS1_VDSAT = 212,
    MOS1_SOURCEVCRIT = 213,
    MOS1_DRAINVCRIT = 214,
    MOS1_CD = 215,
    MOS1_CBS_ID = 216,
    MOS1_CBD_ID = 217,
    MOS1_GMBS = 218,
    MOS1_GM = 219,
    MOS1_GDS = 220,
    MOS1_GBD = 221,
    MOS1_GBS = 222,
    MOS1_CAPBD = 223,
    MOS1_CAPBS = 224,
    MOS1_CAPZEROBIASBD = 225,
    MOS1_CAPZEROBIASBDSW = 226,
    MOS1_CAPZEROBIASBS = 227,
    MOS1_CAPZEROBIASBSSW = 228,
    MOS1_VBD = 229,
    MOS1_VBS = 230,
    MOS1_VGS = 231,
    MOS1_VDS = 232,
    MOS1_CAPGS = 233,
    MOS1_QGS = 234,
    MOS1_CQGS = 235,
    MOS1_CAPGD = 236,
    MOS1_QGD = 237,
    MOS1_CQGD = 238,
    MOS1_CAPGB = 239,
    MOS1_QGB = 240,
    MOS1_CQGB = 241,
    MOS1_QBD = 242,
    MOS1_CQBD = 243,
    MOS1_QBS = 244,
    MOS1_CQBS = 245,
    MOS1_L_SENS_REAL = 246,
    MOS1_W_SENS_CPLX = 255,
    MOS1_L_SENS_DC = 256,
    MOS1_W_SENS_DC = 257,
    MOS1_SOURCERESIST = 258,
    MOS1_DRAINRESIST = 259,
};

enum : int {
    MOS1_MOD_VTO = 101,
    MOS1_MOD_KP = 102,
    MOS1_MOD_GAMMA = 103,
    MOS1_MOD_PHI = 104,
    MOS1_MOD_LAMBDA = 105,
    MOS1_MOD_RD = 106,
    MOS1_MOD_RS = 107,
    MOS1_MOD_CBD = 108,
    MOS1_MOD_CBS = 109,
    MOS1_MOD_IS = 110,
    MOS1_MOD_PB = 111,
    MOS1_MOD_CGSO = 112,
    MOS1_MOD_CGDO = 113,
    MOS1_MOD_CGBO = 114,
    MOS1_MOD_CJ = 115,
    MOS1_MOD_MJ = 116,
    MOS1_MOD_CJSW = 117,
    MOS1_MOD_MJSW = 118,
    MOS1_MOD_JS = 119,
    MOS1_MOD_TOX = 120,
    MOS1_MOD_LD = 121,
    MOS1_MOD_RSH = 122,
    MOS1_MOD_U0 = 123,
    MOS1_MOD_FC = 124,
    MOS1_MOD_NSUB = 125,
    MOS1_MOD_TPG = 126,
    MOS1_MOD_NSS = 127,
    MOS1_MOD_NMOS = 128,
    MOS1_MOD_PMOS = 129,
    MOS1_MOD_TNOM = 130,
    MOS1_MOD_KF = 131,
    MOS1_MOD_AF = 132,
    MOS1_MOD_TYPE = 133,
};

// The level-1 channel at one bias, in the device's own orientation (normal-mode voltages).
struct Mos1Channel {
    double cdrain, gm, gds, gmbs;
    double von, vdsat;
    double sarg;            // sqrt(phi - vbs), or its forward-bias continuation
};

// The square-law drain current and its derivatives; vbi is p times the built-in voltage.
// Written once: the load, the distortion set-up and the tests use it.
Mos1Channel mos1_drain_current(double vgs, double vbs, double vds, double beta, double lambda, double phi,
                               double vbi, double gamma);

extern const ParmRow MOS1pTable[];
extern const ParmRow MOS1mPTable[];
extern DeviceType MOS1info;

ErrorCode MOS1param(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode MOS1mParam(int id, ParmValue *value, Model *model);
ErrorCode MOS1ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode MOS1mAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode MOS1setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode MOS1unsetup(Model *models, SimCircuit *ckt);
ErrorCode MOS1temp(Model *models, SimCircuit *ckt);
ErrorCode MOS1load(Model *models, SimCircuit *ckt);
ErrorCode MOS1acLoad(Model *models, SimCircuit *ckt);
ErrorCode MOS1pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode MOS1trunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode MOS1setic(Model *models, SimCircuit *ckt);
ErrorCode MOS1convTest(Model *models, SimCircuit *ckt);
ErrorCode MOS1destroy(Model **models);
ErrorCode MOS1noise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
ErrorCode MOS1distoSetup(Model *models, SimCircuit *ckt);
ErrorCode MOS1disto(int mode, Model *models, SimCircuit *ckt);

// Second and third derivatives of the level-1 channel current in x = vgs, y = vbs, z = vds (the
// device's own orientation), in the block's orders: xx yy zz xy yz xz, then xxx yyy zzz xxz xxy yyz
// xyy xzz yzz xyz. Zero in cut-off.
struct Mos1ChannelDerivs {
    double d2[6];
    double d3[10];
    double vgst;
};
Mos1ChannelDerivs mos1_channel_derivs(double vgs, double vbs, double vds, double beta, double lambda, double phi,
                                      double vbi, double gamma);
