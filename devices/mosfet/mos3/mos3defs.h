// Instance and model records of the level-3 MOSFET, its parameter ids, given bits and routines.
#pragma once
#include <cstdint>

#include "devices/mosfet/mos3/mos3drain.h"
#include "devices/mosfet/mosframe/mosframe.h"
#include "kernel/cktdefs.h"

struct NoiseData;

// Given bits of the model, word 1 from bit 0.
enum : uint32_t {
    MOS3_MG_TYPE = 1u << 0,
    MOS3_MG_LD = 1u << 1,
    MOS3_MG_JS = 1u << 2,
    MOS3_MG_IS = 1u << 3,
    MOS3_MG_RD = 1u << 4,
    MOS3_MG_RS = 1u << 5,
    MOS3_MG_RSH = 1u << 6,
    MOS3_MG_KP = 1u << 7,
    MOS3_MG_CGSO = 1u << 8,
    MOS3_MG_CGDO = 1u << 9,
    MOS3_MG_CGBO = 1u << 10,
    MOS3_MG_VTO = 1u << 11,
    MOS3_MG_CBD = 1u << 12,
    MOS3_MG_CBS = 1u << 13,
    MOS3_MG_CJ = 1u << 14,
    MOS3_MG_CJSW = 1u << 15,
    MOS3_MG_PB = 1u << 16,
    MOS3_MG_MJ = 1u << 17,
    MOS3_MG_MJSW = 1u << 18,
    MOS3_MG_FC = 1u << 19,
    MOS3_MG_PHI = 1u << 20,
    MOS3_MG_GAMMA = 1u << 21,
    MOS3_MG_NSUB = 1u << 22,
    MOS3_MG_TPG = 1u << 23,
    MOS3_MG_NSS = 1u << 24,
    MOS3_MG_TOX = 1u << 25,
    MOS3_MG_U0 = 1u << 26,
    MOS3_MG_ETA = 1u << 27,
    MOS3_MG_XJ = 1u << 28,
    MOS3_MG_DELTA = 1u << 29,
    MOS3_MG_NFS = 1u << 30,
    MOS3_MG_THETA = 1u << 31,
};
// Word 2.
enum : uint32_t {
    MOS3_MG2_VMAX = 1u << 0,
    MOS3_MG2_KAPPA = 1u << 1,
    MOS3_MG2_TNOM = 1u << 2,
    MOS3_MG2_KF = 1u << 3,
    MOS3_MG2_AF = 1u << 4,
};

struct Mos3Model {
    Model head;
    int32_t type;           // polarity: +1 n-channel, -1 p-channel
    double tnom;            // kelvin
    double latDiff;         // ld, m
    double jctSatCurDensity;// js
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
    double substrateDoping; // nsub, 1/cm^3
    int32_t gateType;       // tpg
    double surfaceStateDensity;  // nss, 1/cm^2
    double oxideThickness;  // tox, m
    double surfaceMobility; // u0, cm^2/Vs
    double eta;
    double junctionDepth;   // xj, m
    double coeffDepLayWidth;// xd, m/V^0.5
    double narrowFactor;    // delta pi/2 eps_si / Cox, computed by temp
    double delta;           // as entered
    double fastSurfaceStateDensity;  // nfs, 1/cm^2
    double theta;           // 1/V
    double maxDriftVel;     // vmax, m/s
    double alpha;
    double kappa;
    double fNcoef;          // kf
    double fNexp;           // af
    uint32_t given;         // MOS3_MG_*
    uint32_t given2;        // MOS3_MG2_*
};

using Mos3Instance = MosInstance;

// Instance parameter ids.
enum : int {
    MOS3_W = 1,
    MOS3_L = 2,
    MOS3_AS = 3,
    MOS3_AD = 4,
    MOS3_PS = 5,
    MOS3_PD = 6,
    MOS3_NRS = 7,
    MOS3_NRD = 8,
    MOS3_OFF = 9,
    MOS3_IC = 10,
    MOS3_IC_VBS = 11,
    MOS3_IC_VDS = 12,
    MOS3_IC_VGS = 13,
    MOS3_W_SENS = 14,
    MOS3_L_SENS = 15,
    MOS3_CB = 16,
    MOS3_CG = 17,
    MOS3_CS = 18,
    MOS3_POWER = 19,
    MOS3_CAPGS_ID = 20,     // state-0 capgs; no row names it
    MOS3_CAPGD_ID = 21,
    MOS3_DNODE = 22,
    MOS3_GNODE = 23,
    MOS3_SNODE = 24,
    MOS3_BNODE = 25,
    MOS3_DNODEPRIME = 26,
    MOS3_SNODEPRIME = 27,
    MOS3_SOURCECONDUCT = 28,
    MOS3_DRAINCONDUCT = 29,
    MOS3_VON = 30,
    MOS3_VDSAT = 31,
    MOS3_SOURCEVCRIT = 32,
    MOS3_DRAINVCRIT = 33,
    MOS3_CD = 34,
    MOS3_CBS_ID = 35,
    MOS3_CBD_ID = 36,
    MOS3_GMBS = 37,
    MOS3_GM = 38,
    MOS3_GDS = 39,
    MOS3_GBD = 40,
    MOS3_GBS = 41,
    MOS3_CAPBD = 42,
    MOS3_CAPBS = 43,
    MOS3_CAPZEROBIASBD = 44,
    MOS3_CAPZEROBIASBDSW = 45,
    MOS3_CAPZEROBIASBS = 46,
    MOS3_CAPZEROBIASBSSW = 47,
    MOS3_VBD = 48,          // 48..64: the 17 state-0 slots in slot order
    MOS3_CQBS = 64,
    MOS3_W_SENS_REAL = 65,  // 65..76: sensitivity read-outs
    MOS3_L_SENS_DC = 76,
    MOS3_TEMP = 77,
    MOS3_SOURCERESIST = 78,
    MOS3_DRAINRESIST = 79,
};

// Model parameter ids.
enum : int {
    MOS3_MOD_VTO = 101,
    MOS3_MOD_KP = 102,
    MOS3_MOD_GAMMA = 103,
    MOS3_MOD_PHI = 104,
    MOS3_MOD_RD = 105,
    MOS3_MOD_RS = 106,
    MOS3_MOD_CBD = 107,
    MOS3_MOD_CBS = 108,
    MOS3_MOD_IS = 109,
    MOS3_MOD_PB = 110,
    MOS3_MOD_CGSO = 111,
    MOS3_MOD_CGDO = 112,
    MOS3_MOD_CGBO = 113,
    MOS3_MOD_RSH = 114,
    MOS3_MOD_CJ = 115,
    MOS3_MOD_MJ = 116,
    MOS3_MOD_CJSW = 117,
    MOS3_MOD_MJSW = 118,
    MOS3_MOD_JS = 119,
    MOS3_MOD_TOX = 120,
    MOS3_MOD_LD = 121,
    MOS3_MOD_U0 = 122,
    MOS3_MOD_FC = 123,
    MOS3_MOD_NSUB = 124,
    MOS3_MOD_TPG = 125,
    MOS3_MOD_NSS = 126,
    MOS3_MOD_ETA = 127,
    MOS3_MOD_DELTA = 128,
    MOS3_MOD_NFS = 129,
    MOS3_MOD_THETA = 130,
    MOS3_MOD_VMAX = 131,
    MOS3_MOD_KAPPA = 132,
    MOS3_MOD_NMOS = 133,
    MOS3_MOD_PMOS = 134,
    MOS3_MOD_XJ = 135,
    MOS3_MOD_XD = 138,
    MOS3_MOD_ALPHA = 139,
    MOS3_MOD_INPUT_DELTA = 140,
    MOS3_MOD_TNOM = 141,
    MOS3_MOD_KF = 142,
    MOS3_MOD_AF = 143,
    MOS3_MOD_TYPE = 144,
};

// The level-3 channel at one bias, in the device's own orientation; gm, gds and gmbs are the
// derivatives in vgs', vds' and vbs' of the same evaluation.
struct Mos3Channel {
    double cdrain, gm, gds, gmbs;
    double von, vdsat;
};

// The per-evaluation constants of an instance after its temperature pass.
Mos3Consts mos3_consts(const Mos3Model *model, const Mos3Instance *here, bool kappaInEmax);
Mos3Channel mos3_channel(const Mos3Consts &c, double vgs, double vbs, double vds);

extern const ParmRow MOS3pTable[];
extern const ParmRow MOS3mPTable[];
extern DeviceType MOS3info;

ErrorCode MOS3param(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode MOS3mParam(int id, ParmValue *value, Model *model);
ErrorCode MOS3ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode MOS3mAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode MOS3setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode MOS3unsetup(Model *models, SimCircuit *ckt);
ErrorCode MOS3temp(Model *models, SimCircuit *ckt);
ErrorCode MOS3load(Model *models, SimCircuit *ckt);
ErrorCode MOS3acLoad(Model *models, SimCircuit *ckt);
ErrorCode MOS3pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode MOS3trunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode MOS3setic(Model *models, SimCircuit *ckt);
ErrorCode MOS3convTest(Model *models, SimCircuit *ckt);
ErrorCode MOS3destroy(Model **models);
ErrorCode MOS3noise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
ErrorCode MOS3distoSetup(Model *models, SimCircuit *ckt);
ErrorCode MOS3disto(int mode, Model *models, SimCircuit *ckt);
