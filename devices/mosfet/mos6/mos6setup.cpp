// Level-6 MOSFET set-up (model defaults, internal nodes, state slots, matrix cells) and the
// temperature pass that turns model parameters into the instance's temperature-adjusted values.
#include <cmath>

#include "devices/mosfet/mos6/mos6defs.h"
#include "devices/mosfet/mosframe/mossetup.h"

// Prepares level-6 models and instances in two passes. MOS6setup fills in parameters that were not
// given and lets the frame set up each instance with its internal nodes and matrix cells. MOS6temp
// then derives the oxide capacitance, process values and temperature-adjusted instance values, and
// relies on the defaults being in place. Defaults do not set given bits, so the second pass can
// still replace a default with a value computed from the process data.
ErrorCode MOS6setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos6Model *>(m);
        if (!mos6_given(model, MOS6_MG_TYPE)) model->type = 1;
        struct Default {
            int bit;
            double *field;
            double value;
        };
        // Built anew for each model because the rows hold pointers into it. The row for lambda0
        // takes a given lambda as its default, so lambda matters only when lambda0 is absent.
        const Default defaults[] = {
            {MOS6_MG_LD, &model->latDiff, 0.0},
            {MOS6_MG_JS, &model->jctSatCurDensity, 0.0},
            {MOS6_MG_IS, &model->jctSatCur, 1e-14},
            {MOS6_MG_KV, &model->kv, 2.0},
            {MOS6_MG_NV, &model->nv, 0.5},
            {MOS6_MG_KC, &model->kc, 5e-5},
            {MOS6_MG_NC, &model->nc, 1.0},
            {MOS6_MG_NVTH, &model->nvth, 0.5},
            {MOS6_MG_PS, &model->ps, 0.0},
            {MOS6_MG_CGSO, &model->gateSourceOverlapCapFactor, 0.0},
            {MOS6_MG_CGDO, &model->gateDrainOverlapCapFactor, 0.0},
            {MOS6_MG_CGBO, &model->gateBulkOverlapCapFactor, 0.0},
            {MOS6_MG_VTO, &model->vt0, 0.0},
            {MOS6_MG_CJ, &model->bulkCapFactor, 0.0},
            {MOS6_MG_CJSW, &model->sideWallCapFactor, 0.0},
            {MOS6_MG_PB, &model->bulkJctPotential, 0.8},
            {MOS6_MG_MJ, &model->bulkJctBotGradingCoeff, 0.5},
            {MOS6_MG_MJSW, &model->bulkJctSideGradingCoeff, 0.5},
            {MOS6_MG_FC, &model->fwdCapDepCoeff, 0.5},
            {MOS6_MG_PHI, &model->phi, 0.6},
            {MOS6_MG_LAMBDA0, &model->lambda0, mos6_given(model, MOS6_MG_LAMBDA) ? model->lambda : 0.0},
            {MOS6_MG_LAMBDA1, &model->lambda1, 0.0},
            {MOS6_MG_SIGMA, &model->sigma, 0.0},
            {MOS6_MG_GAMMA, &model->gamma, 0.0},
            {MOS6_MG_GAMMA1, &model->gamma1, 0.0},
        };
        for (const Default &d : defaults)
            if (!mos6_given(model, d.bit)) *d.field = d.value;

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos6Instance *>(i);
            mos_frame_setup_defaults(here, states);
            // An internal drain node is needed for an explicit resistance, or for a sheet
            // resistance with a nonzero number of squares. With rsh = 20 and no squares, this test
            // asks for none.
            const bool drainRes =
                model->drainResistance != 0.0 || (model->sheetResistance != 0.0 && here->drainSquares != 0.0);
            const bool sourceRes =
                model->sourceResistance != 0.0 || (model->sheetResistance != 0.0 && here->sourceSquares != 0.0);
            ErrorCode err = mos_frame_setup_instance(matrix, ckt, here, drainRes, sourceRes, "drain", "source");
            // Stops at the first failure; the instances handled before it keep what they were
            // given.
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode MOS6unsetup(Model *models, SimCircuit *ckt) { return mos_frame_unsetup<Mos6Instance>(models, ckt); }

ErrorCode MOS6temp(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos6Model *>(m);
        auto has = [model](int bit) { return mos6_given(model, bit); };
        // The given bit stays clear, so a later pass picks up a changed nominal temperature.
        if (!has(MOS6_MG_TNOM)) model->tnom = ckt->nominalTemp;
        const MosNominal nom = mos_nominal(model->tnom);

        if (has(MOS6_MG_TOX) && model->oxideThickness != 0.0) {
            model->oxideCapFactor = 3.45314379969e-11 / model->oxideThickness;
            if (!has(MOS6_MG_KC)) {
                if (!has(MOS6_MG_U0)) model->surfaceMobility = 600.0;
                // Replaces the set-up default of 5e-5. With tox = 1e-7 the oxide capacitance is
                // 3.45e-4, and a mobility of 600 gives kc of about 1.04e-5.
                model->kc = model->surfaceMobility * model->oxideCapFactor * 5e-5;
            }
            if (has(MOS6_MG_NSUB)) {
                // The factor 1e6 turns 1/cm^3 into 1/m^3, so a doping of 1.45e10 per cm^3 or less
                // ends the pass with an error.
                if (model->substrateDoping * 1e6 <= 1.45e16) {
                    model->substrateDoping = 0.0;
                    mos_report(ERR_FATAL, "%s: Nsub < Ni", m->name);
                    return E_BADPARM;
                }
                if (!has(MOS6_MG_GAMMA1)) model->gamma1 = 0.0;
                mos_process_threshold(
                    model, nom,
                    {has(MOS6_MG_PHI), has(MOS6_MG_TPG), has(MOS6_MG_GAMMA), has(MOS6_MG_VTO), has(MOS6_MG_NSS)});
            }
        } else {
            model->oxideCapFactor = 0.0;
        }

        const MosTempGiven given = {has(MOS6_MG_CBD), has(MOS6_MG_CBS), has(MOS6_MG_CJ), has(MOS6_MG_CJSW),
                                    has(MOS6_MG_RD),  has(MOS6_MG_RS),  has(MOS6_MG_RSH)};
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos6Instance *>(i);
            mos_frame_temp_defaults(here, ckt);
            if (here->l - 2.0 * model->latDiff <= 0.0)
                mos_report(ERR_WARNING, "%s: effective channel length less than zero", m->name);
            // with a sheet resistance the squares count at least one, whether or not set-up made a node
            if (given.rsh) {
                if (!(here->flags & MOS_G_NRD) || here->drainSquares == 0.0) here->drainSquares = 1.0;
                if (!(here->flags & MOS_G_NRS) || here->sourceSquares == 0.0) here->sourceSquares = 1.0;
            }
            const double ratio = mos_frame_temp_instance(model, here, nom, given);
            // Divides by ratio to the power 1.5: a ratio of 1.21 gives 1.21 * 1.1 = 1.331, and a
            // ratio of 1 leaves kc unchanged.
            here->tKc = model->kc / (ratio * std::sqrt(ratio));
            // a given series resistance of 0 means none, whatever the sheet resistance
            if (given.rd && model->drainResistance == 0.0) here->drainConductance = 0.0;
            if (given.rs && model->sourceResistance == 0.0) here->sourceConductance = 0.0;
        }
    }
    return OK;
}
