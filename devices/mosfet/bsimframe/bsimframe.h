// The frame the two BSIM device types share: the instance head, the 35 state slots, the
// evaluator's outputs, and the slot routines that are one algorithm in both types. Each type
// hands the frame its few differences through a BsimOps table.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

struct SparseMatrix;

// Slots of the instance's 35 in each state vector; 25, 27, 31 and 32 are never written.
enum : int {
    BSIM_VBD = 0,
    BSIM_VBS = 1,
    BSIM_VGS = 2,
    BSIM_VDS = 3,
    BSIM_CD = 4,
    BSIM_CBS = 5,
    BSIM_CBD = 6,
    BSIM_GM = 7,
    BSIM_GDS = 8,
    BSIM_GMBS = 9,
    BSIM_GBD = 10,
    BSIM_GBS = 11,
    BSIM_QB = 12,
    BSIM_CQB = 13,
    BSIM_QG = 14,
    BSIM_CQG = 15,
    BSIM_QD = 16,
    BSIM_CQD = 17,
    BSIM_CGGB = 18,
    BSIM_CGDB = 19,
    BSIM_CGSB = 20,
    BSIM_CBGB = 21,
    BSIM_CBDB = 22,
    BSIM_CBSB = 23,
    BSIM_CAPBD = 24,
    BSIM_CAPBS = 26,
    BSIM_CDGB = 28,
    BSIM_CDDB = 29,
    BSIM_CDSB = 30,
    BSIM_QBS = 33,
    BSIM_QBD = 34,
    BSIM_NUMSTATES = 35,
};

// Flag bits of an instance: off, and the given bits of the instance parameters.
enum : uint32_t {
    BSIM_F_OFF = 1u << 0,
    BSIM_G_L = 1u << 1,
    BSIM_G_W = 1u << 2,
    BSIM_G_AD = 1u << 3,
    BSIM_G_AS = 1u << 4,
    BSIM_G_NRD = 1u << 5,
    BSIM_G_NRS = 1u << 6,
    BSIM_G_PD = 1u << 7,
    BSIM_G_PS = 1u << 8,
    BSIM_G_ICVBS = 1u << 9,
    BSIM_G_ICVDS = 1u << 10,
    BSIM_G_ICVGS = 1u << 11,
    BSIM_F_STEP_UNSEEN = 1u << 12,  // not yet evaluated at a point of the present time step
};

// The leading fields of both types' instance records.
struct BsimInstance {
    Instance head;           // state index; nodes drain, gate, source, bulk
    int32_t dNodePrime;      // internal drain; the drain itself without series resistance
    int32_t sNodePrime;
    double l, w;             // drawn, m
    double drainArea, sourceArea;            // m^2
    double drainSquares, sourceSquares;
    double drainPerimeter, sourcePerimeter;  // m
    double sourceConductance, drainConductance;  // 0: no resistor
    double icVBS, icVDS, icVGS;
    double von, vdsat;       // with the channel type's sign
    int32_t mode;            // +1 normal, -1 drain and source exchanged
    uint32_t flags;          // BSIM_F_OFF, BSIM_G_*
    // the junctions' critical voltages of the step limit and the saturation currents they were
    // taken at: a log per junction only when the current changes
    double vcritIss, vcritIsd, vcritS, vcritD;

    double *DdPtr, *GgPtr, *SsPtr, *BbPtr, *DPdpPtr, *SPspPtr, *DdpPtr, *GbPtr, *GdpPtr, *GspPtr, *SspPtr;
    double *BdpPtr, *BspPtr, *DPspPtr, *DPdPtr, *BgPtr, *DPgPtr, *SPgPtr, *SPsPtr, *DPbPtr, *SPbPtr, *SPdpPtr;
};

inline BsimInstance *bsim_inst(Instance *i) { return reinterpret_cast<BsimInstance *>(i); }

// The model values the frame itself reads.
struct BsimFrameParams {
    double type;  // +1 n-channel, -1 p-channel
    double dl;    // um
    double js, cgso, cgdo, cgbo, rsh, pb, mj, pbsw, mjsw, cj, cjsw;
};

// Gate-drain, gate-source and gate-bulk overlap capacitances of the small-signal stamps.
struct BsimOverlaps {
    double gdo, gso, gbo;
};

// What the evaluator gives for one bias (vds >= 0): the channel current with its conductances,
// the channel charges of gate, bulk and drain and the nine capacitances of their rows.
struct BsimEval {
    double cdrain, gm, gds, gmbs;
    double qg, qb, qd;
    double cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb;
    double von, vdsat;
};

// Where the two types part.
struct BsimOps {
    BsimFrameParams (*frame)(const Model *model);
    double (*vt0)(const Instance *inst);
    BsimOverlaps (*overlaps)(const Instance *inst);
    void (*evaluate)(const Model *model, const Instance *inst, bool charges, double vds, double vbs, double vgs,
                     BsimEval *out);
};

// The junctions' thermal voltage, whatever the circuit temperature.
inline constexpr double BSIM_VT = 300.15 * CKT_K_OVER_Q;

// Charges are formed in transient, AC and small-signal set-up, and in the transient's operating
// point when it uses initial conditions.
inline bool bsim_needs_charges(uint32_t mode)
{
    return (mode & (MODE_TRAN | MODE_AC | MODE_INITSMSIG)) || ((mode & MODE_TRANOP) && (mode & MODE_UIC));
}

// The charge-stamp routine of the load. cap holds gate-drain, gate-source and gate-bulk overlap,
// bulk-drain and bulk-source junction capacitance, cggb, cgdb, cgsb.
struct BsimCapOut {
    double gcggb, gcgdb, gcgsb, gcbgb, gcbdb, gcbsb, gcdgb, gcddb, gcdsb, gcsgb, gcsdb, gcssb;
};
void bsim_cap_matrix(double ag0, double vgd, double vgs, double vgb, const double cap[8], double cbgb, double cbdb,
                     double cbsb, double cdgb, double cddb, double cdsb, BsimCapOut *out, double *qgate,
                     double *qbulk, double *qdrain, double *qsource);

// Depletion charge and capacitance of one bulk junction (bottom and sidewall) at voltage v.
void bsim_junction_charge(double v, double czb, double czbsw, double pb, double mj, double pbsw, double mjsw,
                          double *q, double *cap);

// Instance defaults, state slots, internal nodes and the 22 matrix elements; rsh from the model.
ErrorCode bsim_setup_instance(SparseMatrix *matrix, SimCircuit *ckt, BsimInstance *here, double rsh, int *states);
ErrorCode bsim_unsetup(Model *models, SimCircuit *ckt);
ErrorCode bsim_load(const BsimOps &ops, Model *models, SimCircuit *ckt);
ErrorCode bsim_convtest(const BsimOps &ops, Model *models, SimCircuit *ckt);
ErrorCode bsim_trunc(Model *models, SimCircuit *ckt, double *timeStep);
ErrorCode bsim_setic(Model *models, SimCircuit *ckt);
// The small-signal stamp at s = sr + j si (AC passes j omega).
ErrorCode bsim_small_signal(const BsimOps &ops, Model *models, SimCircuit *ckt, double sr, double si);
ErrorCode bsim_destroy(Model **models);

// The instance table of both types.
inline constexpr int BSIM_NUM_IPARMS = 13;
extern const ParmRow BSIMpTable[];

// Instance parameters 1 to 13 of both types (w, l, as, ad, ps, pd, nrs, nrd, off, vbs, vds, vgs, ic)
// and the asked values from 201 on.
ErrorCode bsim_param(int id, const ParmValue *value, BsimInstance *here);
ErrorCode bsim_ask(const SimCircuit *ckt, const BsimInstance *here, int id, ParmValue *value);

// 1/(rsh squares) of one diffusion, 0 for no series resistance.
inline double bsim_series_conductance(double rsh, double squares)
{
    const double r = rsh * squares;
    return r != 0.0 ? 1.0 / r : 0.0;
}

// The nmos and pmos flags of a model card: a non-zero flag sets the channel type, a zero one nothing.
inline void bsim_channel_flag(bool nmos, const ParmValue *value, int32_t *type, bool *given)
{
    if (!value->iValue) return;
    *type = nmos ? 1 : -1;
    *given = true;
}

// A message naming an instance and its model through the front end's callback.
void bsim_report2(int severity, const char *format, const void *first, const void *second);
