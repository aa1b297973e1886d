// The MES channel currents (MESFET and the two parts of the HEMT) and the two gate-charge
// functions, all at type-scaled internal voltages.
#include <cmath>

#include "devices/semiconductor/mes/mesdefs.h"

// base^exponent for a positive base, as every power of these models is formed.
static double power(double base, double exponent) { return std::exp(exponent * std::log(base)); }

void mes_fet_current(double vgs, double vgd, double betaA, double vto, double alpha, double b, double lambda,
                     double *cdrain, double *gm, double *gds)
{
    const double vds = vgs - vgd;
    // the inverse mode is the normal one with drain and source exchanged
    const bool normal = vds >= 0.0;
    // The overdrive is taken from whichever end has the higher gate voltage, so vdsn is never
    // negative below.
    const double vgst = (normal ? vgs : vgd) - vto;
    const double vdsn = normal ? vds : -vds;
    if (vgst <= 0.0) {
        *cdrain = *gm = *gds = 0.0;
        return;
    }
    const double prod = 1.0 + lambda * vdsn;
    const double betap = betaA * prod;
    const double denom = 1.0 + b * vgst;
    const double invdenom = 1.0 / denom;
    double cd, g, o;
    // At vdsn = 3 / alpha afact is 0 and lfact is 1, so current and both conductances join without
    // a step. With alpha = 2 the change comes at 1.5 V.
    if (vdsn >= 3.0 / alpha) {
        cd = betap * vgst * vgst * invdenom;
        // The derivative of vgst^2 / (1 + b vgst) is vgst (2 + b vgst) / (1 + b vgst)^2, and 1 +
        // denom is that 2 + b vgst.
        g = betap * vgst * (1.0 + denom) * invdenom * invdenom;
        o = lambda * betaA * vgst * vgst * invdenom;
    } else {
        // With alpha = 2 and vdsn = 0.75, afact is 0.5 and lfact 0.875.
        const double afact = 1.0 - alpha * vdsn / 3.0;
        const double lfact = 1.0 - afact * afact * afact;
        cd = betap * vgst * vgst * invdenom * lfact;
        g = betap * vgst * (1.0 + denom) * invdenom * invdenom * lfact;
        // Product rule over lfact, whose slope is alpha afact^2, and prod, whose slope is lambda.
        o = betaA * vgst * vgst * invdenom * (alpha * afact * afact * prod + lfact * lambda);
    }
    // The partials are in vgs at fixed vds and in vds at fixed vgs. In the inverse mode the
    // controlling voltage is vgs - vds, so vds acts through it as well and gds gains g.
    if (normal) {
        *cdrain = cd;
        *gm = g;
        *gds = o;
    } else {
        *cdrain = -cd;
        *gm = -g;
        *gds = o + g;
    }
}

namespace {

// One of the HEMT's two sheet densities, value and derivative in the overdrive u. No charge
// lies below the threshold: u <= 0 gives 0, where both densities join with zero slope; the
// formulas meet such u when the saturation voltage exceeds the overdrive.
struct Density {
    bool twoDeg;    // the 2DEG's rational function, else the parasitic cubic
    // k, a, b and peak serve the 2DEG function alone, ma and mb the cubic alone. The peak must
    // satisfy b peak^(k + 1) = k, since the clamped formula relies on it.
    double k, a, b, peak;
    double ma, mb;

    void at(double u, bool clamp, double *x, double *dx) const
    {
        if (!twoDeg) {
            if (u <= 0.0) {
                *x = *dx = 0.0;
                return;
            }
            *x = (ma + mb * u) * u * u;
            *dx = 2.0 * ma * u + 3.0 * mb * u * u;
            return;
        }
        // Past its maximum the rational function would fall, so the density is held there with
        // zero slope. At the peak b u^(k + 1) equals k, which turns the denominator into a pk + k
        // + 1: k = 2, a = 0, b = 0.25 has its peak at 2 and a value of 4 / 3.
        if (clamp && u >= peak) {
            const double pk = power(peak, k);
            *x = pk / (a * pk + k + 1.0);
            *dx = 0.0;
            return;
        }
        // The power needs a positive base, and the slope below divides by u.
        if (u <= 0.0) {
            *x = *dx = 0.0;
            return;
        }
        const double uk = power(u, k);
        const double uk1 = uk * u;
        // The terms in a cancel from the derivative's numerator, leaving k - b uk1. With k = 2, a
        // = 0, b = 0.25 and u = 1 the density is 1 / 1.25 = 0.8 and the slope 1.75 / 1.5625 =
        // 1.12.
        const double d = 1.0 + a * uk + b * uk1;
        *x = uk / d;
        *dx = (uk / u) * (k - b * uk1) / (d * d);
    }
};

Density two_deg(const MESmodel *model, double k)
{
    // The initialiser is positional and must follow the order of Density's fields.
    return {true, k, model->a, model->b, model->nsPeak, 0.0, 0.0};
}

Density parasitic(const MESmodel *model) { return {false, 0.0, 0.0, 0.0, 0.0, model->ma, model->mb}; }

struct Channel {
    // smax is the largest saturation voltage, reached at overdrive root along a curve of power
    // order; knee is the exponent of the rise below saturation, and factor scales the current.
    double threshold, eta, lambda, smax, root, order, knee, factor;
    Density density;
};

struct ChannelResult {
    // The zeros are the result for a channel that is off; s and ds are the saturation voltage and
    // its slope in the overdrive.
    double cdrain = 0.0, gm = 0.0, gds = 0.0, s = 0.0, ds = 0.0;
};

ChannelResult channel_current(const Channel &ch, double vgs, double vds)
{
    ChannelResult r;
    const bool normal = vds >= 0.0;
    // For negative vds the gate voltage is taken against the drain, vgs - vds, with eta vds added
    // in both directions. With threshold 0, eta = 0.1 and vgs = 0.5, vds = 1 gives 0.6 and vds =
    // -1 gives 1.4.
    const double w = vgs - ch.threshold + (normal ? ch.eta : ch.eta - 1.0) * vds;
    if (w <= 0.0) return r;
    double s = ch.smax, ds = 0.0;
    // Below root the base stays positive, as power requires. With smax = 1, root = 1, order = 2
    // and w = 0.5, s is 0.75 and ds is 1; from root on s is constant and ds is 0.
    if (w < ch.root) {
        const double base = 1.0 - w / ch.root;
        s = ch.smax * (1.0 - power(base, ch.order));
        ds = ch.smax * ch.order / ch.root * power(base, ch.order - 1.0);
    }
    r.s = s;
    r.ds = ds;
    double x, dx;
    // The density's argument is w - s, so its slope in w carries the factor 1 - ds that appears in
    // each gm below.
    ch.density.at(w - s, true, &x, &dx);
    const double lam = ch.lambda, p = ch.knee;
    if (normal) {
        const double kf = ch.factor * (1.0 + lam * vds);
        if (vds >= s) {
            r.cdrain = kf * x;
            r.gm = kf * dx * (1.0 - ds);
            // Two paths lead from vds to the current: the factor 1 + lam vds, and the overdrive,
            // which moves by eta.
            r.gds = lam * r.cdrain / (1.0 + lam * vds) + ch.eta * r.gm;
        } else {
            // Here 0 <= vds < s, so s is positive and the power's base lies above 0. With vds / s
            // = 0.5 and p = 2, lfac is 0.75; it reaches 1 at vds = s and meets the saturated
            // branch.
            const double rr = vds / s;
            const double g = power(1.0 - rr, p - 1.0);
            const double lfac = 1.0 - (1.0 - rr) * g;
            r.cdrain = kf * x * lfac;
            // The second term comes from s moving with the overdrive, which changes vds / s at
            // fixed vds.
            r.gm = kf * (dx * (1.0 - ds) * lfac - x * p * ds * vds * g / (s * s));
            r.gds = (p * g / s + lam / (1.0 + lam * vds) * lfac) * kf * x + ch.eta * r.gm;
        }
    } else {
        const double kf = ch.factor * (1.0 - lam * vds);
        if (-vds >= s) {
            r.cdrain = -kf * x;
            r.gm = -kf * dx * (1.0 - ds);
            // the overdrive moves with vds by eta - 1 here
            r.gds = -lam * r.cdrain / (1.0 - lam * vds) + (ch.eta - 1.0) * r.gm;
        } else {
            // rr is negative in this branch, so 1 + rr takes the place of 1 - rr, and the s term
            // of gm changes sign along with vds.
            const double rr = vds / s;
            const double g = power(1.0 + rr, p - 1.0);
            const double lfac = 1.0 - (1.0 + rr) * g;
            r.cdrain = -kf * x * lfac;
            r.gm = -kf * (dx * (1.0 - ds) * lfac + x * p * ds * vds * g / (s * s));
            r.gds = (p * g / s + lam / (1.0 - lam * vds) * lfac) * kf * x + (ch.eta - 1.0) * r.gm;
        }
    }
    return r;
}

}  // namespace

void MEShemtDrainCurrent(const MESmodel *model, double vds, double vgs, double *cdrain, double *gm, double *gds,
                         double *vdss, double *mvdss, double *dvdss, double *dmvdss, double betaA, double betaM)
{
    // Positional as well: threshold, eta, lambda, smax, root, order, knee, factor, density.
    // Swapping two doubles would still compile.
    const Channel deg = {model->vto,   model->eta,  model->lambda, model->alpha * model->ec * model->length,
                         model->vgg,   model->vpoly, model->linpow, betaA,
                         two_deg(model, model->level == 4 ? 3.0 : 2.0)};
    const Channel par = {model->mvto,  model->meta,   model->mlambda, model->malpha * model->mec * model->length,
                         model->mvgg,  model->mvpoly, model->mlinpow, betaM,
                         parasitic(model)};
    // Each part has its own threshold, so one can conduct while the other is off. Their saturation
    // voltages and slopes are passed out because MEShemtGateCharge takes them as inputs.
    const ChannelResult a = channel_current(deg, vgs, vds);
    const ChannelResult b = channel_current(par, vgs, vds);
    *cdrain = a.cdrain + b.cdrain;
    *gm = a.gm + b.gm;
    *gds = a.gds + b.gds;
    *vdss = a.s;
    *dvdss = a.ds;
    *mvdss = b.s;
    *dmvdss = b.ds;
}

double MESgateCharge(double vgs, double vgd, double pb, double invAlpha, double vto, double cgs, double cgd,
                     double *capgs, double *capgd)
{
    const double vmax = 0.5;
    const double delta = 0.2;
    const double dv = vgs - vgd;
    // veff1 is a smooth maximum of vgs and vgd and veff2 a smooth minimum, their sum staying vgs +
    // vgd. A nonzero invAlpha keeps r1 above 0 at dv = 0, where cfact divides by it.
    const double r1 = std::sqrt(dv * dv + invAlpha * invAlpha);
    const double veff1 = 0.5 * (vgs + vgd + r1);
    const double veff2 = veff1 - r1;
    const double r2 = std::sqrt((veff1 - vto) * (veff1 - vto) + delta * delta);
    // A smooth maximum of veff1 and vto, which levels off the depletion charge below threshold. At
    // veff1 = vto it lies delta / 2 = 0.1 above vto.
    const double vnew = 0.5 * (veff1 + vto + r2);
    double vnrt = vnew, ext = 0.0;
    if (vnew >= vmax) {
        // beyond the limit the depletion charge goes on linearly
        vnrt = vmax;
        // The slope is that of the depletion charge at vmax, so charge and capacitance stay
        // continuous; pb must exceed vmax for the root to be real and nonzero. With pb = 0.8 and
        // vnew = 0.7, ext is 0.2 / 0.612, about 0.327.
        ext = (vnew - vmax) / std::sqrt(1.0 - vmax / pb);
    }
    const double qroot = std::sqrt(1.0 - vnrt / pb);
    // The slope of vnew in veff1, near 1 well above vto and near 0 well below it.
    const double par1 = 0.5 * (1.0 + (veff1 - vto) / r2);
    const double cfact = dv / r1;
    const double cplus = 0.5 * (1.0 + cfact);
    // cplus is the slope of veff1 in vgs and of veff2 in vgd, cminus that of each in the other
    // voltage. The capacitances are thus the partials of the returned charge, and a change to one
    // needs the same change in the other.
    const double cminus = cplus - cfact;
    *capgs = cgs / qroot * par1 * cplus + cgd * cminus;
    *capgd = cgs / qroot * par1 * cminus + cgd * cplus;
    return cgs * (2.0 * pb * (1.0 - qroot) + ext) + cgd * veff2;
}

namespace {

struct PartCharge {
    // cgs and cgd are the partials of q in vgs and vgd; all three stay 0 below the threshold.
    double q = 0.0, cgs = 0.0, cgd = 0.0;
};

// Half the sum of the densities at the source side and at the smoothed drain side.
PartCharge part_charge(const Density &density, double vgs, double vgd, double threshold, double gamma, double s,
                       double ds)
{
    PartCharge r;
    const double vds = vgs - vgd;
    const bool normal = vds >= 0.0;
    const double ws = (normal ? vgs : vgd) - threshold;
    if (ws <= 0.0) return r;
    // gamma must lie strictly between 0 and 1. With gamma = 0.5, kq is 1 and the transition runs
    // from 0 to 2 s.
    const double kq = 1.0 / (4.0 * gamma * (1.0 - gamma));
    const double low = (2.0 - 1.0 / gamma) * s, high = s / gamma;
    // we and its partials in the source-side voltage (along) and the drain-side one (across)
    double we, along, across;
    const double vn = normal ? vds : -vds;
    if (vn < low) {
        we = (normal ? vgd : vgs) - threshold;
        along = 0.0;
        across = 1.0;
    } else if (vn < high) {
        // This parabola meets the other branches at low and high. With gamma = 0.5, s = 1, vn = 1
        // and ds = 0, t is 0.5, we is ws - 0.75, and across and along are 0.5 each. An s of 0
        // makes low and high both 0, so the division is not reached.
        const double t = 1.0 - gamma * vn / s;
        we = ws - (1.0 - kq * t * t) * s;
        across = 2.0 * gamma * kq * t;
        along = 1.0 - (1.0 - vn * ds / s) * across - ds * (1.0 - kq * t * t);
    } else {
        we = ws - s;
        along = 1.0 - ds;
        across = 0.0;
    }
    double xs, dxs, xe, dxe;
    density.at(ws, true, &xs, &dxs);
    // The drain side is held at the peak just when the source side has reached it; the cubic
    // ignores the flag.
    const bool sourceClamped = density.twoDeg && ws >= density.peak;
    density.at(we, sourceClamped, &xe, &dxe);
    r.q = 0.5 * (xs + xe);
    const double cs = 0.5 * dxs + 0.5 * dxe * along;
    const double cd = 0.5 * dxe * across;
    // Turns source side and drain side back into vgs and vgd, which trade places for negative vds.
    r.cgs = normal ? cs : cd;
    r.cgd = normal ? cd : cs;
    return r;
}

}  // namespace

double MEShemtGateCharge(double vgs, double vgd, double vdss, double mvdss, double dvdss, double dmvdss,
                         const MESmodel *model, double *capgs, double *capgd, double area)
{
    // Level 3 uses exponent 2 and level 4 exponent 3, the same as in the drain current, whose
    // saturation voltages enter here.
    const PartCharge deg = part_charge(two_deg(model, model->level == 3 ? 2.0 : 3.0), vgs, vgd, model->vto,
                                       model->gamma, vdss, dvdss);
    const PartCharge par =
        part_charge(parasitic(model), vgs, vgd, model->mvto, model->mgamma, mvdss, dmvdss);
    const double scale = MES_CHARGE * model->length * area;
    const double c = model->c;
    *capgs = scale * (c * deg.cgs + par.cgs) + model->cgsp * area;
    *capgd = scale * (c * deg.cgd + par.cgd) + model->cgdp * area;
    // c weights the 2DEG part alone. The linear cgsp and cgdp terms appear both here and in the
    // capacitances above, which keeps those the derivatives of this charge.
    return scale * (c * deg.q + par.q) + area * (model->cgsp * vgs + model->cgdp * vgd);
}
