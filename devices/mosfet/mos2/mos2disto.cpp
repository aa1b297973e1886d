// Level-2 MOSFET distortion: the Taylor coefficients of its currents and charges at the operating
// point, the drain current's from the level-2 evaluation run on values with derivatives.
#include "devices/mosfet/mos2/mos2defs.h"
#include "devices/mosfet/mosframe/mosdisto.h"
#include "kernel/distoderivs.h"

namespace {

// A value with its derivatives in (vg, vb, vd) as the evaluation's number type.
struct Dn {
    // Value-initialised, so every derivative starts at zero and a constant needs only its value
    // set.
    DistoDerivs d{};
    Dn() = default;
    Dn(double v) { d.value = v; }  // a constant: value alone
};

Dn operator+(const Dn &a, const Dn &b)
{
    Dn r;
    derivs_add(&r.d, &a.d, &b.d);
    return r;
}
Dn operator+(Dn a, double k)
{
    // A constant shifts the value and leaves all derivatives alone; a is a by-value copy, so the
    // caller's operand is untouched.
    a.d.value += k;
    return a;
}
Dn operator+(double k, const Dn &a) { return a + k; }
Dn operator-(const Dn &a)
{
    Dn r;
    derivs_scale(&r.d, &a.d, -1.0);
    return r;
}
Dn operator-(const Dn &a, const Dn &b) { return a + (-b); }
Dn operator-(const Dn &a, double k) { return a + (-k); }
Dn operator-(double k, const Dn &a) { return (-a) + k; }
Dn operator*(const Dn &a, const Dn &b)
{
    Dn r;
    derivs_product(&r.d, &a.d, &b.d);
    return r;
}
Dn operator*(const Dn &a, double k)
{
    Dn r;
    derivs_scale(&r.d, &a.d, k);
    return r;
}
Dn operator*(double k, const Dn &a) { return a * k; }
Dn operator/(const Dn &a, const Dn &b)
{
    Dn r;
    derivs_divide(&r.d, &a.d, &b.d);
    return r;
}
Dn operator/(const Dn &a, double k) { return a * (1.0 / k); }
Dn operator/(double k, const Dn &a)
{
    // k / a is formed as (1 / a) * k, so the derivatives come from the inverse rule and are then
    // scaled.
    Dn r;
    derivs_inverse(&r.d, &a.d);
    return r * k;
}

double mos2_value(const Dn &x) { return x.d.value; }
Dn unary(void (*rule)(DistoDerivs *, const DistoDerivs *), const Dn &x)
{
    // The rule writes into a fresh record, so it never overwrites its own input.
    Dn r;
    rule(&r.d, &x.d);
    return r;
}
Dn mos2_sqrt(const Dn &x) { return unary(derivs_sqrt, x); }
Dn mos2_exp(const Dn &x) { return unary(derivs_exp, x); }
Dn mos2_pow(const Dn &x, double k)
{
    Dn r;
    derivs_pow(&r.d, &x.d, k);
    return r;
}
Dn mos2_cos(const Dn &x) { return unary(derivs_cos, x); }
Dn mos2_atan(const Dn &x) { return unary(derivs_atan, x); }
Dn mos2_cube(const Dn &x) { return unary(derivs_cube, x); }

// The second and third derivatives of a record in the block's orders.
void block_orders(const DistoDerivs &f, double *d2, double *d3)
{
    // Here p, q and r stand for vg, vb and vd, so this reads xx yy zz xy yz xz. The order must
    // match the block's, since consumers know the entries only by index.
    const double second[6] = {f.d2_p2, f.d2_q2, f.d2_r2, f.d2_pq, f.d2_qr, f.d2_pr};
    const double third[10] = {f.d3_p3,  f.d3_q3,  f.d3_r3,  f.d3_p2r, f.d3_p2q,
                              f.d3_q2r, f.d3_pq2, f.d3_pr2, f.d3_qr2, f.d3_pqr};
    std::copy(second, second + 6, d2);
    std::copy(third, third + 10, d3);
}

}  // namespace

// Its second and third drain-current derivatives in the device's own orientation.
Mos2Derivs mos2_channel_derivs(const Mos2Inputs &in, double vg, double vb, double vd)
{
    Dn g(vg), b(vb), d(vd);
    // Each input gets slope one in its own variable. The evaluation carries these seeds through
    // its arithmetic; without them every derivative would come out zero.
    g.d.d1_p = 1.0;
    b.d.d1_q = 1.0;
    d.d.d1_r = 1.0;
    const Mos2Result<Dn> r = mos2_evaluate(in, g, b, d);
    Mos2Derivs out{};
    out.path = r.path;
    out.von = mos2_value(r.von);
    out.vdsat = mos2_value(r.vdsat);
    out.gds = mos2_value(r.gds);
    switch (r.path) {
    case Mos2Path::Conducting: block_orders(r.cdrain.d, out.d2, out.d3); break;
    case Mos2Path::DrainAtZero:
        // the current is gds vd near vd = 0: only its derivatives in vd alone remain
        out.d2[2] = r.gds.d.d1_r;
        // Index 2 is the pure vd entry in both arrays, zz and zzz; the others keep the zeros from
        // out's initialisation.
        out.d3[2] = r.gds.d.d2_r2;
        break;
    // On the remaining paths all second and third derivatives stay zero too.
    default: out.gds = 0.0; break;
    }
    return out;
}

ErrorCode MOS2distoSetup(Model *models, SimCircuit *ckt)
{
    // Needs a solved operating point, since the bias and here->mode are read from it. Each
    // instance's Taylor coefficients are stored in its own disto block.
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos2Model *>(m);
        const double type = model->type;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos2Instance *>(i);
            const MosDistoBias bias = mos_disto_bias(model, here, ckt);
            const double beta = here->tTransconductance / bias.leff * here->w;
            const Mos2Inputs in = mos2_inputs(model, here, bias.vt, bias.leff, beta, bias.oxideCap);
            // In reverse mode drain and source swap roles, so the evaluation sees a positive vd.
            // With vgs = 1 and vds = -2, vgd is 3 and the call gets vg = 3, vd = 2.
            const Mos2Derivs d = here->mode > 0 ? mos2_channel_derivs(in, bias.vgs, bias.vbs, bias.vds)
                                                : mos2_channel_derivs(in, bias.vgd, bias.vbd, -bias.vds);
            // Off the conducting path the instance's conductances are overwritten to agree with
            // the evaluation; on it they keep their earlier values.
            if (d.path != Mos2Path::Conducting) {
                here->gds = d.gds;
                here->gm = here->gmbs = 0.0;
            }
            // The derivatives are still in the device's own orientation, hence type and mode are
            // passed along with them.
            mos_disto_store_channel(&here->disto, type, here->mode, d.d2, d.d3);
            const double vg = here->mode > 0 ? bias.vgs : bias.vgd;
            // Gate drive and drain voltage are taken in the same orientation as von and vdsat:
            // mode -1 with vds = -2 gives 2.
            mos_disto_meyer(&here->disto, type, here->mode, vg - d.von, d.vdsat, here->mode * bias.vds, here->tPhi,
                            bias.oxideCap);
        }
    }
    return OK;
}

ErrorCode MOS2disto(int mode, Model *models, SimCircuit *ckt)
{
    // The set-up routine is passed as a callback, so the shared frame handles mode and only the
    // coefficients are specific to level 2.
    return mos_frame_disto<Mos2Instance>(mode, models, ckt, MOS2distoSetup);
}
