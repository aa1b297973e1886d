// The BSIM frame's load pass over a type's evaluator, as a template, so that a type may have its
// evaluator inlined into the pass; the frame's own load calls the evaluator of its BsimOps table.
#pragma once
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "devices/mosfet/bsimframe/bsimframe.h"
#include "devices/semiconductor/devlimit.h"
#include "kernel/cktinteg.h"

namespace bsimload {

// The charge stamps of one instance.
[[gnu::always_inline]] inline void cap_matrix(double ag0, double vgd, double vgs, double vgb, const double cap[8],
                                              double cbgb, double cbdb, double cbsb, double cdgb, double cddb,
                                              double cdsb, BsimCapOut *out, double *qgate, double *qbulk,
                                              double *qdrain, double *qsource)
{
    // The order of cap is fixed by both callers in load_pass. qgate, qbulk and qdrain come in with
    // the channel charges and leave with the overlap charges added, while qsource is only written,
    // as the charge that brings the sum of the four to zero. With gdo = 1e-15 F and vgd = 2 V, the
    // gate gains 2e-15 C, the drain loses as much and the source is unchanged.
    const double gdo = cap[0], gso = cap[1], gbo = cap[2], capbd = cap[3], capbs = cap[4];
    const double cggb = cap[5], cgdb = cap[6], cgsb = cap[7];
    out->gcdgb = (cdgb - gdo) * ag0;
    out->gcddb = (cddb + capbd + gdo) * ag0;
    // The junction capacitance is included in the drain, source and bulk entries here, but the
    // junction charges are not in the charges below; load_pass adds them when it stores the state.
    out->gcdsb = cdsb * ag0;
    // The source row is minus the sum of the gate, bulk and drain rows, which keeps the stamps
    // consistent with the source charge taken as the balance.
    out->gcsgb = -(cggb + cbgb + cdgb + gso) * ag0;
    out->gcsdb = -(cgdb + cbdb + cddb) * ag0;
    out->gcssb = (capbs + gso - (cgsb + cbsb + cdsb)) * ag0;
    out->gcggb = (cggb + gdo + gso + gbo) * ag0;
    out->gcgdb = (cgdb - gdo) * ag0;
    out->gcgsb = (cgsb - gso) * ag0;
    out->gcbgb = (cbgb - gbo) * ag0;
    out->gcbdb = (cbdb - capbd) * ag0;
    out->gcbsb = (cbsb - capbs) * ag0;
    *qgate += gdo * vgd + gso * vgs + gbo * vgb;
    *qbulk -= gbo * vgb;
    *qdrain -= gdo * vgd;
    *qsource = -(*qgate + *qbulk + *qdrain);
}


// pb (1 - arg^(1-m)) / (1 - m), with its logarithmic limit at m = 1.
inline double graded_charge(double pot, double arg, double m, double sarg)
{
    // sarg is arg^-m, so arg * sarg gives arg^(1-m) without a second power. With pot = 0.8, arg =
    // 4, m = 0.5 and sarg = 0.5 the result is 0.8 * (1 - 2) / 0.5 = -1.6. Close to m = 1 the
    // quotient would become 0/0, hence the logarithm.
    const double a = 1.0 - m;
    return std::fabs(a) < 1e-10 ? -pot * std::log(arg) : pot * (1.0 - arg * sarg) / a;
}

struct JunctionPart {
    double q, cap;
};

// The bottom or sidewall part of a reverse-biased junction. Without grading arg^-m is the exp of
// a zero, 1, whenever the log of arg is finite.
inline JunctionPart reverse_part(double v, double cz, double pot, double m)
{
    const double arg = 1.0 - v / pot;
    // With v = -2.4, pot = 0.8 and m = 0.5, arg is 4 and s is 0.5. The range test on arg sends
    // zero, negative, infinite and NaN values through log and exp, so they give the same result as
    // with grading.
    const double s = m == 0.0 && arg > 0.0 && arg <= DBL_MAX ? 1.0 : std::exp(-m * std::log(arg));
    return {cz * graded_charge(pot, arg, m, s), cz * s};
}

// A part without capacitance whose power of arg stays finite: its charge is a zero, which leaves
// the other part's nonzero charge as it is, and its capacitance is cz itself; its log and exp need
// not be taken.
inline bool vanishes(double v, double cz, double pot, double m)
{
    // The bounds keep the power representable: 1e3 to the power 100 is 1e300, still below the
    // largest double. A NaN fails the comparisons and so takes the full calculation.
    return cz == 0.0 && std::fabs(m) <= 100.0 && 1.0 - v / pot <= 1e3;
}

[[gnu::always_inline]] inline void junction_charge(double v, double czb, double czbsw, double pb, double mj,
                                                   double pbsw, double mjsw, double *q, double *cap)
{
    // Reverse bias uses the power law. From zero upwards, charge and capacitance follow its
    // expansion about v = 0, which avoids the singularity at v = pb; both forms meet there with
    // zero charge and capacitance czb + czbsw. With czb = 1e-12, mj = 0.5, pb = 0.8, no sidewall
    // and v = 0.4, the capacitance is 1.25e-12 and the charge 0.45e-12.
    if (v < 0.0) {
        if (vanishes(v, czbsw, pbsw, mjsw)) {
            const JunctionPart b = reverse_part(v, czb, pb, mj);
            // A zero charge doesn't take the short way, because the sum of two zeros can differ in
            // sign from one of them; the full sum below then decides.
            if (b.q != 0.0) {
                *q = b.q;
                *cap = b.cap + czbsw;
                return;
            }
        } else if (vanishes(v, czb, pb, mj)) {
            const JunctionPart sw = reverse_part(v, czbsw, pbsw, mjsw);
            if (sw.q != 0.0) {
                *q = sw.q;
                *cap = czb + sw.cap;
                return;
            }
        }
        const JunctionPart b = reverse_part(v, czb, pb, mj), sw = reverse_part(v, czbsw, pbsw, mjsw);
        *q = b.q + sw.q;
        *cap = b.cap + sw.cap;
    } else {
        *q = v * (czb + czbsw) + v * v * (czb * mj * 0.5 / pb + czbsw * mjsw * 0.5 / pbsw);
        *cap = czb + czbsw + v * (czb * mj / pb + czbsw * mjsw / pbsw);
    }
}


// Terminal voltages of the previous iteration in the n-channel orientation.
struct Predicted {
    // vgdo is the exception among these: it is the stored gate-drain voltage, formed from the
    // stored vgs and vds because that voltage has no state slot.
    double vbs, vgs, vds, vbd, vgd, vgdo;
};

// Their steps against the present state, and the drain and bulk currents the stored linearisation
// predicts at those steps: apart, as the load reads them only in its bypass test, the currents
// only where the steps already allow a bypass.
struct Steps {
    double delvbs, delvbd, delvgs, delvds, delvgd;
};
struct PredictedCurrents {
    double cdhat, cbhat;
};

[[gnu::always_inline]] inline Predicted predict(const SimCircuit *ckt, const BsimInstance *here, double type)
{
    // Gate, bulk and drain are measured from the internal source node, so drops over the series
    // resistors are excluded. Multiplying by type lets one set of equations serve both channels: a
    // p-channel device with its gate at 0 V and its source at 5 V gets vgs = -1 * (0 - 5) = 5.
    const double *v = ckt->rhsOld;
    const double *s0 = ckt->states[0] + here->head.stateOffset;
    const int sp = here->sNodePrime;
    Predicted p;
    p.vbs = type * (v[here->head.nodes[3]] - v[sp]);
    p.vgs = type * (v[here->head.nodes[1]] - v[sp]);
    p.vds = type * (v[here->dNodePrime] - v[sp]);
    p.vbd = p.vbs - p.vds;
    p.vgd = p.vgs - p.vds;
    p.vgdo = s0[BSIM_VGS] - s0[BSIM_VDS];
    return p;
}

[[gnu::always_inline]] inline Steps steps(const double *s0, const Predicted &p)
{
    Steps d;
    // Each step is the new value minus the stored one, the sign that predict_currents relies on
    // when it multiplies the steps by conductances.
    d.delvbs = p.vbs - s0[BSIM_VBS];
    d.delvbd = p.vbd - s0[BSIM_VBD];
    d.delvgs = p.vgs - s0[BSIM_VGS];
    d.delvds = p.vds - s0[BSIM_VDS];
    d.delvgd = p.vgd - p.vgdo;
    return d;
}

[[gnu::always_inline]] inline PredictedCurrents predict_currents(const double *s0, const BsimInstance *here,
                                                                 const Steps &p)
{
    const double cd = s0[BSIM_CD], gm = s0[BSIM_GM], gds = s0[BSIM_GDS], gmbs = s0[BSIM_GMBS];
    const double gbd = s0[BSIM_GBD], gbs = s0[BSIM_GBS];
    PredictedCurrents c;
    // here->mode must still be that of the evaluation that filled s0, since gm and gmbs belong to
    // its orientation. The stored drain current is the channel current less the bulk-drain
    // junction current, which is why gbd enters the normal case with a minus.
    if (here->mode >= 0)
        c.cdhat = cd - gbd * p.delvbd + gmbs * p.delvbs + gm * p.delvgs + gds * p.delvds;
    else
        c.cdhat = cd - (gbd - gmbs) * p.delvbd - gm * p.delvgd + gds * p.delvds;
    c.cbhat = s0[BSIM_CBS] + s0[BSIM_CBD] + gbd * p.delvbd + gbs * p.delvbs;
    return c;
}

// Zeros written field by field: the compiler stores them in pairs, where the aggregate's zero
// initialisation becomes a string store that costs more than the rest of a field's set-up.
inline void zero(BsimEval *e)
{
    // load_pass declares its record without an initialiser and relies on this list, so a field
    // added to BsimEval has to be added here as well.
    e->cdrain = e->gm = e->gds = e->gmbs = e->qg = e->qb = e->qd = 0.0;
    e->cggb = e->cgdb = e->cgsb = e->cbgb = e->cbdb = e->cbsb = e->cdgb = e->cddb = e->cdsb = 0.0;
    e->von = e->vdsat = 0.0;
}
inline void zero(BsimCapOut *c)
{
    // The pass without charges needs these zeros too, because its bulk-column stamps read the gc
    // fields unconditionally.
    c->gcggb = c->gcgdb = c->gcgsb = c->gcbgb = c->gcbdb = c->gcbsb = 0.0;
    c->gcdgb = c->gcddb = c->gcdsb = c->gcsgb = c->gcsdb = c->gcssb = 0.0;
}

// Junction current and conductance at v with saturation current is.
[[gnu::always_inline]] inline void junction_current(double v, double is, double gmin, double *g, double *c)
{
    // For zero and reverse bias the junction is a plain conductance, its slope at the origin. Both
    // branches give zero current and the conductance is / BSIM_VT + gmin at v = 0, so there is no
    // jump for the iteration to trip over.
    if (v <= 0.0) {
        *g = is / BSIM_VT + gmin;
        *c = *g * v;
    } else {
        // exp(709) is about 8.2e307 and exp(710) would overflow, so the exponent stops there.
        // Beyond that voltage the conductance stays constant.
        const double e = std::exp(std::min(v / BSIM_VT, 709.0));
        *g = is * e / BSIM_VT + gmin;
        *c = is * (e - 1.0) + gmin * v;
    }
}

// a + b, where b is a charge stamp's term and zero without charges: the zero is left out, as
// adding it changes no entry (see the stamps below).
template <bool Charges> inline double and_charge(double a, double b) { return Charges ? a + b : a; }

// The load pass with or without charges: the pass without takes none of their terms. evaluate is
// called as evaluate(std::bool_constant<Charges>, model, instance, vds, vbs, vgs, out), as
// BsimOps::evaluate; a type that passes its own evaluator has it inlined here.
template <bool Charges, class Evaluate>
ErrorCode load_pass(const BsimOps &ops, Model *models, SimCircuit *ckt, const Evaluate &evaluate)
{
    // For each instance the pass picks the bias voltages, then either reuses the stored
    // linearisation or limits, evaluates and stores, then integrates the charges and finally
    // stamps the right-hand side and the matrix. An integration error returns in the middle, with
    // earlier instances already stamped.
    const uint32_t mode = ckt->mode;
    double *s0base = ckt->states[0];
    double *s1base = ckt->states[1];
    double *rhs = ckt->rhs;
    const double reltol = ckt->reltol, abstol = ckt->abstol, vntol = ckt->voltTol, gmin = ckt->gmin;
    constexpr bool charges = Charges;
    // On the predictor iteration of a time step the bypass is ruled out for all instances,
    // whatever the option says.
    const bool tryBypass = !(mode & MODE_INITPRED) && ckt->bypass;
    const double root2 = std::sqrt(2.0);

    for (Model *m = models; m; m = m->next) {
        const BsimFrameParams fp = ops.frame(m);
        const double type = fp.type;
        for (Instance *i = m->instances; i; i = i->next) {
            BsimInstance *here = bsim_inst(i);
            double *s0 = s0base + i->stateOffset;
            double *s1 = s1base + i->stateOffset;
            const int ng = i->nodes[1], nb = i->nodes[3], dp = here->dNodePrime, sp = here->sNodePrime;
            const bool off = (here->flags & BSIM_F_OFF) != 0;

            // dl is in micrometres and l in metres: l = 5e-6 with dl = 0.5 gives 4.5e-6. Here the
            // effective length serves only the gate-bulk overlap.
            const double leff = here->l - fp.dl * 1e-6;
            // The floor matters because the areas default to zero: the critical voltage below
            // divides by the saturation current and takes a logarithm.
            const double isd = std::max(fp.js * here->drainArea, 1e-15);
            const double iss = std::max(fp.js * here->sourceArea, 1e-15);
            const double gso = fp.cgso * here->w, gdo = fp.cgdo * here->w, gbo = fp.cgbo * leff;
            // This starts as limited, so a bias taken from initial values or from a state vector
            // counts as not converged. Only the junction limit or a bypass can change it.
            int32_t limited = 1;
            bool bypassed = false;

            double vbs, vgs, vds, vbd = 0.0, vgd = 0.0, vgb = 0.0;
            double gm = 0.0, gds = 0.0, gmbs = 0.0, gbd = 0.0, gbs = 0.0, cbs = 0.0, cbd = 0.0, cdrain = 0.0;
            BsimEval e;
            zero(&e);
            double capbd = 0.0, capbs = 0.0, qbs = 0.0, qbd = 0.0;

            // The order of these tests decides which source wins when several mode bits are set.
            // Every branch has to supply vbs, vgs and vds; the other voltages are derived again
            // before the evaluation.
            if (mode & MODE_INITSMSIG) {
                vbs = s0[BSIM_VBS];
                vgs = s0[BSIM_VGS];
                vds = s0[BSIM_VDS];
            } else if (mode & MODE_INITTRAN) {
                // The first transient point starts from the previous state vector, since the
                // present one has not been filled for this step.
                vbs = s1[BSIM_VBS];
                vgs = s1[BSIM_VGS];
                vds = s1[BSIM_VDS];
            } else if ((mode & MODE_INITJCT) && !off) {
                // The initial voltages are held in circuit polarity, and type turns them to the
                // n-channel orientation used from here on.
                vds = type * here->icVDS;
                vgs = type * here->icVGS;
                vbs = type * here->icVBS;
                // With no initial voltage at all the iteration would start from a dead device, so
                // it starts at vgs = type * vt0 with the bulk 1 V in reverse. When initial
                // conditions are used and none of the listed analysis modes is set, the zeros are
                // kept as they are.
                if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
                    ((mode & (MODE_TRAN | MODE_AC | MODE_DCOP | MODE_DCTRANCURVE)) || !(mode & MODE_UIC))) {
                    vbs = -1.0;
                    vgs = type * ops.vt0(i);
                    vds = 0.0;
                }
            } else if ((mode & (MODE_INITJCT | MODE_INITFIX)) && off) {
                // An off device is held at zero bias through the junction start and the fix phase;
                // after that it follows the solution like the others.
                vbs = vgs = vds = 0.0;
            } else {
                const Predicted p = predict(ckt, here, type);
                vbs = p.vbs;
                vgs = p.vgs;
                vds = p.vds;
                vbd = p.vbd;
                vgd = p.vgd;
                const double vbs0 = s0[BSIM_VBS], vbd0 = s0[BSIM_VBD], vgs0 = s0[BSIM_VGS], vds0 = s0[BSIM_VDS];
                // At 5 V with reltol 1e-3 and vntol 1e-6 the tolerance is 5.001 mV. The absolute
                // part keeps the test usable near zero volts.
                auto tol = [&](double x, double stored) {
                    return reltol * std::max(std::fabs(x), std::fabs(stored)) + vntol;
                };
                // The bypass test runs in two stages: all four voltage steps must be small before
                // the predicted currents are worked out and compared. One failed comparison means
                // a full evaluation.
                if (tryBypass && !(here->flags & BSIM_F_STEP_UNSEEN)) {
                    const Steps d = steps(s0, p);
                    if (std::fabs(d.delvbs) < tol(vbs, vbs0) && std::fabs(d.delvbd) < tol(vbd, vbd0) &&
                        std::fabs(d.delvgs) < tol(vgs, vgs0) && std::fabs(d.delvds) < tol(vds, vds0)) {
                        const PredictedCurrents c = predict_currents(s0, here, d);
                        const double cd = s0[BSIM_CD], cb = s0[BSIM_CBS] + s0[BSIM_CBD];
                        bypassed =
                            std::fabs(c.cdhat - cd) < reltol * std::max(std::fabs(c.cdhat), std::fabs(cd)) + abstol &&
                            std::fabs(c.cbhat - cb) < reltol * (std::max(std::fabs(c.cbhat), std::fabs(cb)) + abstol);
                    }
                }
                if (bypassed) {
                    const double cd = s0[BSIM_CD];
                    // The stored voltages replace the new ones because the stored currents and
                    // conductances belong to them. Mixing in the new voltages would make the
                    // equivalent currents below inconsistent.
                    vbs = vbs0;
                    vbd = vbd0;
                    vgs = vgs0;
                    vds = vds0;
                    vgd = vgs - vds;
                    vgb = vgs - vbs;
                    gm = s0[BSIM_GM];
                    gds = s0[BSIM_GDS];
                    gmbs = s0[BSIM_GMBS];
                    gbd = s0[BSIM_GBD];
                    gbs = s0[BSIM_GBS];
                    cbs = s0[BSIM_CBS];
                    cbd = s0[BSIM_CBD];
                    // This undoes the way the drain current was stored, mode * cdrain - cbd, as
                    // mode squared is 1. With mode -1, a channel current of 2 mA and no junction
                    // current, the slot holds -2 mA and this gives 2 mA back.
                    cdrain = here->mode * (cd + cbd);
                    limited = 0;
                } else {
                    // von is stored with the channel type's sign, and a second multiplication by
                    // type removes it.
                    const double von = type * here->von;
                    // The sign of the stored vds tells which end acted as the source. Forward, vgs
                    // is limited with vgd held, then vds follows and is limited itself, and vgd is
                    // derived again so that vds = vgs - vgd still holds. Reordering these lines
                    // would break that relation.
                    if (vds0 >= 0.0) {
                        vgs = DEVlimitFet(vgs, vgs0, von);
                        vds = vgs - vgd;
                        vds = DEVlimitVds(vds, vds0);
                        vgd = vgs - vds;
                    } else {
                        // This is the mirror image: vgd is limited with vgs held. vds and its
                        // stored value are negated around the call so that the limiter sees the
                        // same orientation as in the forward case.
                        vgd = DEVlimitFet(vgd, p.vgdo, von);
                        vds = vgs - vgd;
                        vds = -DEVlimitVds(-vds, -vds0);
                        vgs = vgd + vds;
                    }
                    // Only the junction with the higher forward bias is limited. At vds >= 0 that
                    // is the source side, because vbd = vbs - vds can't exceed vbs; otherwise it
                    // is the drain side.
                    if (vds >= 0.0) {
                        // The logarithm is taken again only when the saturation current has
                        // changed. Set-up stores 0 as the current, which iss never equals thanks
                        // to its floor, so the first use computes it.
                        if (here->vcritIss != iss) {
                            here->vcritIss = iss;
                            // At the floor of 1e-15 A and a thermal voltage near 0.0259 V this
                            // comes to about 0.79 V.
                            here->vcritS = BSIM_VT * std::log(BSIM_VT / (root2 * iss));
                        }
                        vbs = DEVlimitJunction(vbs, vbs0, BSIM_VT, here->vcritS, &limited);
                    } else {
                        if (here->vcritIsd != isd) {
                            here->vcritIsd = isd;
                            here->vcritD = BSIM_VT * std::log(BSIM_VT / (root2 * isd));
                        }
                        vbd = DEVlimitJunction(vbd, vbd0, BSIM_VT, here->vcritD, &limited);
                        // vbd was the voltage limited, so vbs has to follow it; the evaluation
                        // block derives vbd back from vbs and vds.
                        vbs = vbd + vds;
                    }
                }
            }

            // csgb, cssb, csdb: the source row that a reversed evaluation gives
            double csgb = 0.0, cssb = 0.0, csdb = 0.0;
            if (!bypassed) {
                // The first iteration of a time step evaluates at the last step's voltages; until
                // a point of the new step has been evaluated, the stored charges are the last
                // step's, and a bypass would integrate them as the new step's.
                if (mode & (MODE_INITTRAN | MODE_INITPRED))
                    here->flags |= BSIM_F_STEP_UNSEEN;
                else
                    here->flags &= ~BSIM_F_STEP_UNSEEN;
                // Most branches above set only vbs, vgs and vds, and limiting can move them, so
                // the dependent voltages are taken afresh here.
                vbd = vbs - vds;
                vgd = vgs - vds;
                vgb = vgs - vbs;
                junction_current(vbs, iss, gmin, &gbs, &cbs);
                junction_current(vbd, isd, gmin, &gbd, &cbd);

                // A vds of exactly zero counts as normal. The choice is kept in the instance
                // because a later bypass and the convergence test need the orientation of this
                // evaluation.
                here->mode = vds >= 0.0 ? 1 : -1;
                const bool normal = here->mode > 0;
                // The evaluator works with vds >= 0 only, so a reversed device is given with drain
                // and source exchanged: vds = -2 and vgs = 1 mean vgd = 3, and the call gets vds =
                // 2 and vgs = 3.
                evaluate(std::bool_constant<Charges>{}, m, i, normal ? vds : -vds, normal ? vbs : vbd,
                         normal ? vgs : vgd, &e);
                if (!normal) {
                    // After a reversed evaluation the drain and source columns are exchanged back
                    // to the real terminals. The evaluator's drain row belongs to the real source,
                    // so it has to be saved in csgb, cssb and csdb before the real drain row
                    // overwrites it.
                    std::swap(e.cgdb, e.cgsb);
                    std::swap(e.cbdb, e.cbsb);
                    csgb = e.cdgb;
                    cssb = e.cddb;
                    csdb = e.cdsb;
                    // the drain row from the columns' zero sum over the four rows
                    e.cdgb = -(e.cggb + e.cbgb + csgb);
                    e.cddb = -(e.cgdb + e.cbdb + csdb);
                    e.cdsb = -(e.cgsb + e.cbsb + cssb);
                }
                cdrain = e.cdrain;
                gm = e.gm;
                gds = e.gds;
                gmbs = e.gmbs;
                here->von = type * e.von;
                here->vdsat = type * e.vdsat;

                if (charges) {
                    const double czbd = fp.cj * here->drainArea, czbs = fp.cj * here->sourceArea;
                    const double czbdsw = fp.cjsw * here->drainPerimeter, czbssw = fp.cjsw * here->sourcePerimeter;
                    junction_charge(vbs, czbs, czbssw, fp.pb, fp.mj, fp.pbsw, fp.mjsw, &qbs, &capbs);
                    junction_charge(vbd, czbd, czbdsw, fp.pb, fp.mj, fp.pbsw, fp.mjsw, &qbd, &capbd);
                    s0[BSIM_QBS] = qbs;
                    s0[BSIM_QBD] = qbd;
                }

                // An off device in the fix phase is at a forced bias, and counting it would keep
                // the iteration from settling.
                if ((!off || !(mode & MODE_INITFIX)) && limited == 1) {
                    ckt->noncon++;
                    ckt->troubleElt = i;
                }

                // All of these are in the n-channel orientation and form one consistent
                // linearisation. The bypass, the convergence test and the small-signal stamps read
                // them back, so they must be written together.
                s0[BSIM_VBS] = vbs;
                s0[BSIM_VBD] = vbd;
                s0[BSIM_VGS] = vgs;
                s0[BSIM_VDS] = vds;
                s0[BSIM_CD] = here->mode * cdrain - cbd;
                s0[BSIM_CBS] = cbs;
                s0[BSIM_CBD] = cbd;
                s0[BSIM_GM] = gm;
                s0[BSIM_GDS] = gds;
                s0[BSIM_GMBS] = gmbs;
                s0[BSIM_GBD] = gbd;
                s0[BSIM_GBS] = gbs;
                s0[BSIM_CGGB] = e.cggb;
                s0[BSIM_CGDB] = e.cgdb;
                s0[BSIM_CGSB] = e.cgsb;
                s0[BSIM_CBGB] = e.cbgb;
                s0[BSIM_CBDB] = e.cbdb;
                s0[BSIM_CBSB] = e.cbsb;
                s0[BSIM_CDGB] = e.cdgb;
                s0[BSIM_CDDB] = e.cddb;
                s0[BSIM_CDSB] = e.cdsb;
                s0[BSIM_CAPBS] = capbs;
                s0[BSIM_CAPBD] = capbd;
            } else if (charges) {
                e.cggb = s0[BSIM_CGGB];
                e.cgdb = s0[BSIM_CGDB];
                e.cgsb = s0[BSIM_CGSB];
                e.cbgb = s0[BSIM_CBGB];
                e.cbdb = s0[BSIM_CBDB];
                e.cbsb = s0[BSIM_CBSB];
                e.cdgb = s0[BSIM_CDGB];
                e.cddb = s0[BSIM_CDDB];
                e.cdsb = s0[BSIM_CDSB];
                capbs = s0[BSIM_CAPBS];
                capbd = s0[BSIM_CAPBD];
                // The source row has no slots of its own and is rebuilt from the zero column sum,
                // for use by the reversed branch below.
                csgb = -(e.cggb + e.cbgb + e.cdgb);
                csdb = -(e.cgdb + e.cbdb + e.cddb);
                cssb = -(e.cgsb + e.cbsb + e.cdsb);
            }

            BsimCapOut gc;
            zero(&gc);
            double ceqqg = 0.0, ceqqb = 0.0, ceqqd = 0.0;
            if (charges) {
                const double ag0 = ckt->integCoeff[0];
                // On a bypass the evaluator's charges are zero and the sums formed here are not
                // stored; only the capacitance stamps of cap_matrix are used then.
                double qgate = e.qg, qbulk = e.qb, qdrain = 0.0, qsource = 0.0;
                if (here->mode > 0) {
                    qdrain = e.qd;
                    const double cap[8] = {gdo, gso, gbo, capbd, capbs, e.cggb, e.cgdb, e.cgsb};
                    cap_matrix(ag0, vgd, vgs, vgb, cap, e.cbgb, e.cbdb, e.cbsb, e.cdgb, e.cddb, e.cdsb, &gc, &qgate,
                               &qbulk, &qdrain, &qsource);
                } else {
                    double qs = e.qd;  // the reversed evaluation's drain side is the source
                    // For the reversed device every drain-source pair trades places: the overlaps,
                    // the junction capacitances and the gate columns. In the call the voltages,
                    // the bulk columns and the source row follow the same exchange, and the drain
                    // charge comes out as the balancing one.
                    const double cap[8] = {gso, gdo, gbo, capbs, capbd, e.cggb, e.cgsb, e.cgdb};
                    BsimCapOut r;  // every field written
                    cap_matrix(ag0, vgs, vgd, vgb, cap, e.cbgb, e.cbsb, e.cbdb, csgb, cssb, csdb, &r, &qgate, &qbulk,
                               &qs, &qdrain);
                    // the drain and source roles exchanged back
                    gc.gcggb = r.gcggb;
                    gc.gcgsb = r.gcgdb;
                    gc.gcgdb = r.gcgsb;
                    gc.gcbgb = r.gcbgb;
                    gc.gcbsb = r.gcbdb;
                    gc.gcbdb = r.gcbsb;
                    gc.gcsgb = r.gcdgb;
                    gc.gcssb = r.gcddb;
                    gc.gcsdb = r.gcdsb;
                    gc.gcdgb = r.gcsgb;
                    gc.gcdsb = r.gcsdb;
                    gc.gcddb = r.gcssb;
                }
                bool stamp = true;
                if (!bypassed) {
                    s0[BSIM_QG] = qgate;
                    // Each junction charge sits on the bulk side with a plus; the drain's share is
                    // taken off here, and the source's is implied, as its charge is not stored.
                    s0[BSIM_QD] = qdrain - qbd;
                    s0[BSIM_QB] = qbulk + qbd + qbs;
                    if ((mode & MODE_TRANOP) && (mode & MODE_UIC) && !(mode & (MODE_TRAN | MODE_AC))) {
                        // In this operating point the charges are stored for the transient to
                        // start from, but no charge currents flow yet, so the integration is
                        // skipped and the stamps are cleared.
                        stamp = false;
                    } else if (mode & MODE_INITSMSIG) {
                        continue;  // the small-signal stamps read the state vector
                    } else {
                        if (mode & MODE_INITTRAN) {
                            // The previous charges are made equal to the present ones, so that the
                            // first integration sees no change of charge.
                            s1[BSIM_QB] = s0[BSIM_QB];
                            s1[BSIM_QG] = s0[BSIM_QG];
                            s1[BSIM_QD] = s0[BSIM_QD];
                        }
                        double geq, ceq;
                        const int q = i->stateOffset;
                        // The conductance and current returned are not used, as the stamps come
                        // from the capacitance matrix. The current of each charge is read below
                        // from the slot that follows it, as with BSIM_QB at 12 and BSIM_CQB at 13.
                        for (int slot : {BSIM_QB, BSIM_QG, BSIM_QD}) {
                            ErrorCode err = ni_integrate_step(ckt, &geq, &ceq, 0.0, q + slot);
                            if (err != OK) return err;
                        }
                    }
                }
                if (stamp) {
                    // Each equivalent current is the charge current less its linear part at this
                    // bias. The capacitance columns are taken against the bulk, so drain and
                    // source enter as -vbd and -vbs, which turns their terms into additions.
                    ceqqg = s0[BSIM_CQG] - gc.gcggb * vgb + gc.gcgdb * vbd + gc.gcgsb * vbs;
                    ceqqb = s0[BSIM_CQB] - gc.gcbgb * vgb + gc.gcbdb * vbd + gc.gcbsb * vbs;
                    ceqqd = s0[BSIM_CQD] - gc.gcdgb * vgb + gc.gcddb * vbd + gc.gcdsb * vbs;
                    if (mode & MODE_INITTRAN) {
                        // On the first point the previous charge currents are also given the
                        // present values, so that a formula using the last current finds a defined
                        // one.
                        s1[BSIM_CQB] = s0[BSIM_CQB];
                        s1[BSIM_CQG] = s0[BSIM_CQG];
                        s1[BSIM_CQD] = s0[BSIM_CQD];
                    }
                } else {
                    // The matrix stamps below read gc whether or not charges are stamped, so its
                    // entries have to be cleared here.
                    zero(&gc);
                }
            }

            const double ceqbs = type * (cbs - (gbs - gmin) * vbs);
            const double ceqbd = type * (cbd - (gbd - gmin) * vbd);
            ceqqg *= type;
            ceqqb *= type;
            ceqqd *= type;
            double xnrm, xrev, cdreq;
            // xnrm and xrev are 1 and 0 or the reverse, and they steer the gm and gmbs terms to
            // the end that acts as source. cdreq is the channel current less its linear part;
            // reversed, it is controlled by vgd and vbd, and both the current and vds change sign.
            if (here->mode >= 0) {
                xnrm = 1.0;
                xrev = 0.0;
                cdreq = type * (cdrain - gds * vds - gm * vgs - gmbs * vbs);
            } else {
                xnrm = 0.0;
                xrev = 1.0;
                cdreq = -type * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
            }
            // A stamp of a zero changes no entry: an entry starts from +0 and, added to and
            // subtracted from only, is never -0, so x + 0 and x - 0 are x. The stamps of the
            // series resistors without them, and the charges' terms without charges, are left out.
            if (charges) rhs[ng] -= ceqqg;
            rhs[nb] -= and_charge<Charges>(ceqbs + ceqbd, ceqqb);
            rhs[dp] += charges ? ceqbd - cdreq - ceqqd : ceqbd - cdreq;
            rhs[sp] += charges ? cdreq + ceqbs + ceqqg + ceqqb + ceqqd : cdreq + ceqbs;

            const double gdpr = here->drainConductance, gspr = here->sourceConductance;
            if (gdpr != 0.0 || gspr != 0.0) {
                *here->DdPtr += gdpr;
                *here->SsPtr += gspr;
                *here->DdpPtr -= gdpr;
                *here->DPdPtr -= gdpr;
                *here->SspPtr -= gspr;
                *here->SPsPtr -= gspr;
            }
            // The bulk entry of the gate row is minus the sum of the other three, and the same
            // rule holds for the charge terms in the rows below.
            if (charges) {
                *here->GgPtr += gc.gcggb;
                *here->GbPtr -= gc.gcggb + gc.gcgdb + gc.gcgsb;
                *here->GdpPtr += gc.gcgdb;
                *here->GspPtr += gc.gcgsb;
            }
            *here->BbPtr += gbd + gbs - gc.gcbgb - gc.gcbdb - gc.gcbsb;
            if (charges) *here->BgPtr += gc.gcbgb;
            *here->BdpPtr += charges ? gc.gcbdb - gbd : -gbd;
            *here->BspPtr += charges ? gc.gcbsb - gbs : -gbs;
            *here->DPdpPtr += and_charge<Charges>(gdpr + gds + gbd + xrev * (gm + gmbs), gc.gcddb);
            *here->DPgPtr += and_charge<Charges>((xnrm - xrev) * gm, gc.gcdgb);
            *here->DPbPtr += -gbd + (xnrm - xrev) * gmbs - gc.gcdgb - gc.gcddb - gc.gcdsb;
            *here->DPspPtr += and_charge<Charges>(-gds - xnrm * (gm + gmbs), gc.gcdsb);
            *here->SPspPtr += and_charge<Charges>(gspr + gds + gbs + xnrm * (gm + gmbs), gc.gcssb);
            *here->SPgPtr += and_charge<Charges>(-(xnrm - xrev) * gm, gc.gcsgb);
            *here->SPbPtr += -gbs - (xnrm - xrev) * gmbs - gc.gcsgb - gc.gcsdb - gc.gcssb;
            *here->SPdpPtr += and_charge<Charges>(-gds - xrev * (gm + gmbs), gc.gcsdb);
        }
    }
    // OK says only that the pass ran through; whether the devices have settled is told by noncon.
    return OK;
}


}  // namespace bsimload
