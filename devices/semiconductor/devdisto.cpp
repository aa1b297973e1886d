// Distortion phasors, the product kernels by mode and current injection shared by the
// semiconductor disto slots.
#include "devices/semiconductor/devdisto.h"

#include <cmath>

#include "kernel/distoan.h"
#include "kernel/distokernels.h"

// Turns the node responses held by the running distortion job into phasors of single controlling
// voltages, multiplies them by a device's Taylor coefficients and adds the resulting current to
// the right-hand sides. A device first asks for the job, then builds its inputs for the product
// mode, may difference or delay them, evaluates a product, converts a charge product into a
// current and injects it. The mode must stay the same along this path, since it decides which
// inputs are filled and which kernel reads them. Nothing is kept between calls, and only the
// injection writes to the circuit.
const DistoJob *disto_running_job(const SimCircuit *ckt)
{
    const auto *job = reinterpret_cast<const DistoJob *>(ckt->curJob);
    // The type is tested before the response pointers: the current job may belong to another
    // analysis, and only a distortion job can be read through this record.
    if (!job || job->head.type != AN_DISTO || !job->f1Re || !job->f1Im) return nullptr;
    return job;
}

static DistoPhasor at(const double *re, const double *im, int pos, int neg)
{
    // An absent response counts as zero, so a caller needs no test of its own.
    if (!re || !im) return {0.0, 0.0};
    return {re[pos] - re[neg], im[pos] - im[neg]};
}

DistoInputs disto_inputs(const DistoJob *job, int mode, int pos, int neg)
{
    DistoInputs x{};
    x.f1 = at(job->f1Re, job->f1Im, pos, neg);
    if (mode == DISTO_3F1 || mode == DISTO_2F1MINUSF2) x.twoF1 = at(job->twoF1Re, job->twoF1Im, pos, neg);
    // Relies on the order of the enumerators: the modes that involve f2 start at DISTO_F1PLUSF2.
    if (mode >= DISTO_F1PLUSF2) x.f2 = at(job->f2Re, job->f2Im, pos, neg);
    // Conjugating moves the response from f2 to -f2, as a difference product needs: 1 + 2j becomes
    // 1 - 2j.
    if (mode == DISTO_F1MINUSF2 || mode == DISTO_2F1MINUSF2) x.f2.im = -x.f2.im;
    if (mode == DISTO_2F1MINUSF2) x.diff = at(job->diffRe, job->diffIm, pos, neg);
    return x;
}

// Both inputs must be built for the same mode; a response filled in only one of them would pass
// through as if it were a difference.
DistoInputs disto_difference(const DistoInputs &a, const DistoInputs &b)
{
    auto sub = [](DistoPhasor u, DistoPhasor v) { return DistoPhasor{u.re - v.re, u.im - v.im}; };
    return {sub(a.f1, b.f1), sub(a.f2, b.f2), sub(a.twoF1, b.twoF1), sub(a.diff, b.diff)};
}

// Multiplies by exp(-j theta), a lag for positive theta: 1 + 0j at theta = pi/2 becomes 0 - 1j.
static DistoPhasor rotate(DistoPhasor p, double theta)
{
    const double c = std::cos(theta), s = std::sin(theta);
    return {p.re * c + p.im * s, p.im * c - p.re * s};
}

DistoInputs disto_delay(const DistoInputs &x, const DistoJob *job, int mode, double td)
{
    if (td == 0.0) return x;
    const double w1 = job->omega1, w2 = job->omega2;
    // the conjugated f2 response belongs to -w2
    const double wf2 = mode == DISTO_F1PLUSF2 ? w2 : -w2;
    DistoInputs d;
    // Each response turns by its own frequency times td. With w1 = 5, w2 = 3 and td = 0.1 the
    // angles are 0.5 for f1, 1.0 for 2f1, 0.2 for f1 - f2, and 0.3 or -0.3 for f2.
    d.f1 = rotate(x.f1, w1 * td);
    d.f2 = rotate(x.f2, wf2 * td);
    d.twoF1 = rotate(x.twoF1, 2.0 * w1 * td);
    d.diff = rotate(x.diff, (w1 - w2) * td);
    return d;
}

// c3 matters only for the third-order modes, 3f1 and 2f1 - f2. Any unlisted mode falls into the
// default branch, so callers must check the range first, as DIOdisto does.
DistoPhasor disto_one_var(int mode, double c2, double c3, const DistoInputs &x)
{
    const DistoPhasor a = x.f1, b = x.f2, a2 = x.twoF1, ab = x.diff;
    switch (mode) {
    case DISTO_2F1:
        return {disto1_2f1_re(c2, a.re, a.im), disto1_2f1_im(c2, a.re, a.im)};
    case DISTO_3F1:
        return {disto1_3f1_re(c2, c3, a.re, a.im, a2.re, a2.im), disto1_3f1_im(c2, c3, a.re, a.im, a2.re, a2.im)};
    case DISTO_F1PLUSF2:
    case DISTO_F1MINUSF2:
        return {disto1_f12_re(c2, a.re, a.im, b.re, b.im), disto1_f12_im(c2, a.re, a.im, b.re, b.im)};
    default:  // DISTO_2F1MINUSF2
        return {disto1_2f12_re(c2, c3, a.re, a.im, b.re, b.im, a2.re, a2.im, ab.re, ab.im),
                disto1_2f12_im(c2, c3, a.re, a.im, b.re, b.im, a2.re, a2.im, ab.re, ab.im)};
    }
}

DistoPhasor disto_three_var(int mode, const double d[6], const double t[10], const DistoInputs &x,
                            const DistoInputs &y, const DistoInputs &z)
{
    switch (mode) {
    case DISTO_2F1:
        return {disto3_2f1_re(d[0], d[1], d[2], d[3], d[4], d[5], x.f1.re, x.f1.im, y.f1.re, y.f1.im, z.f1.re,
                              z.f1.im),
                disto3_2f1_im(d[0], d[1], d[2], d[3], d[4], d[5], x.f1.re, x.f1.im, y.f1.re, y.f1.im, z.f1.re,
                              z.f1.im)};
    case DISTO_3F1:
        return {disto3_3f1_re(d[0], d[1], d[2], d[3], d[4], d[5], t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                              t[8], t[9], x.f1.re, x.f1.im, y.f1.re, y.f1.im, z.f1.re, z.f1.im, x.twoF1.re,
                              x.twoF1.im, y.twoF1.re, y.twoF1.im, z.twoF1.re, z.twoF1.im),
                disto3_3f1_im(d[0], d[1], d[2], d[3], d[4], d[5], t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                              t[8], t[9], x.f1.re, x.f1.im, y.f1.re, y.f1.im, z.f1.re, z.f1.im, x.twoF1.re,
                              x.twoF1.im, y.twoF1.re, y.twoF1.im, z.twoF1.re, z.twoF1.im)};
    case DISTO_F1PLUSF2:
    case DISTO_F1MINUSF2:
        return {disto3_f12_re(d[0], d[1], d[2], d[3], d[4], d[5], x.f1.re, x.f1.im, y.f1.re, y.f1.im, z.f1.re,
                              z.f1.im, x.f2.re, x.f2.im, y.f2.re, y.f2.im, z.f2.re, z.f2.im),
                disto3_f12_im(d[0], d[1], d[2], d[3], d[4], d[5], x.f1.re, x.f1.im, y.f1.re, y.f1.im, z.f1.re,
                              z.f1.im, x.f2.re, x.f2.im, y.f2.re, y.f2.im, z.f2.re, z.f2.im)};
    default: {  // DISTO_2F1MINUSF2
        // Filled by position, so the order here must follow the fields of Disto2f12Args:
        // coefficients first, then the f1, f2, 2f1 and difference phasors of x, y and z.
        const Disto2f12Args a = {
            d[0], d[1], d[2], d[3], d[4], d[5],
            t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9],
            x.f1.re, x.f1.im, y.f1.re, y.f1.im, z.f1.re, z.f1.im,
            x.f2.re, x.f2.im, y.f2.re, y.f2.im, z.f2.re, z.f2.im,
            x.twoF1.re, x.twoF1.im, y.twoF1.re, y.twoF1.im, z.twoF1.re, z.twoF1.im,
            x.diff.re, x.diff.im, y.diff.re, y.diff.im, z.diff.re, z.diff.im,
        };
        return {disto3_2f12_re(&a), disto3_2f12_im(&a)};
    }
    }
}

// Multiplying by j omega swaps the parts and negates one: omega = 2 and q = 3 + 4j give -8 + 6j.
DistoPhasor disto_charge_current(double omega, DistoPhasor q)
{
    return {-omega * q.im, omega * q.re};
}

// The right-hand side counts current into a node, so a loses what b gains.
void disto_inject(SimCircuit *ckt, int a, int b, DistoPhasor current)
{
    ckt->rhs[a] -= current.re;
    ckt->irhs[a] -= current.im;
    ckt->rhs[b] += current.re;
    ckt->irhs[b] += current.im;
}
