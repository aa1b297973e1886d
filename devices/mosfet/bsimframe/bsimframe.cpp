// The BSIM frame's slot routines: set-up, load skeleton, convergence test, truncation, initial
// conditions, small-signal stamps and release, over the type's evaluator.
#include "devices/mosfet/bsimframe/bsimframe.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "devices/mosfet/bsimframe/bsimload.h"
#include "devices/mosfet/mosframe/mosframe.h"
#include "devices/semiconductor/devlimit.h"
#include "devices/semiconductor/devsetup.h"
#include "kernel/cktinteg.h"
#include "kernel/feback.h"
#include "kernel/smpdefs.h"

// The instance parameters of both types.
const ParmRow BSIMpTable[] = {
    {"l", 2, PV_SET | PV_ASK | PV_REAL, "Length"},
    {"w", 1, PV_SET | PV_ASK | PV_REAL, "Width"},
    {"ad", 4, PV_SET | PV_ASK | PV_REAL, "Drain area"},
    {"as", 3, PV_SET | PV_ASK | PV_REAL, "Source area"},
    {"pd", 6, PV_SET | PV_ASK | PV_REAL, "Drain perimeter"},
    {"ps", 5, PV_SET | PV_ASK | PV_REAL, "Source perimeter"},
    {"nrd", 8, PV_SET | PV_ASK | PV_REAL, "Number of squares in drain"},
    {"nrs", 7, PV_SET | PV_ASK | PV_REAL, "Number of squares in source"},
    {"off", 9, PV_SET | PV_ASK | PV_FLAG, "Device is initially off"},
    {"vds", 11, PV_SET | PV_ASK | PV_REAL, "Initial D-S voltage"},
    {"vgs", 12, PV_SET | PV_ASK | PV_REAL, "Initial G-S voltage"},
    {"vbs", 10, PV_SET | PV_ASK | PV_REAL, "Initial B-S voltage"},
    // a list of reals, as the card reader takes it
    {"ic", 13, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Vector of DS,GS,BS initial voltages"},
};

// This ties the row count to the constant only. A new row also needs its id handled in bsim_param
// and, when it can be asked, in bsim_ask, and nothing checks that at compile time.
static_assert(sizeof(BSIMpTable) / sizeof(BSIMpTable[0]) == BSIM_NUM_IPARMS, "13 instance rows");

// Null names become empty strings, so the callback is handed two readable pointers. Without a
// front end or its callback the message is dropped silently.
void bsim_report2(int severity, const char *format, const void *first, const void *second)
{
    const char *args[2] = {first ? static_cast<const char *>(first) : "",
                           second ? static_cast<const char *>(second) : ""};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(severity, format, args);
}

// The load inlines the charge stamps and the junction charges; these routines serve the tests.
void bsim_cap_matrix(double ag0, double vgd, double vgs, double vgb, const double cap[8], double cbgb, double cbdb,
                     double cbsb, double cdgb, double cddb, double cdsb, BsimCapOut *out, double *qgate,
                     double *qbulk, double *qdrain, double *qsource)
{
    bsimload::cap_matrix(ag0, vgd, vgs, vgb, cap, cbgb, cbdb, cbsb, cdgb, cddb, cdsb, out, qgate, qbulk, qdrain,
                         qsource);
}

void bsim_junction_charge(double v, double czb, double czbsw, double pb, double mj, double pbsw, double mjsw,
                          double *q, double *cap)
{
    bsimload::junction_charge(v, czb, czbsw, pb, mj, pbsw, mjsw, q, cap);
}

// The order matters: the defaults must be in place before the internal nodes are made, because
// their resistance is rsh times the squares, and the nodes must exist before the matrix cells,
// which are addressed by dNodePrime and sNodePrime. An error returns at once, with the state slots
// already taken.
ErrorCode bsim_setup_instance(SparseMatrix *matrix, SimCircuit *ckt, BsimInstance *here, double rsh, int *states)
{
    Instance *i = &here->head;
    // Each instance takes a contiguous block and moves the counter on: one that finds the counter
    // at 70 owns slots 70 to 104, and the next starts at 105.
    i->stateOffset = *states;
    *states += BSIM_NUMSTATES;
    struct Default {
        uint32_t bit;
        double *field;
        double value;
    };
    const Default defaults[] = {
        {BSIM_G_L, &here->l, 5e-6},           {BSIM_G_W, &here->w, 5e-6},
        {BSIM_G_AD, &here->drainArea, 0.0},   {BSIM_G_AS, &here->sourceArea, 0.0},
        {BSIM_G_PD, &here->drainPerimeter, 0.0}, {BSIM_G_PS, &here->sourcePerimeter, 0.0},
        {BSIM_G_NRD, &here->drainSquares, 1.0},  {BSIM_G_NRS, &here->sourceSquares, 1.0},
        {BSIM_G_ICVBS, &here->icVBS, 0.0},    {BSIM_G_ICVDS, &here->icVDS, 0.0},
        {BSIM_G_ICVGS, &here->icVGS, 0.0},
    };
    // Only fields whose given bit is clear are written, and the bit stays clear. That lets
    // bsim_setic still replace a defaulted initial voltage later.
    for (const Default &d : defaults)
        if (!(here->flags & d.bit)) *d.field = d.value;
    // The load's first voltage limit reads von before any evaluation has written it, so it needs a
    // defined start.
    here->von = 0.0;
    here->vdsat = 0.0;
    here->vcritIss = here->vcritIsd = 0.0;  // no saturation current is 0: the first limit takes its log

    const int d = i->nodes[0], g = i->nodes[1], s = i->nodes[2], b = i->nodes[3];
    ErrorCode err = DEVinternalNode(ckt, i, &here->dNodePrime, d, rsh * here->drainSquares, "drain");
    if (err != OK) return err;
    err = DEVinternalNode(ckt, i, &here->sNodePrime, s, rsh * here->sourceSquares, "source");
    if (err != OK) return err;

    const int dp = here->dNodePrime, sp = here->sNodePrime;
    // Without series resistance dp equals d and sp equals s, so cells such as (d, d), (dp, dp) and
    // (d, dp) name one matrix position. The stamps therefore have to accumulate into the elements
    // and never assign them.
    const DevCell cells[] = {
        {&here->DdPtr, d, d},     {&here->GgPtr, g, g},     {&here->SsPtr, s, s},     {&here->BbPtr, b, b},
        {&here->DPdpPtr, dp, dp}, {&here->SPspPtr, sp, sp}, {&here->DdpPtr, d, dp},   {&here->GbPtr, g, b},
        {&here->GdpPtr, g, dp},   {&here->GspPtr, g, sp},   {&here->SspPtr, s, sp},   {&here->BdpPtr, b, dp},
        {&here->BspPtr, b, sp},   {&here->DPspPtr, dp, sp}, {&here->DPdPtr, dp, d},   {&here->BgPtr, b, g},
        {&here->DPgPtr, dp, g},   {&here->SPgPtr, sp, g},   {&here->SPsPtr, sp, s},   {&here->DPbPtr, dp, b},
        {&here->SPbPtr, sp, b},   {&here->SPdpPtr, sp, dp},
    };
    return DEVmatrixCells(matrix, cells);
}

// The terminal node goes along with each internal node because the two are the same number when
// there is no series resistance.
ErrorCode bsim_unsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            BsimInstance *here = bsim_inst(i);
            DEVdeleteInternalNode(ckt, &here->dNodePrime, i->nodes[0]);
            DEVdeleteInternalNode(ckt, &here->sNodePrime, i->nodes[2]);
        }
    }
    return OK;
}

ErrorCode bsim_load(const BsimOps &ops, Model *models, SimCircuit *ckt)
{
    // The pass hands over its charge switch as a type, std::bool_constant, and decltype turns it
    // back into the plain bool that the function pointer in the ops table takes.
    auto evaluate = [&ops](auto charges, const Model *m, const Instance *i, double vds, double vbs, double vgs,
                           BsimEval *out) { ops.evaluate(m, i, decltype(charges)::value, vds, vbs, vgs, out); };
    // The mode is tested once for the whole pass, not per instance. A transient operating point
    // without initial conditions, for example, takes the pass without charges, and with them the
    // pass with charges.
    return bsim_needs_charges(ckt->mode) ? bsimload::load_pass<true>(ops, models, ckt, evaluate)
                                         : bsimload::load_pass<false>(ops, models, ckt, evaluate);
}

// Nothing is evaluated here. The currents stored by the last load are compared with those that its
// linearisation predicts at the voltages now in rhsOld; a large gap means that the solution has
// moved too far from the point of linearisation. A failure is told through noncon, while the
// return value remains OK.
ErrorCode bsim_convtest(const BsimOps &ops, Model *models, SimCircuit *ckt)
{
    const bool fix = (ckt->mode & MODE_INITFIX) != 0;
    for (Model *m = models; m; m = m->next) {
        const double type = ops.frame(m).type;
        for (Instance *i = m->instances; i; i = i->next) {
            BsimInstance *here = bsim_inst(i);
            // During this phase the load holds an off device at zero bias whatever the solution
            // says, so its stored currents can't be compared with the node voltages.
            if (fix && (here->flags & BSIM_F_OFF)) continue;
            const double *s0 = ckt->states[0] + i->stateOffset;
            const bsimload::PredictedCurrents p =
                bsimload::predict_currents(s0, here, bsimload::steps(s0, bsimload::predict(ckt, here, type)));
            const double cd = s0[BSIM_CD], cb = s0[BSIM_CBS] + s0[BSIM_CBD];
            // With reltol 1e-3, abstol 1e-12 and a drain current near 1 mA, the prediction may
            // differ by about 1 uA. An exact tie fails the drain test but passes the bulk test.
            if (std::fabs(p.cdhat - cd) >= ckt->reltol * std::max(std::fabs(p.cdhat), std::fabs(cd)) + ckt->abstol ||
                std::fabs(p.cbhat - cb) > ckt->reltol * std::max(std::fabs(p.cbhat), std::fabs(cb)) + ckt->abstol) {
                // The first failing instance ends the search, so this routine adds at most one to
                // noncon per call and troubleElt names that instance.
                ckt->noncon++;
                ckt->troubleElt = i;
                return OK;
            }
        }
    }
    return OK;
}

// The source charge needs no check of its own, as the load forms it as minus the sum of the other
// three. All calls share one timeStep pointer, so the instances work on a common step.
ErrorCode bsim_trunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            const int q = i->stateOffset;
            ckt_trunc_error(q + BSIM_QB, ckt, timeStep);
            ckt_trunc_error(q + BSIM_QG, ckt, timeStep);
            ckt_trunc_error(q + BSIM_QD, ckt, timeStep);
        }
    }
    return OK;
}

// Initial voltages that the user gave are kept and the rest are taken from the solution in rhs.
// They are stored in circuit polarity, without the channel type's sign, which the load applies
// when it reads them. The given bits stay clear, so another call takes fresh values.
ErrorCode bsim_setic(Model *models, SimCircuit *ckt)
{
    const double *v = ckt->rhs;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            BsimInstance *here = bsim_inst(i);
            const int d = i->nodes[0], g = i->nodes[1], s = i->nodes[2], b = i->nodes[3];
            if (!(here->flags & BSIM_G_ICVBS)) here->icVBS = v[b] - v[s];
            if (!(here->flags & BSIM_G_ICVDS)) here->icVDS = v[d] - v[s];
            if (!(here->flags & BSIM_G_ICVGS)) here->icVGS = v[g] - v[s];
        }
    }
    return OK;
}

// The evaluator is not called: capacitances and conductances come from state vector 0, so a load
// in the small-signal set-up mode must have filled it for the present operating point.
ErrorCode bsim_small_signal(const BsimOps &ops, Model *models, SimCircuit *ckt, double sr, double si)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            BsimInstance *here = bsim_inst(i);
            const double *s0 = ckt->states[0] + i->stateOffset;
            const BsimOverlaps ov = ops.overlaps(i);
            const double cggb = s0[BSIM_CGGB], cgdb = s0[BSIM_CGDB], cgsb = s0[BSIM_CGSB];
            const double cbgb = s0[BSIM_CBGB], cbdb = s0[BSIM_CBDB], cbsb = s0[BSIM_CBSB];
            const double cdgb = s0[BSIM_CDGB], cddb = s0[BSIM_CDDB], cdsb = s0[BSIM_CDSB];
            const double capbd = s0[BSIM_CAPBD], capbs = s0[BSIM_CAPBS];
            // These are the sums of bsimload::cap_matrix without the integration factor. Every
            // column adds up to zero over the gate, bulk, drain and source rows; in the gate
            // column gdo, gso and gbo enter the gate row positively and leave once each through
            // the drain, source and bulk rows. A changed term must be balanced in another row.
            const double xcdgb = cdgb - ov.gdo, xcddb = cddb + capbd + ov.gdo, xcdsb = cdsb;
            const double xcsgb = -(cggb + cbgb + cdgb + ov.gso), xcsdb = -(cgdb + cbdb + cddb);
            const double xcssb = capbs + ov.gso - (cgsb + cbsb + cdsb);
            const double xcggb = cggb + ov.gdo + ov.gso + ov.gbo, xcgdb = cgdb - ov.gdo, xcgsb = cgsb - ov.gso;
            const double xcbgb = cbgb - ov.gbo, xcbdb = cbdb - capbd, xcbsb = cbsb - capbs;
            struct Term {
                double *ptr;
                double c;
            };
            // The bulk column of each row is minus the sum of its other three entries, so that
            // raising all terminals together drives no current.
            const Term terms[] = {
                {here->GgPtr, xcggb},   {here->BbPtr, -(xcbgb + xcbdb + xcbsb)}, {here->DPdpPtr, xcddb},
                {here->SPspPtr, xcssb}, {here->GbPtr, -(xcggb + xcgdb + xcgsb)}, {here->GdpPtr, xcgdb},
                {here->GspPtr, xcgsb},  {here->BgPtr, xcbgb},                     {here->BdpPtr, xcbdb},
                {here->BspPtr, xcbsb},  {here->DPgPtr, xcdgb},                    {here->DPbPtr, -(xcdgb + xcddb + xcdsb)},
                {here->DPspPtr, xcdsb}, {here->SPgPtr, xcsgb},                    {here->SPbPtr, -(xcsgb + xcsdb + xcssb)},
                {here->SPdpPtr, xcsdb},
            };
            for (const Term &t : terms) {
                // Each element is a pair of doubles, real part first. With sr = 0 only the
                // imaginary part changes: 1e-15 F at si = 1e6 adds 1e-9.
                t.ptr[0] += t.c * sr;
                t.ptr[1] += t.c * si;
            }
            mos_small_signal_conductances(here, s0[BSIM_GM], s0[BSIM_GDS], s0[BSIM_GMBS], s0[BSIM_GBD], s0[BSIM_GBS]);
        }
    }
    return OK;
}

ErrorCode bsim_destroy(Model **models) { return mos_frame_destroy<BsimInstance>(models); }

// Storing a value also sets its given bit, which keeps bsim_setup_instance from overwriting it
// with the default. The ids are not in the order of the table's rows: w is 1 and l is 2.
ErrorCode bsim_param(int id, const ParmValue *value, BsimInstance *here)
{
    auto real = [&](double *field, uint32_t bit) {
        *field = value->rValue;
        here->flags |= bit;
        return OK;
    };
    switch (id) {
    case 1: return real(&here->w, BSIM_G_W);
    case 2: return real(&here->l, BSIM_G_L);
    case 3: return real(&here->sourceArea, BSIM_G_AS);
    case 4: return real(&here->drainArea, BSIM_G_AD);
    case 5: return real(&here->sourcePerimeter, BSIM_G_PS);
    case 6: return real(&here->drainPerimeter, BSIM_G_PD);
    case 7: return real(&here->sourceSquares, BSIM_G_NRS);
    case 8: return real(&here->drainSquares, BSIM_G_NRD);
    // The flag's value counts, not its mere presence: a zero switches a device that was off back
    // on.
    case 9:
        if (value->iValue)
            here->flags |= BSIM_F_OFF;
        else
            here->flags &= ~BSIM_F_OFF;
        return OK;
    case 10: return real(&here->icVBS, BSIM_G_ICVBS);
    case 11: return real(&here->icVDS, BSIM_G_ICVDS);
    case 12: return real(&here->icVGS, BSIM_G_ICVGS);
    case 13: {
        const int n = value->v.numValue;
        const double *v = value->v.vec.rVec;
        // The length and the pointer are checked before anything is written, so a rejected vector
        // leaves the instance as it was.
        if (n < 1 || n > 3 || !v) return E_BADPARM;
        double *fields[3] = {&here->icVDS, &here->icVGS, &here->icVBS};
        const uint32_t bits[3] = {BSIM_G_ICVDS, BSIM_G_ICVGS, BSIM_G_ICVBS};
        // A short vector sets only the leading voltages, in the order drain, gate, bulk: the list
        // 5, 2 gives vds = 5 and vgs = 2 and leaves vbs not given.
        for (int k = 0; k < n; k++) {
            *fields[k] = v[k];
            here->flags |= bits[k];
        }
        return OK;
    }
    default: return E_BADPARM;
    }
}

// Reals are returned in rValue, nodes and the off flag in iValue, so the caller must read the
// member that fits the id. The ic vector, id 13, can be set but not asked and ends in E_BADPARM.
ErrorCode bsim_ask(const SimCircuit *ckt, const BsimInstance *here, int id, ParmValue *value)
{
    const Instance *i = &here->head;
    auto put = [&](double x) {
        value->rValue = x;
        return OK;
    };
    auto node = [&](int n) {
        value->iValue = n;
        return OK;
    };
    switch (id) {
    case 1: return put(here->w);
    case 2: return put(here->l);
    case 3: return put(here->sourceArea);
    case 4: return put(here->drainArea);
    case 5: return put(here->sourcePerimeter);
    case 6: return put(here->drainPerimeter);
    case 7: return put(here->sourceSquares);
    case 8: return put(here->drainSquares);
    case 9: return node((here->flags & BSIM_F_OFF) ? 1 : 0);
    case 10: return put(here->icVBS);
    case 11: return put(here->icVDS);
    case 12: return put(here->icVGS);
    case 201: return node(i->nodes[0]);
    case 202: return node(i->nodes[1]);
    case 203: return node(i->nodes[2]);
    case 204: return node(i->nodes[3]);
    case 205: return node(here->dNodePrime);
    case 206: return node(here->sNodePrime);
    case 241: return put(here->sourceConductance);
    case 242: return put(here->drainConductance);
    default: break;
    }
    // Ids map to state slots by subtracting 207: 207 to 228 give slots 0 to 21 and 231 to 238 give
    // 24 to 31. The last two are special, 239 giving slot 33 and 240 slot 34, while 229 and 230
    // fall through to the error.
    if ((id >= 207 && id <= 228) || (id >= 231 && id <= 240)) {
        const int slot = id <= 238 ? id - 207 : (id == 239 ? BSIM_QBS : BSIM_QBD);
        // Before the state vectors exist there is nothing to read, and the answer is 0 rather than
        // an error.
        const double *s0 = ckt && ckt->states[0] ? ckt->states[0] + i->stateOffset : nullptr;
        return put(s0 ? s0[slot] : 0.0);
    }
    return E_BADPARM;
}
