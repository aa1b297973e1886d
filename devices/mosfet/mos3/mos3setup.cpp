// Level-3 MOSFET set-up (model defaults, internal nodes, state slots, matrix cells) and the
// temperature pass that turns model parameters into the instance's temperature-adjusted values.
#include <cmath>

#include "devices/mosfet/mos3/mos3defs.h"
#include "kernel/feback.h"

ErrorCode MOS3setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos3Model *>(m);
        if (!(model->given & MOS3_MG_TYPE)) model->type = 1;
        struct Default {
            uint32_t *word;
            uint32_t bit;
            double *field;
            double value;
        };
        uint32_t *g1 = &model->given, *g2 = &model->given2;
        const Default defaults[] = {
            {g1, MOS3_MG_LD, &model->latDiff, 0.0},
            {g1, MOS3_MG_JS, &model->jctSatCurDensity, 0.0},
            {g1, MOS3_MG_IS, &model->jctSatCur, 1e-14},
            {g1, MOS3_MG_RD, &model->drainResistance, 0.0},
            {g1, MOS3_MG_RS, &model->sourceResistance, 0.0},
            {g1, MOS3_MG_RSH, &model->sheetResistance, 0.0},
            {g1, MOS3_MG_KP, &model->transconductance, 2e-5},
            {g1, MOS3_MG_CGSO, &model->gateSourceOverlapCapFactor, 0.0},
            {g1, MOS3_MG_CGDO, &model->gateDrainOverlapCapFactor, 0.0},
            {g1, MOS3_MG_CGBO, &model->gateBulkOverlapCapFactor, 0.0},
            {g1, MOS3_MG_VTO, &model->vt0, 0.0},
            {g1, MOS3_MG_CBD, &model->capBD, 0.0},
            {g1, MOS3_MG_CBS, &model->capBS, 0.0},
            {g1, MOS3_MG_CJ, &model->bulkCapFactor, 0.0},
            {g1, MOS3_MG_CJSW, &model->sideWallCapFactor, 0.0},
            {g1, MOS3_MG_PB, &model->bulkJctPotential, 0.8},
            {g1, MOS3_MG_MJ, &model->bulkJctBotGradingCoeff, 0.5},
            {g1, MOS3_MG_MJSW, &model->bulkJctSideGradingCoeff, 0.33},
            {g1, MOS3_MG_FC, &model->fwdCapDepCoeff, 0.5},
            {g1, MOS3_MG_PHI, &model->phi, 0.6},
            {g1, MOS3_MG_GAMMA, &model->gamma, 0.0},
            {g1, MOS3_MG_DELTA, &model->delta, 0.0},
            {g1, MOS3_MG_XJ, &model->junctionDepth, 0.0},
            {g1, MOS3_MG_NFS, &model->fastSurfaceStateDensity, 0.0},
            {g1, MOS3_MG_ETA, &model->eta, 0.0},
            {g1, MOS3_MG_THETA, &model->theta, 0.0},
            {g1, MOS3_MG_TOX, &model->oxideThickness, 1e-7},
            {g2, MOS3_MG2_VMAX, &model->maxDriftVel, 0.0},
            {g2, MOS3_MG2_KAPPA, &model->kappa, 0.2},
            {g2, MOS3_MG2_KF, &model->fNcoef, 0.0},
            {g2, MOS3_MG2_AF, &model->fNexp, 1.0},
        };
        for (const Default &d : defaults)
            if (!(*d.word & d.bit)) *d.field = d.value;

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos3Instance *>(i);
            i->stateOffset = *states;
            *states += MOS_NUMSTATES;
            if (!(here->flags & MOS_G_AD)) here->drainArea = ckt->defaultMosAD;
            if (!(here->flags & MOS_G_PD)) here->drainPerimiter = 0.0;
            if (!(here->flags & MOS_G_PS)) here->sourcePerimiter = 0.0;
            if (!(here->flags & MOS_G_ICVBS)) here->icVBS = 0.0;
            if (!(here->flags & MOS_G_ICVDS)) here->icVDS = 0.0;
            if (!(here->flags & MOS_G_ICVGS)) here->icVGS = 0.0;
            if (!(here->flags & MOS_G_NRD)) here->drainSquares = 1.0;
            if (!(here->flags & MOS_G_NRS)) here->sourceSquares = 1.0;
            here->von = 0.0;
            here->vdsat = 0.0;
            here->mode = 1;
            // a node equal to the external one is no internal node of an earlier set-up
            if (here->dNodePrime == i->nodes[0]) here->dNodePrime = 0;
            if (here->sNodePrime == i->nodes[2]) here->sNodePrime = 0;
            const bool drainRes = model->drainResistance != 0.0 ||
                                  (model->sheetResistance != 0.0 && here->drainSquares != 0.0);
            const bool sourceRes = model->sourceResistance != 0.0 ||
                                   (model->sheetResistance != 0.0 && here->sourceSquares != 0.0);
            ErrorCode err = mos_frame_setup_instance(matrix, ckt, here, drainRes, sourceRes, "internal#drain",
                                                     "internal#source");
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode MOS3unsetup(Model *models, SimCircuit *ckt) { return mos_frame_unsetup<Mos3Instance>(models, ckt); }

static ErrorCode fatal(const char *format, void *name)
{
    const char *args[1] = {name ? static_cast<const char *>(name) : ""};
    if (ckt_front_end && ckt_front_end->OUTerror) ckt_front_end->OUTerror(ERR_FATAL, format, args);
    return E_BADPARM;
}

static constexpr double REFTEMP = 300.15;
static constexpr double BOLTZ = 1.3806226e-23;
static constexpr double CHARGE = 1.6021918e-19;

static double egfet(double t) { return 1.16 - (7.02e-4 * t * t) / (t + 1108.0); }

// The series conductance of one side: the given resistance, else the sheet resistance over its squares.
static double series_conductance(bool resGiven, double res, bool sheetGiven, double sheet, double squares)
{
    if (resGiven) return res != 0.0 ? 1.0 / res : 0.0;
    if (sheetGiven && sheet != 0.0 && squares != 0.0) return 1.0 / (sheet * squares);
    return 0.0;
}

ErrorCode MOS3temp(Model *models, SimCircuit *ckt)
{
    const double root2 = std::sqrt(2.0);
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos3Model *>(m);
        const double p = model->type;
        if (!(model->given2 & MOS3_MG2_TNOM)) model->tnom = ckt->nominalTemp;
        const double tnom = model->tnom;
        const double fact1 = tnom / REFTEMP;
        const double vtnom = tnom * CKT_K_OVER_Q;
        const double egfet1 = egfet(tnom);
        const double argnom = -egfet1 / (2.0 * BOLTZ * tnom) + 1.3454442398941469e20;
        const double pbfact1 = -2.0 * vtnom * (1.5 * std::log(fact1) + CHARGE * argnom);

        // an oxide of no thickness would make every oxide term unbounded
        if (!(model->oxideThickness > 0.0)) return fatal("%s: oxide thickness tox must be positive", m->name);
        model->oxideCapFactor = 3.45314379969e-11 / model->oxideThickness;
        if (!(model->given & MOS3_MG_U0)) model->surfaceMobility = 600.0;
        if (!(model->given & MOS3_MG_KP))
            model->transconductance = model->surfaceMobility * model->oxideCapFactor * 1e-4;

        if (model->given & MOS3_MG_NSUB) {
            if (model->substrateDoping * 1e6 <= 1.45e16) {
                model->substrateDoping = 0.0;
                return fatal("%s: Nsub < Ni ", m->name);
            }
            if (!(model->given & MOS3_MG_PHI))
                model->phi = std::fmax(0.1, 2.0 * vtnom * std::log(model->substrateDoping * 1e6 / 1.45e16));
            const double fermis = p * 0.5 * model->phi;
            if (!(model->given & MOS3_MG_TPG)) model->gateType = 1;
            double wkfng = 3.2;
            if (model->gateType != 0) {
                const double fermig = p * model->gateType * 0.5 * egfet1;
                wkfng = 3.25 + 0.5 * egfet1 - fermig;
            }
            const double wkfngs = wkfng - (3.25 + 0.5 * egfet1 + fermis);
            if (!(model->given & MOS3_MG_GAMMA))
                model->gamma = std::sqrt(3.3195592080504966e-23 * model->substrateDoping) / model->oxideCapFactor;
            if (!(model->given & MOS3_MG_VTO)) {
                if (!(model->given & MOS3_MG_NSS)) model->surfaceStateDensity = 0.0;
                const double vfb =
                    wkfngs - model->surfaceStateDensity * 1.6021918000000002e-15 / model->oxideCapFactor;
                model->vt0 = vfb + p * (model->gamma * std::sqrt(model->phi) + model->phi);
            }
            model->alpha = 2.0718862798139998e-10 / (model->substrateDoping * 1.6021918000000002e-13);
            model->coeffDepLayWidth = std::sqrt(model->alpha);
        }
        model->narrowFactor = model->delta * 1.627255678934287e-10 / model->oxideCapFactor;

        const double mj = model->bulkJctBotGradingCoeff, mjsw = model->bulkJctSideGradingCoeff;
        const double pb = model->bulkJctPotential, fc = model->fwdCapDepCoeff;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos3Instance *>(i);
            if (!(here->flags & MOS_G_TEMP)) here->temp = ckt->temperature;
            const double T = here->temp;
            const double vt = T * CKT_K_OVER_Q;
            const double ratio = T / tnom;
            const double fact2 = T / REFTEMP;
            const double eg = egfet(T);
            const double argt = -eg / (2.0 * BOLTZ * T) + 1.3454442398941469e20;
            const double pbfact = -2.0 * vt * (1.5 * std::log(fact2) + CHARGE * argt);

            if (!(here->flags & MOS_G_L)) here->l = ckt->defaultMosL;
            if (!(here->flags & MOS_G_AS)) here->sourceArea = ckt->defaultMosAS;
            if (!(here->flags & MOS_G_W)) here->w = ckt->defaultMosW;
            here->drainConductance =
                series_conductance(model->given & MOS3_MG_RD, model->drainResistance, model->given & MOS3_MG_RSH,
                                   model->sheetResistance, here->drainSquares);
            here->sourceConductance =
                series_conductance(model->given & MOS3_MG_RS, model->sourceResistance, model->given & MOS3_MG_RSH,
                                   model->sheetResistance, here->sourceSquares);
            if (here->l - 2.0 * model->latDiff <= 0.0)
                return fatal("%s: effective channel length less than zero", i->name);
            // the narrow-width term divides by w
            if (!(here->w > 0.0)) return fatal("%s: channel width w must be positive", i->name);

            const double ratio4 = ratio * std::sqrt(ratio);
            here->tTransconductance = model->transconductance / ratio4;
            here->tSurfMob = model->surfaceMobility / ratio4;
            const double phio = (model->phi - pbfact1) / fact1;
            here->tPhi = fact2 * phio + pbfact;
            here->tVbi = model->vt0 - p * model->gamma * std::sqrt(model->phi) + 0.5 * (egfet1 - eg) +
                         p * 0.5 * (here->tPhi - model->phi);
            here->tVto = here->tVbi + p * model->gamma * std::sqrt(here->tPhi);
            const double satFactor = std::exp(-eg / vt + egfet1 / vtnom);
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

            // level 3 takes the model's is here, not the one at temperature
            if (model->jctSatCurDensity == 0.0 || here->drainArea == 0.0 || here->sourceArea == 0.0) {
                here->sourceVcrit = here->drainVcrit = vt * std::log(vt / (root2 * model->jctSatCur));
            } else {
                here->drainVcrit = vt * std::log(vt / (here->drainArea * model->jctSatCurDensity * root2));
                here->sourceVcrit = vt * std::log(vt / (model->jctSatCurDensity * here->sourceArea * root2));
            }

            // junction capacitances and the charge polynomial above the corner voltage; level 3
            // takes the model's pb here, not the one at temperature
            const double a = 1.0 - fc;
            const double sarg = std::exp(-mj * std::log(a));
            const double sargsw = std::exp(-mjsw * std::log(a));
            auto junction = [&](bool capGiven, double cap, double area, double perim, double *c0, double *csw,
                                double *f2, double *f3, double *f4) {
                double czb = 0.0;
                if (capGiven)
                    czb = cap;
                else if (model->given & MOS3_MG_CJ)
                    czb = here->tCj * area;
                const double czbsw = (model->given & MOS3_MG_CJSW) ? here->tCjsw * perim : 0.0;
                *c0 = czb;
                *csw = czbsw;
                *f2 = (czb * (1.0 - fc * (1.0 + mj)) * sarg + czbsw * (1.0 - fc * (1.0 + mjsw)) * sargsw) / a;
                *f3 = (czb * mj * sarg + czbsw * mjsw * sargsw) / (a * pb);
                *f4 = czb * pb * (1.0 - a * sarg) / (1.0 - mj) + czbsw * pb * (1.0 - a * sargsw) / (1.0 - mjsw) -
                      *f3 / 2.0 * here->tDepCap * here->tDepCap - here->tDepCap * *f2;
            };
            junction(model->given & MOS3_MG_CBD, here->tCbd, here->drainArea, here->drainPerimiter, &here->Cbd,
                     &here->Cbdsw, &here->f2d, &here->f3d, &here->f4d);
            junction(model->given & MOS3_MG_CBS, here->tCbs, here->sourceArea, here->sourcePerimiter, &here->Cbs,
                     &here->Cbssw, &here->f2s, &here->f3s, &here->f4s);
        }
    }
    return OK;
}
