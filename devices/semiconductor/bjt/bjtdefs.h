// Instance and model records of the bipolar transistor, its parameter ids, state slots and routines.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

struct NoiseData;

// State slots, relative to head.stateOffset.
enum : int {
    BJT_VBE = 0,
    BJT_VBC,
    BJT_ICC,
    BJT_IB,
    BJT_GPI,
    BJT_GMU,
    BJT_GM,
    BJT_GO,
    BJT_QBE,
    BJT_CQBE,
    BJT_QBC,
    BJT_CQBC,
    BJT_QCS,
    BJT_CQCS,
    BJT_QBX,
    BJT_CQBX,
    BJT_GX,
    BJT_CEXBC,
    BJT_GEQCB,
    BJT_GCCS,
    BJT_GEQBX,
    BJT_NUM_STATES,
};

// Noise sources: rc, rb, re, ic, ib, flicker, and the instance total.
constexpr int BJT_NSRCS = 7;

struct BJTinstance {
    Instance head;            // terminals collector, base, emitter, substrate
    int32_t colPrimeNode;
    int32_t basePrimeNode;
    int32_t emitPrimeNode;
    double area;
    double icVBE;             // volt
    double icVCE;             // volt
    double temp;              // kelvin

    // temperature-adjusted values
    double tSatCur;
    double tBetaF;
    double tBetaR;
    double tBEleakCur;
    double tBCleakCur;
    double tBEcap;
    double tBEpot;
    double tBCcap;
    double tBCpot;
    double tDepCap;           // fc * vje_t
    double tf1;               // B-E charge constant at the join point
    double tDepCapBC;         // fc * vjc_t
    double tf4;               // B-C charge constant
    double tVcrit;

    double *colColPrimePtr;
    double *baseBasePrimePtr;
    double *emitEmitPrimePtr;
    double *colPrimeColPtr;
    double *colPrimeBasePrimePtr;
    double *colPrimeEmitPrimePtr;
    double *basePrimeBasePtr;
    double *basePrimeColPrimePtr;
    double *basePrimeEmitPrimePtr;
    double *emitPrimeEmitPtr;
    double *emitPrimeColPrimePtr;
    double *emitPrimeBasePrimePtr;
    double *colColPtr;
    double *baseBasePtr;
    double *emitEmitPtr;
    double *colPrimeColPrimePtr;
    double *basePrimeBasePrimePtr;
    double *emitPrimeEmitPrimePtr;
    double *substSubstPtr;
    double *colPrimeSubstPtr;
    double *substColPrimePtr;
    double *baseColPrimePtr;
    double *colPrimeBasePtr;

    uint32_t off : 1;
    uint32_t tempGiven : 1;
    uint32_t areaGiven : 1;
    uint32_t icVBEGiven : 1;
    uint32_t icVCEGiven : 1;

    // per source: last log density, integrated output noise, integrated input noise
    double nVar[3][BJT_NSRCS];

    // Taylor coefficients at the operating point for the distortion analysis (bjtdisto.cpp)
    double icc_taylor[19];    // collector current in vbe, vbc, delayed vbe
    double ib_taylor[9];      // base current in vbe, vbc
    double ibb_taylor[19];    // base-resistance current in vbe, vbc, vbb
    double qbe_taylor[9];     // base-emitter charge in vbe, vbc
    double qbc_taylor[3];     // intrinsic base-collector charge in vbc
    double qbx_taylor[3];     // extrinsic base-collector charge in vbx
    double qcs_taylor[3];     // collector-substrate charge in vsc
};

struct BJTmodel {
    Model head;
    int32_t type;             // +1 NPN, -1 PNP
    double tnom;              // kelvin

    double satCur;            // is
    double betaF;             // bf
    double emissionCoeffF;    // nf
    double earlyVoltF;        // vaf
    double rollOffF;          // ikf
    double leakBEcurrent;     // ise
    double c2;
    double leakBEemissionCoeff;  // ne
    double betaR;             // br
    double emissionCoeffR;    // nr
    double earlyVoltR;        // var
    double rollOffR;          // ikr
    double leakBCcurrent;     // isc
    double c4;
    double leakBCemissionCoeff;  // nc
    double baseResist;        // rb
    double baseCurrentHalfResist;  // irb
    double minBaseResist;     // rbm
    double emitterResist;     // re
    double collectorResist;   // rc
    double depletionCapBE;    // cje
    double potentialBE;       // vje
    double junctionExpBE;     // mje
    double transitTimeF;      // tf
    double transitTimeBiasCoeffF;  // xtf
    double transitTimeFVBC;   // vtf
    double transitTimeHighCurrentF;  // itf
    double excessPhase;       // ptf, degrees
    double depletionCapBC;    // cjc
    double potentialBC;       // vjc
    double junctionExpBC;     // mjc
    double baseFractionBCcap; // xcjc
    double transitTimeR;      // tr
    double capCS;             // cjs
    double potentialSubstrate;  // vjs
    double exponentialSubstrate;  // mjs
    double betaExp;           // xtb
    double energyGap;         // eg
    double tempExpIS;         // xti
    double depletionCapCoeff; // fc
    double fNcoef;            // kf
    double fNexp;             // af

    double invEarlyVoltF;
    double invEarlyVoltR;
    double invRollOffF;
    double invRollOffR;
    double collectorConduct;
    double emitterConduct;
    double transitTimeVBCFactor;
    double excessPhaseFactor;

    double f2;                // fbe_exp
    double f3;                // fbe_lin
    double f6;                // fbc_exp
    double f7;                // fbc_lin

    uint64_t given;           // one bit per settable parameter, BJT_GIVEN(id)
};

// Instance parameter ids.
enum : int {
    BJT_AREA = 1,
    BJT_OFF = 2,
    BJT_IC_VBE = 3,
    BJT_IC_VCE = 4,
    BJT_IC = 5,
    BJT_AREA_SENS = 6,
    BJT_TEMP = 7,
    BJT_QUEST_FT = 201,
    BJT_QUEST_COLNODE = 202,
    BJT_QUEST_BASENODE = 203,
    BJT_QUEST_EMITNODE = 204,
    BJT_QUEST_SUBSTNODE = 205,
    BJT_QUEST_COLPRIMENODE = 206,
    BJT_QUEST_BASEPRIMENODE = 207,
    BJT_QUEST_EMITPRIMENODE = 208,
    BJT_QUEST_VBE = 209,      // 209 to 229: the state slots in order
    BJT_QUEST_GEQBX = 229,
    BJT_QUEST_SENS_REAL = 230,
    BJT_QUEST_SENS_IMAG = 231,
    BJT_QUEST_SENS_MAG = 232,
    BJT_QUEST_SENS_PH = 233,
    BJT_QUEST_SENS_CPLX = 234,
    BJT_QUEST_SENS_DC = 235,
    BJT_QUEST_CE = 236,
    BJT_QUEST_CS = 237,
    BJT_QUEST_POWER = 238,
};

// Model parameter ids.
enum : int {
    BJT_MOD_NPN = 101,
    BJT_MOD_PNP = 102,
    BJT_MOD_IS = 103,
    BJT_MOD_BF = 104,
    BJT_MOD_NF = 105,
    BJT_MOD_VAF = 206,
    BJT_MOD_IKF = 107,
    BJT_MOD_ISE = 108,
    BJT_MOD_C2 = 109,
    BJT_MOD_NE = 110,
    BJT_MOD_BR = 111,
    BJT_MOD_NR = 112,
    BJT_MOD_VAR = 113,
    BJT_MOD_IKR = 114,
    BJT_MOD_ISC = 115,
    BJT_MOD_C4 = 116,
    BJT_MOD_NC = 117,
    BJT_MOD_RB = 118,
    BJT_MOD_IRB = 119,
    BJT_MOD_RBM = 120,
    BJT_MOD_RE = 121,
    BJT_MOD_RC = 122,
    BJT_MOD_CJE = 123,
    BJT_MOD_VJE = 124,
    BJT_MOD_MJE = 125,
    BJT_MOD_TF = 126,
    BJT_MOD_XTF = 127,
    BJT_MOD_VTF = 128,
    BJT_MOD_ITF = 129,
    BJT_MOD_PTF = 130,
    BJT_MOD_CJC = 131,
    BJT_MOD_VJC = 132,
    BJT_MOD_MJC = 133,
    BJT_MOD_XCJC = 134,
    BJT_MOD_TR = 135,
    BJT_MOD_CJS = 136,
    BJT_MOD_VJS = 137,
    BJT_MOD_MJS = 138,
    BJT_MOD_XTB = 139,
    BJT_MOD_EG = 140,
    BJT_MOD_XTI = 141,
    BJT_MOD_FC = 142,
    BJT_MOD_TNOM = 143,
    BJT_MOD_AF = 144,
    BJT_MOD_KF = 145,
    BJT_MOD_INVEARLYF = 301,
    BJT_MOD_INVEARLYR = 302,
    BJT_MOD_INVROLLOFFF = 303,
    BJT_MOD_INVROLLOFFR = 304,
    BJT_MOD_COLCONDUCT = 305,
    BJT_MOD_EMITTERCONDUCT = 306,
    BJT_MOD_TRANSVBCFACT = 307,
    BJT_MOD_EXCESSPHASEFACTOR = 308,
    BJT_MOD_TYPE = 309,
};

// Given-bit of a settable model parameter (ids 103 to 145 and the Early voltage 206).
constexpr uint64_t BJT_GIVEN(int id)
{
    return uint64_t(1) << ((id == BJT_MOD_VAF ? 106 : id) - 100);
}
inline bool bjt_given(const BJTmodel *m, int id)
{
    return (m->given & BJT_GIVEN(id)) != 0;
}

extern const ParmRow BJTparms[];
extern const ParmRow BJTmParms[];
extern DeviceType BJTinfo;

ErrorCode BJTparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode BJTmParam(int id, ParmValue *value, Model *model);
ErrorCode BJTask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode BJTmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode BJTdestroy(Model **models);
ErrorCode BJTsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode BJTunsetup(Model *models, SimCircuit *ckt);
ErrorCode BJTtemp(Model *models, SimCircuit *ckt);
ErrorCode BJTload(Model *models, SimCircuit *ckt);
ErrorCode BJTacLoad(Model *models, SimCircuit *ckt);
ErrorCode BJTpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);

// Adds a complex value into a cell of the real/imaginary pair (the AC and pole-zero loads).
inline void bjt_add_cell(double *cell, double re, double im)
{
    cell[0] += re;
    cell[1] += im;
}
ErrorCode BJTtrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode BJTsetic(Model *models, SimCircuit *ckt);
ErrorCode BJTconvTest(Model *models, SimCircuit *ckt);
ErrorCode BJTnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data,
                   double *outNoiseDensity);
ErrorCode BJTdistoSetup(Model *models, SimCircuit *ckt);
ErrorCode BJTdisto(int mode, Model *models, SimCircuit *ckt);
