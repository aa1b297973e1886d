// Level-2 MOSFET set-up (model defaults, internal nodes, state slots, matrix cells) and the
// temperature pass that turns model parameters into the instance's temperature-adjusted values.
#include <cmath>

#include "devices/mosfet/mos2/mos2defs.h"
#include "devices/mosfet/mosframe/mossetup.h"

// Defaults are written without marking them as given, so MOS2temp can still tell them from entered
// values. A second call puts them back over values derived there, such as gamma, so the
// temperature pass has to follow. The first instance that fails ends the whole pass.
ErrorCode MOS2setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos2Model *>(m);
        // The polarity is used as a factor, as in mos2_inputs, so it must be +1 or -1; left at
        // zero it would wipe out the built-in voltage.
        if (!mos2_given(model, MOS2_MG_TYPE)) model->type = 1;
        struct Default {
            int bit;
            double *field;
            double value;
        };
        // The rows point into the current model, so the table is built anew for each one. tox, u0,
        // kp, cj and tnom are absent because MOS2temp fills them in.
        const Default defaults[] = {
            {MOS2_MG_LD, &model->latDiff, 0.0},
            {MOS2_MG_JS, &model->jctSatCurDensity, 0.0},
            {MOS2_MG_RD, &model->drainResistance, 0.0},
            {MOS2_MG_RS, &model->sourceResistance, 0.0},
            {MOS2_MG_RSH, &model->sheetResistance, 0.0},
            {MOS2_MG_CGSO, &model->gateSourceOverlapCapFactor, 0.0},
            {MOS2_MG_CGDO, &model->gateDrainOverlapCapFactor, 0.0},
            {MOS2_MG_CGBO, &model->gateBulkOverlapCapFactor, 0.0},
            {MOS2_MG_VTO, &model->vt0, 0.0},
            {MOS2_MG_CBD, &model->capBD, 0.0},
            {MOS2_MG_CBS, &model->capBS, 0.0},
            {MOS2_MG_CJSW, &model->sideWallCapFactor, 0.0},
            {MOS2_MG_LAMBDA, &model->lambda, 0.0},
            {MOS2_MG_GAMMA, &model->gamma, 0.0},
            {MOS2_MG_DELTA, &model->narrowFactor, 0.0},
            {MOS2_MG_UEXP, &model->critFieldExp, 0.0},
            {MOS2_MG_VMAX, &model->maxDriftVel, 0.0},
            {MOS2_MG_XJ, &model->junctionDepth, 0.0},
            {MOS2_MG_NFS, &model->fastSurfaceStateDensity, 0.0},
            {MOS2_MG_KF, &model->fNcoef, 0.0},
            {MOS2_MG_IS, &model->jctSatCur, 1e-14},
            {MOS2_MG_PB, &model->bulkJctPotential, 0.8},
            {MOS2_MG_MJ, &model->bulkJctBotGradingCoeff, 0.5},
            {MOS2_MG_MJSW, &model->bulkJctSideGradingCoeff, 0.33},
            {MOS2_MG_FC, &model->fwdCapDepCoeff, 0.5},
            {MOS2_MG_PHI, &model->phi, 0.6},
            {MOS2_MG_UCRIT, &model->critField, 1e4},
            {MOS2_MG_NEFF, &model->channelCharge, 1.0},
            {MOS2_MG_AF, &model->fNexp, 1.0},
        };
        for (const Default &d : defaults)
            if (!mos2_given(model, d.bit)) *d.field = d.value;

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos2Instance *>(i);
            mos_frame_setup_defaults(here, states);
            // An entered zero is replaced too: nrd=0 counts as one square, so it does not switch
            // off the sheet resistance.
            if (!(here->flags & MOS_G_NRD) || here->drainSquares == 0.0) here->drainSquares = 1.0;
            if (!(here->flags & MOS_G_NRS) || here->sourceSquares == 0.0) here->sourceSquares = 1.0;
            // Either a direct resistance or a sheet resistance is enough to make the terminal
            // resistive; the frame is told for drain and source separately.
            const bool drainRes = model->drainResistance != 0.0 || model->sheetResistance != 0.0;
            const bool sourceRes =
                model->sourceResistance != 0.0 || (model->sheetResistance != 0.0 && here->sourceSquares != 0.0);
            ErrorCode err = mos_frame_setup_instance(matrix, ckt, here, drainRes, sourceRes, "drain", "source");
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode MOS2unsetup(Model *models, SimCircuit *ckt) { return mos_frame_unsetup<Mos2Instance>(models, ckt); }

// The order matters: oxide capacitance comes before kp, the doping check before xd and cj, and all
// model values before the instances that scale them. Derived values are chosen by given bits, so a
// repeated pass computes them afresh.
ErrorCode MOS2temp(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<Mos2Model *>(m);
        auto has = [model](int bit) { return mos2_given(model, bit); };
        if (!has(MOS2_MG_TNOM)) model->tnom = ckt->nominalTemp;
        const MosNominal nom = mos_nominal(model->tnom);

        if (!has(MOS2_MG_TOX)) model->oxideThickness = 1e-7;
        // Written as a negated test so that NaN is refused along with zero and negative values,
        // before the division below.
        if (!(model->oxideThickness > 0.0)) {
            mos_report(ERR_FATAL, "%s: oxide thickness must be positive", m->name);
            return E_BADPARM;
        }
        model->oxideCapFactor = 3.45314379969e-11 / model->oxideThickness;
        if (!has(MOS2_MG_U0)) model->surfaceMobility = 600.0;
        // The 1e-4 turns cm^2 into m^2. With both defaults, 600 * 3.453e-4 * 1e-4 gives about
        // 2.07e-5 A/V^2.
        if (!has(MOS2_MG_KP)) model->transconductance = model->surfaceMobility * model->oxideCapFactor * 1e-4;
        if (has(MOS2_MG_NSUB)) {
            // The 1e6 converts 1/cm^3 to 1/m^3, so nsub has to exceed 1.45e10. This also keeps the
            // divisor of xd positive.
            if (model->substrateDoping * 1e6 <= 1.45e16) {
                model->substrateDoping = 0.0;
                mos_report(ERR_FATAL, "%s: Nsub < Ni", m->name);
                return E_BADPARM;
            }
            // The flags pass on which values were entered, since the fields alone cannot show
            // whether phi or gamma holds a default from MOS2setup.
            mos_process_threshold(
                model, nom,
                {has(MOS2_MG_PHI), has(MOS2_MG_TPG), has(MOS2_MG_GAMMA), has(MOS2_MG_VTO), has(MOS2_MG_NSS)});
            // For nsub = 1e15 this is sqrt(2.072e-10 / 160.2), about 1.14e-6. Without nsub, xd is
            // not touched.
            model->xd = std::sqrt(2.0718862798139998e-10 / (model->substrateDoping * 1.6021918000000002e-13));
        }
        // With nsub = 1e15 and pb = 0.8 this gives about 1.02e-4 F/m^2.
        if (!has(MOS2_MG_CJ))
            model->bulkCapFactor =
                std::sqrt(1.6597796040252483e-23 * model->substrateDoping / (2.0 * model->bulkJctPotential));

        // a cj derived from nsub makes the junction capacitances as a given one does
        const bool cj = has(MOS2_MG_CJ) || has(MOS2_MG_NSUB);
        const MosTempGiven given = {has(MOS2_MG_CBD), has(MOS2_MG_CBS), cj, has(MOS2_MG_CJSW),
                                    has(MOS2_MG_RD),  has(MOS2_MG_RS),  has(MOS2_MG_RSH)};
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<Mos2Instance *>(i);
            mos_frame_temp_defaults(here, ckt);
            // Mode and threshold go back to a fixed start, so nothing from an earlier bias carries
            // over.
            here->mode = 1;
            here->von = 0.0;
            // Only a warning here, also for a length of exactly zero; MOS2load applies the same
            // test and refuses to evaluate the instance.
            if (here->l - 2.0 * model->latDiff <= 0.0)
                mos_report(ERR_WARNING, "%s: effective channel length less than zero", i->name);
            const double ratio = mos_frame_temp_instance(model, here, nom, given);
            // This is the ratio to the power 1.5: a ratio of 1.1 gives 1.154 and lowers kp and
            // mobility by about 13 percent, while a ratio of 1 leaves them alone.
            const double ratio4 = ratio * std::sqrt(ratio);
            here->tTransconductance = model->transconductance / ratio4;
            here->tSurfMob = model->surfaceMobility / ratio4;
        }
    }
    return OK;
}
