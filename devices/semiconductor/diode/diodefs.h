// Instance and model records of the junction Diode, its parameter ids, given bits and routines.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

struct NoiseData;

// Noise sources of an instance, and the column of their total.
enum : int {
    DIO_RSNOIZ = 0,
    DIO_IDNOIZ = 1,
    DIO_FLNOIZ = 2,
    DIO_TOTNOIZ = 3,
    DIO_NSRCS = 4,
};
enum : int {
    DIO_LNLSTDENS = 0,  // last log density
    DIO_OUTNOIZ = 1,    // integrated output noise
    DIO_INNOIZ = 2,     // integrated input noise
};

// State slots, counted from head.stateOffset.
enum : int {
    DIO_VOLTAGE = 0,
    DIO_CURRENT = 1,
    DIO_CONDUCT = 2,
    DIO_CAPCHARGE = 3,
    DIO_CAPCURRENT = 4,  // the capacitance during the small-signal pass
    DIO_NUMSTATES = 5,
};

struct DIOinstance {
    Instance head;          // terminals D+ (anode) then D- (cathode)
    int32_t posPrimeNode;   // internal anode; the anode itself without series resistance
    double *posPosPrimePtr;
    double *negPosPrimePtr;
    double *posPrimePosPtr;
    double *posPrimeNegPtr;
    double *posPosPtr;
    double *negNegPtr;
    double *posPrimePosPrimePtr;
    double cap;             // junction plus diffusion capacitance of the last load, F
    int32_t senParmNo;
    uint32_t flags;         // DIO_F_*
    double area;
    double initCond;        // V
    double temp;            // kelvin
    double tJctPot;         // tVJ, V
    double tJctCap;         // tCJO, F
    double tDepCap;         // fc tVJ, V
    double tSatCur;         // tIS, A
    double tVcrit;          // V
    double tF1;
    double tBrkdwnV;        // tBV, V; 0 without breakdown
    double id_x2;
    double id_x3;
    double cdif_x2;
    double cdif_x3;
    double cjnc_x2;
    double cjnc_x3;
    double noiseVar[3][DIO_NSRCS];  // rows DIO_LNLSTDENS, DIO_OUTNOIZ, DIO_INNOIZ
};

struct DIOmodel {
    Model head;
    uint32_t given;         // DIO_MOD_GIVEN_*
    double satCur;          // is, A
    double resist;          // rs, ohm
    double conductance;     // 1/rs, or 0 without resistance
    double emissionCoeff;   // n
    double transitTime;     // tt, s
    double junctionCap;     // cjo, F
    double junctionPot;     // vj, V
    double gradingCoeff;    // m
    double activationEnergy;// eg, eV
    double satCurExp;       // xti
    double depletionCapCoeff;  // fc
    double breakdownVoltage;// bv, V
    double breakdownCurrent;// ibv, A
    double f2;
    double f3;
    double nomTemp;         // tnom, kelvin
    double fNcoef;          // kf
    double fNexp;           // af
};

enum : uint32_t {
    DIO_F_OFF = 0x1,
    DIO_F_AREA_GIVEN = 0x2,
    DIO_F_IC_GIVEN = 0x4,
    DIO_F_TEMP_GIVEN = 0x10,
};

enum : uint32_t {
    DIO_MOD_GIVEN_IS = 0x1,
    DIO_MOD_GIVEN_RS = 0x2,
    DIO_MOD_GIVEN_N = 0x4,
    DIO_MOD_GIVEN_TT = 0x8,
    DIO_MOD_GIVEN_CJO = 0x10,
    DIO_MOD_GIVEN_VJ = 0x20,
    DIO_MOD_GIVEN_M = 0x40,
    DIO_MOD_GIVEN_EG = 0x80,
    DIO_MOD_GIVEN_XTI = 0x100,
    DIO_MOD_GIVEN_FC = 0x200,
    DIO_MOD_GIVEN_BV = 0x400,
    DIO_MOD_GIVEN_IBV = 0x800,
    DIO_MOD_GIVEN_TNOM = 0x1000,
    DIO_MOD_GIVEN_KF = 0x2000,
    DIO_MOD_GIVEN_AF = 0x4000,
};

enum : int {
    DIO_AREA = 1,
    DIO_IC = 2,
    DIO_OFF = 3,
    DIO_CURRENT_ID = 4,
    DIO_VOLTAGE_ID = 5,
    DIO_CHARGE = 6,
    DIO_CAPCUR = 7,
    DIO_CONDUCT_ID = 8,
    DIO_AREA_SENS = 9,
    DIO_POWER = 10,
    DIO_TEMP = 11,
    DIO_QUEST_SENS_REAL = 12,
    DIO_QUEST_SENS_IMAG = 13,
    DIO_QUEST_SENS_MAG = 14,
    DIO_QUEST_SENS_PH = 15,
    DIO_QUEST_SENS_CPLX = 16,
    DIO_QUEST_SENS_DC = 17,
    DIO_CAP = 18,

    DIO_MOD_IS = 101,
    DIO_MOD_RS = 102,
    DIO_MOD_N = 103,
    DIO_MOD_TT = 104,
    DIO_MOD_CJO = 105,
    DIO_MOD_VJ = 106,
    DIO_MOD_M = 107,
    DIO_MOD_EG = 108,
    DIO_MOD_XTI = 109,
    DIO_MOD_FC = 110,
    DIO_MOD_BV = 111,
    DIO_MOD_IBV = 112,
    DIO_MOD_D = 113,
    DIO_MOD_COND = 114,
    DIO_MOD_TNOM = 115,
    DIO_MOD_KF = 116,
    DIO_MOD_AF = 117,
};

extern const ParmRow DIOparms[];
extern const ParmRow DIOmParms[];
extern DeviceType DIOinfo;

ErrorCode DIOparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode DIOmParam(int id, ParmValue *value, Model *model);
ErrorCode DIOask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode DIOmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode DIOdestroy(Model **models);
ErrorCode DIOsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode DIOunsetup(Model *models, SimCircuit *ckt);
ErrorCode DIOtemp(Model *models, SimCircuit *ckt);
ErrorCode DIOload(Model *models, SimCircuit *ckt);
ErrorCode DIOtrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode DIOsetic(Model *models, SimCircuit *ckt);
ErrorCode DIOconvTest(Model *models, SimCircuit *ckt);
ErrorCode DIOacLoad(Model *models, SimCircuit *ckt);
ErrorCode DIOpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode DIOnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
ErrorCode DIOdistoSetup(Model *models, SimCircuit *ckt);
ErrorCode DIOdisto(int mode, Model *models, SimCircuit *ckt);
