// MES set-up (defaults, internal nodes, state slots, matrix cells), its undoing, and the
// temperature pass, which derives the model's working values from its parameters alone.
#include <cmath>

#include "devices/semiconductor/mes/mesdefs.h"
#include "devices/semiconductor/devsetup.h"
#include "kernel/smpdefs.h"

// Prepares the MES records for analysis. MESsetup settles each model's type, fills the parameters
// whose given bit is clear, and gives each instance its state slots, its two prime nodes and its
// matrix cells; MESunsetup hands the prime nodes back. MEStemp has to run after MESsetup: it reads
// the defaults, and for a HEMT it replaces beta with a derived value that a later set-up would
// reset to the default when beta was not given.
static void apply_defaults(MESmodel *model)
{
    const bool hemt = mes_is_hemt(model);
    struct Default {
        int word;
        uint32_t bit;
        double *field;
        double value;
    };
    // The first three rows depend on the device kind, so the HEMT bit must be final before this
    // table is built. The word and bit of a row must match those that the parameter setter raises.
    const Default defaults[] = {
        {1, MES_G1_VTO, &model->vto, hemt ? -1.0 : -2.0},
        {1, MES_G1_ALPHA, &model->alpha, hemt ? 1.0 : 2.0},
        {1, MES_G1_IS, &model->is, hemt ? 1.0 : 1e-14},
        {1, MES_G1_BETA, &model->beta, 2.5e-3},
        {1, MES_G1_LAMBDA, &model->lambda, 0.0},
        {1, MES_G1_B, &model->b, 0.3},
        {1, MES_G1_RD, &model->rd, 0.0},
        {1, MES_G1_RS, &model->rs, 0.0},
        {1, MES_G1_CGS, &model->cgs, 0.0},
        {1, MES_G1_CGD, &model->cgd, 0.0},
        {1, MES_G1_PB, &model->pb, 1.0},
        {1, MES_G1_FC, &model->fc, 0.5},
        {1, MES_G1_KF, &model->kf, 0.0},
        {1, MES_G1_AF, &model->af, 1.0},
        {1, MES_G1_N, &model->n, 1.0},
        {1, MES_G1_LENGTH, &model->length, 5e-7},
        {1, MES_G1_A, &model->a, 3.0},
        {1, MES_G1_C, &model->c, 3e16},
        {1, MES_G1_MA, &model->ma, 1e14},
        {1, MES_G1_MB, &model->mb, 5e14},
        {1, MES_G1_EC, &model->ec, 3e5},
        {1, MES_G1_MEC, &model->mec, 4e5},
        {1, MES_G1_VPOLY, &model->vpoly, 10.0},
        {1, MES_G1_MVPOLY, &model->mvpoly, 10.0},
        {1, MES_G1_VGG, &model->vgg, 2.0},
        {1, MES_G1_MVGG, &model->mvgg, 2.0},
        {1, MES_G1_VSAT, &model->vsat, 2e5},
        {1, MES_G1_MVSAT, &model->mvsat, 8e4},
        {1, MES_G1_MALPHA, &model->malpha, 1.0},
        {1, MES_G1_GAMMA, &model->gamma, 0.8},
        {2, MES_G2_MGAMMA, &model->mgamma, 0.8},
        {1, MES_G1_ETA, &model->eta, 0.0},
        {2, MES_G2_META, &model->meta, 0.0},
        {2, MES_G2_MVTO, &model->mvto, -1.0},
        {2, MES_G2_MLAMBDA, &model->mlambda, 0.0},
        {2, MES_G2_MLINPOW, &model->mlinpow, 2.0},
        {2, MES_G2_LINPOW, &model->linpow, 2.0},
        {2, MES_G2_CGSP, &model->cgsp, 0.0},
        {2, MES_G2_CGDP, &model->cgdp, 0.0},
    };
    // The value is stored without raising the given bit. A repeated set-up therefore writes the
    // defaults again and still leaves user values alone.
    for (const Default &d : defaults)
        if (!((d.word == 1 ? model->given1 : model->given2) & d.bit)) *d.field = d.value;
    if (!(model->given2 & MES_G2_LEVEL)) model->level = 3;
}

ErrorCode MESsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<MESmodel *>(m);
        // A model whose type was never set becomes an n-type MESFET. This has to precede
        // apply_defaults, which picks vto, alpha and is by device kind.
        if (model->type != 1 && model->type != -1) {
            model->type = 1;
            model->given1 &= ~MES_G1_HEMT;
        }
        apply_defaults(model);

        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MESinstance *>(i);
            if (!(here->given & MES_GIVEN_AREA)) here->area = 1.0;
            // Each instance owns MES_NUM_STATES consecutive slots starting at the running total.
            // The counter is shared through the pointer, so the next instance or device type
            // continues where this one ends.
            i->stateOffset = *states;
            *states += MES_NUM_STATES;

            const int drain = i->nodes[0], gate = i->nodes[1], source = i->nodes[2];
            // The prime nodes must exist before the matrix cells are requested below, since the
            // cells link them with the external nodes. The first failure ends the whole pass, and
            // instances already handled keep what they were given.
            ErrorCode err = DEVinternalNode(ckt, i, &here->sourcePrimeNode, source, model->rs, "source");
            if (err != OK) return err;
            err = DEVinternalNode(ckt, i, &here->drainPrimeNode, drain, model->rd, "drain");
            if (err != OK) return err;
            err = DEVfetMatrixCells(matrix, here, drain, gate, source);
            if (err != OK) return err;
        }
    }
    return OK;
}

// Passes each prime node by address together with the external node it belongs to: source with
// nodes[2], drain with nodes[0]. The pairing must mirror the one in MESsetup.
ErrorCode MESunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<MESinstance *>(i);
            DEVdeleteInternalNode(ckt, &here->sourcePrimeNode, i->nodes[2]);
            DEVdeleteInternalNode(ckt, &here->drainPrimeNode, i->nodes[0]);
        }
    }
    return OK;
}

ErrorCode MEStemp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<MESmodel *>(m);
        // A zero resistance means no resistor, so its conductance is stored as 0 rather than as a
        // division by zero. With rd = 4 the result is 0.25, still to be scaled by the instance
        // area.
        model->gd = model->rd != 0.0 ? 1.0 / model->rd : 0.0;
        model->gs = model->rs != 0.0 ? 1.0 / model->rs : 0.0;
        model->deplCap = model->pb * model->fc;
        if (!mes_is_hemt(model)) {
            // The logarithm needs a saturation current above zero. A smaller current gives a
            // larger critical voltage.
            model->vcrit = MES_VT0 * std::log(MES_VT0 / (std::sqrt(2.0) * model->is));
            model->effSatCur = model->is;
            continue;
        }
        // The exponent depends on the level. With the default b = 0.3, level 3 gives (2 /
        // 0.3)^(1/3), about 1.88, and any other level gives (3 / 0.3)^(1/4), about 1.78.
        model->nsPeak = model->level == 3 ? std::pow(2.0 / model->b, 1.0 / 3.0) : std::pow(3.0 / model->b, 0.25);
        // For a HEMT this overwrites beta even when the user gave one, so c and vsat are the
        // parameters that control it.
        model->beta = MES_CHARGE * model->c * model->vsat;
        model->parasiticFactor = MES_CHARGE * model->mvsat;
        // The HEMT current is scaled by the gate length: the defaults 1.0 and 5e-7 give 5e-7. The
        // MESFET branch uses is unscaled.
        model->effSatCur = model->is * model->length;
        // a knee power at or below 1 has no linear region to speak of
        if (!(model->mlinpow > 1.01)) model->mlinpow = 1.01;
        // Written as a negated comparison so that a NaN is also replaced by 1.01.
        if (!(model->linpow > 1.01)) model->linpow = 1.01;
        model->vcrit = 0.0;
    }
    return OK;
}
