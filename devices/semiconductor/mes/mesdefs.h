// Instance and model records of the GaAs MESFET and HEMT, their parameter ids, given bits,
// state slots, the drain-current and gate-charge evaluators and the device routines.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

struct NoiseData;

// State slots, counted from head.stateOffset.
enum : int {
    MES_VGS = 0,
    MES_VGD,
    MES_CG,
    MES_CD,
    MES_CGD,
    MES_GM,
    MES_GDS,
    MES_GGS,
    MES_GGD,
    MES_QGS,   // the gate-source capacitance during the small-signal pass
    MES_CQGS,
    MES_QGD,   // the gate-drain capacitance during the small-signal pass
    MES_CQGD,
    MES_NUM_STATES,
};

// Noise entries of an instance; the last is their total.
enum : int {
    MES_RDNOIZ = 0,
    MES_RSNOIZ,
    MES_IDNOIZ,
    MES_FLNOIZ,
    MES_TOTNOIZ,
    MES_NSRCS,
};
enum : int {
    MES_LNLSTDENS = 0,
    MES_OUTNOIZ,
    MES_INNOIZ,
};

// Distortion coefficients, in their stored order.
enum : int {
    MES_CDR_X = 0, MES_CDR_Y, MES_CDR_X2, MES_CDR_Y2, MES_CDR_XY, MES_CDR_X3, MES_CDR_Y3, MES_CDR_X2Y,
    MES_CDR_XY2,
    MES_GGS3, MES_GGD3, MES_GGS2, MES_GGD2,
    MES_QGS_X2, MES_QGS_Y2, MES_QGS_XY, MES_QGS_X3, MES_QGS_Y3, MES_QGS_X2Y, MES_QGS_XY2,
    MES_QGD_X2, MES_QGD_Y2, MES_QGD_XY, MES_QGD_X3, MES_QGD_Y3, MES_QGD_X2Y, MES_QGD_XY2,
    MES_DISTO_COEFFS,
};

struct MESinstance {
    Instance head;              // terminals drain, gate, source
    int32_t drainPrimeNode;     // the drain itself without rd
    int32_t sourcePrimeNode;    // the source itself without rs
    double area;
    double icVDS;               // V
    double icVGS;               // V
    double *drainDrainPrimePtr;
    double *gateDrainPrimePtr;
    double *gateSourcePrimePtr;
    double *sourceSourcePrimePtr;
    double *drainPrimeDrainPtr;
    double *drainPrimeGatePtr;
    double *drainPrimeSourcePrimePtr;
    double *sourcePrimeGatePtr;
    double *sourcePrimeSourcePtr;
    double *sourcePrimeDrainPrimePtr;
    double *drainDrainPtr;
    double *gateGatePtr;
    double *sourceSourcePtr;
    double *drainPrimeDrainPrimePtr;
    double *sourcePrimeSourcePrimePtr;
    int32_t off;
    uint32_t given;             // MES_GIVEN_*
    int32_t mode;               // +1 normal, -1 inverted at the distortion operating point
    double disto[MES_DISTO_COEFFS];
    double noiseVar[3][MES_NSRCS];  // rows MES_LNLSTDENS, MES_OUTNOIZ, MES_INNOIZ
};

struct MESmodel {
    Model head;
    int32_t type;               // +1 N, -1 P
    double vto;
    double alpha;
    double beta;
    double eta;
    double lambda;
    double b;
    double rd;
    double rs;
    double cgs;
    double cgd;
    double pb;
    double is;                  // as given; the junctions use effSatCur
    double fc;
    double kf;
    double af;
    double gd;                  // 1/rd, or 0
    double gs;                  // 1/rs, or 0
    double deplCap;             // pb fc
    double vcrit;               // 0 for HEMT models
    double a;
    double c;
    double ma;
    double mb;
    double n;
    double ec;
    double mec;
    double vsat;
    double mvsat;
    double vgg;
    double mvgg;
    double length;
    double gamma;
    double mgamma;
    double meta;
    double mvto;
    double malpha;
    double parasiticFactor;     // q mvsat
    double mlambda;
    double nsPeak;              // overdrive of the 2DEG density's peak, V
    double effSatCur;           // is, or is length for HEMT models
    double vpoly;
    double mvpoly;
    int32_t level;
    double mlinpow;
    double linpow;
    double cgsp;
    double cgdp;
    uint32_t given1;            // MES_G1_*
    uint32_t given2;            // MES_G2_*
};

enum : uint32_t {
    MES_GIVEN_AREA = 0x1,
    MES_GIVEN_ICVDS = 0x2,
    MES_GIVEN_ICVGS = 0x4,
};

enum : uint32_t {
    MES_G1_VTO = 0x1,
    MES_G1_ALPHA = 0x2,
    MES_G1_BETA = 0x4,
    MES_G1_ETA = 0x8,
    MES_G1_LAMBDA = 0x10,
    MES_G1_B = 0x20,
    MES_G1_RD = 0x40,
    MES_G1_RS = 0x80,
    MES_G1_CGS = 0x100,
    MES_G1_CGD = 0x200,
    MES_G1_PB = 0x400,
    MES_G1_IS = 0x800,
    MES_G1_FC = 0x1000,
    MES_G1_KF = 0x2000,
    MES_G1_AF = 0x4000,
    MES_G1_HEMT = 0x8000,       // the model is a HEMT: not a given bit
    MES_G1_A = 0x10000,
    MES_G1_C = 0x20000,
    MES_G1_MA = 0x40000,
    MES_G1_MB = 0x80000,
    MES_G1_N = 0x100000,
    MES_G1_EC = 0x200000,
    MES_G1_MEC = 0x400000,
    MES_G1_VPOLY = 0x800000,
    MES_G1_MVPOLY = 0x1000000,
    MES_G1_VSAT = 0x2000000,
    MES_G1_MVSAT = 0x4000000,
    MES_G1_VGG = 0x8000000,
    MES_G1_MVGG = 0x10000000,
    MES_G1_LENGTH = 0x20000000,
    MES_G1_MALPHA = 0x40000000,
    MES_G1_GAMMA = 0x80000000,
};

enum : uint32_t {
    MES_G2_MGAMMA = 0x1,
    MES_G2_META = 0x2,
    MES_G2_MVTO = 0x4,
    MES_G2_MLAMBDA = 0x8,
    MES_G2_LEVEL = 0x10,
    MES_G2_MLINPOW = 0x20,
    MES_G2_LINPOW = 0x40,
    MES_G2_CGSP = 0x80,
    MES_G2_CGDP = 0x100,
};

enum : int {
    MES_AREA = 1,
    MES_IC_VDS = 2,
    MES_IC_VGS = 3,
    MES_IC = 4,
    MES_OFF = 5,
    MES_CS = 6,
    MES_POWER = 7,
    MES_DRAINNODE = 201,
    MES_GATENODE = 202,
    MES_SOURCENODE = 203,
    MES_DRAINPRIMENODE = 204,
    MES_SOURCEPRIMENODE = 205,
    MES_STATE_FIRST = 206,      // vgs; 206-218 are state slots 0-12
    MES_STATE_LAST = 218,

    MES_MOD_VTO = 101,
    MES_MOD_ALPHA = 102,
    MES_MOD_BETA = 103,
    MES_MOD_LAMBDA = 104,
    MES_MOD_B = 105,
    MES_MOD_RD = 106,
    MES_MOD_RS = 107,
    MES_MOD_CGS = 108,
    MES_MOD_CGD = 109,
    MES_MOD_PB = 110,
    MES_MOD_IS = 111,
    MES_MOD_FC = 112,
    MES_MOD_NMF = 113,
    MES_MOD_PMF = 114,
    MES_MOD_KF = 115,
    MES_MOD_AF = 116,
    MES_MOD_NHT = 117,
    MES_MOD_PHT = 118,
    MES_MOD_A = 119,
    MES_MOD_C = 120,
    MES_MOD_MA = 121,
    MES_MOD_MB = 122,
    MES_MOD_N = 123,
    MES_MOD_EC = 124,
    MES_MOD_MEC = 125,
    MES_MOD_VPOLY = 126,
    MES_MOD_MVPOLY = 127,
    MES_MOD_VSAT = 128,
    MES_MOD_MVSAT = 129,
    MES_MOD_LENGTH = 130,
    MES_MOD_MVTO = 131,
    MES_MOD_GAMMA = 132,
    MES_MOD_MGAMMA = 133,
    MES_MOD_ETA = 134,
    MES_MOD_LEVEL = 135,
    MES_MOD_VGG = 136,
    MES_MOD_MVGG = 137,
    MES_MOD_MALPHA = 138,
    MES_MOD_META = 139,
    MES_MOD_MLAMBDA = 140,
    MES_MOD_MLINPOW = 141,
    MES_MOD_LINPOW = 142,
    MES_MOD_CGSP = 143,
    MES_MOD_CGDP = 144,
    MES_MOD_GD = 301,
    MES_MOD_GS = 302,
    MES_MOD_DEPLETIONCAP = 303,
    MES_MOD_VCRIT = 304,
    MES_MOD_TYPE = 305,
};

// The kernel's fixed thermal voltage: the device has no temperature dependence.
constexpr double MES_VT0 = CKT_K_OVER_Q * 300.15;
constexpr double MES_CHARGE = 1.6021918e-19;

inline bool mes_is_hemt(const MESmodel *model) { return (model->given1 & MES_G1_HEMT) != 0; }

// The MESFET channel current at the type-scaled internal voltages, with gm and gds.
void mes_fet_current(double vgs, double vgd, double betaA, double vto, double alpha, double b, double lambda,
                     double *cdrain, double *gm, double *gds);

// The HEMT channel: the 2DEG and parasitic parts summed, with the two saturation voltages and
// their slopes in the overdrive.
void MEShemtDrainCurrent(const MESmodel *model, double vds, double vgs, double *cdrain, double *gm, double *gds,
                         double *vdss, double *mvdss, double *dvdss, double *dmvdss, double betaA, double betaM);

// The gate charge of the two internal gate voltages and its two partial capacitances.
double MESgateCharge(double vgs, double vgd, double pb, double invAlpha, double vto, double cgs, double cgd,
                     double *capgs, double *capgd);
double MEShemtGateCharge(double vgs, double vgd, double vdss, double mvdss, double dvdss, double dmvdss,
                         const MESmodel *model, double *capgs, double *capgd, double area);

extern const ParmRow MESparms[];
extern const ParmRow MESmParms[];
extern DeviceType MESinfo;

ErrorCode MESparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode MESmParam(int id, ParmValue *value, Model *model);
ErrorCode MESask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode MESmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode MESdestroy(Model **models);
ErrorCode MESsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode MESunsetup(Model *models, SimCircuit *ckt);
ErrorCode MEStemp(Model *models, SimCircuit *ckt);
ErrorCode MESload(Model *models, SimCircuit *ckt);
ErrorCode MEStrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode MESsetic(Model *models, SimCircuit *ckt);
ErrorCode MESacLoad(Model *models, SimCircuit *ckt);
ErrorCode MESpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode MESnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
ErrorCode MESdistoSetup(Model *models, SimCircuit *ckt);
ErrorCode MESdisto(int mode, Model *models, SimCircuit *ckt);
