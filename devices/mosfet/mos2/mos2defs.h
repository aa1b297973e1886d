// Instance and model records of the level-2 MOSFET, its parameter ids, given bits and routines.
#pragma once
#include <cstdint>

#include "devices/mosfet/mos2/mos2eval.h"
#include "devices/mosfet/mosframe/mosload.h"
#include "kernel/cktdefs.h"

struct NoiseData;

// Given bits of the model: bit k of word k / 32.
enum : int {
    MOS2_MG_TYPE,
    MOS2_MG_TPG,
    MOS2_MG_TNOM,
    MOS2_MG_LD,
    MOS2_MG_JS,
    MOS2_MG_IS,
    MOS2_MG_RD,
    MOS2_MG_RS,
    MOS2_MG_RSH,
    MOS2_MG_KP,
    MOS2_MG_CGSO,
    MOS2_MG_CGDO,
    MOS2_MG_CGBO,
    MOS2_MG_VTO,
    MOS2_MG_CBD,
    MOS2_MG_CBS,
    MOS2_MG_CJ,
    MOS2_MG_CJSW,
    MOS2_MG_PB,
    MOS2_MG_MJ,
    MOS2_MG_MJSW,
    MOS2_MG_FC,
    MOS2_MG_PHI,
    MOS2_MG_GAMMA,
    MOS2_MG_LAMBDA,
    MOS2_MG_NSUB,
    MOS2_MG_NSS,
    MOS2_MG_NFS,
    MOS2_MG_TOX,
    MOS2_MG_U0,
    MOS2_MG_KF,
    MOS2_MG_AF,
    MOS2_MG_DELTA,
    MOS2_MG_UEXP,
    MOS2_MG_UCRIT,
    MOS2_MG_VMAX,
    MOS2_MG_XJ,
    MOS2_MG_NEFF,
};

struct Mos2Model {
    Model head;
    int32_t type;                       // polarity: +1 n-channel, -1 p-channel
    int32_t gateType;                   // tpg
    double tnom;                        // kelvin
    double latDiff;                     // ld, m
    double jctSatCurDensity;            // js, A/m^2
    double jctSatCur;                   // is, A
    double drainResistance;             // rd, ohm
    double sourceResistance;            // rs, ohm
    double sheetResistance;             // rsh, ohm/square
    double transconductance;            // kp, A/V^2
    double gateSourceOverlapCapFactor;  // cgso, F/m
    double gateDrainOverlapCapFactor;   // cgdo, F/m
    double gateBulkOverlapCapFactor;    // cgbo, F/m
    double oxideCapFactor;              // F/m^2, computed by temp
    double vt0;                         // vto, V
    double capBD, capBS;                // cbd, cbs, F
    double bulkCapFactor;               // cj, F/m^2
    double sideWallCapFactor;           // cjsw, F/m
    double bulkJctPotential;            // pb, V
    double bulkJctBotGradingCoeff;      // mj
    double bulkJctSideGradingCoeff;     // mjsw
    double fwdCapDepCoeff;              // fc
    double phi;                         // V
    double gamma;                       // V^0.5
    double lambda;                      // 1/V
    double substrateDoping;             // nsub, 1/cm^3
    double surfaceStateDensity;         // nss, 1/cm^2
    double fastSurfaceStateDensity;     // nfs, 1/cm^2
    double oxideThickness;              // tox, m
    double surfaceMobility;             // u0, cm^2/Vs
    double fNcoef;                      // kf
    double fNexp;                       // af
    double narrowFactor;                // delta
    double critFieldExp;                // uexp
    double critField;                   // ucrit, V/cm
    double maxDriftVel;                 // vmax, m/s
    double xd;                          // depletion width coefficient, m/V^0.5, computed by temp
    double junctionDepth;               // xj, m
    double channelCharge;               // neff
    uint32_t given[2];                  // MOS2_MG_*
};

inline bool mos2_given(const Mos2Model *m, int bit) { return (m->given[bit / 32] >> (bit % 32)) & 1u; }

using Mos2Instance = MosInstance;

// Instance ids of level 2 that differ from the shared level-1 ids.
enum : int {
    MOS2_TEMP = 77,
};

enum : int {
    MOS2_MOD_VTO = 101,
    MOS2_MOD_KP = 102,
    MOS2_MOD_GAMMA = 103,
    MOS2_MOD_PHI = 104,
    MOS2_MOD_LAMBDA = 105,
    MOS2_MOD_RD = 106,
    MOS2_MOD_RS = 107,
    MOS2_MOD_CBD = 108,
    MOS2_MOD_CBS = 109,
    MOS2_MOD_IS = 110,
    MOS2_MOD_PB = 111,
    MOS2_MOD_CGSO = 112,
    MOS2_MOD_CGDO = 113,
    MOS2_MOD_CGBO = 114,
    MOS2_MOD_CJ = 115,
    MOS2_MOD_MJ = 116,
    MOS2_MOD_CJSW = 117,
    MOS2_MOD_MJSW = 118,
    MOS2_MOD_JS = 119,
    MOS2_MOD_TOX = 120,
    MOS2_MOD_LD = 121,
    MOS2_MOD_RSH = 122,
    MOS2_MOD_U0 = 123,
    MOS2_MOD_FC = 124,
    MOS2_MOD_NSUB = 125,
    MOS2_MOD_TPG = 126,
    MOS2_MOD_NSS = 127,
    MOS2_MOD_NFS = 128,
    MOS2_MOD_DELTA = 129,
    MOS2_MOD_UEXP = 130,
    MOS2_MOD_VMAX = 131,
    MOS2_MOD_XJ = 132,
    MOS2_MOD_NEFF = 133,
    MOS2_MOD_UCRIT = 134,
    MOS2_MOD_NMOS = 135,
    MOS2_MOD_PMOS = 136,
    MOS2_MOD_TNOM = 137,
    MOS2_MOD_KF = 139,
    MOS2_MOD_AF = 140,
    MOS2_MOD_TYPE = 141,
};

// The evaluation's fixed inputs for one instance.
Mos2Inputs mos2_inputs(const Mos2Model *model, const Mos2Instance *here, double vt, double leff, double beta,
                       double oxideCap);

// The level-2 drain current in the device's own orientation with gm, gds and gmbs its derivatives
// in vg, vd and vb, and von and vdsat.
MosChannel mos2_channel(const Mos2Inputs &in, double vg, double vb, double vd);

// The second and third derivatives of the level-2 drain current in (vg, vb, vd) of the device's own
// orientation, in the block's orders (xx yy zz xy yz xz, then xxx yyy zzz xxz xxy yyz xyy xzz yzz
// xyz), from the evaluation run on values with derivatives; with its von, vdsat and path, and gds.
struct Mos2Derivs {
    double d2[6];
    double d3[10];
    double von, vdsat, gds;
    Mos2Path path;
};
Mos2Derivs mos2_channel_derivs(const Mos2Inputs &in, double vg, double vb, double vd);

extern const ParmRow MOS2pTable[];
extern const ParmRow MOS2mPTable[];
extern DeviceType MOS2info;

ErrorCode MOS2param(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode MOS2mParam(int id, ParmValue *value, Model *model);
ErrorCode MOS2ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode MOS2mAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode MOS2setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode MOS2unsetup(Model *models, SimCircuit *ckt);
ErrorCode MOS2temp(Model *models, SimCircuit *ckt);
ErrorCode MOS2load(Model *models, SimCircuit *ckt);
ErrorCode MOS2acLoad(Model *models, SimCircuit *ckt);
ErrorCode MOS2pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode MOS2trunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode MOS2setic(Model *models, SimCircuit *ckt);
ErrorCode MOS2convTest(Model *models, SimCircuit *ckt);
ErrorCode MOS2destroy(Model **models);
ErrorCode MOS2noise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
ErrorCode MOS2distoSetup(Model *models, SimCircuit *ckt);
ErrorCode MOS2disto(int mode, Model *models, SimCircuit *ckt);
