// Level-1 MOSFET set-up (model defaults, internal nodes, state slots, matrix cells) and the
// temperature pass that turns model parameters into the instance's temperature-adjusted values.
#include <cmath>

#include "devices/mosfet/mos1/mos1defs.h"
#include "devices/mosfet/mosframe/mossetup.h"
#include "kernel/feback.h"

// Prepares level-1 models and instances for simulation in two passes. MOS1setup fills model fields
// that were not given, then has the frame set up each instance, telling it which terminals have
// series resistance. MOS1temp afterwards derives oxide capacitance, transconductance and threshold
// values per model, then scales them per instance. Both passes rely on the given bits and leave
// them unchanged, so a repeated pass still knows which values came from the user.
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
        // Built anew for each model because the entries point into that model's own fields.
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
            mos_frame_setup_defaults(here, states);
            // A given count of zero is replaced as well, so a nonzero sheet resistance always
            // yields a drain resistance here: rsh = 20 without nrd means one square.
            if (!(here->flags & MOS_G_NRD) || here->drainSquares == 0.0) here->drainSquares = 1.0;
            if (!(here->flags & MOS_G_NRS) || here->sourceSquares == 0.0) here->sourceSquares = 1.0;
            const bool drainRes =
                model->drainResistance != 0.0 || (model->sheetResistance != 0.0 && here->drainSquares != 0.0);
            const bool sourceRes =
                model->sourceResistance != 0.0 || (model->sheetResistance != 0.0 && here->sourceSquares != 0.0);
            ErrorCode err = mos_frame_setup_instance(matrix, ckt, here, drainRes, sourceRes, "drain", "source");
            // The first failure ends the pass, leaving later instances and models without set-up.
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode MOS1unsetup(Model *models, SimCircuit *ckt) { return mos_frame_unsetup<Mos1Instance>(models, ckt); }

ErrorCode MOS1temp(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos1Model *>(m);
        auto has = [model](uint32_t bit) { return (model->given & bit) != 0; };
        // The given bit stays clear, so a later pass picks up a changed circuit nominal
        // temperature.
        if (!(model->given & MOS1_MG_TNOM)) model->tnom = ckt->nominalTemp;
        const MosNominal nom = mos_nominal(model->tnom);

        if ((model->given & MOS1_MG_TOX) && model->oxideThickness != 0.0) {
            model->oxideCapFactor = 3.45314379969e-11 / model->oxideThickness;
            if (!(model->given & MOS1_MG_KP)) {
                if (!(model->given & MOS1_MG_U0)) model->surfaceMobility = 600.0;
                // The factor 1e-4 turns cm^2 into m^2. With tox = 1e-7 m the oxide capacitance is
                // about 3.45e-4 F/m^2, and mobility 600 then gives kp of about 2.07e-5, near the
                // 2e-5 default.
                model->transconductance = model->surfaceMobility * model->oxideCapFactor * 1e-4;
            }
            if (model->given & MOS1_MG_NSUB) {
                // Doping is entered per cm^3 and compared per m^3, so it must exceed 1.45e10 per
                // cm^3. Anything else stops the whole temperature pass with an error.
                if (model->substrateDoping * 1e6 > 1.45e16) {
                    mos_process_threshold(model, nom,
                                          {has(MOS1_MG_PHI), has(MOS1_MG_TPG), has(MOS1_MG_GAMMA), has(MOS1_MG_VTO),
                                           has(MOS1_MG_NSS)});
                } else {
                    model->substrateDoping = 0.0;
                    mos_report(ERR_FATAL, "%s: Nsub < Ni", m->name);
                    return E_BADPARM;
                }
            }
        } else {
            // Zero marks a missing oxide; MOS1noise tests for it and substitutes its own
            // capacitance. kp then keeps its given or default value.
            model->oxideCapFactor = 0.0;
        }

        const MosTempGiven given = {has(MOS1_MG_CBD), has(MOS1_MG_CBS), has(MOS1_MG_CJ), has(MOS1_MG_CJSW),
                                    has(MOS1_MG_RD),  has(MOS1_MG_RS),  has(MOS1_MG_RSH)};
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos1Instance *>(i);
            mos_frame_temp_defaults(here, ckt);
            if (here->l - 2.0 * model->latDiff <= 0.0)
                mos_report(ERR_WARNING, "%s: effective channel length less than zero", m->name);

            const double ratio = mos_frame_temp_instance(model, here, nom, given);
            // This is ratio to the power 1.5: a ratio of 1.21 divides transconductance and
            // mobility by 1.331, and a ratio of 1 leaves them as they are.
            const double ratio4 = ratio * std::sqrt(ratio);
            // MOS1load builds beta from this field, so this pass has to run before the load.
            here->tTransconductance = model->transconductance / ratio4;
            here->tSurfMob = model->surfaceMobility / ratio4;
        }
    }
    return OK;
}
