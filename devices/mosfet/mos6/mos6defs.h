// Instance and model records of the level-6 MOSFET, its parameter ids, given bits and routines.
#pragma once
#include <cstdint>

#include "devices/mosfet/mosframe/mosload.h"
#include "kernel/cktdefs.h"

// Given bits of the model: bit k of word k / 32, in parameter order.
enum : int {
    MOS6_MG_TYPE,
    MOS6_MG_LD,
    MOS6_MG_JS,
    MOS6_MG_IS,
    MOS6_MG_RD,
    MOS6_MG_RS,
    MOS6_MG_RSH,
    MOS6_MG_KV,
    MOS6_MG_NV,
    MOS6_MG_KC,
    MOS6_MG_NC,
    MOS6_MG_NVTH,
    MOS6_MG_PS,
    MOS6_MG_CGSO,
    MOS6_MG_CGDO,
    MOS6_MG_CGBO,
    MOS6_MG_VTO,
    MOS6_MG_CBD,
    MOS6_MG_CBS,
    MOS6_MG_CJ,
    MOS6_MG_CJSW,
    MOS6_MG_PB,
    MOS6_MG_MJ,
    MOS6_MG_MJSW,
    MOS6_MG_FC,
    MOS6_MG_PHI,
    MOS6_MG_GAMMA,
    MOS6_MG_GAMMA1,
    MOS6_MG_SIGMA,
    MOS6_MG_LAMBDA,
    MOS6_MG_LAMBDA0,
    MOS6_MG_LAMBDA1,
    MOS6_MG_NSUB,
    MOS6_MG_TPG,
    MOS6_MG_NSS,
    MOS6_MG_TOX,
    MOS6_MG_U0,
    MOS6_MG_TNOM,
};

struct Mos6Model {
    Model head;
    int32_t type;                       // polarity: +1 n-channel, -1 p-channel
    double tnom;                        // kelvin
    double latDiff;                     // ld, m
    double jctSatCurDensity;            // js, A/m^2
    double jctSatCur;                   // is, A
    double drainResistance;             // rd, ohm
    double sourceResistance;            // rs, ohm
    double sheetResistance;             // rsh, ohm/square
    double kv;                          // saturation voltage factor
    double nv;                          // saturation voltage exponent
    double kc;                          // saturation current factor, A/V^nc
    double nc;                          // saturation current exponent
    double nvth;                        // stored and reported only
    double ps;                          // stored and reported only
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
    double gamma1;
    double sigma;
    double lambda;  // only the default of lambda0
    double lambda0, lambda1;
    double substrateDoping;      // nsub, 1/cm^3
    int32_t gateType;            // tpg
    double surfaceStateDensity;  // nss, 1/cm^2
    double oxideThickness;       // tox, m
    double surfaceMobility;      // u0, cm^2/Vs
    uint32_t given[2];           // MOS6_MG_*
};

inline bool mos6_given(const Mos6Model *m, int bit) { return (m->given[bit / 32] >> (bit % 32)) & 1u; }

struct Mos6Instance {
    Instance head;       // state index; nodes drain, gate, source, bulk
    int32_t dNodePrime;  // internal drain; the drain without series resistance
    int32_t sNodePrime;
    double l, w;                   // m
    double drainArea, sourceArea;  // m^2
    double drainSquares, sourceSquares;
    double drainPerimiter, sourcePerimiter;      // m
    double sourceConductance, drainConductance;  // 0: no resistor
    double temp;                                 // kelvin
    double tKc;
    double tPhi;
    double tVto;
    double tSatCur;
    double tSatCurDens;
    double tCbd, tCbs, tCj, tCjsw;
    double tBulkPot;
    double tDepCap;
    double tVbi;
    double icVBS, icVDS, icVGS;
    double von;    // with polarity
    double vdsat;  // with polarity
    double sourceVcrit, drainVcrit;
    double cd;  // drain current at the internal drain
    double cbs, cbd;
    double gmbs, gm, gds, gbd, gbs;
    double capbd, capbs;
    double Cbd, Cbdsw, Cbs, Cbssw;
    double f2d, f3d, f4d, f2s, f3s, f4s;
    int32_t mode;    // +1 normal, -1 drain and source exchanged
    uint32_t flags;  // MOS_F_OFF, MOS_G_*

    double *DdPtr, *GgPtr, *SsPtr, *BbPtr, *DPdpPtr, *SPspPtr, *DdpPtr, *GbPtr, *GdpPtr, *GspPtr, *SspPtr;
    double *BdpPtr, *BspPtr, *DPspPtr, *DPdPtr, *BgPtr, *DPgPtr, *SPgPtr, *SPsPtr, *DPbPtr, *SPbPtr, *SPdpPtr;
};

enum : int {
    MOS6_MOD_VTO = 101,
    MOS6_MOD_KV = 102,
    MOS6_MOD_NV = 103,
    MOS6_MOD_KC = 104,
    MOS6_MOD_NC = 105,
    MOS6_MOD_NVTH = 106,
    MOS6_MOD_PS = 107,
    MOS6_MOD_GAMMA = 108,
    MOS6_MOD_GAMMA1 = 109,
    MOS6_MOD_SIGMA = 110,
    MOS6_MOD_PHI = 111,
    MOS6_MOD_LAMBDA = 112,
    MOS6_MOD_LAMBDA0 = 113,
    MOS6_MOD_LAMBDA1 = 114,
    MOS6_MOD_RD = 115,
    MOS6_MOD_RS = 116,
    MOS6_MOD_CBD = 117,
    MOS6_MOD_CBS = 118,
    MOS6_MOD_IS = 119,
    MOS6_MOD_PB = 120,
    MOS6_MOD_CGSO = 121,
    MOS6_MOD_CGDO = 122,
    MOS6_MOD_CGBO = 123,
    MOS6_MOD_CJ = 124,
    MOS6_MOD_MJ = 125,
    MOS6_MOD_CJSW = 126,
    MOS6_MOD_MJSW = 127,
    MOS6_MOD_JS = 128,
    MOS6_MOD_TOX = 129,
    MOS6_MOD_LD = 130,
    MOS6_MOD_RSH = 131,
    MOS6_MOD_U0 = 132,
    MOS6_MOD_FC = 133,
    MOS6_MOD_NSUB = 134,
    MOS6_MOD_TPG = 135,
    MOS6_MOD_NSS = 136,
    MOS6_MOD_NMOS = 137,
    MOS6_MOD_PMOS = 138,
    MOS6_MOD_TNOM = 139,
    MOS6_MOD_TYPE = 140,
};

// The level-6 channel at one bias, in the device's own orientation (vds >= 0): the n-th power law and its derivatives;
// vbi is p times the built-in voltage. Written once: the load and the tests use it.
MosChannel mos6_drain_current(const Mos6Model *model, double phi, double vbi, double beta, double vgs, double vbs,
                              double vds);

extern const ParmRow MOS6pTable[];
extern const ParmRow MOS6mPTable[];
extern DeviceType MOS6info;

ErrorCode MOS6param(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode MOS6mParam(int id, ParmValue *value, Model *model);
ErrorCode MOS6ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode MOS6mAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode MOS6setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode MOS6unsetup(Model *models, SimCircuit *ckt);
ErrorCode MOS6temp(Model *models, SimCircuit *ckt);
ErrorCode MOS6load(Model *models, SimCircuit *ckt);
ErrorCode MOS6trunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode MOS6setic(Model *models, SimCircuit *ckt);
ErrorCode MOS6convTest(Model *models, SimCircuit *ckt);
ErrorCode MOS6destroy(Model **models);
