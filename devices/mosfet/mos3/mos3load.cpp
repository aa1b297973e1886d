// The level-3 MOSFET load: the level-3 drain current inside the frame's load.
#include "devices/mosfet/mos3/mos3defs.h"
#include "devices/mosfet/mos3/mos3drain.h"
#include "devices/mosfet/mosframe/mosload.h"

Mos3Consts mos3_consts(const Mos3Model *model, const Mos3Instance *here, bool kappaInEmax)
{
    Mos3Consts c{};
    c.leff = here->l - 2.0 * model->latDiff;
    c.w = here->w;
    c.beta = here->tTransconductance * here->w / c.leff;
    c.oxideCap = model->oxideCapFactor * c.leff * here->w;
    c.vt = CKT_K_OVER_Q * here->temp;
    c.tPhi = here->tPhi;
    c.vbi = model->type * here->tVbi;
    c.surfMob = here->tSurfMob;
    c.cox = model->oxideCapFactor;
    c.eta = model->eta;
    c.xj = model->junctionDepth;
    c.xd = model->coeffDepLayWidth;
    c.ld = model->latDiff;
    c.gamma = model->gamma;
    c.narrowFactor = model->narrowFactor;
    c.nfs = model->fastSurfaceStateDensity;
    c.theta = model->theta;
    c.vmax = model->maxDriftVel;
    c.alpha = model->alpha;
    c.kappa = model->kappa;
    c.kappaInEmax = kappaInEmax;
    return c;
}

Mos3Channel mos3_channel(const Mos3Consts &c, double vgs, double vbs, double vds)
{
    const Mos3Drain<Mos3Dual> r = mos3_drain_current(Mos3Dual::variable(vgs, 0), Mos3Dual::variable(vbs, 1),
                                                     Mos3Dual::variable(vds, 2), c);
    return {r.cdrain.v, r.cdrain.d[0], r.cdrain.d[2], r.cdrain.d[1], r.von, r.vdsat};
}

// Junction charges are integrated in transient mode only, and the Meyer halves are doubled only at
// the transient operating point; the small-signal pass still evaluates, so that AC and PZ see the
// operating point's capacitances.
ErrorCode MOS3load(Model *models, SimCircuit *ckt)
{
    const bool kappaInEmax = !(ckt->flags2 & CKF2_BADMOS3);
    auto beta = [](const Mos3Model *, const Mos3Instance *here, double leff) {
        return here->tTransconductance * here->w / leff;
    };
    auto channel = [kappaInEmax](const Mos3Model *model, const Mos3Instance *here, const MosGeometry &, double,
                                 double vg, double vb, double vd) {
        const Mos3Channel c = mos3_channel(mos3_consts(model, here, kappaInEmax), vg, vb, vd);
        return MosChannel{c.cdrain, c.gm, c.gds, c.gmbs, c.von, c.vdsat};
    };
    return mos_frame_load<Mos3Model, Mos3Instance>(models, ckt, MosLoadRules{false, false}, beta, channel);
}
