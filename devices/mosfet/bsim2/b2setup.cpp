// BSIM2 set-up (model defaults, internal nodes, state slots, matrix elements) and the temperature
// pass, which builds one size record per distinct drawn (w, l) of a model.
#include <algorithm>
#include <cmath>

#include "base/vtmem.h"
#include "devices/mosfet/bsim2/b2defs.h"
#include "kernel/feback.h"

namespace {

// Prepares BSIM2 models for evaluation in two passes. B2setup completes the parameters and has the
// shared code set up each instance; B2temp then derives the model constants and gives every
// instance a pointer to a size record, shared by instances of the same model with equal drawn w
// and l. The model owns these records in a linked list and the instances only borrow them, so
// b2_free_sizes clears both sides together. B2temp may be run again after a parameter change,
// since it rebuilds the list each time.
struct Default {
    int id;
    double value;
};
// Every other parameter defaults to 0.
const Default b2_defaults[] = {
    {B2_MOD_VFB, -1},
    {B2_MOD_PHI, 0.75},
    {B2_MOD_K1, 0.8},
    {B2_MOD_MU0, 400},
    {B2_MOD_MUS0, 500},
    {B2_MOD_MU20, 1.5},
    {B2_MOD_MU30, 10},
    {B2_MOD_UA0, 0.2},
    {B2_MOD_U10, 0.1},
    {B2_MOD_N0, 1.4},
    {B2_MOD_NB, 0.5},
    {B2_MOD_VOF0, 1.8},
    {B2_MOD_VGHIGH, 0.2},
    {B2_MOD_VGLOW, -0.15},
    {B2_MOD_TOX, 0.03},
    {B2_MOD_TEMP, 27},
    {B2_MOD_VDD, 5},
    {B2_MOD_VGG, 5},
    {B2_MOD_VBB, -5},
    {B2_MOD_WDF, 10},
};

}  // namespace

ErrorCode B2setup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states)
{
    for (Model *m = models; m; m = m->next) {
        B2Model *model = b2_model(m);
        if (!model->typeGiven) model->type = 1;
        if (!model->given[B2_MOD_XPART - B2_MOD_VFB]) model->partition = false;
        // Zeros go in first and the table's defaults over them; both loops skip given parameters,
        // so repeating the set-up keeps the user's values.
        for (int k = 0; k < B2_NUM_MPARMS; k++)
            if (!model->given[k]) model->parm[k] = 0.0;
        for (const Default &d : b2_defaults)
            if (!model->given[d.id - B2_MOD_VFB]) (*model)[d.id] = d.value;
        for (Instance *i = m->instances; i; i = i->next) {
            ErrorCode err = bsim_setup_instance(matrix, ckt, bsim_inst(i), (*model)[B2_MOD_RSH], states);
            if (err != OK) return err;
        }
    }
    return OK;
}

ErrorCode B2unsetup(Model *models, SimCircuit *ckt) { return bsim_unsetup(models, ckt); }

void b2_free_sizes(B2Model *model)
{
    B2SizeParams *s = model->sizes;
    while (s) {
        B2SizeParams *next = s->next;
        vtmem_free(&s);
        s = next;
    }
    model->sizes = nullptr;
    for (Instance *i = model->head.instances; i; i = i->next) {
        b2_inst(i)->size = nullptr;
        // The kept terms are recognised by vbs alone, so with new size parameters the same vbs
        // would otherwise bring back stale ones.
        b2_inst(i)->bulk.valid = false;
        // NaN equals nothing, so the first comparison in bound_exp fails and the exp is computed.
        b2_inst(i)->drainExp = b2_inst(i)->tanhExp = B2ExpMemo{std::nan(""), 0.0};
    }
}

// Fills a new size record for drawn w and l; 7 when the effective channel vanishes.
static ErrorCode b2_size(const B2Model *model, const Instance *inst, B2SizeParams *s)
{
    const B2Model &p = *model;
    const double leff = s->length - p[B2_MOD_DL] * 1e-6, weff = s->width - p[B2_MOD_DW] * 1e-6;
    if (leff <= 0.0) {
        bsim_report2(ERR_FATAL, "B2: mosfet %s, model %s: Effective channel length <=0", inst->name, model->head.name);
        return E_BADPARM;
    }
    if (weff <= 0.0) {
        bsim_report2(ERR_FATAL, "B2: mosfet %s, model %s: Effective channel width <=0", inst->name, model->head.name);
        return E_BADPARM;
    }
    // Needs the length and width coefficients at the two ids after the base. With leff 2e-6 a
    // length coefficient of 0.1 adds 0.05. There are none for mu0, which is read directly.
    auto sized = [&](int id) { return p[id] + p[id + 1] * (1e-6 / leff) + p[id + 2] * (1e-6 / weff); };
    s->vfb = sized(B2_MOD_VFB);
    s->phi = sized(B2_MOD_PHI);
    s->k1 = sized(B2_MOD_K1);
    s->k2 = sized(B2_MOD_K2);
    s->eta0 = sized(B2_MOD_ETA0);
    s->etaB = sized(B2_MOD_ETAB);
    const double mu0 = p[B2_MOD_MU0];
    double mu0b = sized(B2_MOD_MU0B), mus0 = sized(B2_MOD_MUS0), musb = sized(B2_MOD_MUSB);
    s->mu20 = sized(B2_MOD_MU20);
    s->mu2B = sized(B2_MOD_MU2B);
    s->mu2G = sized(B2_MOD_MU2G);
    double mu30 = sized(B2_MOD_MU30), mu3b = sized(B2_MOD_MU3B), mu3g = sized(B2_MOD_MU3G);
    double mu40 = sized(B2_MOD_MU40), mu4b = sized(B2_MOD_MU4B), mu4g = sized(B2_MOD_MU4G);
    s->ua0 = sized(B2_MOD_UA0);
    s->uaB = sized(B2_MOD_UAB);
    s->ub0 = sized(B2_MOD_UB0);
    s->ubB = sized(B2_MOD_UBB);
    s->u10 = sized(B2_MOD_U10);
    s->u1B = sized(B2_MOD_U1B);
    s->u1D = sized(B2_MOD_U1D);
    // A negative n0 becomes 0, which the evaluator takes as the switch for no subthreshold region.
    s->n0 = std::max(sized(B2_MOD_N0), 0.0);
    s->nB = sized(B2_MOD_NB);
    s->nD = sized(B2_MOD_ND);
    s->vof0 = sized(B2_MOD_VOF0);
    s->vofB = sized(B2_MOD_VOFB);
    s->vofD = sized(B2_MOD_VOFD);
    s->ai0 = sized(B2_MOD_AI0);
    s->aiB = sized(B2_MOD_AIB);
    s->bi0 = sized(B2_MOD_BI0);
    s->biB = sized(B2_MOD_BIB);
    s->vghigh = sized(B2_MOD_VGHIGH);
    s->vglow = sized(B2_MOD_VGLOW);

    // the saturation mobility stays above the low-field one, down to vbs = vbb
    const double vbb = p[B2_MOD_VBB];
    if (mus0 < 1.01 * mu0) mus0 = 1.01 * mu0;
    const double v = mus0 - mu0b * vbb - mu0;
    // With mu0 400, mus0 500, mu0b 0 and vbb -5, v is 100; a musb of 30 would take off 150, so it
    // is cut to 20 and both mobilities meet at 400 at vbb.
    if (-musb * vbb > v) musb = -v / vbb;

    const double coxWoverL = model->cox * weff / leff;
    s->beta0 = mu0 * coxWoverL;
    s->beta0B = mu0b * coxWoverL;
    s->betas0 = mus0 * coxWoverL;
    s->betasB = musb * coxWoverL;
    s->beta30 = mu30 * coxWoverL;
    s->beta3B = mu3b * coxWoverL;
    s->beta3G = mu3g * coxWoverL;
    s->beta40 = mu40 * coxWoverL;
    s->beta4B = mu4b * coxWoverL;
    s->beta4G = mu4g * coxWoverL;

    s->CoxWL = model->cox * leff * weff * 1e4;
    s->oneThirdCoxWL = s->CoxWL / 3.0;
    s->twoThirdsCoxWL = 2.0 * s->oneThirdCoxWL;
    s->gsOverlap = p[B2_MOD_CGSO] * weff;
    s->gdOverlap = p[B2_MOD_CGDO] * weff;
    s->gbOverlap = p[B2_MOD_CGBO] * leff;
    s->sqrtPhi = std::sqrt(s->phi);
    s->phis3 = s->sqrtPhi * s->phi;
    const double vdd = p[B2_MOD_VDD];
    s->dBetaS_dVb = s->betasB - (s->beta3B - s->beta4B * vdd) * vdd - s->beta0B;
    return OK;
}

ErrorCode B2temp(Model *models, SimCircuit *)
{
    for (Model *m = models; m; m = m->next) {
        B2Model *model = b2_model(m);
        B2Model &p = *model;
        p[B2_MOD_PB] = std::max(p[B2_MOD_PB], 0.1);
        p[B2_MOD_PBSW] = std::max(p[B2_MOD_PBSW], 0.1);
        if (!(p[B2_MOD_TOX] > 0.0)) {
            bsim_report2(ERR_FATAL, "B2: model %s: gate oxide thickness tox must be positive", m->name, nullptr);
            return E_BADPARM;
        }
        // The factor 1e-4 turns um into cm: the default 0.03 gives 3e-6 cm and a cox of 1.151e-7.
        // The 1e4 in CoxWL makes up for the lengths in metres there.
        model->cox = 3.453e-13 / (p[B2_MOD_TOX] * 1e-4);
        model->vdd2 = 2.0 * p[B2_MOD_VDD];
        model->vgg2 = 2.0 * p[B2_MOD_VGG];
        model->vbb2 = 2.0 * p[B2_MOD_VBB];
        // The default 27 degrees gives 300 * 8.625e-5 = 0.025875 V.
        model->vtm = (p[B2_MOD_TEMP] + 273.0) * 8.625e-5;
        b2_free_sizes(model);  // each pass starts afresh: nothing of the last one is kept

        B2SizeParams **tail = &model->sizes;
        for (Instance *i = m->instances; i; i = i->next) {
            B2Instance *here = b2_inst(i);
            BsimInstance &b = here->b;
            B2SizeParams *s = model->sizes;
            while (s && !(s->width == b.w && s->length == b.l)) s = s->next;
            // The new record is linked into the list before b2_size can fail, so b2_free_sizes
            // still finds and releases it after an error.
            if (!s) {
                s = static_cast<B2SizeParams *>(vtmem_calloc(1, sizeof(B2SizeParams)));
                s->width = b.w;
                s->length = b.l;
                *tail = s;
                tail = &s->next;
                here->size = s;
                ErrorCode err = b2_size(model, i, s);
                if (err != OK) return err;
            }
            here->size = s;
            b.drainConductance = bsim_series_conductance(p[B2_MOD_RSH], b.drainSquares);
            b.sourceConductance = bsim_series_conductance(p[B2_MOD_RSH], b.sourceSquares);
            // This is the evaluator's threshold at vbs = vds = 0; the defaults give about 0.443 V.
            s->vt0 = s->vfb + s->phi + s->k1 * s->sqrtPhi - s->k2 * s->phi;
            b.von = s->vt0;
        }
    }
    return OK;
}
