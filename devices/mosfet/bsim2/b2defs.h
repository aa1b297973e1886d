// Records, parameter ids and routines of the BSIM2 MOSFET.
#pragma once
#include <cstdint>

#include "devices/mosfet/bsimframe/bsimframe.h"
#include "devices/mosfet/mos3/mos3drain.h"

// Model parameter ids; a sized parameter P, lP, wP takes three consecutive ids.
enum : int {
    B2_MOD_VFB = 101,
    B2_MOD_LVFB = 102,
    B2_MOD_WVFB = 103,
    B2_MOD_PHI = 104,
    B2_MOD_LPHI = 105,
    B2_MOD_WPHI = 106,
    B2_MOD_K1 = 107,
    B2_MOD_LK1 = 108,
    B2_MOD_WK1 = 109,
    B2_MOD_K2 = 110,
    B2_MOD_LK2 = 111,
    B2_MOD_WK2 = 112,
    B2_MOD_ETA0 = 113,
    B2_MOD_LETA0 = 114,
    B2_MOD_WETA0 = 115,
    B2_MOD_ETAB = 116,
    B2_MOD_LETAB = 117,
    B2_MOD_WETAB = 118,
    B2_MOD_DL = 119,
    B2_MOD_DW = 120,
    B2_MOD_MU0 = 121,
    B2_MOD_MU0B = 122,
    B2_MOD_LMU0B = 123,
    B2_MOD_WMU0B = 124,
    B2_MOD_MUS0 = 125,
    B2_MOD_LMUS0 = 126,
    B2_MOD_WMUS0 = 127,
    B2_MOD_MUSB = 128,
    B2_MOD_LMUSB = 129,
    B2_MOD_WMUSB = 130,
    B2_MOD_MU20 = 131,
    B2_MOD_LMU20 = 132,
    B2_MOD_WMU20 = 133,
    B2_MOD_MU2B = 134,
    B2_MOD_LMU2B = 135,
    B2_MOD_WMU2B = 136,
    B2_MOD_MU2G = 137,
    B2_MOD_LMU2G = 138,
    B2_MOD_WMU2G = 139,
    B2_MOD_MU30 = 140,
    B2_MOD_LMU30 = 141,
    B2_MOD_WMU30 = 142,
    B2_MOD_MU3B = 143,
    B2_MOD_LMU3B = 144,
    B2_MOD_WMU3B = 145,
    B2_MOD_MU3G = 146,
    B2_MOD_LMU3G = 147,
    B2_MOD_WMU3G = 148,
    B2_MOD_MU40 = 149,
    B2_MOD_LMU40 = 150,
    B2_MOD_WMU40 = 151,
    B2_MOD_MU4B = 152,
    B2_MOD_LMU4B = 153,
    B2_MOD_WMU4B = 154,
    B2_MOD_MU4G = 155,
    B2_MOD_LMU4G = 156,
    B2_MOD_WMU4G = 157,
    B2_MOD_UA0 = 158,
    B2_MOD_LUA0 = 159,
    B2_MOD_WUA0 = 160,
    B2_MOD_UAB = 161,
    B2_MOD_LUAB = 162,
    B2_MOD_WUAB = 163,
    B2_MOD_UB0 = 164,
    B2_MOD_LUB0 = 165,
    B2_MOD_WUB0 = 166,
    B2_MOD_UBB = 167,
    B2_MOD_LUBB = 168,
    B2_MOD_WUBB = 169,
    B2_MOD_U10 = 170,
    B2_MOD_LU10 = 171,
    B2_MOD_WU10 = 172,
    B2_MOD_U1B = 173,
    B2_MOD_LU1B = 174,
    B2_MOD_WU1B = 175,
    B2_MOD_U1D = 176,
    B2_MOD_LU1D = 177,
    B2_MOD_WU1D = 178,
    B2_MOD_N0 = 179,
    B2_MOD_LN0 = 180,
    B2_MOD_WN0 = 181,
    B2_MOD_NB = 182,
    B2_MOD_LNB = 183,
    B2_MOD_WNB = 184,
    B2_MOD_ND = 185,
    B2_MOD_LND = 186,
    B2_MOD_WND = 187,
    B2_MOD_VOF0 = 188,
    B2_MOD_LVOF0 = 189,
    B2_MOD_WVOF0 = 190,
    B2_MOD_VOFB = 191,
    B2_MOD_LVOFB = 192,
    B2_MOD_WVOFB = 193,
    B2_MOD_VOFD = 194,
    B2_MOD_LVOFD = 195,
    B2_MOD_WVOFD = 196,
    B2_MOD_AI0 = 197,
    B2_MOD_LAI0 = 198,
    B2_MOD_WAI0 = 199,
    B2_MOD_AIB = 200,
    B2_MOD_LAIB = 201,
    B2_MOD_WAIB = 202,
    B2_MOD_BI0 = 203,
    B2_MOD_LBI0 = 204,
    B2_MOD_WBI0 = 205,
    B2_MOD_BIB = 206,
    B2_MOD_LBIB = 207,
    B2_MOD_WBIB = 208,
    B2_MOD_VGHIGH = 209,
    B2_MOD_LVGHIGH = 210,
    B2_MOD_WVGHIGH = 211,
    B2_MOD_VGLOW = 212,
    B2_MOD_LVGLOW = 213,
    B2_MOD_WVGLOW = 214,
    B2_MOD_TOX = 215,
    B2_MOD_TEMP = 216,
    B2_MOD_VDD = 217,
    B2_MOD_VGG = 218,
    B2_MOD_VBB = 219,
    B2_MOD_CGSO = 220,
    B2_MOD_CGDO = 221,
    B2_MOD_CGBO = 222,
    B2_MOD_XPART = 223,
    B2_MOD_RSH = 224,
    B2_MOD_JS = 225,
    B2_MOD_PB = 226,
    B2_MOD_MJ = 227,
    B2_MOD_PBSW = 228,
    B2_MOD_MJSW = 229,
    B2_MOD_CJ = 230,
    B2_MOD_CJSW = 231,
    B2_MOD_WDF = 232,
    B2_MOD_DELL = 233,
    B2_MOD_NMOS = 234,
    B2_MOD_PMOS = 235,
};

inline constexpr int B2_NUM_MPARMS = 133;  // the reals and xpart, ids 101 to 233

// The parameters of one drawn geometry, shared by the instances of that size.
struct B2SizeParams {
    double width, length;
    double vfb, phi, k1, k2, eta0, etaB;
    double beta0, beta0B, betas0, betasB;
    double mu20, mu2B, mu2G;
    double beta30, beta3B, beta3G;
    double beta40, beta4B, beta4G;
    double ua0, uaB, ub0, ubB;
    double u10, u1B, u1D;
    double n0, nB, nD;
    double vof0, vofB, vofD;
    double ai0, aiB, bi0, biB;
    double vghigh, vglow;
    double gdOverlap, gsOverlap, gbOverlap;
    double sqrtPhi, phis3;
    double CoxWL, oneThirdCoxWL, twoThirdsCoxWL;
    double dBetaS_dVb;
    double vt0;
    B2SizeParams *next;
};

struct B2Model {
    Model head;
    int32_t type;  // +1 n-channel, -1 p-channel
    bool typeGiven;
    bool partition;  // xpart
    double parm[B2_NUM_MPARMS];
    bool given[B2_NUM_MPARMS];
    double cox;                // F/cm^2
    double vdd2, vgg2, vbb2;   // the evaluator's voltage bounds
    double vtm;                // thermal voltage at the model's temp
    B2SizeParams *sizes;       // one per distinct (w, l), rebuilt by each temperature pass

    double &operator[](int id) { return parm[id - B2_MOD_VFB]; }
    double operator[](int id) const { return parm[id - B2_MOD_VFB]; }
};

// The channel's terms that depend on vbs alone, with their slopes in (vgs, vbs, vds). Each is the
// leading part of its formula, so the rest adds to it exactly as before.
struct B2BulkTerms {
    Mos3Dual Vth0;                       // the threshold but for its drain term
    Mos3Dual Eta, Ac, Ac2, AcHalf;       // Ac2 = 2 Ac, AcHalf = 0.5 Ac
    Mos3Dual nPart, vofPart;             // n0 + nB / SqrtVpb, vof0 + vofB vbs (when n0 is not 0)
    Mos3Dual UaEff, UbEff, U1Eff;
    Mos3Dual Beta0, BetaS0;              // BetaS0 = BetaS - Beta0
    Mos3Dual beta2Part, beta3Part, beta4Part;
    Mos3Dual aiPart, biPart;             // when ai0 is not 0
    Mos3Dual VbsEff;
};

// An instance's bulk terms and the bits of the vbs they were taken at; the temperature pass and
// the release of the size records clear it.
struct B2BulkCache {
    uint64_t vbsBits;
    bool valid;
    B2BulkTerms t;
};

// The exp of an argument held at its floor or cap (the drain factor's, the tanh of the velocity
// term), taken once per instance: an off device meets both at every iteration.
struct B2ExpMemo {
    double arg, value;  // arg NaN: not taken yet
};

struct B2Instance {
    BsimInstance b;
    B2SizeParams *size;
    mutable B2BulkCache bulk;  // the evaluator's, filled as it goes
    mutable B2ExpMemo drainExp, tanhExp;
};

inline B2Instance *b2_inst(Instance *i) { return reinterpret_cast<B2Instance *>(i); }
inline const B2Instance *b2_inst(const Instance *i) { return reinterpret_cast<const B2Instance *>(i); }
inline B2Model *b2_model(Model *m) { return reinterpret_cast<B2Model *>(m); }
inline const B2Model *b2_model(const Model *m) { return reinterpret_cast<const B2Model *>(m); }

// The channel at one bias with vds >= 0; without charges (the DC modes) the charges and
// capacitances are left zero.
void bsim2_evaluate(double vds, double vbs, double vgs, const B2Instance *here, const B2Model *model, BsimEval *out,
                    bool charges = true);
extern const BsimOps B2ops;
// The frame's load pass with the evaluator inlined into it.
ErrorCode b2_load_pass(Model *models, SimCircuit *ckt);

// Releases a model's size records.
void b2_free_sizes(B2Model *model);

extern const ParmRow B2mPTable[];
extern DeviceType B2info;

ErrorCode B2param(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode B2mParam(int id, ParmValue *value, Model *model);
ErrorCode B2ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode B2mAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode B2setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode B2unsetup(Model *models, SimCircuit *ckt);
ErrorCode B2temp(Model *models, SimCircuit *ckt);
ErrorCode B2load(Model *models, SimCircuit *ckt);
ErrorCode B2acLoad(Model *models, SimCircuit *ckt);
ErrorCode B2pzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode B2trunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode B2setic(Model *models, SimCircuit *ckt);
ErrorCode B2convTest(Model *models, SimCircuit *ckt);
ErrorCode B2destroy(Model **models);
