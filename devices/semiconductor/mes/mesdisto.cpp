// MES distortion: Taylor coefficients of the channel current, the two gate junctions and the
// two gate charges at the operating point (the MESFET forms for every model), and the currents
// they inject at each product frequency.
#include <cmath>
#include <utility>

#include "devices/semiconductor/devdisto.h"
#include "devices/semiconductor/mes/mesdefs.h"
#include "kernel/distoan.h"
#include "kernel/distoderivs.h"
#include "kernel/distokernels.h"

namespace {

// Device equations are written as ordinary arithmetic on DistoDerivs, whose overloaded operators
// carry the value and its partial derivatives up to third order. A DISTO_SETUP call must come
// first: it evaluates the equations at the voltages in rhsOld and leaves scaled coefficients in
// each instance's disto array. Every later call handles one product mode, combines those
// coefficients with the node responses held in the distortion job, and adds the resulting currents
// to rhs and irhs. The disto array is the only link between the two phases, so a new operating
// point needs a new setup call.
DistoDerivs constant(double v)
{
    DistoDerivs d{};
    d.value = v;
    return d;
}

// The member pointer picks the partial that is set to 1; the others stay zero, so the variables of
// one expression must each use a different slot.
DistoDerivs variable(double v, double DistoDerivs::*slope)
{
    DistoDerivs d = constant(v);
    d.*slope = 1.0;
    return d;
}

// The kernel writes into a fresh local, so an operand may appear twice, as in d * d, without being
// overwritten during the calculation.
DistoDerivs operator+(const DistoDerivs &a, const DistoDerivs &b)
{
    DistoDerivs r;
    derivs_add(&r, &a, &b);
    return r;
}

DistoDerivs operator*(const DistoDerivs &a, const DistoDerivs &b)
{
    DistoDerivs r;
    derivs_product(&r, &a, &b);
    return r;
}

DistoDerivs operator*(double k, const DistoDerivs &a)
{
    DistoDerivs r;
    derivs_scale(&r, &a, k);
    return r;
}

DistoDerivs operator+(const DistoDerivs &a, double k) { return a + constant(k); }

DistoDerivs inverse(const DistoDerivs &a)
{
    DistoDerivs r;
    derivs_inverse(&r, &a);
    return r;
}

// The argument must be positive, because the derivatives of a square root divide by it;
// gate_charges ensures this for its two smoothing roots by adding a positive constant to a square.
DistoDerivs root(const DistoDerivs &a)
{
    DistoDerivs r;
    derivs_sqrt(&r, &a);
    return r;
}

DistoDerivs cube(const DistoDerivs &a)
{
    DistoDerivs r;
    derivs_cube(&r, &a);
    return r;
}

// The channel current in p = vgs and r = vds, normal mode.
DistoDerivs drain_current(double vgs, double vds, double betaA, const MESmodel *model)
{
    const DistoDerivs p = variable(vgs, &DistoDerivs::d1_p);
    const DistoDerivs r = variable(vds, &DistoDerivs::d1_r);
    const DistoDerivs vgst = p + (-model->vto);
    // At or below pinch-off the current and all its partials are zero, so the channel injects
    // nothing.
    if (vgst.value <= 0.0) return constant(0.0);
    // This is betaA * (1 + lambda*vds) * vgst^2 / (1 + b*vgst). With lambda 0, b 0.5 and vgst 2 it
    // is betaA * 4 / 2, or 2 * betaA.
    DistoDerivs cd = betaA * ((model->lambda * r + 1.0) * (vgst * vgst) * inverse(model->b * vgst + 1.0));
    // Below 3/alpha the current is scaled by 1 - (1 - alpha*vds/3)^3. With alpha 2 the limit is
    // 1.5, and vds 0.75 gives 1 - 0.125 = 0.875. At the limit the factor reaches 1 with zero first
    // and second derivatives, so only the third derivative jumps there.
    if (vds < 3.0 / model->alpha) {
        const DistoDerivs afact = (-model->alpha / 3.0) * r + 1.0;
        cd = cd * ((-1.0) * cube(afact) + 1.0);
    }
    return cd;
}

// The two gate charges in p = vgs and q = vgd, as the load's charge splits them.
void gate_charges(double vgs, double vgd, const MESmodel *model, double area, DistoDerivs *qgs, DistoDerivs *qgd)
{
    const DistoDerivs p = variable(vgs, &DistoDerivs::d1_p);
    const DistoDerivs q = variable(vgd, &DistoDerivs::d1_q);
    const double invAlpha = 1.0 / model->alpha;
    const DistoDerivs d = p + (-1.0) * q;
    const DistoDerivs r1 = root(d * d + invAlpha * invAlpha);
    // A smooth maximum of vgs and vgd, rounded over about 1/alpha. With alpha 2, vgs 0 and vgd -3
    // the root is 3.041 and the result 0.02 instead of exactly 0.
    const DistoDerivs veff1 = 0.5 * (r1 + p + q);
    const DistoDerivs e = veff1 + (-model->vto);
    const DistoDerivs r2 = root(e * e + 0.04);
    // The same smoothing against vto, with 0.2 as the rounding width: when veff1 equals vto the
    // result is vto + 0.1.
    const DistoDerivs vnew = 0.5 * (veff1 + r2 + model->vto);
    // The cap is a constant and not a clipped variable, so past 0.5 the partials of the root below
    // vanish as well. For pb above 0.5 it also keeps that root's argument positive.
    const DistoDerivs vnrt = vnew.value >= 0.5 ? constant(0.5) : vnew;
    const DistoDerivs qroot = root((-1.0 / model->pb) * vnrt + 1.0);
    // This is the derivative of vnew with respect to veff1: near 1 well above vto and near 0 well
    // below it, which fades out the cgs part.
    const DistoDerivs par1 = 0.5 * (e * inverse(r2) + 1.0);
    const DistoDerivs cfact = d * inverse(r1);
    // cplus and cminus are the derivatives of veff1 by vgs and vgd. They add up to 1, are both 0.5
    // at equal voltages, and exchange roles when the sign of vds changes.
    const DistoDerivs cplus = 0.5 * cfact + 0.5;
    const DistoDerivs cminus = (-0.5) * cfact + 0.5;
    const DistoDerivs a = (model->cgs * area) * (par1 * inverse(qroot));
    const double cgd = model->cgd * area;
    *qgs = (cgd * cminus + a * cplus) * p;
    *qgd = (cgd * cplus + a * cminus) * q;
}

// The seven stored coefficients of a function of two variables from its partials.
struct Partials {
    // These are plain derivatives; the Taylor factors 1/2 and 1/6 are applied in store, which does
    // not use x and y.
    double x, y, xx, yy, xy, xxx, yyy, xxy, xyy;
};

// The order written here is the one product2 reads. Reversing the polarity of voltages and current
// multiplies an nth derivative by type^(n+1), so with type 1 or -1 only second-order terms keep
// the sign. For type -1, xx = 4 is stored as -2, while xxx = 6 is stored as 1.
void store(double type, const Partials &f, double *c)
{
    c[0] = type * 0.5 * f.xx;
    c[1] = type * 0.5 * f.yy;
    c[2] = type * f.xy;
    c[3] = f.xxx / 6.0;
    c[4] = f.yyy / 6.0;
    c[5] = 0.5 * f.xxy;
    c[6] = 0.5 * f.xyy;
}

}  // namespace

ErrorCode MESdistoSetup(Model *models, SimCircuit *ckt)
{
    const double *v = ckt->rhsOld;
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<MESmodel *>(m);
        const double type = model->type;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MESinstance *>(i);
            double *c = here->disto;
            const double betaA = model->beta * here->area;
            const double csat = model->effSatCur * here->area;
            const int gate = i->nodes[1];
            // The type factor turns a P device into the equivalent N device, so one set of
            // equations serves both.
            double vgs = type * (v[gate] - v[here->sourcePrimeNode]);
            double vgd = type * (v[gate] - v[here->drainPrimeNode]);
            double vds = vgs - vgd;

            double g2[2] = {}, g3[2] = {};
            // Copied before the swap below, so index 0 stays the gate-source junction and index 1
            // the gate-drain one in reverse mode too.
            const double vj[2] = {vgs, vgd};
            for (int k = 0; k < 2; k++) {
                // This is the same boundary as in gate_junction; at or beyond it the coefficients
                // stay zero.
                if (vj[k] > -5.0 * MES_VT0) {
                    // The Taylor terms of csat * exp(v/VT0): the second is csat*e/(2*VT0^2), and
                    // dividing it by 3*VT0 gives the third, csat*e/(6*VT0^3).
                    g2[k] = (csat * std::exp(vj[k] / MES_VT0) / MES_VT0) / (2.0 * MES_VT0);
                    g3[k] = g2[k] / (3.0 * MES_VT0);
                }
            }
            c[MES_GGS2] = type * g2[0];
            c[MES_GGD2] = type * g2[1];
            c[MES_GGS3] = g3[0];
            c[MES_GGD3] = g3[1];

            here->mode = 1;
            // drain_current needs vds >= 0, so a reversed channel is evaluated with drain and
            // source exchanged: vgs 0 and vgd 1 become vgs 1 and vds 1.
            if (vds < 0.0) {
                std::swap(vgs, vgd);
                vds = -vds;
                here->mode = -1;
            }
            const DistoDerivs f = drain_current(vgs, vds, betaA, model);
            Partials id = {f.d1_p, f.d1_r, f.d2_p2, f.d2_r2, f.d2_pr, f.d3_p3, f.d3_r3, f.d3_p2r, f.d3_pr2};
            // By the chain rule each derivative by vds acts as -(d/dp + d/dr), on top of the
            // leading minus. With f.d1_p = 2 and f.d1_r = 1, x is -2 and y is 3. The result refers
            // to the real terminals, so MESdisto need not look at the mode.
            if (here->mode < 0) {
                // the derivatives of -f(vgs - vds, -vds)
                id = {-f.d1_p,
                      f.d1_r + f.d1_p,
                      -f.d2_p2,
                      -(2.0 * f.d2_pr + f.d2_r2 + f.d2_p2),
                      f.d2_pr + f.d2_p2,
                      -f.d3_p3,
                      3.0 * (f.d3_pr2 + f.d3_p2r) + f.d3_r3 + f.d3_p3,
                      f.d3_p3 + f.d3_p2r,
                      -(2.0 * f.d3_p2r + f.d3_p3 + f.d3_pr2)};
                // gate_charges works on the real vgs and vgd, so the exchange is undone first.
                std::swap(vgs, vgd);
            }
            c[MES_CDR_X] = id.x;
            c[MES_CDR_Y] = id.y;
            store(type, id, c + MES_CDR_X2);

            DistoDerivs qgs, qgd;
            gate_charges(vgs, vgd, model, here->area, &qgs, &qgd);
            // For the charges the second variable is vgd, not vds as for the channel; the
            // injection has to pair them with the matching responses.
            for (const auto &[q, first] : {std::pair{&qgs, int(MES_QGS_X2)}, std::pair{&qgd, int(MES_QGD_X2)}}) {
                const Partials p = {q->d1_p,   q->d1_q,   q->d2_p2,  q->d2_q2, q->d2_pq,
                                    q->d3_p3,  q->d3_q3,  q->d3_p2q, q->d3_pq2};
                store(type, p, c + first);
            }
        }
    }
    return OK;
}

namespace {

using Phasor = MosPhasor;

Phasor operator-(Phasor a, Phasor b) { return {a.re - b.re, a.im - b.im}; }

// The responses at the controlling nodes of one instance for one solution vector.
struct Controls {
    Phasor gs, ds, gd;
};

Controls controls(const double *re, const double *im, int gate, int dp, int sp, bool conjugate)
{
    // A missing response vector counts as zero response.
    if (!re || !im) return {};
    // For a real signal the response at -f2 is the conjugate of the one at f2, so a difference
    // product only needs the imaginary parts negated.
    const double s = conjugate ? -1.0 : 1.0;
    Controls c;
    c.gs = {re[gate] - re[sp], s * (im[gate] - im[sp])};
    c.ds = {re[dp] - re[sp], s * (im[dp] - im[sp])};
    c.gd = c.gs - c.ds;
    return c;
}

// One product of a function of two variables x, y (the three-variable kernels with the third
// zero); c holds its seven coefficients x2, y2, xy, x3, y3, x2y, xy2.
Phasor product2(int mode, const double *c, Phasor x1, Phasor y1, Phasor x2, Phasor y2, Phasor x3, Phasor y3,
                Phasor x4, Phasor y4)
{
    const double xx = c[0], yy = c[1], xy = c[2];
    switch (mode) {
    case DISTO_2F1:
        return {disto3_2f1_re(xx, yy, 0, xy, 0, 0, x1.re, x1.im, y1.re, y1.im, 0, 0),
                disto3_2f1_im(xx, yy, 0, xy, 0, 0, x1.re, x1.im, y1.re, y1.im, 0, 0)};
    case DISTO_3F1:
        return {disto3_3f1_re(xx, yy, 0, xy, 0, 0, c[3], c[4], 0, c[5], 0, c[6], 0, 0, 0, 0, x1.re, x1.im, y1.re,
                              y1.im, 0, 0, x3.re, x3.im, y3.re, y3.im, 0, 0),
                disto3_3f1_im(xx, yy, 0, xy, 0, 0, c[3], c[4], 0, c[5], 0, c[6], 0, 0, 0, 0, x1.re, x1.im, y1.re,
                              y1.im, 0, 0, x3.re, x3.im, y3.re, y3.im, 0, 0)};
    // Sum and difference share one kernel, because the caller has already conjugated the f2
    // responses for the difference.
    case DISTO_F1PLUSF2:
    case DISTO_F1MINUSF2:
        return {disto3_f12_re(xx, yy, 0, xy, 0, 0, x1.re, x1.im, y1.re, y1.im, 0, 0, x2.re, x2.im, y2.re, y2.im, 0, 0),
                disto3_f12_im(xx, yy, 0, xy, 0, 0, x1.re, x1.im, y1.re, y1.im, 0, 0, x2.re, x2.im, y2.re, y2.im, 0, 0)};
    // MESdisto's range check leaves only 2f1-f2 for this branch. The initialiser is positional,
    // with zeros in the third variable's places.
    default: {
        const Disto2f12Args a = {
            xx,    yy,    0,     xy,    0,     0,     c[3],  c[4], 0, c[5], 0, c[6], 0, 0, 0, 0,
            x1.re, x1.im, y1.re, y1.im, 0,     0,     x2.re, x2.im, y2.re, y2.im, 0, 0,
            x3.re, x3.im, y3.re, y3.im, 0,     0,     x4.re, x4.im, y4.re, y4.im, 0, 0,
        };
        return {disto3_2f12_re(&a), disto3_2f12_im(&a)};
    }
    }
}

}  // namespace

ErrorCode MESdisto(int mode, Model *models, SimCircuit *ckt)
{
    if (mode == DISTO_SETUP) return MESdistoSetup(models, ckt);
    // The range test here and the >= test for needF2 rely on the numeric order of the DISTO_
    // constants.
    if (mode < DISTO_2F1 || mode > DISTO_2F1MINUSF2) return E_BADPARM;
    const auto *job = reinterpret_cast<const DistoJob *>(ckt->curJob);
    // without the first-order response there is nothing to inject
    if (!job || job->head.type != AN_DISTO || !job->f1Re || !job->f1Im) return OK;
    const double omega = ckt->omega;
    const bool needF2 = mode >= DISTO_F1PLUSF2;
    const bool conj = mode == DISTO_F1MINUSF2 || mode == DISTO_2F1MINUSF2;
    const bool need2F1 = mode == DISTO_3F1 || mode == DISTO_2F1MINUSF2;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MESinstance *>(i);
            const int gate = i->nodes[1], dp = here->drainPrimeNode, sp = here->sourcePrimeNode;
            const Controls none{};
            const Controls a1 = controls(job->f1Re, job->f1Im, gate, dp, sp, false);
            const Controls a2 = needF2 ? controls(job->f2Re, job->f2Im, gate, dp, sp, conj) : none;
            // Third-order products also mix first-order with second-order responses, so the 2f1
            // solution, and for 2f1-f2 the f1-f2 solution too, must be in the job before this
            // call.
            const Controls a3 = need2F1 ? controls(job->twoF1Re, job->twoF1Im, gate, dp, sp, false) : none;
            const Controls a4 = mode == DISTO_2F1MINUSF2 ? controls(job->diffRe, job->diffIm, gate, dp, sp, false) : none;
            const double *c = here->disto;

            // What leaves one node enters the other, so each injection adds up to zero over the
            // circuit.
            auto load = [ckt](int from, int to, Phasor k) {
                ckt->rhs[from] -= k.re;
                ckt->irhs[from] -= k.im;
                ckt->rhs[to] += k.re;
                ckt->irhs[to] += k.im;
            };
            // A charge becomes a current through multiplication by j*omega: with omega 10, 3 + 2j
            // becomes -20 + 30j.
            auto charge = [omega](Phasor q) { return Phasor{-omega * q.im, omega * q.re}; };

            load(dp, sp, product2(mode, c + MES_CDR_X2, a1.gs, a1.ds, a2.gs, a2.ds, a3.gs, a3.ds, a4.gs, a4.ds));
            load(gate, sp, mos_disto1(mode, c[MES_GGS2], c[MES_GGS3], a1.gs, a2.gs, a3.gs, a4.gs));
            load(gate, dp, mos_disto1(mode, c[MES_GGD2], c[MES_GGD3], a1.gd, a2.gd, a3.gd, a4.gd));
            load(gate, sp,
                 charge(product2(mode, c + MES_QGS_X2, a1.gs, a1.gd, a2.gs, a2.gd, a3.gs, a3.gd, a4.gs, a4.gd)));
            load(gate, dp,
                 charge(product2(mode, c + MES_QGD_X2, a1.gs, a1.gd, a2.gs, a2.gd, a3.gs, a3.gd, a4.gs, a4.gd)));
        }
    }
    return OK;
}
