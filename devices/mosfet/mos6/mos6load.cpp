// The level-6 MOSFET load: the n-th power drain current inside the frame's load.
#include <cmath>

#include "devices/mosfet/mos6/mos6defs.h"

// Computes the channel current and its derivatives by gate, drain and bulk voltage, for use inside
// the shared frame load. Above threshold the current grows as vgst to the power nc and the
// saturation voltage as vgst to the power nv. MOS6load passes this function and the formula for
// beta to mos_frame_load as lambdas.
MosChannel mos6_drain_current(const Mos6Model *model, double phi, double vbi, double beta, double vgs, double vbs,
                              double vds)
{
    MosChannel c{};
    double sarg;
    if (vbs <= 0.0) {
        sarg = std::sqrt(phi - vbs);
    } else {
        const double s = std::sqrt(phi);
        // Tangent of sqrt(phi - vbs) at vbs = 0, which avoids a negative root under forward bias.
        // With phi = 0.6 it reaches zero at vbs = 1.2.
        sarg = s - vbs / (s + s);
        if (!(sarg > 0.0)) sarg = 0.0;
    }
    c.von = vbi + model->gamma * sarg - model->gamma1 * vbs - model->sigma * vds;
    const double vgst = vgs - c.von;
    if (vgst <= 0.0) return c;  // cut-off
    // the rate at which vgst grows with the bulk voltage; beyond the bounded root there is none
    double arg = 0.0;
    if (sarg > 0.0)
        arg = (vbs <= 0.0 ? model->gamma / (sarg + sarg) : model->gamma / (2.0 * std::sqrt(phi))) + model->gamma1;
    const double lnVgst = std::log(vgst);
    c.vdsat = model->kv * std::exp(model->nv * lnVgst);
    const double ids = beta * std::exp(model->nc * lnVgst);
    const double lam = model->lambda0 - model->lambda1 * vbs;
    c.cdrain = ids * (1.0 + lam * vds);
    c.gm = model->nc / vgst * c.cdrain;
    c.gds = model->sigma * c.gm + lam * ids;
    c.gmbs = arg * c.gm - model->lambda1 * vds * ids;
    // The factor h is 0.75 at half of vdsat and reaches 1 with zero slope at vdsat, so current and
    // gds join the saturation formulas continuously.
    if (vds < c.vdsat) {
        const double x = vds / c.vdsat;
        const double h = x * (2.0 - x);
        const double y = -model->nv * x / vgst;
        const double z = 2.0 * (1.0 - x) * c.cdrain;
        c.cdrain *= h;
        c.gm = h * c.gm + y * z;
        c.gds = h * c.gds + z * (1.0 / c.vdsat + y * model->sigma);
        c.gmbs = h * c.gmbs + y * z * arg;
    }
    return c;
}

ErrorCode MOS6load(Model *models, SimCircuit *ckt)
{
    auto beta = [](const Mos6Model *, const Mos6Instance *here, double leff) { return here->tKc * here->w / leff; };
    auto channel = [](const Mos6Model *model, const Mos6Instance *here, const MosGeometry &, double beta, double vg,
                      double vb, double vd) {
        return mos6_drain_current(model, here->tPhi, model->type * here->tVbi, beta, vg, vb, vd);
    };
    return mos_frame_load<Mos6Model, Mos6Instance>(models, ckt, MosLoadRules{false, true}, beta, channel);
}
