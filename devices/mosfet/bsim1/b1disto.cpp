// BSIM1 distortion: the Taylor coefficients of the channel current, the three channel charges and
// the two junction currents at the operating point, and the currents each product drives.
#include <cmath>

#include "devices/mosfet/bsim1/b1func.h"
#include "devices/semiconductor/devdisto.h"
#include "kernel/distoan.h"

namespace {

// One group of 19 in block order, scaled to Taylor coefficients; the second order carries the
// channel type.
void store_group(double *c, const DistoDerivs &d, double type)
{
    // The factors are those of a Taylor series: 1/2 for a square, 1/6 for a cube, 1 for a mixed
    // product. For f = p^3 the third derivative is 6 and the stored coefficient is 1. The type
    // appears in second order alone because a p-channel current is type * f(type * v): order n
    // carries type to the power n + 1, which is 1 for odd n.
    const double g[19] = {d.d1_p,          d.d1_q,          d.d1_r,          d.d2_p2 * 0.5 * type,
                          d.d2_q2 * 0.5 * type, d.d2_r2 * 0.5 * type, d.d2_pq * type, d.d2_qr * type,
                          d.d2_pr * type,  d.d3_p3 / 6.0,   d.d3_q3 / 6.0,   d.d3_r3 / 6.0,
                          d.d3_p2r * 0.5,  d.d3_p2q * 0.5,  d.d3_q2r * 0.5,  d.d3_pq2 * 0.5,
                          d.d3_pr2 * 0.5,  d.d3_qr2 * 0.5,  d.d3_pqr};
    for (int k = 0; k < 19; k++) c[k] = g[k];
}

// Junction current coefficients at v with saturation current is.
void store_junction(double *c, double v, double is, double gmin, double type)
{
    double g2 = 0.0, g3 = 0.0, g;
    // At zero or reverse bias the junction is treated as a plain conductance, so its second and
    // third coefficients stay 0.
    if (v <= 0.0) {
        g = is / BSIM_VT + gmin;
    } else {
        g = is * std::exp(v / BSIM_VT) / BSIM_VT + gmin;
        // For an exponential each further derivative divides by BSIM_VT, so the series terms
        // follow from the conductance: 1/2 and then 1/6 of the derivatives. gmin is taken off
        // first because it is linear and adds no curvature.
        g2 = (g - gmin) / (2.0 * BSIM_VT);
        g3 = g2 / (3.0 * BSIM_VT);
    }
    c[0] = g;
    c[1] = g2 * type;
    c[2] = g3;
}

// The product of one group with the controlling responses x, y, z.
DistoPhasor group_product(int mode, const double *c, const DistoInputs &x, const DistoInputs &y,
                          const DistoInputs &z)
{
    // Slots 0 to 2 are left out: they are the linear part, which creates no distortion product.
    const double d[6] = {c[3], c[4], c[5], c[6], c[7], c[8]};
    // the kernels take x2y before x2z and xy2 before y2z
    const double t[10] = {c[9], c[10], c[11], c[13], c[12], c[15], c[14], c[16], c[17], c[18]};
    return disto_three_var(mode, d, t, x, y, z);
}

}  // namespace

ErrorCode B1distoSetup(Model *models, SimCircuit *ckt)
{
    // Node voltages come from the last solution, so the operating point must be solved before this
    // runs.
    const double *v = ckt->rhsOld;
    for (Model *m = models; m; m = m->next) {
        const B1Model *model = b1_model(m);
        const double type = model->type;
        const double js = (*model)[B1_MOD_JS];
        for (Instance *i = m->instances; i; i = i->next) {
            B1Instance *here = b1_inst(i);
            BsimInstance &b = here->b;
            // The floor of 1e-15 A keeps a saturation current even when the area or JS is zero.
            const double isd = std::fmax(js * b.drainArea, 1e-15), iss = std::fmax(js * b.sourceArea, 1e-15);
            const int sp = b.sNodePrime;
            // Multiplying by the type turns p-channel voltages into n-channel ones; they are
            // measured from the internal source node.
            const double vbs = type * (v[i->nodes[3]] - v[sp]);
            const double vgs = type * (v[i->nodes[1]] - v[sp]);
            const double vds = type * (v[b.dNodePrime] - v[sp]);
            b.mode = vds >= 0.0 ? 1 : -1;
            store_junction(here->disto + B1_DBS, vbs, iss, ckt->gmin, type);
            // The drain junction sees vbd = vbs - vds.
            store_junction(here->disto + B1_DBD, vbs - vds, isd, ckt->gmin, type);

            // Each variable carries its value and its derivatives, seeded by slot: 0 for vgs, 1
            // for vbs, 2 for vds. This order fixes the meaning of p, q and r in the stored groups.
            const Mos3Disto x = Mos3Disto::variable(vgs, 0), y = Mos3Disto::variable(vbs, 1),
                            z = Mos3Disto::variable(vds, 2);
            B1Funcs<Mos3Disto> f;
            if (b.mode > 0) {
                f = b1_functions(x, y, z, here, model);
            } else {
                // evaluated in the exchanged orientation; the chain rule follows from the algebra
                f = b1_functions(x - z, y - z, Mos3Disto(0.0) - z, here, model);
                // The exchanged evaluation returns the charge at the real source. The four charges
                // add up to zero, so the real drain holds minus the sum of the other three. f.qd
                // has to be replaced from its old value in this one step.
                f.qd = Mos3Disto(0.0) - (f.qd + f.qg + f.qb);
                f.id = Mos3Disto(0.0) - f.id;
            }
            store_group(here->disto + B1_DQG, f.qg.r, type);
            store_group(here->disto + B1_DQB, f.qb.r, type);
            store_group(here->disto + B1_DQD, f.qd.r, type);
            store_group(here->disto + B1_DID, f.id.r, type);
        }
    }
    return OK;
}

ErrorCode B1disto(int mode, Model *models, SimCircuit *ckt)
{
    if (mode == DISTO_SETUP) return B1distoSetup(models, ckt);
    // Relies on the product modes being numbered without gaps between these two limits.
    if (mode < DISTO_2F1 || mode > DISTO_2F1MINUSF2) return E_BADPARM;
    const DistoJob *job = disto_running_job(ckt);
    // Without a running distortion job there are no responses to multiply, so nothing is injected.
    if (!job) return OK;
    const double omega = ckt->omega;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            const B1Instance *here = b1_inst(i);
            const int g = i->nodes[1], b = i->nodes[3], dp = here->b.dNodePrime, sp = here->b.sNodePrime;
            // The controlling responses are taken in the order gate, bulk, drain, each against the
            // internal source, to match the order of the stored coefficients.
            const DistoInputs x = disto_inputs(job, mode, g, sp);
            const DistoInputs y = disto_inputs(job, mode, b, sp);
            const DistoInputs z = disto_inputs(job, mode, dp, sp);
            const double *c = here->disto;
            // The channel current flows between the internal drain and source and needs no
            // frequency factor, unlike the charges below.
            disto_inject(ckt, dp, sp, group_product(mode, c + B1_DID, x, y, z));
            const int chargeNode[3] = {g, b, dp};
            const int chargeGroup[3] = {B1_DQG, B1_DQB, B1_DQD};
            // Every charge current returns through the internal source, so the source charge is
            // covered without a coefficient group of its own.
            for (int k = 0; k < 3; k++)
                disto_inject(ckt, chargeNode[k], sp,
                             disto_charge_current(omega, group_product(mode, c + chargeGroup[k], x, y, z)));
            disto_inject(ckt, b, sp, disto_one_var(mode, c[B1_DBS + 1], c[B1_DBS + 2], y));
            // The drain junction is controlled by bulk minus drain, which is none of x, y and z,
            // so its response is fetched separately.
            disto_inject(ckt, b, dp, disto_one_var(mode, c[B1_DBD + 1], c[B1_DBD + 2], disto_inputs(job, mode, b, dp)));
        }
    }
    return OK;
}
