// Level-1 MOSFET set-up (model defaults, internal nodes, state slots, matrix cells) and the
// temperature pass that turns model parameters into the instance's temperature-adjusted values.
#include <cmath>

#include "devices/mosfet/mos1/mos1defs.h"
#include "kernel/feback.h"

ErrorCode MOS1setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos1Model *>(m);
        if (!(model->given & MOS1_MG_TYPE)) model->type = 1;
        struct Default {
            uint32_t bit;
            double *field;
            double value;
        };
        const Default defaults[] = {
            {MOS1_MG_LD, &model->latDiff, 0.0},
            {MOS1_MG_JS, &model->jctSatCurDensity, 0.0},
            {MOS1_MG_IS, &model->jctSatCur, 1e-14},
            {MOS1_MG_KP, &model->transconductance, 2e-5},
            {MOS1_MG_CGSO, &model->gateSourceOverlapCapFactor, 0.0},
            {MOS1_MG_CGDO, &model->gateDrainOverlapCapFactor, 0.0},
            {MOS1_MG_CGBO, &model->gateBulkOverlapCapFactor, 0.0},
            {MOS1_MG_VTO, &model->vt0, 0.0},
            {MOS1_MG_CJ, &model->bulkCapFactor, 0.0},
            {MOS1_MG_CJSW, &model->sideWallCapFactor, 0.0},
            {MOS1_MG_PB, &model->bulkJctPotential, 0.8},
            {MOS1_MG_MJ, &model->bulkJctBotGradingCoeff, 0.5},
            {MOS1_MG_MJSW, &model->bulkJctSideGradingCoeff, 0.5},
            {MOS1_MG_FC, &model->fwdCapDepCoeff, 0.5},
            {MOS1_MG_PHI, &model->phi, 0.6},
            {MOS1_MG_GAMMA, &model->gamma, 0.0},
            {MOS1_MG_LAMBDA, &model->lambda, 0.0},
            {MOS1_MG_KF, &model->fNcoef, 0.0},
            {MOS1_MG_AF, &model->fNexp, 1.0},
        };
        for (const Default &d : defaults)
            if (!(model->given & d.bit)) *d.field = d.value;

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos1Instance *>(i);
            i->stateOffset = *states;
            *states += MOS_NUMSTATES;
            if (!(here->flags & MOS_G_PD)) here->drainPerimiter = 0.0;
            if (!(here->flags & MOS_G_PS)) here->sourcePerimiter = 0.0;
            if (!(here->flags & MOS_G_ICVBS)) here->icVBS = 0.0;
            if (!(here->flags & MOS_G_ICVDS)) here->icVDS = 0.0;
            if (!(here->flags & MOS_G_ICVGS)) here->icVGS = 0.0;
            here->von = 0.0;
            here->vdsat = 0.0;
            if (!(here->flags & MOS_G_NRD) || here->drainSquares == 0.0) here->drainSquares = 1.0;
            if (!(here->flags & MOS_G_NRS) || here->sourceSquares == 0.0) here->sourceSquares = 1.0;
            // a node equal to the external one is no internal node of an earlier set-up
            if (here->dNodePrime == i->nodes[0]) here->dNodePrime = 0;
            if (here->sNodePrime == i->nodes[2]) here->sNodePrime = 0;
            const bool drainRes = model->drainResistance != 0.0 ||
                                  (model->sheetResistance != 0.0 && here->drainSquares != 0.0);
            const bool sourceRes = model->sourceResistance != 0.0 ||
                                   (model->sheetResistance != 0.0 && here->sourceSquares != 0.0);
            ErrorCode err = mos_frame_setup_instance(matrix, ckt, here, drainRes, sourceRes, "drain", "source");
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode MOS1unsetup(Model *models, SimCircuit *ckt) { return mos_frame_unsetup<Mos1Instance>(models, ckt); }

static void report(int severity, const char *format, void *name)
{
    const char *args[1] = {name ? static_cast<const char *>(name) : ""};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(severity, format, args);
}

static constexpr double REFTEMP = 300.15;
static constexpr double BOLTZ = 1.3806226e-23;
static constexpr double CHARGE = 1.6021918e-19;

static double egfet(double t) { return 1.16 - (7.02e-4 * t * t) / (t + 1108.0); }

ErrorCode MOS1temp(Model *models, SimCircuit *ckt)
{
    const double root2 = std::sqrt(2.0);
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos1Model *>(m);
        const double p = model->type;
        if (!(model->given & MOS1_MG_TNOM)) model->tnom = ckt->nominalTemp;
        const double tnom = model->tnom;
        const double fact1 = tnom / REFTEMP;
        const double vtnom = tnom * CKT_K_OVER_Q;
        const double egfet1 = egfet(tnom);
        const double argnom = -egfet1 / (2.0 * BOLTZ * tnom) + 1.3454442398941469e20;
        const double pbfact1 = -2.0 * vtnom * (1.5 * std::log(fact1) + CHARGE * argnom);

        if ((model->given & MOS1_MG_TOX) && model->oxideThickness != 0.0) {
            model->oxideCapFactor = 3.45314379969e-11 / model->oxideThickness;
            if (!(model->given & MOS1_MG_KP)) {
                if (!(model->given & MOS1_MG_U0)) model->surfaceMobility = 600.0;
                model->transconductance = model->surfaceMobility * model->oxideCapFactor * 1e-4;
            }
            if (model->given & MOS1_MG_NSUB) {
                if (model->substrateDoping * 1e6 > 1.45e16) {
                    if (!(model->given & MOS1_MG_PHI)) {
                        model->phi = 2.0 * vtnom * std::log(model->substrateDoping * 1e6 / 1.45e16);
                        model->phi = std::fmax(0.1, model->phi);
                    }
                    const double fermis = p * 0.5 * model->phi;
                    double wkfng = 3.2;
                    if (!(model->given & MOS1_MG_TPG)) model->gateType = 1;
                    if (model->gateType != 0) {
                        const double fermig = p * model->gateType * 0.5 * egfet1;
                        wkfng = 3.25 + 0.5 * egfet1 - fermig;
                    }
                    const double wkfngs = wkfng - (3.25 + 0.5 * egfet1 + fermis);
                    if (!(model->given & MOS1_MG_GAMMA))
                        model->gamma = std::sqrt(3.3195592080504966e-23 * model->substrateDoping) /
                                       model->oxideCapFactor;
                    if (!(model->given & MOS1_MG_VTO)) {
                        if (!(model->given & MOS1_MG_NSS)) model->surfaceStateDensity = 0.0;
                        const double vfb =
                            wkfngs - model->surfaceStateDensity * 1e4 * CHARGE / model->oxideCapFactor;
                        model->vt0 = vfb + p * (model->gamma * std::sqrt(model->phi) + model->phi);
                    }
                } else {
                    model->substrateDoping = 0.0;
                    report(ERR_FATAL, "%s: Nsub < Ni", m->name);
                    return E_BADPARM;
                }
            }
        } else {
            model->oxideCapFactor = 0.0;
        }

        const double mj = model->bulkJctBotGradingCoeff, mjsw = model->bulkJctSideGradingCoeff;
        const double pb = model->bulkJctPotential, fc = model->fwdCapDepCoeff;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos1Instance *>(i);
            if (!(here->flags & MOS_G_TEMP)) here->temp = ckt->temperature;
            const double T = here->temp;
            const double vt = T * CKT_K_OVER_Q;
            const double ratio = T / tnom;
            const double fact2 = T / REFTEMP;
            const double eg = egfet(T);
            const double arg = -eg / (2.0 * BOLTZ * T) + 1.3454442398941469e20;
            const double pbfact = -2.0 * vt * (1.5 * std::log(fact2) + CHARGE * arg);

            if (!(here->flags & MOS_G_AD)) here->drainArea = ckt->defaultMosAD;
            if (!(here->flags & MOS_G_L)) here->l = ckt->defaultMosL;
            if (!(here->flags & MOS_G_AS)) here->sourceArea = ckt->defaultMosAS;
            if (!(here->flags & MOS_G_W)) here->w = ckt->defaultMosW;
            if (here->l - 2.0 * model->latDiff <= 0.0)
                report(ERR_WARNING, "%s: effective channel length less than zero", m->name);

            const double ratio4 = ratio * std::sqrt(ratio);
            here->tTransconductance = model->transconductance / ratio4;
            here->tSurfMob = model->surfaceMobility / ratio4;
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
            double capfact = 1.0 / (1.0 + mj * (4e-4 * (tnom - REFTEMP) - gmaold));
            here->tCbd = model->capBD * capfact;
            here->tCbs = model->capBS * capfact;
            here->tCj = model->bulkCapFactor * capfact;
            capfact = 1.0 / (1.0 + mjsw * (4e-4 * (tnom - REFTEMP) - gmaold));
            here->tCjsw = model->sideWallCapFactor * capfact;
            here->tBulkPot = fact2 * pbo + pbfact;
            const double gmanew = (here->tBulkPot - pbo) / pbo;
            capfact = 1.0 + mj * (4e-4 * (T - REFTEMP) - gmanew);
            here->tCbd *= capfact;
            here->tCbs *= capfact;
            here->tCj *= capfact;
            here->tCjsw *= 1.0 + mjsw * (4e-4 * (T - REFTEMP) - gmanew);
            here->tDepCap = fc * here->tBulkPot;

            if (here->tSatCurDens == 0.0 || here->drainArea == 0.0 || here->sourceArea == 0.0) {
                here->sourceVcrit = here->drainVcrit = vt * std::log(vt / (root2 * here->tSatCur));
            } else {
                here->drainVcrit = vt * std::log(vt / (root2 * here->tSatCurDens * here->drainArea));
                here->sourceVcrit = vt * std::log(vt / (root2 * here->tSatCurDens * here->sourceArea));
            }

            // junction capacitances and the charge polynomial above the corner voltage
            const double a = 1.0 - fc;
            const double sarg = std::exp(-mj * std::log(a));
            const double sargsw = std::exp(-mjsw * std::log(a));
            auto junction = [&](bool capGiven, double cap, double area, double perim, double *c0, double *csw,
                                double *f2, double *f3, double *f4) {
                double czb = 0.0;
                if (capGiven)
                    czb = cap;
                else if (model->given & MOS1_MG_CJ)
                    czb = here->tCj * area;
                const double czbsw = (model->given & MOS1_MG_CJSW) ? here->tCjsw * perim : 0.0;
                *c0 = czb;
                *csw = czbsw;
                *f2 = (czb * (1.0 - fc * (1.0 + mj)) * sarg + czbsw * (1.0 - fc * (1.0 + mjsw)) * sargsw) / a;
                *f3 = (czb * mj * sarg + czbsw * mjsw * sargsw) / (a * here->tBulkPot);
                *f4 = here->tBulkPot * (czb * (1.0 - a * sarg) / (1.0 - mj) + czbsw * (1.0 - a * sargsw) / (1.0 - mjsw)) -
                      *f3 / 2.0 * here->tDepCap * here->tDepCap - here->tDepCap * *f2;
            };
            junction(model->given & MOS1_MG_CBD, here->tCbd, here->drainArea, here->drainPerimiter, &here->Cbd,
                     &here->Cbdsw, &here->f2d, &here->f3d, &here->f4d);
            junction(model->given & MOS1_MG_CBS, here->tCbs, here->sourceArea, here->sourcePerimiter, &here->Cbs,
                     &here->Cbssw, &here->f2s, &here->f3s, &here->f4s);

            if ((model->given & MOS1_MG_RD) && model->drainResistance != 0.0)
                here->drainConductance = 1.0 / model->drainResistance;
            else if ((model->given & MOS1_MG_RSH) && model->sheetResistance != 0.0)
                here->drainConductance = 1.0 / (model->sheetResistance * here->drainSquares);
            else
                here->drainConductance = 0.0;
            if ((model->given & MOS1_MG_RS) && model->sourceResistance != 0.0)
                here->sourceConductance = 1.0 / model->sourceResistance;
            else if ((model->given & MOS1_MG_RSH) && model->sheetResistance != 0.0)
                here->sourceConductance = 1.0 / (model->sheetResistance * here->sourceSquares);
            else
                here->sourceConductance = 0.0;
        }
    }
    return OK;
}
