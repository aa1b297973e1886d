// Level-1 MOSFET distortion: closed-form Taylor coefficients of its currents and charges at the
// operating point, and the shared MOSFET distortion slot that stamps them.
#include <algorithm>
#include <cmath>

#include "devices/mosfet/mos1/mos1defs.h"
#include "devices/mosfet/mosframe/mosdisto.h"

// Turns the level-1 channel equations at one operating point into second and third derivatives for
// distortion analysis. MOS1disto hands MOS1distoSetup to the shared MOSFET slot, and the set-up
// loads each instance's coefficient record from the derivatives computed here. The current is
// treated as a function of vgst = vgs - von, so bulk terms come by the chain rule through the
// threshold's slopes. Orders left unassigned stay zero from the value-initialised result.
Mos1ChannelDerivs mos1_channel_derivs(double vgs, double vbs, double vds, double beta, double lambda, double phi,
                                      double vbi, double gamma)
{
    Mos1ChannelDerivs r{};
    const Mos1Channel ch = mos1_drain_current(vgs, vbs, vds, beta, lambda, phi, vbi, gamma);
    const double sarg = ch.sarg;
    double von1 = 0.0, von2 = 0.0, von3 = 0.0;  // derivatives of the threshold in the bulk voltage
    if (gamma != 0.0) {
        if (vbs <= 0.0) {
            if (sarg > 0.0) {
                // Derivatives of gamma * sqrt(phi - vbs). With gamma 0.5, phi 0.64 and vbs 0, sarg
                // is 0.8 and the slope is -0.5 / 1.6 = -0.3125.
                von1 = -gamma / (2.0 * sarg);
                von2 = -gamma / (4.0 * sarg * sarg * sarg);
                von3 = -3.0 * gamma / (8.0 * std::pow(sarg, 5));
            }
        } else if (sarg > 0.0) {
            // In forward bias the root continues as a straight line with its slope at vbs = 0, so
            // the higher threshold derivatives stay zero.
            von1 = -gamma / (2.0 * std::sqrt(phi));
        }
    }
    const double vgst = vgs - ch.von;
    // Stored before the cut-off return because the Meyer capacitance step needs the overdrive
    // there too, when it is zero or negative.
    r.vgst = vgst;
    if (vgst <= 0.0) return r;
    const double betap = beta * (1.0 + lambda * vds);
    const double lb = lambda * beta;
    enum { XX, YY, ZZ, XY, YZ, XZ };
    enum { XXX, YYY, ZZZ, XXZ, XXY, YYZ, XYY, XZZ, YZZ, XYZ };
    double *d2 = r.d2, *d3 = r.d3;
    // Saturation, current betap * vgst^2 / 2; the other branch differentiates betap * vds * (vgst
    // - vds / 2). Equality counts as saturation.
    if (vgst <= vds) {
        d2[XX] = betap;
        d2[YY] = betap * von1 * von1 - betap * vgst * von2;
        d2[XY] = -betap * von1;
        d2[XZ] = lb * vgst;
        d2[YZ] = -lb * vgst * von1;
        d3[YYY] = 3.0 * betap * von1 * von2 - betap * vgst * von3;
        d3[XXZ] = lb;
        d3[YYZ] = lb * (von1 * von1 - vgst * von2);
        d3[XYY] = -betap * von2;
        d3[XYZ] = -lb * von1;
    } else {
        const double fxz = betap + lb * vds;
        d2[YY] = -betap * vds * von2;
        d2[ZZ] = 2.0 * lb * (vgst - vds) - betap;
        d2[XZ] = fxz;
        d2[YZ] = -fxz * von1;
        d3[YYY] = -betap * vds * von3;
        d3[ZZZ] = -3.0 * lb;
        d3[YYZ] = -fxz * von2;
        d3[XZZ] = 2.0 * lb;
        d3[YZZ] = -2.0 * lb * von1;
    }
    return r;
}

ErrorCode MOS1distoSetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos1Model *>(m);
        const double type = model->type;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos1Instance *>(i);
            MosDistoCoeffs &c = here->disto;
            const MosDistoBias bias = mos_disto_bias(model, here, ckt);
            const double vgs = bias.vgs, vbs = bias.vbs, vds = bias.vds, vgd = bias.vgd, vbd = bias.vbd;
            const double beta = here->tTransconductance * here->w / bias.leff;
            // In reverse mode the drain acts as the source: vgd and vbd replace vgs and vbs, and
            // vds changes sign, so the derivatives are in the swapped orientation. The mode passed
            // on below tells the store step which one applies.
            Mos1ChannelDerivs d = here->mode > 0 ? mos1_channel_derivs(vgs, vbs, vds, beta, model->lambda, here->tPhi,
                                                                       type * here->tVbi, model->gamma)
                                                 : mos1_channel_derivs(vgd, vbd, -vds, beta, model->lambda, here->tPhi,
                                                                       type * here->tVbi, model->gamma);
            const double vgst = d.vgst;
            mos_disto_store_channel(&c, type, here->mode, d.d2, d.d3);

            // the level-1 saturation voltage is the gate overdrive
            mos_disto_meyer(&c, type, here->mode, vgst, vgst, here->mode * vds, here->tPhi, bias.oxideCap);
        }
    }
    return OK;
}

ErrorCode MOS1disto(int mode, Model *models, SimCircuit *ckt)
{
    return mos_frame_disto<Mos1Instance>(mode, models, ckt, MOS1distoSetup);
}
