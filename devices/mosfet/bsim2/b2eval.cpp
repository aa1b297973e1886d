// The BSIM2 evaluator, written once over the number type: with plain values, and with first
// derivatives in (vgs, vbs, vds), which give the conductances and capacitances exactly. Regions
// and clamps are decided on the values; a floored or capped quantity keeps the derivatives of its
// unlimited formula. The terms of vbs alone are kept per instance for the vbs they were taken at.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "devices/mosfet/bsim2/b2defs.h"
#include "devices/mosfet/bsimframe/bsimload.h"
#include "devices/mosfet/mos3/mos3drain.h"

namespace {

// A plain number met in an operation is a constant without slopes: its zero slopes are not
// multiplied and added, and the results are those of promoting it to a dual number.
inline Mos3Dual with_slopes(double v, const double (&d)[3], double scale)
{
    Mos3Dual r(v);
    mos3_set_pair(r.d, scale * mos3_pair(d));
    r.d[2] = scale * d[2];
    return r;
}
inline Mos3Dual with_slopes(double v, const double (&d)[3])
{
    Mos3Dual r(v);
    std::memcpy(r.d, d, sizeof r.d);
    return r;
}
inline Mos3Dual operator+(const Mos3Dual &a, double c) { return with_slopes(a.v + c, a.d); }
inline Mos3Dual operator+(double c, const Mos3Dual &b) { return with_slopes(c + b.v, b.d); }
inline Mos3Dual operator-(const Mos3Dual &a, double c) { return with_slopes(a.v - c, a.d); }
inline Mos3Dual operator-(double c, const Mos3Dual &b) { return with_slopes(c - b.v, b.d, -1.0); }
inline Mos3Dual operator*(const Mos3Dual &a, double c) { return with_slopes(a.v * c, a.d, c); }
inline Mos3Dual operator*(double c, const Mos3Dual &b) { return with_slopes(c * b.v, b.d, c); }
inline Mos3Dual operator/(const Mos3Dual &a, double c)
{
    Mos3Dual r(a.v / c);
    mos3_set_pair(r.d, mos3_pair(a.d) / c);
    r.d[2] = a.d[2] / c;
    return r;
}
inline Mos3Dual operator/(double c, const Mos3Dual &b)
{
    const double q = c / b.v;
    Mos3Dual r(q);
    mos3_set_pair(r.d, -(q * mos3_pair(b.d)) / b.v);
    r.d[2] = -(q * b.d[2]) / b.v;
    return r;
}

inline void set_value(double &x, double v) { x = v; }
inline void set_value(Mos3Dual &x, double v) { x.v = v; }

template <class T> T floored(T x, double floor)
{
    if (mos3_value(x) < floor) set_value(x, floor);
    return x;
}
template <class T> T capped(T x, double cap)
{
    if (mos3_value(x) > cap) set_value(x, cap);
    return x;
}

template <class T> struct B2Channel {
    T ids, qg, qb, qd, vth;
    double vdsat;
};

// Mobility degradation and the saturation voltage at gate drive vg (no floor on the result).
template <class T> struct B2Sat {
    T denomi, eval, vdsat;
};
template <class T>
[[gnu::always_inline]] inline B2Sat<T> b2_saturation(const T &vg, const T &ua, const T &ub, const T &u1, const T &ac)
{
    B2Sat<T> r;
    r.denomi = floored(1.0 + ua * vg + ub * vg * vg, 0.2);
    const T t = u1 * vg / (ac * r.denomi);
    r.eval = 0.5 * (1.0 + t + mos3_sqrt(1.0 + 2.0 * t));
    r.vdsat = vg / (ac * mos3_sqrt(r.eval));
    return r;
}

// exp(x) where x is often held at the bound of a floor or cap: there the exp is taken once per
// instance and kept, elsewhere it is taken anew; the same bits either way.
inline Mos3Dual bound_exp(const Mos3Dual &x, double bound, B2ExpMemo *memo)
{
    if (x.v != bound) return mos3_exp(x);
    if (!(memo->arg == bound)) {
        memo->arg = x.v;
        memo->value = std::exp(x.v);
    }
    return mos3_chain(x, memo->value, memo->value);
}

// The terms of vbs alone at vbs, in the order and form the channel's formulas take them.
void b2_bulk_terms(const Mos3Dual &vbs, const B2SizeParams &s, B2BulkTerms *b)
{
    using T = Mos3Dual;
    const double phi = s.phi;
    T Vpb, SqrtVpb;
    if (vbs.v <= 0.0) {
        Vpb = phi - vbs;
        SqrtVpb = mos3_sqrt(Vpb);
    } else {
        const T t = phi / (phi + vbs);
        Vpb = phi * t;
        SqrtVpb = s.phis3 / (phi + 0.5 * vbs);
    }
    // the threshold's k2 term keeps the slope -1 in vbs on both sides
    const T VpbTh = T(Vpb.v) - (vbs - T(vbs.v));
    b->Eta = s.eta0 + s.etaB * vbs;
    b->Vth0 = s.vfb + phi + s.k1 * SqrtVpb - s.k2 * VpbTh;
    const T g = 1.0 - 1.0 / (1.744 + 0.8364 * Vpb);
    b->Ac = 1.0 + g * s.k1 / (2.0 * SqrtVpb);
    b->Ac2 = 2.0 * b->Ac;
    b->AcHalf = 0.5 * b->Ac;
    if (s.n0 != 0.0) {
        b->nPart = s.n0 + s.nB / SqrtVpb;
        b->vofPart = s.vof0 + s.vofB * vbs;
    }
    b->UaEff = s.ua0 + s.uaB * vbs;
    b->UbEff = s.ub0 + s.ubB * vbs;
    b->U1Eff = s.u10 + s.u1B * vbs;
    b->Beta0 = s.beta0 + s.beta0B * vbs;
    b->BetaS0 = s.betas0 + s.betasB * vbs - b->Beta0;
    b->beta2Part = s.mu20 + s.mu2B * vbs;
    b->beta3Part = s.beta30 + s.beta3B * vbs;
    b->beta4Part = s.beta40 + s.beta4B * vbs;
    if (s.ai0 != 0.0) {
        b->aiPart = s.ai0 + s.aiB * vbs;
        b->biPart = s.bi0 + s.biB * vbs;
    }
    b->VbsEff = vbs.v < 0.0 ? vbs : phi - Vpb;
}

template <class T>
[[gnu::always_inline]] inline B2Channel<T> b2_channel(const T &vgs, const T &vds, const B2BulkTerms &bulk,
                                                      const B2SizeParams &s, const B2Model &model, bool charges,
                                                      B2ExpMemo *drainExp, B2ExpMemo *tanhExp)
{
    const double vtm = model.vtm, vdd = model[B2_MOD_VDD];
    const T zero(0.0);
    B2Channel<T> out{zero, zero, zero, zero, zero, 0.0};

    const T &Ac = bulk.Ac;
    const T Vth = bulk.Vth0 - bulk.Eta * vds;
    const T Vgst = vgs - Vth;
    out.vth = Vth;

    const double vgst = mos3_value(Vgst);
    const bool strong = vgst >= s.vghigh || s.n0 == 0.0;
    const bool subthreshold = !strong && vgst <= s.vglow;
    T VgsVth = Vgst, u = zero, F1 = zero, Vof = zero;
    if (!strong) {
        Vof = bulk.vofPart + s.vofD * vds;
        const T NVt = (bulk.nPart + s.nD * vds) * vtm;
        F1 = 1.0 - bound_exp(floored(0.0 - vds / vtm, -30.0), -30.0, drainExp);
        if (subthreshold) {
            u = floored(Vgst / (2.0 * NVt), -30.0);
            VgsVth = vtm * mos3_sqrt(bulk.Ac2 * floored(F1, 1e-18)) * mos3_exp(u + 0.5 * Vof);
        } else {
            // the cubic from (vglow, q0, slope s0) to (vghigh, vghigh, slope 1), in Hermite form
            const T q0 = vtm * mos3_sqrt(bulk.Ac2 * F1) *
                         mos3_exp(floored(s.vglow / (2.0 * NVt), -30.0) + 0.5 * Vof);
            const T s0 = q0 / (2.0 * NVt);
            const double h = s.vghigh - s.vglow;
            const T t = (Vgst - s.vglow) / h;
            const T t2 = t * t, t3 = t2 * t;
            VgsVth = (2.0 * t3 - 3.0 * t2 + 1.0) * q0 + (t3 - 2.0 * t2 + t) * h * s0 +
                     (3.0 * t2 - 2.0 * t3) * s.vghigh + (t3 - t2) * h;
        }
    }

    const T &UaEff = bulk.UaEff, &UbEff = bulk.UbEff, &U1Eff = bulk.U1Eff;
    B2Sat<T> sat{zero, zero, zero};
    bool satRan = false;
    if (mos3_value(VgsVth) > 0.0) {
        satRan = true;
        sat = b2_saturation(VgsVth, UaEff, UbEff, U1Eff, Ac);
        const T Vdsat = floored(sat.vdsat, 1e-18);
        sat.vdsat = Vdsat;

        const T &Beta0 = bulk.Beta0;
        const T Beta2 = bulk.beta2Part + s.mu2G * vgs;
        const T Beta3 = bulk.beta3Part + s.beta3G * vgs;
        const T Beta4 = bulk.beta4Part + s.beta4G * vgs;
        const T x = capped(Beta2 * vds / Vdsat, 30.0);
        const T BetaA = bulk.BetaS0 - Beta3 * vdd + Beta4 * (vdd * vdd);
        const T e2x = bound_exp(2.0 * x, 60.0, tanhExp);  // 2 times the cap of x
        const T Beta = Beta0 + Beta3 * vds - Beta4 * vds * vds + BetaA * (e2x - 1.0) / (e2x + 1.0);

        T FR(1.0);
        const bool beyond = mos3_value(vds) > mos3_value(Vdsat);
        if (beyond && s.ai0 != 0.0) {
            const T B = capped(bulk.biPart / (vds - Vdsat), 30.0);
            FR = 1.0 + bulk.aiPart * mos3_exp(0.0 - B);
        }
        if (subthreshold) {
            out.ids = FR * Beta * (vtm * vtm) * F1 * mos3_exp(2.0 * u + Vof);
        } else if (!beyond) {
            const T r = vds / Vdsat - 1.0;
            const T Denom = floored(sat.denomi + U1Eff * (1.0 - s.u1D * r * r) * vds, 0.5);
            out.ids = Beta * vds * (VgsVth - bulk.AcHalf * vds) / Denom;
        } else {
            out.ids = FR * Beta * VgsVth * VgsVth / (bulk.Ac2 * sat.denomi * sat.eval);
        }
    }

    // charges
    out.vdsat = satRan ? mos3_value(sat.vdsat) : 0.0;
    if (!charges) {
        // the saturation voltage the charges would have taken, from the values alone
        if (mos3_value(vgs) - s.vfb - bulk.VbsEff.v > 0.0 && vgst > 0.0 && vgst < s.vghigh)
            out.vdsat = b2_saturation(vgst, mos3_value(UaEff), mos3_value(UbEff), mos3_value(U1Eff), mos3_value(Ac)).vdsat;
        return out;
    }
    const T VgbVfb = vgs - s.vfb - bulk.VbsEff;
    const T Arg = VgbVfb - Vgst;
    const double C = s.CoxWL, C3 = s.oneThirdCoxWL, C23 = s.twoThirdsCoxWL;
    if (mos3_value(VgbVfb) <= 0.0) {
        out.qg = C * VgbVfb;
        out.qb = 0.0 - out.qg;
    } else if (vgst <= 0.0) {
        const T z = VgbVfb / Arg;
        out.qg = C * VgbVfb * (1.0 - z + z * z / 3.0);
        out.qb = 0.0 - out.qg;
    } else {
        T VdsatC = sat.vdsat;
        if (vgst < s.vghigh) {
            VdsatC = b2_saturation(Vgst, UaEff, UbEff, U1Eff, Ac).vdsat;
            out.vdsat = mos3_value(VdsatC);
        }
        out.qb = 0.0 - C3 * Arg;
        if (mos3_value(vds) < mos3_value(VdsatC)) {
            const T A = Vgst * (1.0 - vds / VdsatC);
            const T a = Vgst / (Vgst + A), y = A / (Vgst + A);
            out.qg = C3 * Arg + C23 * (Vgst + A * (1.0 - a));
            out.qd = 0.0 - C3 * (0.2 * y * a * (A - Vgst) + A * (y + 0.2) + 0.8 * Vgst);
        } else {
            out.qg = C3 * Arg + C23 * Vgst;
            out.qd = -0.4 * C23 * Vgst;
        }
    }
    return out;
}

// The evaluation with or without charges; without, the charges and their rows are the zeros the
// charges' formulas start from, written as such.
template <bool Charges>
[[gnu::always_inline]] inline void evaluate(double vds, double vbs, double vgs, const B2Instance *here,
                                            const B2Model *model, BsimEval *out)
{
    constexpr bool charges = Charges;
    vbs = std::max(vbs, model->vbb2);
    vgs = std::min(vgs, model->vgg2);
    vds = std::min(vds, model->vdd2);
    // the terms of vbs alone are kept from the last evaluation at the same vbs (a bulk tied to the
    // source is at 0 in every iteration)
    B2BulkCache &cache = here->bulk;
    uint64_t bits;
    std::memcpy(&bits, &vbs, sizeof bits);
    if (!cache.valid || cache.vbsBits != bits) {
        b2_bulk_terms(Mos3Dual::variable(vbs, 1), *here->size, &cache.t);
        cache.vbsBits = bits;
        cache.valid = true;
    }
    const B2Channel<Mos3Dual> c = b2_channel(Mos3Dual::variable(vgs, 0), Mos3Dual::variable(vds, 2), cache.t,
                                             *here->size, *model, charges, &here->drainExp, &here->tanhExp);
    // d[0] in vgs, d[1] in vbs, d[2] in vds; the source column is minus their sum
    auto row = [](const Mos3Dual &q, double *g, double *d, double *s) {
        *g = q.d[0];
        *d = q.d[2];
        *s = -(q.d[0] + q.d[1] + q.d[2]);
    };
    out->cdrain = std::max(c.ids.v, 1e-50);
    out->gm = c.ids.d[0];
    out->gmbs = c.ids.d[1];
    out->gds = std::max(c.ids.d[2], 1e-20);
    if (charges) {
        out->qg = c.qg.v;
        out->qb = c.qb.v;
        out->qd = c.qd.v;
        row(c.qg, &out->cggb, &out->cgdb, &out->cgsb);
        row(c.qb, &out->cbgb, &out->cbdb, &out->cbsb);
        row(c.qd, &out->cdgb, &out->cddb, &out->cdsb);
    } else {
        // a zero charge's row: its source column is minus a sum of zeros
        out->qg = out->qb = out->qd = 0.0;
        out->cggb = out->cgdb = out->cbgb = out->cbdb = out->cdgb = out->cddb = 0.0;
        out->cgsb = out->cbsb = out->cdsb = -0.0;
    }
    out->von = c.vth.v;
    out->vdsat = c.vdsat;
}

}  // namespace

void bsim2_evaluate(double vds, double vbs, double vgs, const B2Instance *here, const B2Model *model, BsimEval *out,
                    bool charges)
{
    if (charges)
        evaluate<true>(vds, vbs, vgs, here, model, out);
    else
        evaluate<false>(vds, vbs, vgs, here, model, out);
}

static BsimFrameParams b2_frame(const Model *m)
{
    const B2Model &p = *b2_model(m);
    return {static_cast<double>(p.type), p[B2_MOD_DL],   p[B2_MOD_JS], p[B2_MOD_CGSO], p[B2_MOD_CGDO],
            p[B2_MOD_CGBO],              p[B2_MOD_RSH],  p[B2_MOD_PB], p[B2_MOD_MJ],   p[B2_MOD_PBSW],
            p[B2_MOD_MJSW],              p[B2_MOD_CJ],   p[B2_MOD_CJSW]};
}

static double b2_vt0(const Instance *i) { return b2_inst(i)->size->vt0; }

static BsimOverlaps b2_overlaps(const Instance *i)
{
    const B2SizeParams *s = b2_inst(i)->size;
    return {s->gdOverlap, s->gsOverlap, s->gbOverlap};
}

static void b2_evaluate(const Model *m, const Instance *i, bool charges, double vds, double vbs, double vgs,
                        BsimEval *out)
{
    bsim2_evaluate(vds, vbs, vgs, b2_inst(i), b2_model(m), out, charges);
}

const BsimOps B2ops = {b2_frame, b2_vt0, b2_overlaps, b2_evaluate};

ErrorCode b2_load_pass(Model *models, SimCircuit *ckt)
{
    auto evaluate = [](auto charges, const Model *m, const Instance *i, double vds, double vbs, double vgs,
                       BsimEval *out) {
        ::evaluate<decltype(charges)::value>(vds, vbs, vgs, b2_inst(i), b2_model(m), out);
    };
    return bsim_needs_charges(ckt->mode) ? bsimload::load_pass<true>(B2ops, models, ckt, evaluate)
                                         : bsimload::load_pass<false>(B2ops, models, ckt, evaluate);
}
