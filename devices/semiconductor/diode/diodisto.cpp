// Diode distortion: Taylor coefficients of the junction current and charge at the operating
// point, and the currents they inject at each product frequency.
#include <cmath>

#include "devices/semiconductor/diode/diodefs.h"
#include "kernel/distoan.h"
#include "kernel/distokernels.h"

ErrorCode DIOdistoSetup(Model *models, SimCircuit *ckt)
{
    const double third = 1.0 / 3.0;
    const double gmin = ckt->gmin;
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<DIOmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const double vd = ckt->rhsOld[here->posPrimeNode] - ckt->rhsOld[i->nodes[1]];
            const double csat = here->tSatCur * here->area;
            const double vte = model->emissionCoeff * CKT_K_OVER_Q * here->temp;
            const double tBV = here->tBrkdwnV;
            const double tt = model->transitTime;

            if (vd >= -5.0 * vte) {
                const double evd = std::exp(vd / vte);
                const double gd = csat * evd / vte + gmin;
                here->id_x2 = 0.5 * (gd - gmin) / vte;
                here->id_x3 = here->id_x2 / vte * third;
                here->cdif_x2 = tt * here->id_x2;
                here->cdif_x3 = tt * here->id_x3;
            } else if (tBV != 0.0 && vd < -tBV) {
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
                here->cjnc_x2 = 0.5 * mj * czero * sarg / (vj * arg);
                here->cjnc_x3 = here->cjnc_x2 * (1.0 + mj) / (vj * arg) * third;
            } else {
                here->cjnc_x2 = 0.5 * mj * (czero / model->f2) / vj;
                here->cjnc_x3 = 0.0;
            }
        }
    }
    return OK;
}

namespace {

struct Phasor {
    double re, im;
};

Phasor at(const double *re, const double *im, int pos, int neg)
{
    return {re[pos] - re[neg], im[pos] - im[neg]};
}

// One product term of a single controlling variable: the coefficients c2, c3 with the phasors.
Phasor product(int mode, double c2, double c3, Phasor x, Phasor x2, Phasor y, Phasor x12)
{
    switch (mode) {
    case DISTO_2F1:
        return {disto1_2f1_re(c2, x.re, x.im), disto1_2f1_im(c2, x.re, x.im)};
    case DISTO_3F1:
        return {disto1_3f1_re(c2, c3, x.re, x.im, x2.re, x2.im), disto1_3f1_im(c2, c3, x.re, x.im, x2.re, x2.im)};
    case DISTO_F1PLUSF2:
        return {disto1_f12_re(c2, x.re, x.im, y.re, y.im), disto1_f12_im(c2, x.re, x.im, y.re, y.im)};
    case DISTO_F1MINUSF2:
        return {disto1_f12_re(c2, x.re, x.im, y.re, -y.im), disto1_f12_im(c2, x.re, x.im, y.re, -y.im)};
    default:  // DISTO_2F1MINUSF2
        return {disto1_2f12_re(c2, c3, x.re, x.im, y.re, -y.im, x2.re, x2.im, x12.re, x12.im),
                disto1_2f12_im(c2, c3, x.re, x.im, y.re, -y.im, x2.re, x2.im, x12.re, x12.im)};
    }
}

}  // namespace

ErrorCode DIOdisto(int mode, Model *models, SimCircuit *ckt)
{
    if (mode == DISTO_SETUP) return DIOdistoSetup(models, ckt);
    if (mode < DISTO_2F1 || mode > DISTO_2F1MINUSF2) return E_BADPARM;
    const auto *job = reinterpret_cast<const DistoJob *>(ckt->curJob);
    // without the first-order response there is nothing to inject
    if (!job || job->head.type != AN_DISTO || !job->f1Re || !job->f1Im) return OK;
    const double omega = ckt->omega;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<DIOinstance *>(i);
            const int prime = here->posPrimeNode, neg = i->nodes[1];
            const bool needF2 = mode >= DISTO_F1PLUSF2;
            const Phasor zero = {0.0, 0.0};
            const Phasor x = at(job->f1Re, job->f1Im, prime, neg);
            const Phasor x2 = (mode == DISTO_3F1 || mode == DISTO_2F1MINUSF2) && job->twoF1Re
                                  ? at(job->twoF1Re, job->twoF1Im, prime, neg)
                                  : zero;
            const Phasor y = needF2 && job->f2Re ? at(job->f2Re, job->f2Im, prime, neg) : zero;
            const Phasor x12 = mode == DISTO_2F1MINUSF2 && job->diffRe ? at(job->diffRe, job->diffIm, prime, neg) : zero;

            Phasor current = product(mode, here->id_x2, here->id_x3, x, x2, y, x12);
            const double k2 = here->cjnc_x2 + here->cdif_x2;
            const double k3 = here->cjnc_x3 + here->cdif_x3;
            if (k2 != 0.0) {
                const Phasor q = product(mode, k2, k3, x, x2, y, x12);
                current.re -= omega * q.im;
                current.im += omega * q.re;
            }
            // the current flows from the internal anode to the cathode
            ckt->rhs[prime] -= current.re;
            ckt->irhs[prime] -= current.im;
            ckt->rhs[neg] += current.re;
            ckt->irhs[neg] += current.im;
        }
    }
    return OK;
}
