// The level-1 MOSFET load: the square-law drain current inside the frame's load.
#include <algorithm>
#include <cmath>

#include "devices/mosfet/mos1/mos1defs.h"
#include "devices/mosfet/mosframe/mosload.h"

// Works out the square-law drain current with gm, gds and gmbs, and plugs it into the shared
// MOSFET load. MOS1load hands the frame two callbacks: one forms beta from the
// temperature-adjusted transconductance, the other calls mos1_drain_current and repacks its
// result. In cut-off the current and conductances stay zero while von and vdsat are still
// returned.
Mos1Channel mos1_drain_current(double vgs, double vbs, double vds, double beta, double lambda, double phi,
                               double vbi, double gamma)
{
    Mos1Channel c{};
    if (vbs <= 0.0) {
        c.sarg = std::sqrt(phi - vbs);
    } else {
        c.sarg = std::sqrt(phi);
        // Tangent of sqrt(phi - vbs) at vbs = 0, so value and slope join there; it reaches the
        // zero clamp at vbs = 2 phi, 1.2 V for phi = 0.6.
        c.sarg = std::max(0.0, c.sarg - vbs / (c.sarg + c.sarg));
    }
    c.von = vbi + gamma * c.sarg;
    const double vgst = vgs - c.von;
    c.vdsat = std::max(vgst, 0.0);
    const double arg = c.sarg > 0.0 ? gamma / (c.sarg + c.sarg) : 0.0;
    if (vgst <= 0.0) return c;  // cut-off
    const double betap = beta * (1.0 + lambda * vds);
    // Saturation and linear formulas agree at vds = vgst, both giving betap * vgst^2 / 2.
    if (vgst <= vds) {
        c.cdrain = betap * vgst * vgst * 0.5;
        c.gm = betap * vgst;
        c.gds = lambda * beta * vgst * vgst * 0.5;
    } else {
        c.cdrain = betap * vds * (vgst - 0.5 * vds);
        c.gm = betap * vds;
        c.gds = betap * (vgst - vds) + lambda * beta * vds * (vgst - 0.5 * vds);
    }
    c.gmbs = c.gm * arg;
    return c;
}

ErrorCode MOS1load(Model *models, SimCircuit *ckt)
{
    auto beta = [](const Mos1Model *, const Mos1Instance *here, double leff) {
        return here->tTransconductance * here->w / leff;
    };
    auto channel = [](const Mos1Model *model, const Mos1Instance *here, const MosGeometry &, double beta, double vg,
                      double vb, double vd) {
        const Mos1Channel c =
            mos1_drain_current(vg, vb, vd, beta, model->lambda, here->tPhi, model->type * here->tVbi, model->gamma);
        return MosChannel{c.cdrain, c.gm, c.gds, c.gmbs, c.von, c.vdsat};
    };
    return mos_frame_load<Mos1Model, Mos1Instance>(models, ckt, MosLoadRules{true, true}, beta, channel);
}
