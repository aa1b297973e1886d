// Instance and model records of the junction field-effect transistor, its parameter ids, state
// slots and routines.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

struct NoiseData;

// State slots, counted from head.stateOffset; voltages and currents in the n-channel sense.
enum : int {
    JFET_VGS = 0,
    JFET_VGD = 1,
    JFET_CG = 2,
    JFET_CD = 3,
    JFET_CGD = 4,
    JFET_GM = 5,
    JFET_GDS = 6,
    JFET_GGS = 7,
    JFET_GGD = 8,
    JFET_QGS = 9,    // the capacitance during the small-signal pass
    JFET_CQGS = 10,
    JFET_QGD = 11,   // likewise
    JFET_CQGD = 12,
    JFET_VDF = 13,   // drain-feedback potential
    JFET_PTH = 14,   // filtered dissipated power
    JFET_NUM_STATES = 15,
};

// Noise sources: rd, rs, channel, flicker, and the instance total.
enum : int {
    JFET_RDNOIZ = 0,
    JFET_RSNOIZ = 1,
    JFET_IDNOIZ = 2,
    JFET_FLNOIZ = 3,
    JFET_TOTNOIZ = 4,
    JFET_NSRCS = 5,
};

struct JFETinstance {
    Instance head;            // terminals drain, gate, source
    int32_t drainPrimeNode;   // the drain itself when rd = 0
    int32_t sourcePrimeNode;  // the source itself when rs = 0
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

    int32_t distoMode;        // 1 normal, -1 drain and source exchanged
    double cdr_x2, cdr_z2, cdr_xz;
    double cdr_x3, cdr_z3, cdr_x2z, cdr_xz2;
    double ggs2, ggs3, ggd2, ggd3;
    double capgs2, capgs3, capgd2, capgd3;

    double nVar[3][JFET_NSRCS];  // rows: last log density, output noise, input noise

    uint32_t flags;           // JFET_F_*
    double area;
    double icVDS;             // V
    double icVGS;             // V
    double temp;              // kelvin
    double tSatCur;           // tIS, A
    double tGatePot;          // tPB, V
    double tCGS;              // F
    double tCGD;              // F
    double tDepCap;           // fc tPB, V
    double vcrit;             // V
    double tF1;
    double smoothW;           // gate-charge smoothing term, V^2
};

enum : uint32_t {
    JFET_F_OFF = 0x1,
    JFET_F_AREA_GIVEN = 0x2,
    JFET_F_ICVDS_GIVEN = 0x4,
    JFET_F_ICVGS_GIVEN = 0x8,
    JFET_F_TEMP_GIVEN = 0x10,
};

struct JFETmodel {
    Model head;
    int32_t type;             // 1 n-channel, -1 p-channel
    double rd, rs;            // ohm
    double is;                // A
    double pb;                // V
    double n;
    double vbd, ibd;          // V, A
    double vt0;               // V
    double beta;              // A/V^(3-b)
    double lambda;            // 1/V
    double b, p, z;
    double xi, mxi;
    double lfgamma, hfgamma;
    double delta;             // 1/W
    double vst;               // V
    double tau, taud;         // s
    double cgs, cgd;          // F
    double fc, xc;
    double cmod;              // 1 depletion capacitances, else the gate-charge model
    double kf, af;
    double gd, gs;            // 1/rd, 1/rs, 0 without resistance
    double f2, f3;
    double tnom;              // kelvin
    uint32_t given;           // one bit per settable parameter, jfet_given_bit
};

// Instance parameter ids.
enum : int {
    JFET_AREA = 1,
    JFET_IC_VDS = 2,
    JFET_IC_VGS = 3,
    JFET_IC = 4,
    JFET_OFF = 5,
    JFET_TEMP = 6,
    JFET_DRAINNODE = 301,
    JFET_GATENODE = 302,
    JFET_SOURCENODE = 303,
    JFET_DRAINPRIMENODE = 304,
    JFET_SOURCEPRIMENODE = 305,
    JFET_QUEST_VGS = 306,     // 306 to 318: state slots 0 to 12 in order
    JFET_QUEST_CQGD = 318,
    JFET_QUEST_IS = 319,
    JFET_QUEST_POWER = 320,
    JFET_QUEST_VDF = 321,
};

// Model parameter ids.
enum : int {
    JFET_MOD_VT0 = 101,
    JFET_MOD_BETA = 102,
    JFET_MOD_LAMBDA = 103,
    JFET_MOD_RD = 104,
    JFET_MOD_RS = 105,
    JFET_MOD_CGS = 106,
    JFET_MOD_CGD = 107,
    JFET_MOD_PB = 108,
    JFET_MOD_IS = 109,
    JFET_MOD_FC = 110,
    JFET_MOD_NJF = 111,
    JFET_MOD_PJF = 112,
    JFET_MOD_TNOM = 113,
    JFET_MOD_KF = 114,
    JFET_MOD_AF = 115,
    JFET_MOD_B = 116,
    JFET_MOD_XI = 121,
    JFET_MOD_MXI = 122,
    JFET_MOD_N = 123,
    JFET_MOD_DELTA = 124,
    JFET_MOD_IBD = 125,
    JFET_MOD_VBD = 126,
    JFET_MOD_XC = 130,
    JFET_MOD_CMOD = 131,
    JFET_MOD_TAU = 132,
    JFET_MOD_TAUD = 133,
    JFET_MOD_VST = 134,
    JFET_MOD_Z = 135,
    JFET_MOD_LFGAMMA = 136,
    JFET_MOD_HFGAMMA = 137,
    JFET_MOD_P = 138,
    JFET_MOD_GD = 301,
    JFET_MOD_GS = 302,
    JFET_MOD_TYPE = 305,
};

// One settable real model parameter: its id, field, default and given bit (the row's index).
struct JFETmodelField {
    int id;
    double JFETmodel::*field;
    double byDefault;
};
extern const JFETmodelField JFETmodelFields[];
extern const int JFETmodelFieldCount;
constexpr uint32_t JFET_TNOM_GIVEN = 0x80000000u;

extern const ParmRow JFETparms[];
extern const ParmRow JFETmParms[];
extern DeviceType JFETinfo;

// The channel current of the load: Id, gm = dId/dvgs and gds = dId/dvds for vds >= 0, before
// channel-length modulation, feedback and thermal reduction; vgst already holds the feedback terms.
struct JFETchannel {
    double id, gm, gds;
};
JFETchannel JFETchannelCurrent(const JFETmodel *model, double betaArea, double vgst, double vds);

ErrorCode JFETparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode JFETmParam(int id, ParmValue *value, Model *model);
ErrorCode JFETask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode JFETmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode JFETdestroy(Model **models);
ErrorCode JFETsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode JFETunsetup(Model *models, SimCircuit *ckt);
ErrorCode JFETtemp(Model *models, SimCircuit *ckt);
ErrorCode JFETtrunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode JFETsetic(Model *models, SimCircuit *ckt);
ErrorCode JFETload(Model *models, SimCircuit *ckt);
double JFETgateCharge(double vgs, double vgd, double tPB, double W, double vt0, double tDepCap, double xc,
                      double czgs, double czgd, double *dqdvgs, double *dqdvgd);
ErrorCode JFETacLoad(Model *models, SimCircuit *ckt);
ErrorCode JFETpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode JFETnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
ErrorCode JFETdistoSetup(Model *models, SimCircuit *ckt);
ErrorCode JFETdisto(int mode, Model *models, SimCircuit *ckt);
