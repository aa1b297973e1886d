// The level-2 MOSFET load: the level-2 drain current inside the frame's load.
#include <cstdio>

#include "devices/mosfet/mos2/mos2defs.h"

Mos2Inputs mos2_inputs(const Mos2Model *model, const Mos2Instance *here, double vt, double leff, double beta,
                       double oxideCap)
{
    Mos2Inputs in;
    in.vbi = model->type * here->tVbi;
    in.phi = here->tPhi;
    in.pb = here->tBulkPot;
    in.vt = vt;
    in.leff = leff;
    in.w = here->w;
    in.cox = model->oxideCapFactor;
    in.oxideCap = oxideCap;
    in.beta = beta;
    in.gamma = model->gamma;
    in.lambda = model->lambda;
    in.nsub = model->substrateDoping;
    in.nfs = model->fastSurfaceStateDensity;
    in.u0 = model->surfaceMobility;
    in.delta = model->narrowFactor;
    in.uexp = model->critFieldExp;
    in.ucrit = model->critField;
    in.vmax = model->maxDriftVel;
    in.xd = model->xd;
    in.xj = model->junctionDepth;
    in.neff = model->channelCharge;
    return in;
}

// (flattened: the evaluation returns its result in registers, not through a record in memory)
__attribute__((flatten)) MosChannel mos2_channel(const Mos2Inputs &in, double vg, double vb, double vd)
{
    const Mos2Result<Mos2Fwd> r =
        mos2_evaluate(in, Mos2Fwd(vg, 1.0, 0.0, 0.0), Mos2FwdBD(vb, 1.0, 0.0), Mos2FwdBD(vd, 0.0, 1.0));
    const Mos2Fwd &i = r.cdrain;
    if (r.path == Mos2Path::DrainAtZero) return MosChannel{0.0, 0.0, r.gds.v, 0.0, r.von.v, r.vdsat.v};
    return MosChannel{i.v, i.g, i.p[1], i.p[0], r.von.v, r.vdsat.v};
}

// The narrow-channel term divides by the width and beta by the effective length: an instance
// without a positive one of them is not evaluated. The code is one whose text is the pending message.
static ErrorCode refuse_geometry(SimCircuit *, Model *models)
{
    for (Model *m = models; m; m = m->next) {
        const auto *model = reinterpret_cast<const Mos2Model *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            const auto *here = reinterpret_cast<const Mos2Instance *>(i);
            if (here->l - 2.0 * model->latDiff > 0.0 && here->w > 0.0) continue;
            char text[200];
            std::snprintf(text, sizeof text, "%s: effective channel length and width must be positive, not evaluated",
                          i->name ? static_cast<const char *>(i->name) : "");
            ckt_set_pending_message(text);
            ckt_pending_routine = "MOS2load";
            return 111;
        }
    }
    return OK;
}

ErrorCode MOS2load(Model *models, SimCircuit *ckt)
{
    ErrorCode err = refuse_geometry(ckt, models);
    if (err != OK) return err;
    auto beta = [](const Mos2Model *, const Mos2Instance *here, double leff) {
        return here->tTransconductance / leff * here->w;
    };
    auto channel = [](const Mos2Model *model, const Mos2Instance *here, const MosGeometry &g, double beta, double vg,
                      double vb, double vd) {
        return mos2_channel(mos2_inputs(model, here, g.vt, g.leff, beta, g.oxideCap), vg, vb, vd);
    };
    return mos_frame_load<Mos2Model, Mos2Instance>(models, ckt, MosLoadRules{false, false}, beta, channel);
}
