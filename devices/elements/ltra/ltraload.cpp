// Lossy transmission line loads: the DC resistance (and the static RG two-port in every mode),
// the transient convolution with the delayed far-end wave, and the exact AC two-port.
#include <algorithm>
#include <cmath>
#include <complex>

#include "base/shellsvc.h"
#include "devices/elements/ltra/ltradefs.h"
#include "devices/elements/ltra/ltramath.h"

namespace {

// Stamps the lossy line's branch equations into the matrix and the right-hand side. LTRAload gives
// DC and the RG case constant stamps and hands the rest to load_transient. That routine renews the
// convolution coefficients when the mode flags mark a new step, finds the delayed point and keeps
// the effect of the past in input1 and input2, which other iterations reuse. The past comes from
// the histories LTRAaccept fills, indexed like the time-point list. LTRAacLoad needs no past and
// works with complex exponentials instead.
void rg_terms(LTRAmodel *model)
{
    const double x = std::sqrt(model->r * model->g) * model->len;
    const double ex = std::exp(x), emx = std::exp(-x);
    const double sinhX = (ex - emx) / 2.0;
    model->coshTerm = (ex + emx) / 2.0;
    // With g near zero the quotient r / g cannot be formed, but its product with sinh tends to r
    // len; the next line does the same for r. With r = 2, g = 0 and len = 3 the terms are cosh 1,
    // rSinhTerm 6 and gSinhTerm 0.
    model->rSinhTerm = model->g <= 1e-10 ? model->r * model->len : std::sqrt(model->r / model->g) * sinhX;
    model->gSinhTerm = model->r <= 1e-10 ? model->g * model->len : std::sqrt(model->g / model->r) * sinhX;
}

// The static RG two-port, into the real parts.
void load_rg(const LTRAmodel *model, LTRAinstance *here, double gmin)
{
    // Row br1 states v1 - ch v2 + rs i2 = 0 and row br2 states i1 - gs v2 + ch i2 = 0, with both
    // currents counted into the line. gmin enlarges the two sinh terms by a relative amount.
    const double ch = model->coshTerm, rs = (1.0 + gmin) * model->rSinhTerm, gs = (1.0 + gmin) * model->gSinhTerm;
    *here->br1Pos1Ptr += 1.0;
    *here->br1Neg1Ptr -= 1.0;
    *here->br1Pos2Ptr -= ch;
    *here->br1Neg2Ptr += ch;
    *here->br1Br2Ptr += rs;
    *here->br2Pos2Ptr -= gs;
    *here->br2Neg2Ptr += gs;
    *here->br2Br1Ptr += 1.0;
    *here->br2Br2Ptr += ch;
    *here->pos1Br1Ptr += 1.0;
    *here->neg1Br1Ptr -= 1.0;
    *here->pos2Br2Ptr += 1.0;
    *here->neg2Br2Ptr -= 1.0;
}

// In DC a line with series resistance is r len between the positive terminals.
void load_dc(const LTRAmodel *model, LTRAinstance *here)
{
    *here->pos1Br1Ptr += 1.0;
    *here->pos2Br2Ptr += 1.0;
    *here->br1Br1Ptr += 1.0;
    *here->br1Br2Ptr += 1.0;
    *here->br2Pos1Ptr += 1.0;
    *here->neg1Br1Ptr -= 1.0;
    *here->neg2Br2Ptr -= 1.0;
    *here->br2Pos2Ptr -= 1.0;
    *here->br2Br1Ptr -= model->r * model->len;
}

// The branch rows' port terms, shared by every transient load of a case with conductance y on
// its own port (y0 (1 + H1) for RLC, y0 for LC, H1 for RC).
void load_ports(LTRAinstance *here, double y)
{
    *here->br1Pos1Ptr += y;
    *here->br2Pos2Ptr += y;
    *here->br1Neg1Ptr -= y;
    *here->br2Neg2Ptr -= y;
    *here->br1Br1Ptr -= 1.0;
    *here->br2Br2Ptr -= 1.0;
    *here->pos1Br1Ptr += 1.0;
    *here->pos2Br2Ptr += 1.0;
    *here->neg1Br1Ptr -= 1.0;
    *here->neg2Br2Ptr -= 1.0;
}

// Where the far end's wave of one delay ago lies among the time points, with its weights.
struct DelayedPoint {
    // Stays false during the first delay, when the initial values stand in for the delayed ones.
    bool passed = false;
    int i = 0;
    bool quadratic = false;
    bool mixed = false;
    double wm = 0, w0 = 0, wp = 0;  // quadratic over t[i-1], t[i], t[i+1]
    double l0 = 0, l1 = 0;          // linear over t[i], t[i+1]

    double value(const double *x) const
    {
        const double linear = l0 * x[i] + l1 * x[i + 1];
        if (!quadratic) return linear;
        const double q = wm * x[i - 1] + w0 * x[i] + wp * x[i + 1];
        if (mixed) {
            // A parabola can overshoot its points. With weights -0.125, 0.75, 0.375 and values 1,
            // 0, 0 it gives -0.125, below the lowest value, so the linear result 0 is used.
            const double lo = std::min({x[i - 1], x[i], x[i + 1]}), hi = std::max({x[i - 1], x[i], x[i + 1]});
            if (q < lo || q > hi) return linear;
        }
        return q;
    }
};

// False when no time point lies a delay back: the step was longer than the line's delay.
bool find_delayed(const LTRAmodel *model, const SimCircuit *ckt, DelayedPoint *d)
{
    const double *t = ckt->timePoints;
    const int n = ckt->timeIndex;
    const double target = ckt->time - model->td;
    // The search takes the last point strictly before the target. With points 0, 1, 2, 3, td 1.5
    // and time 4 the target 2.5 gives i = 2, the interval from 2 to 3.
    int i = n;
    while (i >= 0 && !(t[i] < target)) i--;
    // A target after the newest point has no right neighbour, so the last stored interval is
    // extended to it. With a single point i becomes -1 and the search fails.
    if (i == n) i = n - 1;
    if (i < 0) return false;
    d->i = i;
    const int mode = model->interpMode;
    // The parabola needs a point before t[i], so at i = 0 every mode falls back to the line.
    if (i > 0 && (mode == LTRA_MOD_QUADINTERP || mode == LTRA_MOD_MIXEDINTERP)) {
        d->quadratic = true;
        d->mixed = mode == LTRA_MOD_MIXEDINTERP;
        LTRAquadInterp(target, t[i - 1], t[i], t[i + 1], &d->wm, &d->w0, &d->wp);
    }
    // Mixed mode fills both sets of weights, since value() chooses between them for each signal.
    if (i == 0 || mode == LTRA_MOD_LININTERP || mode == LTRA_MOD_MIXEDINTERP)
        LTRAlinInterp(target, t[i], t[i + 1], &d->l0, &d->l1);
    return true;
}

// Sum over k from 'from' down to 1 of h[k] (x[k] - x0), zero coefficients skipped.
double convolve(const double *h, const double *x, double x0, int from)
{
    double sum = 0.0;
    if (!h || !x) return 0.0;
    // Values count relative to x0, so a signal that never left its initial value adds nothing
    // here; its steady effect comes from the response's whole integral in the callers. h[0] is not
    // read.
    for (int k = from; k >= 1; k--)
        if (h[k] != 0.0) sum += h[k] * (x[k] - x0);
    return sum;
}

// One end's input of a line with delay: the near end's own past (v, i), the far end's (vf, if).
struct End {
    double v0, i0;
    const double *vHist, *iHist;
};

// Collects what is already known of the convolution. The near end's present voltage is an unknown,
// and its product with H1 sits in the matrix through load_ports, so only the reference part
// near.v0 * H1 is taken off here. A near end that stays at v0 thus gives -y0 v0 (intH1 - H1). The
// far end's terms begin at the delayed point and go back from auxIndex.
double rlc_input(const LTRAmodel *m, const End &near, const End &far, const DelayedPoint &d, int n)
{
    const double H1 = m->h1First, H2 = m->h2First, H3 = m->h3First;
    double input = -m->y0 * (near.v0 * m->intH1 + convolve(m->h1Coeffs, near.vHist, near.v0, n) - near.v0 * H1);
    if (d.passed) {
        input += m->intH2 * far.i0 + (d.value(far.iHist) - far.i0) * H2 +
                 convolve(m->h2Coeffs, far.iHist, far.i0, m->auxIndex);
        input += m->y0 * (far.v0 * m->intH3 + (d.value(far.vHist) - far.v0) * H3 +
                          convolve(m->h3Coeffs, far.vHist, far.v0, m->auxIndex));
    } else {
        // Before one delay has passed only the far end's initial state can arrive, weighted by the
        // whole integrals.
        input += m->intH2 * far.i0;
        input += m->y0 * far.v0 * m->intH3;
    }
    return input;
}

// The part of the far end's wave that arrives undistorted after one delay, y0 v + i times the
// attenuation. It is the entire input of an LC line and adds to the convolution of an RLC line.
double lc_input(const LTRAmodel *m, const End &far, const DelayedPoint &d)
{
    const double v = d.passed ? d.value(far.vHist) : far.v0;
    const double i = d.passed ? d.value(far.iHist) : far.i0;
    return m->attenuation * (m->y0 * v + i);
}

// Without a delay the far end's present values act at once and are unknowns as well. The matrix
// therefore carries all three first coefficients, and this sum takes off each reference value
// times its coefficient.
double rc_input(const LTRAmodel *m, const End &near, const End &far, int n)
{
    return -(near.v0 * m->intH1 + convolve(m->h1Coeffs, near.vHist, near.v0, n) - near.v0 * m->h1First) +
           (m->intH2 * far.i0 + convolve(m->h2Coeffs, far.iHist, far.i0, n) - far.i0 * m->h2First) +
           (far.v0 * m->intH3 + convolve(m->h3Coeffs, far.vHist, far.v0, n) - far.v0 * m->h3First);
}

ErrorCode load_transient(LTRAmodel *model, SimCircuit *ckt)
{
    // Coefficients, delayed point and inputs depend only on the time and on accepted points, so
    // the other iterations skip them, repeat the matrix stamps and add the stored inputs again.
    const bool fresh = ckt->mode & (MODE_INITTRAN | MODE_INITPRED);
    const int n = ckt->timeIndex;
    const int lineCase = model->lineCase;
    DelayedPoint delayed;
    if (fresh) {
        // The coefficient arrays are allocated by LTRAaccept, so a point must have been accepted
        // before the first transient load.
        if (n < 0 || !model->h1Coeffs) {
            elem_message(2, "%s: lossy line needs the transient's list of time points", model->head.name);
            return E_BADPARM;
        }
        if (lineCase == LTRA_CASE_RLC)
            LTRArlcCoeffs(&model->h1First, &model->h2First, &model->h3First, model->h1Coeffs, model->h2Coeffs,
                          model->h3Coeffs, model->coeffSize, model->td, model->alpha, model->beta, ckt->time,
                          ckt->timePoints, n, model->cutTolerance, &model->auxIndex);
        else if (lineCase == LTRA_CASE_RC)
            LTRArcCoeffs(&model->h1First, &model->h2First, &model->h3First, model->h1Coeffs, model->h2Coeffs,
                         model->h3Coeffs, model->coeffSize, model->cByR, model->rclsqr, ckt->time,
                         ckt->timePoints, n, model->cutTolerance);
        if (lineCase == LTRA_CASE_RLC || lineCase == LTRA_CASE_LC) {
            delayed.passed = ckt->time > model->td;
            if (delayed.passed && !find_delayed(model, ckt, &delayed)) {
                StreamPrintf(ErrorStream,
                             "Error LTRAload: cannot find delayed timepoint\n\t Timestep may be too long\n");
                return E_TIMESTEP;
            }
        }
    }
    for (Instance *i = model->head.instances; i; i = i->next) {
        auto *here = reinterpret_cast<LTRAinstance *>(i);
        const int *nd = here->head.nodes;
        // The convolution measures changes from the solution the transient starts with. Under
        // MODE_UIC the instance's own initial conditions stay in place as that reference.
        if ((ckt->mode & MODE_INITTRAN) && !(ckt->mode & MODE_UIC)) {
            const double *s = ckt->rhsOld;
            here->v1 = s[nd[0]] - s[nd[1]];
            here->i1 = s[here->br1];
            here->v2 = s[nd[2]] - s[nd[3]];
            here->i2 = s[here->br2];
        }
        // RC rows couple to the far port within the present step; in the other cases the far end
        // acts only through the inputs, one delay later.
        if (lineCase == LTRA_CASE_RC) {
            load_ports(here, model->h1First);
            *here->br1Br2Ptr -= model->h2First;
            *here->br2Br1Ptr -= model->h2First;
            *here->br1Pos2Ptr -= model->h3First;
            *here->br2Pos1Ptr -= model->h3First;
            *here->br1Neg2Ptr += model->h3First;
            *here->br2Neg1Ptr += model->h3First;
        } else {
            load_ports(here, model->y0 * (lineCase == LTRA_CASE_RLC ? 1.0 + model->h1First : 1.0));
        }
        if (fresh) {
            const End end1{here->v1, here->i1, here->v1Hist, here->i1Hist};
            const End end2{here->v2, here->i2, here->v2Hist, here->i2Hist};
            if (lineCase == LTRA_CASE_RC) {
                here->input1 = rc_input(model, end1, end2, n);
                here->input2 = rc_input(model, end2, end1, n);
            } else {
                here->input1 = here->input2 = 0.0;
                if (lineCase == LTRA_CASE_RLC) {
                    here->input1 = rlc_input(model, end1, end2, delayed, n);
                    here->input2 = rlc_input(model, end2, end1, delayed, n);
                }
                here->input1 += lc_input(model, end2, delayed);
                here->input2 += lc_input(model, end1, delayed);
            }
        }
        ckt->rhs[here->br1] += here->input1;
        ckt->rhs[here->br2] += here->input2;
    }
    return OK;
}

}  // namespace

// Stamps each model according to its case, and stops with E_BADPARM at one outside the four
// handled here, such as RL. An RG line has no memory, so it takes the same two-port stamp in DC
// and in a transient.
ErrorCode LTRAload(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<LTRAmodel *>(m);
        const int lineCase = model->lineCase;
        if (lineCase != LTRA_CASE_RLC && lineCase != LTRA_CASE_RC && lineCase != LTRA_CASE_RG &&
            lineCase != LTRA_CASE_LC)
            return E_BADPARM;
        if (!(ckt->mode & MODE_DC) && lineCase != LTRA_CASE_RG) {
            ErrorCode err = load_transient(model, ckt);
            if (err != OK) return err;
            continue;
        }
        // a transient keeps the RG terms of the last DC load
        if (lineCase == LTRA_CASE_RG && (ckt->mode & MODE_DC)) rg_terms(model);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<LTRAinstance *>(i);
            here->input1 = here->input2 = 0.0;
            if (lineCase == LTRA_CASE_RG)
                load_rg(model, here, ckt->gmin);
            else
                load_dc(model, here);
        }
    }
    return OK;
}

// A matrix cell holds its real part first and the imaginary part right behind it.
static void add(double *cell, std::complex<double> value)
{
    cell[0] += value.real();
    cell[1] += value.imag();
}

// Stamps i1 = y0c v1 - p (y0c v2 + i2) and its mirror image for end 2, where p = e^(-gamma len)
// carries a wave over the whole length.
ErrorCode LTRAacLoad(Model *models, SimCircuit *ckt)
{
    using cplx = std::complex<double>;
    const double w = ckt->omega;
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<LTRAmodel *>(m);
        cplx y0c, gamma;
        switch (model->lineCase) {
        case LTRA_CASE_RLC: {
            // y0c is the square root of j w c / (r + j w l) in polar form, the quotient having the
            // angle 2 theta. For r = w l the arctangent is 45 degrees and theta 22.5.
            const double theta = 0.5 * std::atan(model->r / (w * model->l));
            const double mag = std::sqrt(model->r * model->r + w * model->l * w * model->l);
            const double y = std::sqrt(w * model->c / mag);
            y0c = cplx(y * std::cos(theta), y * std::sin(theta));
            // gamma is y0c times the series impedance r + j w l, so the magnitudes multiply and
            // the angles add; in the example above phi is 67.5 degrees.
            const double phi = 1.5707963267948966 - theta;
            gamma = cplx(y * mag * std::cos(phi), y * mag * std::sin(phi));
            break;
        }
        case LTRA_CASE_RC:
            // The root of j has equal real and imaginary parts of 1 / sqrt(2), which is where the
            // division by two under the root comes from.
            y0c = std::sqrt(w * model->cByR / 2.0) * cplx(1.0, 1.0);
            gamma = std::sqrt(w * model->r * model->c / 2.0) * cplx(1.0, 1.0);
            break;
        case LTRA_CASE_LC:
            y0c = model->y0;
            // Purely imaginary: times len the phase is w td, and p keeps the magnitude 1.
            gamma = cplx(0.0, w * model->td / model->len);
            break;
        case LTRA_CASE_RG:
            // The terms are computed anew, so this does not depend on an earlier DC load. The
            // stamp goes to the real parts only, as nothing in an RG line varies with frequency.
            rg_terms(model);
            for (Instance *i = m->instances; i; i = i->next)
                load_rg(model, reinterpret_cast<LTRAinstance *>(i), ckt->gmin);
            continue;
        default:
            return E_BADPARM;
        }
        const double len = model->len;
        const cplx p = std::exp(-len * gamma.real()) * cplx(std::cos(-len * gamma.imag()), std::sin(-len * gamma.imag()));
        const cplx q = p * y0c;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<LTRAinstance *>(i);
            add(here->br1Pos1Ptr, y0c);
            add(here->br2Pos2Ptr, y0c);
            add(here->br1Neg1Ptr, -y0c);
            add(here->br2Neg2Ptr, -y0c);
            add(here->br1Br1Ptr, -1.0);
            add(here->br2Br2Ptr, -1.0);
            add(here->br1Pos2Ptr, -q);
            add(here->br2Pos1Ptr, -q);
            add(here->br1Neg2Ptr, q);
            add(here->br2Neg1Ptr, q);
            add(here->br1Br2Ptr, -p);
            add(here->br2Br1Ptr, -p);
            add(here->pos1Br1Ptr, 1.0);
            add(here->pos2Br2Ptr, 1.0);
            add(here->neg1Br1Ptr, -1.0);
            add(here->neg2Br2Ptr, -1.0);
        }
    }
    return OK;
}
