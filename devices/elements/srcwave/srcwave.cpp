// Evaluation and breakpoints of the sources' time functions (pulse, sine, exponential, SFFM, PWL).
#include "devices/elements/srcwave/srcwave.h"

#include <cmath>

#include "base/vtmem.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"

namespace {

constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kInvTwoPi = 0.15915494309189535;
constexpr double kTwoPi = 6.283185307179586;

// Coefficient i, or the default when absent (and, with zeroDefault, when 0).
double coef(int count, const double *c, int i, double dflt, bool zeroDefault)
{
    if (i >= count) return dflt;
    if (zeroDefault && c[i] == 0.0) return dflt;
    return c[i];
}

bool dc_mode(const SimCircuit *ckt) { return (ckt->mode & (MODE_DCOP | MODE_TRANOP | MODE_DCTRANCURVE)) != 0; }

struct Pulse {
    double v1, v2, td, tr, tf, pw, per, phase;
};

Pulse pulse_of(int count, const double *c, const SimCircuit *ckt)
{
    Pulse p;
    p.v1 = c[0];
    p.v2 = c[1];
    p.td = coef(count, c, 2, 0.0, false);
    p.tr = coef(count, c, 3, ckt->step, true);
    p.tf = coef(count, c, 4, ckt->step, true);
    p.pw = coef(count, c, 5, ckt->finalTime, true);
    p.per = coef(count, c, 6, ckt->finalTime, true);
    p.phase = coef(count, c, 7, 0.0, false);
    return p;
}

// Time shifted by the phase, as a fraction of the period.
double pulse_shift(const Pulse &p, double t)
{
    double phi = p.phase * kRadPerDeg;
    phi -= kTwoPi * std::floor(phi * kInvTwoPi);
    return t + phi * kInvTwoPi * p.per;
}

double pulse_value(int count, const double *c, const SimCircuit *ckt, double t)
{
    Pulse p = pulse_of(count, c, ckt);
    t -= p.td;
    if (t < 0.0) t = 0.0;
    t = pulse_shift(p, t);
    // a zero period has no repetition to fold into
    if (p.per > 0.0 && p.per < t) t -= p.per * std::floor(t / p.per);
    if (t > 0.0 && t < p.tr + p.pw + p.tf) {
        if (p.tr <= t && t <= p.tr + p.pw) return p.v2;
        if (t < p.tr) return p.v1 + (p.v2 - p.v1) / p.tr * t;
        return p.v2 + (p.v1 - p.v2) * (t - (p.tr + p.pw)) / p.tf;
    }
    return p.v1;
}

double sine_value(int count, const double *c, SimCircuit *ckt, double t)
{
    double vo = c[0], va = c[1];
    double freq = coef(count, c, 2, 0.0, true);
    double td = coef(count, c, 3, 0.0, false);
    double theta = coef(count, c, 4, 0.0, false);
    double phase = coef(count, c, 5, 0.0, false);
    if (freq == 0.0) {
        if (ckt->finalTime == 0.0) {
            // 1/final time would be infinite: hold the value at time 0
            t = 0.0;
        } else {
            freq = 1.0 / ckt->finalTime;
        }
    }
    t -= td;
    if (freq != 0.0 && 1.0 / (freq * 12.0) < ckt->maxStep) ckt->maxStep = 1.0 / (freq * 12.0);
    if (t >= 0.0) return vo + va * std::sin(kTwoPi * freq * t + phase * kRadPerDeg) * std::exp(-t * theta);
    return vo;
}

double exp_value(int count, const double *c, const SimCircuit *ckt, double t)
{
    double v1 = c[0], v2 = c[1];
    double td1 = coef(count, c, 2, ckt->step, false);
    double tau1 = coef(count, c, 3, ckt->step, true);
    double td2 = coef(count, c, 4, td1 + ckt->step, true);
    double tau2 = coef(count, c, 5, ckt->step, true);
    if (t <= td1) return v1;
    double rise = v1 + (v2 - v1) * (1.0 - std::exp(-(t - td1) / tau1));
    if (t <= td2) return rise;
    return rise + (v1 - v2) * (1.0 - std::exp(-(t - td2) / tau2));
}

double sffm_value(int count, const double *c, const SimCircuit *ckt, double t)
{
    double vo = c[0], va = c[1];
    double fc = coef(count, c, 2, 0.0, true);
    double mdi = coef(count, c, 3, 0.0, false);
    double fs = coef(count, c, 4, 0.0, true);
    double pc = coef(count, c, 5, 0.0, false);
    double ps = coef(count, c, 6, 0.0, false);
    if (fc == 0.0 || fs == 0.0) {
        if (ckt->finalTime == 0.0) {
            // 1/final time would be infinite: hold the value at time 0
            t = 0.0;
        } else {
            if (fc == 0.0) fc = 1.0 / ckt->finalTime;
            if (fs == 0.0) fs = 1.0 / ckt->finalTime;
        }
    }
    return vo + va * std::sin(kTwoPi * fc * t + pc * kRadPerDeg + mdi * std::sin(kTwoPi * fs * t + ps * kRadPerDeg));
}

// The first corner of a rising table for which above(corner time - now) holds, or n: the
// difference grows with the corner time, so the corners it holds for follow the others.
template <class Above>
int first_corner(int n, const double *c, double now, Above above)
{
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (above(c[2 * mid] - now))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The first corner i in [0, n - 2] that t equals or whose segment holds t strictly inside, or
// the last value. Corner times that rise strictly allow a search for the one corner that can be
// that first match; any other table is walked, since its first match may lie anywhere.
double pwl_value(int count, const double *c, double t, bool rising)
{
    int n = count / 2;
    if (t < c[0]) return c[1];
    if (rising && t >= c[0]) {
        // the last corner at or before t
        int lo = first_corner(n, c, t, [](double d) { return d > 0.0; }) - 1;
        if (lo > n - 2) return c[count - 1];
        double ti = c[2 * lo], tn = c[2 * lo + 2];
        if (t == ti) return c[2 * lo + 1];
        return c[2 * lo + 1] + (c[2 * lo + 3] - c[2 * lo + 1]) * (t - ti) / (tn - ti);
    }
    for (int i = 0; i <= n - 2; i++) {
        double ti = c[2 * i], tn = c[2 * i + 2];
        if (t == ti) return c[2 * i + 1];
        if (ti < t && t < tn) return c[2 * i + 1] + (c[2 * i + 3] - c[2 * i + 1]) * (t - ti) / (tn - ti);
    }
    return c[count - 1];
}

}  // namespace

double SRCwaveformValue(int code, int count, const double *coeffs, SimCircuit *ckt, bool rising)
{
    double t = dc_mode(ckt) ? 0.0 : ckt->time;
    switch (code) {
    case SRC_PULSE: return pulse_value(count, coeffs, ckt, t);
    case SRC_SINE: return sine_value(count, coeffs, ckt, t);
    case SRC_EXP: return exp_value(count, coeffs, ckt, t);
    case SRC_SFFM: return sffm_value(count, coeffs, ckt, t);
    case SRC_PWL: return pwl_value(count, coeffs, t, rising);
    default: return 0.0;
    }
}

double SRCrampFactor(SimCircuit *ckt)
{
    double ramp = ckt->enh ? ckt->enh->rampTime : 0.0;
    if (ramp == 0.0) return 1.0;
    if (!(ckt->mode & (MODE_TRAN | MODE_TRANOP))) return 1.0;
    if (ramp <= ckt->time) return 1.0;
    return ckt->time / ramp;
}

ErrorCode SRCwaveformBreaks(int code, int count, const double *coeffs, SimCircuit *ckt, bool rising)
{
    if (!(ckt->mode & (MODE_TRAN | MODE_TRANOP))) return OK;
    double now = ckt->time;
    ErrorCode err;
    if (code == SRC_PULSE) {
        Pulse p = pulse_of(count, coeffs, ckt);
        double t = now - p.td;
        if (t < 0.0) t = 0.0;
        t = pulse_shift(p, t);
        double b = p.per > 0.0 ? t - p.per * std::floor(t / p.per) : t;
        // a corner within the minimum spacing is the present time, so the position counts as
        // past it: a corner computed to lie just ahead would be merged into the present and
        // break the chain of breakpoints
        const double near = ckt->minBreak;
        if (p.per > 0.0 && p.per - b <= near) b -= p.per;
        if (now == 0.0 && p.td > 0.0) {
            if ((err = ckt_set_break(ckt, p.td)) != OK) return err;
        }
        if (p.td <= now) {
            double first, second;
            if (b < p.tr - near) {
                first = now + p.tr - b;
                second = now + p.tr + p.pw - b;
            } else if (b < p.tr + p.pw - near) {
                first = now + p.tr + p.pw - b;
                second = now + p.tr + p.pw + p.tf - b;
            } else if (b < p.tr + p.pw + p.tf - near) {
                first = now + p.tr + p.pw + p.tf - b;
                second = now + p.per - b;
            } else {
                first = now + p.per - b;
                second = now + p.per - b + p.tr;
            }
            if ((err = ckt_set_break(ckt, first)) != OK) return err;
            if ((err = ckt_set_break(ckt, second)) != OK) return err;
        }
    } else if (code == SRC_PWL) {
        // on a corner (one within the minimum spacing is the present time), or before the
        // first: the next corner beyond the spacing, so that corners closer than it are not
        // taken for the present and end the chain
        if (!ckt->atBreak) return OK;
        int n = count / 2;
        const double near = ckt->minBreak;
        bool onCorner = now < coeffs[0];
        if (rising) {
            if (!onCorner) {
                int i = first_corner(n, coeffs, now, [near](double d) { return d >= -near; });
                onCorner = i < n && std::fabs(coeffs[2 * i] - now) <= near;
            }
            if (!onCorner) return OK;
            int next = first_corner(n, coeffs, now, [near](double d) { return d > near; });
            return next < n ? ckt_set_break(ckt, coeffs[2 * next]) : OK;
        }
        for (int i = 0; i < n && !onCorner; i++) onCorner = std::fabs(coeffs[2 * i] - now) <= near;
        if (!onCorner) return OK;
        for (int i = 0; i < n; i++)
            if (coeffs[2 * i] - now > near) return ckt_set_break(ckt, coeffs[2 * i]);
    }
    return OK;
}

ErrorCode SRCtakeDisto(const ParmValue *value, double *mag, double *phase)
{
    int n = value->v.numValue;
    if (n < 0 || n > 2) return E_BADPARM;
    *mag = n >= 1 ? value->v.vec.rVec[0] : 1.0;
    *phase = n == 2 ? value->v.vec.rVec[1] : 0.0;
    return OK;
}

bool SRCtakeCoeffs(const ParmValue *value, double **coeffs, int *order, bool *rising)
{
    int n = value->v.numValue;
    if (n < 2) return false;
    auto *copy = static_cast<double *>(vtmem_malloc(sizeof(double) * n));
    for (int k = 0; k < n; k++) copy[k] = value->v.vec.rVec[k];
    vtmem_free(coeffs);
    *coeffs = copy;
    *order = n;
    if (rising) *rising = SRCtimesRise(n, copy);
    return true;
}

bool SRCtimesRise(int count, const double *coeffs)
{
    for (int i = 0; i + 1 < count / 2; i++)
        if (!(coeffs[2 * i + 2] > coeffs[2 * i])) return false;
    return true;
}
