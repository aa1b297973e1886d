// Level-3 MOSFET set-up (model defaults, internal nodes, state slots, matrix cells) and the
// temperature pass that turns model parameters into the instance's temperature-adjusted values.
#include <cmath>

#include "devices/mosfet/mos3/mos3defs.h"
#include "devices/mosfet/mosframe/mossetup.h"

// Prepares level-3 devices in two passes. MOS3setup fills in missing model values, decides which
// internal nodes an instance needs and has the frame create them; MOS3temp then derives oxide,
// threshold and temperature-adjusted values. Setup must come first, because the temperature pass
// reads fields that setup defaults, such as the oxide thickness and channel type. Neither pass
// raises a given bit for a value it fills in, so a repeated run still knows what the user set and
// recomputes the rest.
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
        // Some entries are provisional: MOS3temp replaces an ungiven kp, and with nsub given also
        // an ungiven phi, gamma and vto. The defaults of u0, nss, tpg and tnom are absent because
        // that pass supplies them.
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
            mos_frame_setup_defaults(here, states);
            // the drain area is defaulted here, the rest of the geometry by the temperature pass
            if (!(here->flags & MOS_G_AD)) here->drainArea = ckt->defaultMosAD;
            // The squares must be settled before the resistance tests below. With rsh = 50 and no
            // nrd, the one default square gives the drain a series resistance; nrd = 0 with rd = 0
            // gives none.
            if (!(here->flags & MOS_G_NRD)) here->drainSquares = 1.0;
            if (!(here->flags & MOS_G_NRS)) here->sourceSquares = 1.0;
            here->mode = 1;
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

// Returns the error code so that a caller can report and leave in one statement. The format needs
// exactly one %s, for the name.
static ErrorCode fatal(const char *format, void *name)
{
    mos_report(ERR_FATAL, format, name);
    return E_BADPARM;
}

// Works model by model, then through that model's instances, and stops at the first fatal value,
// leaving later devices without updated values.
ErrorCode MOS3temp(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos3Model *>(m);
        const double p = model->type;
        // The given bit stays clear, so a later run picks up a changed nominal temperature.
        if (!(model->given2 & MOS3_MG2_TNOM)) model->tnom = ckt->nominalTemp;
        const MosNominal nom = mos_nominal(model->tnom);
        const double vtnom = nom.vtnom, egfet1 = nom.egfet1;

        // an oxide of no thickness would make every oxide term unbounded
        if (!(model->oxideThickness > 0.0)) return fatal("%s: oxide thickness tox must be positive", m->name);
        // For tox = 1e-7 this is about 3.453e-4. It must precede the kp, gamma, threshold and
        // narrow-width steps, which all use it.
        model->oxideCapFactor = 3.45314379969e-11 / model->oxideThickness;
        if (!(model->given & MOS3_MG_U0)) model->surfaceMobility = 600.0;
        // With the default mobility of 600 and tox = 1e-7, kp becomes about 2.07e-5 in place of
        // setup's 2e-5.
        if (!(model->given & MOS3_MG_KP))
            model->transconductance = model->surfaceMobility * model->oxideCapFactor * 1e-4;

        if (model->given & MOS3_MG_NSUB) {
            // In the units of nsub the limit is 1.45e10. Rejecting values at or below it keeps the
            // logarithm for phi positive and the division for alpha away from zero.
            if (model->substrateDoping * 1e6 <= 1.45e16) {
                model->substrateDoping = 0.0;
                return fatal("%s: Nsub < Ni ", m->name);
            }
            // level 3's own threshold: its surface-state term rounds in another order than the frame's
            if (!(model->given & MOS3_MG_PHI))
                model->phi = std::fmax(0.1, 2.0 * vtnom * std::log(model->substrateDoping * 1e6 / 1.45e16));
            const double fermis = p * 0.5 * model->phi;
            if (!(model->given & MOS3_MG_TPG)) model->gateType = 1;
            double wkfng = 3.2;
            if (model->gateType != 0) {
                // For N-channel with gate type 1 the terms cancel to 3.25; type -1 gives 3.25 +
                // egfet1. P-channel swaps the two through p. Gate type 0 keeps 3.2.
                const double fermig = p * model->gateType * 0.5 * egfet1;
                wkfng = 3.25 + 0.5 * egfet1 - fermig;
            }
            const double wkfngs = wkfng - (3.25 + 0.5 * egfet1 + fermis);
            // With nsub = 1e15 and tox = 1e-7 this gives about 0.528.
            if (!(model->given & MOS3_MG_GAMMA))
                model->gamma = std::sqrt(3.3195592080504966e-23 * model->substrateDoping) / model->oxideCapFactor;
            if (!(model->given & MOS3_MG_VTO)) {
                if (!(model->given & MOS3_MG_NSS)) model->surfaceStateDensity = 0.0;
                const double vfb =
                    wkfngs - model->surfaceStateDensity * 1.6021918000000002e-15 / model->oxideCapFactor;
                // Needs the final gamma and phi. With gamma = 0.5, phi = 0.64 and vfb = -0.9, the
                // bracket is 1.04, so N-channel gets 0.14 and P-channel -1.94.
                model->vt0 = vfb + p * (model->gamma * std::sqrt(model->phi) + model->phi);
            }
            // Overwrites alpha and xd even if the user set them. For nsub = 1e15, alpha is about
            // 1.29e-12 and xd about 1.14e-6.
            model->alpha = 2.0718862798139998e-10 / (model->substrateDoping * 1.6021918000000002e-13);
            model->coeffDepLayWidth = std::sqrt(model->alpha);
        }
        // Kept in a field of its own: scaling delta in place would compound on each run.
        model->narrowFactor = model->delta * 1.627255678934287e-10 / model->oxideCapFactor;

        auto has = [model](uint32_t bit) { return (model->given & bit) != 0; };
        // Positional, so the order must match the fields of MosTempGiven.
        const MosTempGiven given = {has(MOS3_MG_CBD), has(MOS3_MG_CBS), has(MOS3_MG_CJ), has(MOS3_MG_CJSW),
                                    has(MOS3_MG_RD),  has(MOS3_MG_RS),  has(MOS3_MG_RSH)};
        const MosTempRules rules = {true, true, true};
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos3Instance *>(i);
            if (!(here->flags & MOS_G_TEMP)) here->temp = ckt->temperature;
            if (!(here->flags & MOS_G_L)) here->l = ckt->defaultMosL;
            if (!(here->flags & MOS_G_AS)) here->sourceArea = ckt->defaultMosAS;
            if (!(here->flags & MOS_G_W)) here->w = ckt->defaultMosW;
            // A length of 1e-6 with ld = 5e-7 leaves exactly zero and is refused, because the load
            // divides by this difference.
            if (here->l - 2.0 * model->latDiff <= 0.0)
                return fatal("%s: effective channel length less than zero", i->name);
            // the narrow-width term divides by w
            if (!(here->w > 0.0)) return fatal("%s: channel width w must be positive", i->name);

            const double ratio = mos_frame_temp_instance(model, here, nom, given, rules);
            // This is ratio to the power 1.5. A ratio of 1.21 gives 1.331, which lowers a kp of
            // 2e-5 to about 1.50e-5. The model's own values stay untouched, so instances at
            // different temperatures can share it.
            const double ratio4 = ratio * std::sqrt(ratio);
            here->tTransconductance = model->transconductance / ratio4;
            here->tSurfMob = model->surfaceMobility / ratio4;
        }
    }
    return OK;
}
