// Records, parameter ids and routines of the BSIM1 MOSFET.
#pragma once
#include <cstdint>

#include "devices/mosfet/bsimframe/bsimframe.h"

// Model parameter ids; a triple P, lP, wP takes three consecutive ids.
enum : int {
    // This id is the base of the parameter array: B1Model subtracts it to get an index. The ids up
    // to B1_MOD_WDF and B1_MOD_DELL must therefore stay consecutive, and a new real parameter also
    // needs a larger B1_NUM_MPARMS.
    B1_MOD_VFB = 101,
    B1_MOD_LVFB = 102,
    B1_MOD_WVFB = 103,
    B1_MOD_PHI = 104,
    B1_MOD_LPHI = 105,
    B1_MOD_WPHI = 106,
    B1_MOD_K1 = 107,
    B1_MOD_LK1 = 108,
    B1_MOD_WK1 = 109,
    B1_MOD_K2 = 110,
    B1_MOD_LK2 = 111,
    B1_MOD_WK2 = 112,
    B1_MOD_ETA = 113,
    B1_MOD_LETA = 114,
    B1_MOD_WETA = 115,
    B1_MOD_X2E = 116,
    B1_MOD_LX2E = 117,
    B1_MOD_WX2E = 118,
    B1_MOD_X3E = 119,
    B1_MOD_LX3E = 120,
    B1_MOD_WX3E = 121,
    // DL and DW are in micrometres; the evaluator multiplies them by 1e-6 before taking them from
    // the drawn size in metres.
    B1_MOD_DL = 122,
    B1_MOD_DW = 123,
    B1_MOD_MUZ = 124,
    B1_MOD_X2MZ = 125,
    B1_MOD_LX2MZ = 126,
    B1_MOD_WX2MZ = 127,
    B1_MOD_MUS = 128,
    B1_MOD_LMUS = 129,
    B1_MOD_WMUS = 130,
    B1_MOD_X2MS = 131,
    B1_MOD_LX2MS = 132,
    B1_MOD_WX2MS = 133,
    B1_MOD_X3MS = 134,
    B1_MOD_LX3MS = 135,
    B1_MOD_WX3MS = 136,
    B1_MOD_U0 = 137,
    B1_MOD_LU0 = 138,
    B1_MOD_WU0 = 139,
    B1_MOD_X2U0 = 140,
    B1_MOD_LX2U0 = 141,
    B1_MOD_WX2U0 = 142,
    B1_MOD_U1 = 143,
    B1_MOD_LU1 = 144,
    B1_MOD_WU1 = 145,
    B1_MOD_X2U1 = 146,
    B1_MOD_LX2U1 = 147,
    B1_MOD_WX2U1 = 148,
    B1_MOD_X3U1 = 149,
    B1_MOD_LX3U1 = 150,
    B1_MOD_WX3U1 = 151,
    B1_MOD_N0 = 152,
    B1_MOD_LN0 = 153,
    B1_MOD_WN0 = 154,
    B1_MOD_NB = 155,
    B1_MOD_LNB = 156,
    B1_MOD_WNB = 157,
    B1_MOD_ND = 158,
    B1_MOD_LND = 159,
    B1_MOD_WND = 160,
    B1_MOD_TOX = 161,
    B1_MOD_TEMP = 162,
    B1_MOD_VDD = 163,
    B1_MOD_CGSO = 164,
    B1_MOD_CGDO = 165,
    B1_MOD_CGBO = 166,
    B1_MOD_XPART = 167,
    B1_MOD_RSH = 168,
    B1_MOD_JS = 169,
    B1_MOD_PB = 170,
    B1_MOD_MJ = 171,
    B1_MOD_PBSW = 172,
    B1_MOD_MJSW = 173,
    B1_MOD_CJ = 174,
    B1_MOD_CJSW = 175,
    B1_MOD_WDF = 176,
    B1_MOD_DELL = 177,
    // The two type ids lie beyond the array of reals, so they must not be passed to the index
    // operator: 178 - 101 = 77 is one past the last element.
    B1_MOD_NMOS = 178,
    B1_MOD_PMOS = 179,
};

inline constexpr int B1_NUM_MPARMS = 77;  // the reals, ids 101 to 177

// One model: the reals by id (parm[id - 101]), their given flags and the oxide capacitance.
struct B1Model {
    // The common header has to stay first, since b1_model casts a Model pointer straight to this
    // record.
    Model head;
    int32_t type;                  // +1 n-channel, -1 p-channel
    bool typeGiven;
    double parm[B1_NUM_MPARMS];
    bool given[B1_NUM_MPARMS];
    double cox;                    // F/cm^2, from tox by the temperature pass

    // Looks a real up by its parameter id, without a range check; B1_MOD_TOX, for example, reads
    // parm[161 - 101] = parm[60]. The caller must pass an id from 101 to 177.
    double &operator[](int id) { return parm[id - B1_MOD_VFB]; }
    double operator[](int id) const { return parm[id - B1_MOD_VFB]; }
};

// The parameters adjusted to one instance's effective length and width.
struct B1Size {
    // In this record a B suffix marks the coefficient of vbs and a D suffix a drain-voltage
    // coefficient. For eta the drain term is taken relative to vdd, so eta itself is the value at
    // vbs = 0 and vds = vdd.
    double vfb, phi, k1, k2, eta, etaB, etaD;
    // Gain at vds = 0, gain at vds = vdd, and its slope against vds at vdd; the evaluator runs a
    // quadratic through these three conditions.
    double betaZero, betaZeroB, betaVdd, betaVddB, betaVddD;
    // Gate-field and drain-field reduction of the current. The uds group is divided by the
    // effective length in micrometres at evaluation time, so it is stored undivided.
    double ugs, ugsB, uds, udsB, udsD;
    // Weak-inversion slope factor, formed as n0 + nB * vbs + nD * vds. An n0 of 200 or more
    // switches the weak-inversion current off.
    double n0, nB, nD;
};

// Positions of the groups in the distortion block.
enum : int {
    // Each of the first four groups takes 19 slots: 3 first-order, 6 second-order and 10
    // third-order coefficients. The two junction groups take 3 each, which gives 4 * 19 + 2 * 3 =
    // 82 in all. A change of group size has to move every later offset.
    B1_DQG = 0,
    B1_DQB = 19,
    B1_DQD = 38,
    B1_DID = 57,
    B1_DBS = 76,
    B1_DBD = 79,
    B1_NUM_DISTO = 82,
};

struct B1Instance {
    // Must stay the first member, because b1_inst casts a pointer to the common instance header
    // directly to this record.
    BsimInstance b;
    B1Size size;
    double gdOverlap, gsOverlap, gbOverlap;  // F, of the small-signal stamps
    double vt0;
    // Written by B1distoSetup at the operating point and read by B1disto for each product, so it
    // is stale once the bias changes.
    double disto[B1_NUM_DISTO];
};

inline B1Instance *b1_inst(Instance *i) { return reinterpret_cast<B1Instance *>(i); }
inline const B1Instance *b1_inst(const Instance *i) { return reinterpret_cast<const B1Instance *>(i); }
inline B1Model *b1_model(Model *m) { return reinterpret_cast<B1Model *>(m); }
inline const B1Model *b1_model(const Model *m) { return reinterpret_cast<const B1Model *>(m); }

// The channel at one bias with vds >= 0; charges only when asked.
void bsim1_evaluate(double vds, double vbs, double vgs, const B1Instance *here, const B1Model *model, bool charges,
                    BsimEval *out);
// The extern declaration matters: a const object at namespace scope otherwise has internal
// linkage, and other sources could not refer to the table.
extern const BsimOps B1ops;

extern const ParmRow B1mPTable[];
extern DeviceType B1info;

ErrorCode B1param(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode B1mParam(int id, ParmValue *value, Model *model);
ErrorCode B1ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode B1mAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode B1setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode B1unsetup(Model *models, SimCircuit *ckt);
ErrorCode B1temp(Model *models, SimCircuit *ckt);
ErrorCode B1load(Model *models, SimCircuit *ckt);
ErrorCode B1acLoad(Model *models, SimCircuit *ckt);
ErrorCode B1pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode B1trunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode B1setic(Model *models, SimCircuit *ckt);
ErrorCode B1convTest(Model *models, SimCircuit *ckt);
ErrorCode B1destroy(Model **models);
ErrorCode B1distoSetup(Model *models, SimCircuit *ckt);
ErrorCode B1disto(int mode, Model *models, SimCircuit *ckt);
