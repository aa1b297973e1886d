// Diode distortion: Taylor coefficients of the junction current and charge at the operating
// point, and the currents they inject at each product frequency.
#include <cmath>

#include "devices/semiconductor/devdisto.h"
#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/distoan.h"

// Expands the junction current and charge around the operating point to second and third order,
// then uses those coefficients to inject distortion currents. The setup mode must run first, while
// rhsOld holds the operating point, because it leaves the coefficients in each instance for the
// later product modes. Each product mode reads the lower-order responses across the junction, sums
// the current and charge contributions and adds them to the right-hand sides at the present omega.
ErrorCode DIOdistoSetup(Model *models, SimCircuit *ckt)
{
    const double third = 1.0 / 3.0;
    const double gmin = ckt->gmin;
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            // Measured from the internal anode, so the drop across the series resistance is left
            // out.
            const double vd = ckt->rhsOld[here->posPrimeNode] - ckt->rhsOld[i->nodes[1]];
            const double csat = here->tSatCur * here->area;
            const double vte = model->emissionCoeff * CKT_K_OVER_Q * here->temp;
            const double tBV = here->tBrkdwnV;
            const double tt = model->transitTime;

            if (vd >= -5.0 * vte) {
                const double evd = std::exp(vd / vte);
                const double gd = csat * evd / vte + gmin;
                // gmin is a linear conductance and adds no curvature, so it is taken out again.
                // For a junction current of 1 mA and vte = 0.025 V, gd - gmin is 0.04, id_x2 is
                // 0.8 and id_x3 about 10.7.
                here->id_x2 = 0.5 * (gd - gmin) / vte;
                here->id_x3 = here->id_x2 / vte * third;
                here->cdif_x2 = tt * here->id_x2;
                here->cdif_x3 = tt * here->id_x3;
            } else if (tBV != 0.0 && vd < -tBV) {
                // In breakdown the current is -csat * evrev; each derivative brings a factor
                // -1/vte, hence a negative square and a positive cubic term.
                const double evrev = std::exp(-(tBV + vd) / vte);
                here->id_x2 = -0.5 * csat * evrev / vte / vte;
                here->id_x3 = here->id_x2 / vte * (-third);
                here->cdif_x2 = 0.0;
                here->cdif_x3 = 0.0;
            } else {
                here->id_x2 = here->id_x3 = here->cdif_x2 = here->cdif_x3 = 0.0;
            }

            const double czero = here->tJctCap * here->area;
            const double vj = model->junctionPot;
            const double mj = model->gradingCoeff;
            if (czero == 0.0) {
                here->cjnc_x2 = here->cjnc_x3 = 0.0;
            } else if (vd < here->tDepCap) {
                const double arg = 1.0 - vd / vj;
                const double sarg = std::exp(-mj * std::log(arg));
                // These are C'/2 and C''/6 of the depletion capacitance. With czero = 1 pF, mj =
                // 0.5, vj = 1 and vd = -3, arg is 4, sarg 0.5 and cjnc_x2 0.03125 pF/V.
                here->cjnc_x2 = 0.5 * mj * czero * sarg / (vj * arg);
                here->cjnc_x3 = here->cjnc_x2 * (1.0 + mj) / (vj * arg) * third;
            } else {
                // From tDepCap up the capacitance is a straight line in vd, so the charge has no
                // cubic term.
                here->cjnc_x2 = 0.5 * mj * (czero / model->f2) / vj;
                here->cjnc_x3 = 0.0;
            }
        }
    }
    return OK;
}

ErrorCode DIOdisto(int mode, Model *models, SimCircuit *ckt)
{
    if (mode == DISTO_SETUP) return DIOdistoSetup(models, ckt);
    if (mode < DISTO_2F1 || mode > DISTO_2F1MINUSF2) return E_BADPARM;
    // without the first-order response there is nothing to inject
    const DistoJob *job = disto_running_job(ckt);
    if (!job) return OK;
    const double omega = ckt->omega;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const int prime = here->posPrimeNode, neg = i->nodes[1];
            const DistoInputs x = disto_inputs(job, mode, prime, neg);
            DistoPhasor current = disto_one_var(mode, here->id_x2, here->id_x3, x);
            const double k2 = here->cjnc_x2 + here->cdif_x2;
            const double k3 = here->cjnc_x3 + here->cdif_x3;
            // Each cubic charge term is a multiple of its quadratic one, so nothing is lost when
            // both quadratic terms are zero.
            if (k2 != 0.0) {
                const DistoPhasor q = disto_charge_current(omega, disto_one_var(mode, k2, k3, x));
                current.re += q.re;
                current.im += q.im;
            }
            // the current flows from the internal anode to the cathode
            disto_inject(ckt, prime, neg, current);
        }
    }
    return OK;
}
