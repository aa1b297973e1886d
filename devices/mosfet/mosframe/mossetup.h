// The temperature pass steps that the level MOSFET types share: the
// nominal-temperature terms of a model and, per instance, the adjusted surface
// potential, threshold, junction currents and capacitances, critical voltages
// and series conductances.
#pragma once
#include <cmath>

#include "devices/mosfet/mosframe/mosframe.h"
#include "kernel/feback.h"

inline constexpr double MOS_REFTEMP = 300.15;
inline constexpr double MOS_BOLTZ = 1.3806226e-23;
inline constexpr double MOS_CHARGE = 1.6021918e-19;

inline double mos_egfet(double t) { return 1.16 - (7.02e-4 * t * t) / (t + 1108.0); }

// A message with one name through the front end's callback.
inline void mos_report(int severity, const char *format, const void *name)
{
    const char *args[1] = {name ? static_cast<const char *>(name) : ""};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(severity, format, args);
}

// The instance's state slots and the defaults of what was not given; von and vdsat start at 0.
template <class I> void mos_frame_setup_defaults(I *here, int *states)
{
    Instance *i = &here->head;
    i->stateOffset = *states;
    *states += MOS_NUMSTATES;
    if (!(here->flags & MOS_G_PD)) here->drainPerimiter = 0.0;
    if (!(here->flags & MOS_G_PS)) here->sourcePerimiter = 0.0;
    if (!(here->flags & MOS_G_ICVBS)) here->icVBS = 0.0;
    if (!(here->flags & MOS_G_ICVDS)) here->icVDS = 0.0;
    if (!(here->flags & MOS_G_ICVGS)) here->icVGS = 0.0;
    here->von = 0.0;
    here->vdsat = 0.0;
    // a node equal to the external one is no internal node of an earlier set-up
    if (here->dNodePrime == i->nodes[0]) here->dNodePrime = 0;
    if (here->sNodePrime == i->nodes[2]) here->sNodePrime = 0;
}

// The instance temperature and geometry from the circuit where not given.
template <class I> void mos_frame_temp_defaults(I *here, const SimCircuit *ckt)
{
    if (!(here->flags & MOS_G_TEMP)) here->temp = ckt->temperature;
    if (!(here->flags & MOS_G_AD)) here->drainArea = ckt->defaultMosAD;
    if (!(here->flags & MOS_G_L)) here->l = ckt->defaultMosL;
    if (!(here->flags & MOS_G_AS)) here->sourceArea = ckt->defaultMosAS;
    if (!(here->flags & MOS_G_W)) here->w = ckt->defaultMosW;
}

struct MosNominal {
    double tnom, vtnom, fact1, egfet1, pbfact1;
};

inline MosNominal mos_nominal(double tnom)
{
    MosNominal n;
    n.tnom = tnom;
    n.fact1 = tnom / MOS_REFTEMP;
    n.vtnom = tnom * CKT_K_OVER_Q;
    n.egfet1 = mos_egfet(tnom);
    const double argnom = -n.egfet1 / (2.0 * MOS_BOLTZ * tnom) + 1.3454442398941469e20;
    n.pbfact1 = -2.0 * n.vtnom * (1.5 * std::log(n.fact1) + MOS_CHARGE * argnom);
    return n;
}

// Which of the level's model parameters were given.
struct MosTempGiven {
    bool cbd, cbs, cj, cjsw, rd, rs, rsh;
};

// Where level 3 parts from the others in the per-instance steps: its critical voltages take the
// model's saturation current, not the one at temperature; its junction polynomial takes the
// model's pb; and a given series resistance decides alone (zero is no resistor), as do zero squares.
struct MosTempRules {
    bool vcritAtModelIs;
    bool polynomialAtModelPb;
    bool givenResistanceDecides;
};

// The series conductance of one side from its resistance or the sheet resistance over its squares.
inline double mos_series_conductance(bool resGiven, double res, bool sheetGiven, double sheet, double squares,
                                     bool givenDecides)
{
    if (givenDecides) {
        if (resGiven) return res != 0.0 ? 1.0 / res : 0.0;
        if (sheetGiven && sheet != 0.0 && squares != 0.0) return 1.0 / (sheet * squares);
        return 0.0;
    }
    if (resGiven && res != 0.0) return 1.0 / res;
    if (sheetGiven && sheet != 0.0) return 1.0 / (sheet * squares);
    return 0.0;
}

// The per-instance steps at the instance's temperature; gives temp/tnom for the
// level's own scaling of its current factor.
template <class M, class I>
double mos_frame_temp_instance(const M *model, I *here, const MosNominal &nom, MosTempGiven given,
                               MosTempRules rules = {})
{
    const double p = model->type;
    const double tnom = nom.tnom, fact1 = nom.fact1, vtnom = nom.vtnom, egfet1 = nom.egfet1, pbfact1 = nom.pbfact1;
    const double mj = model->bulkJctBotGradingCoeff, mjsw = model->bulkJctSideGradingCoeff;
    const double pb = model->bulkJctPotential, fc = model->fwdCapDepCoeff;
    const double root2 = std::sqrt(2.0);
    const double T = here->temp;
    const double vt = T * CKT_K_OVER_Q;
    const double ratio = T / tnom;
    const double fact2 = T / MOS_REFTEMP;
    const double eg = mos_egfet(T);
    const double arg = -eg / (2.0 * MOS_BOLTZ * T) + 1.3454442398941469e20;
    const double pbfact = -2.0 * vt * (1.5 * std::log(fact2) + MOS_CHARGE * arg);
    const double phio = (model->phi - pbfact1) / fact1;
    here->tPhi = fact2 * phio + pbfact;
    here->tVbi = model->vt0 - p * model->gamma * std::sqrt(model->phi) + 0.5 * (egfet1 - eg) +
                 p * 0.5 * (here->tPhi - model->phi);
    here->tVto = here->tVbi + p * model->gamma * std::sqrt(here->tPhi);
    const double satFactor = std::exp(egfet1 / vtnom - eg / vt);
    here->tSatCur = model->jctSatCur * satFactor;
    here->tSatCurDens = model->jctSatCurDensity * satFactor;

    const double pbo = (pb - pbfact1) / fact1;
    const double gmaold = (pb - pbo) / pbo;
    double capfact = 1.0 / (1.0 + mj * (4e-4 * (tnom - MOS_REFTEMP) - gmaold));
    here->tCbd = model->capBD * capfact;
    here->tCbs = model->capBS * capfact;
    here->tCj = model->bulkCapFactor * capfact;
    capfact = 1.0 / (1.0 + mjsw * (4e-4 * (tnom - MOS_REFTEMP) - gmaold));
    here->tCjsw = model->sideWallCapFactor * capfact;
    here->tBulkPot = fact2 * pbo + pbfact;
    const double gmanew = (here->tBulkPot - pbo) / pbo;
    capfact = 1.0 + mj * (4e-4 * (T - MOS_REFTEMP) - gmanew);
    here->tCbd *= capfact;
    here->tCbs *= capfact;
    here->tCj *= capfact;
    here->tCjsw *= 1.0 + mjsw * (4e-4 * (T - MOS_REFTEMP) - gmanew);
    here->tDepCap = fc * here->tBulkPot;

    if (rules.vcritAtModelIs) {
        const double js = model->jctSatCurDensity;
        if (js == 0.0 || here->drainArea == 0.0 || here->sourceArea == 0.0) {
            here->sourceVcrit = here->drainVcrit = vt * std::log(vt / (root2 * model->jctSatCur));
        } else {
            here->drainVcrit = vt * std::log(vt / (here->drainArea * js * root2));
            here->sourceVcrit = vt * std::log(vt / (js * here->sourceArea * root2));
        }
    } else if (here->tSatCurDens == 0.0 || here->drainArea == 0.0 || here->sourceArea == 0.0) {
        here->sourceVcrit = here->drainVcrit = vt * std::log(vt / (root2 * here->tSatCur));
    } else {
        here->drainVcrit = vt * std::log(vt / (root2 * here->tSatCurDens * here->drainArea));
        here->sourceVcrit = vt * std::log(vt / (root2 * here->tSatCurDens * here->sourceArea));
    }

    // junction capacitances and the charge polynomial above the corner voltage
    const double a = 1.0 - fc;
    const double sarg = std::exp(-mj * std::log(a));
    const double sargsw = std::exp(-mjsw * std::log(a));
    auto junction = [&](bool capGiven, double cap, double area, double perim, double *c0, double *csw, double *f2,
                        double *f3, double *f4) {
        double czb = 0.0;
        if (capGiven)
            czb = cap;
        else if (given.cj)
            czb = here->tCj * area;
        const double czbsw = (given.cjsw) ? here->tCjsw * perim : 0.0;
        *c0 = czb;
        *csw = czbsw;
        *f2 = (czb * (1.0 - fc * (1.0 + mj)) * sarg + czbsw * (1.0 - fc * (1.0 + mjsw)) * sargsw) / a;
        const double depCap = here->tDepCap;
        if (rules.polynomialAtModelPb) {
            *f3 = (czb * mj * sarg + czbsw * mjsw * sargsw) / (a * pb);
            *f4 = czb * pb * (1.0 - a * sarg) / (1.0 - mj) + czbsw * pb * (1.0 - a * sargsw) / (1.0 - mjsw) -
                  *f3 / 2.0 * depCap * depCap - depCap * *f2;
        } else {
            *f3 = (czb * mj * sarg + czbsw * mjsw * sargsw) / (a * here->tBulkPot);
            *f4 = here->tBulkPot * (czb * (1.0 - a * sarg) / (1.0 - mj) + czbsw * (1.0 - a * sargsw) / (1.0 - mjsw)) -
                  *f3 / 2.0 * depCap * depCap - depCap * *f2;
        }
    };
    junction(given.cbd, here->tCbd, here->drainArea, here->drainPerimiter, &here->Cbd, &here->Cbdsw, &here->f2d,
             &here->f3d, &here->f4d);
    junction(given.cbs, here->tCbs, here->sourceArea, here->sourcePerimiter, &here->Cbs, &here->Cbssw, &here->f2s,
             &here->f3s, &here->f4s);

    here->drainConductance = mos_series_conductance(given.rd, model->drainResistance, given.rsh,
                                                    model->sheetResistance, here->drainSquares,
                                                    rules.givenResistanceDecides);
    here->sourceConductance = mos_series_conductance(given.rs, model->sourceResistance, given.rsh,
                                                     model->sheetResistance, here->sourceSquares,
                                                     rules.givenResistanceDecides);
    return ratio;
}

// Which process parameters of the threshold were given.
struct MosProcessGiven {
    bool phi, tpg, gamma, vto, nss;
};

// Surface potential, body factor and threshold from the substrate doping, each only where not
// given; the caller has checked that nsub exceeds the intrinsic density and set Cox.
template <class M> void mos_process_threshold(M *model, const MosNominal &nom, MosProcessGiven given)
{
    const double p = model->type, egfet1 = nom.egfet1;
    if (!given.phi) {
        model->phi = 2.0 * nom.vtnom * std::log(model->substrateDoping * 1e6 / 1.45e16);
        model->phi = std::fmax(0.1, model->phi);
    }
    const double fermis = p * 0.5 * model->phi;
    double wkfng = 3.2;
    if (!given.tpg) model->gateType = 1;
    if (model->gateType != 0) {
        const double fermig = p * model->gateType * 0.5 * egfet1;
        wkfng = 3.25 + 0.5 * egfet1 - fermig;
    }
    const double wkfngs = wkfng - (3.25 + 0.5 * egfet1 + fermis);
    if (!given.gamma)
        model->gamma = std::sqrt(3.3195592080504966e-23 * model->substrateDoping) / model->oxideCapFactor;
    if (!given.vto) {
        if (!given.nss) model->surfaceStateDensity = 0.0;
        const double vfb = wkfngs - model->surfaceStateDensity * 1e4 * MOS_CHARGE / model->oxideCapFactor;
        model->vt0 = vfb + p * (model->gamma * std::sqrt(model->phi) + model->phi);
    }
}
