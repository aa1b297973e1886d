// Uniform RC line set-up, which expands each line into its graded ladder of lumps, the removal
// of the ladder's nodes, and the release of its records.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devices/elements/urc/urcdefs.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"

// Replaces each URC line by a ladder of resistors and capacitors, or diodes when isperl was given,
// whose values change by the factor k at each step from both ends to the middle. URCsetup fills in
// model defaults and hands each line to expand, which sizes the ladder with urc_lump_count and
// makes nodes, lump models and lumps named after the line. URCunsetup finds the lumps again
// through the same names, so the suffixes must agree in both. Lumps outlive an unsetup, while
// ladder nodes are made afresh.
int32_t urc_lump_count(double k, double fmax, double rtot, double ctot)
{
    // Angular frequency 2 pi fmax times the line's total RC; with the default model values and a
    // length of 10 it is 628.3.
    const double wnorm = fmax * ctot * rtot * 6.283185307179586;
    if (wnorm < 35.0) return 3;
    // With k = 1.5 and wnorm = 628.3 the logarithm's argument is 628.3 / 9 = 69.8, so n is 10.47
    // and 10 lumps are made.
    double n = std::max(3.0, std::log((k - 1.0) / k * ((k - 1.0) / k) * wnorm) / std::log(k));
    // Tested as a double, since an infinite or huge n cannot be cast to int32_t; one above the
    // limit is what expand refuses.
    if (!(n <= (double)URC_MAX_LUMPS)) return URC_MAX_LUMPS + 1;
    return (int32_t)n;
}

namespace {

// The types the lumps are made of, looked up by name once per set-up.
struct LumpTypes {
    int resistor, capacitor, diode;
};

// "<line>#<suffix>"; a name that exists already is taken as it is.
ErrorCode lump_name(SimCircuit *ckt, void *line, const char *suffix, int kind, void **uid)
{
    ErrorCode err = ckt_front_end->newUid(ckt, uid, line, suffix, kind, nullptr);
    return err == E_EXISTS ? OK : err;
}

// Goes by whether isperl was given, not by its value, so isperl = 0 still yields diodes. expand
// makes the model under this name and URCunsetup looks for it, so both must see the same flag.
const char *shunt_model_suffix(const URCmodel *model)
{
    return model->given & URC_MOD_GIVEN_ISPERL ? "diodemod" : "capmod";
}

// A lump model of the line; a second set-up finds the first one's and takes it again.
ErrorCode lump_model(SimCircuit *ckt, int type, void *line, const char *suffix, Model **model)
{
    void *uid = nullptr;
    ErrorCode err = lump_name(ckt, line, suffix, UID_MODEL, &uid);
    if (err != OK) return err;
    err = newModel(ckt, type, model, uid);
    return err == E_EXISTS ? OK : err;
}

ErrorCode set_model_real(SimCircuit *ckt, Model *model, const char *keyword, double value)
{
    ParmValue v{};
    v.rValue = value;
    return ckt_set_model_param(keyword, &v, ckt, model->type, nullptr, &model);
}

// One lump from node a (terminal 1) to node b (terminal 2) with its value; a second set-up finds
// the lump again and binds it to the ladder's new nodes.
ErrorCode make_lump(SimCircuit *ckt, Model *model, void *line, const char *prefix, int index, CircuitNode *a,
                    CircuitNode *b, const char *keyword, double value)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%s%d", prefix, index);
    void *uid = nullptr;
    ErrorCode err = lump_name(ckt, line, suffix, UID_INSTANCE, &uid);
    if (err != OK) return err;
    Instance *inst = nullptr;
    err = newInstance(ckt, model, &inst, uid);
    // E_EXISTS passes because inst is then the lump of an earlier set-up, which only needs its new
    // nodes and value.
    if (err != OK && err != E_EXISTS) return err;
    if ((err = bindNode(ckt, inst, 1, a)) != OK) return err;
    if ((err = bindNode(ckt, inst, 2, b)) != OK) return err;
    ParmValue v{};
    v.rValue = value;
    return ckt_set_inst_param(keyword, &v, ckt, model->type, nullptr, &inst);
}

ErrorCode make_node(SimCircuit *ckt, void *line, const char *prefix, int index, CircuitNode **node)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%s%d", prefix, index);
    return ckt_make_volt_node(ckt, node, line, suffix);
}

ErrorCode expand(SimCircuit *ckt, const LumpTypes &types, URCmodel *model, URCinstance *here)
{
    void *line = here->head.name;
    const double k = model->k;
    // With k = 1 both r1 and shunt below would be 0 / 0.
    if (k == 1.0) {
        elem_message(2, "%s: uniform RC line needs a grading ratio k other than 1", line);
        return E_BADPARM;
    }
    const double rtot = here->length * model->rperl;
    const double ctot = here->length * model->cperl;
    const double is = here->length * model->isperl;
    // The computed count is stored without raising URC_GIVEN_LUMPS, so the next set-up works it
    // out again from the values then in force.
    if (!(here->given & URC_GIVEN_LUMPS)) here->lumps = urc_lump_count(k, model->fmax, rtot, ctot);
    const int n = here->lumps;
    if (n > URC_MAX_LUMPS) {
        elem_message(2, "%s: uniform RC line would need more lumps than can be made", line);
        return E_BADPARM;
    }

    // First resistor at each end. The n resistors of one half, r1 times 1, k, up to k^(n-1), add
    // up to rtot / 2: with k = 2 and n = 3, r1 is rtot / 14 and the half is (1 + 2 + 4) rtot / 14.
    const double r1 = rtot * (k - 1.0) / (2.0 * std::pow(k, n) - 2.0);
    // Share of the first shunt, such that two per step and one in the middle add up to the whole:
    // with k = 2 and n = 3 it is 1 / 10, and 2 (1 + 2) + 4 = 10.
    const double shunt = (k - 1.0) / ((k + 1.0) * std::pow(k, n - 1) - 2.0);
    const double c1 = ctot * shunt;
    const double i1 = is * shunt;
    const double rd = model->rsperl * here->length * n;

    const bool diodes = model->given & URC_MOD_GIVEN_ISPERL;
    Model *shuntModel = nullptr, *resModel = nullptr;
    ErrorCode err = lump_model(ckt, diodes ? types.diode : types.capacitor, line, shunt_model_suffix(model),
                               &shuntModel);
    if (err != OK) return err;
    if (diodes) {
        // The diode model holds the values of the first lump and each diode scales them by its
        // area, while a capacitor gets its full value on the instance.
        if ((err = set_model_real(ckt, shuntModel, "cjo", c1)) != OK) return err;
        if ((err = set_model_real(ckt, shuntModel, "rs", rd)) != OK) return err;
        if ((err = set_model_real(ckt, shuntModel, "is", i1)) != OK) return err;
    }
    if ((err = lump_model(ckt, types.resistor, line, "resmod", &resModel)) != OK) return err;

    CircuitNode *ref = ckt_find_node(ckt, here->head.nodes[2]);
    CircuitNode *lowSide = ckt_find_node(ckt, here->head.nodes[0]);
    CircuitNode *highSide = ckt_find_node(ckt, here->head.nodes[1]);
    double factor = 1.0;
    // Each turn moves one step inward from both ends, with lowSide and highSide holding the nodes
    // reached last. Three lumps give five ladder nodes: hi1, lo1, hi2, lo2 and the shared hi3.
    for (int i = 1; i <= n; i++) {
        CircuitNode *hi = nullptr, *lo = nullptr;
        if ((err = make_node(ckt, line, "hi", i, &hi)) != OK) return err;
        if (i < n) {
            if ((err = make_node(ckt, line, "lo", i, &lo)) != OK) return err;
        } else {
            lo = hi;  // the middle, where the two halves meet
        }
        if ((err = make_lump(ckt, resModel, line, "rlo", i, lowSide, lo, "resistance", factor * r1)) != OK) return err;
        if ((err = make_lump(ckt, resModel, line, "rhi", i, hi, highSide, "resistance", factor * r1)) != OK) return err;
        const char *keyword = diodes ? "area" : "capacitance";
        const double value = diodes ? factor : factor * c1;
        if ((err = make_lump(ckt, shuntModel, line, diodes ? "dlo" : "clo", i, lo, ref, keyword, value)) != OK)
            return err;
        // The middle node already has its shunt from the lo side. One shunt per ladder node is
        // also what lets URCunsetup delete each node once.
        if (i < n &&
            (err = make_lump(ckt, shuntModel, line, diodes ? "dhi" : "chi", i, hi, ref, keyword, value)) != OK)
            return err;
        factor *= k;
        lowSide = lo;
        highSide = hi;
    }
    return OK;
}

// The lump model of that suffix made for the line; none when set-up never made it.
Model *find_lump_model(SimCircuit *ckt, void *line, const char *suffix, ErrorCode *err)
{
    void *uid = nullptr;
    *err = lump_name(ckt, line, suffix, UID_MODEL, &uid);
    // Null has two meanings: a failed name leaves its error in err and ends unsetup, while a model
    // not found leaves err at OK and is skipped.
    if (*err != OK) return nullptr;
    int type = -1;
    Model *model = nullptr;
    return findModel(ckt, &type, &model, uid) == OK ? model : nullptr;
}

}  // namespace

ErrorCode URCsetup(SparseMatrix *, Model *models, SimCircuit *ckt, int *)
{
    LumpTypes types = {ckt_type_index("Resistor"), ckt_type_index("Capacitor"), ckt_type_index("Diode")};
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<URCmodel *>(m);
        // Defaults are written without raising the given bits, so they stay distinct from values
        // that were set and are put in again at each set-up. isperl and rsperl get no default
        // here.
        if (!(model->given & URC_MOD_GIVEN_K)) model->k = 1.5;
        if (!(model->given & URC_MOD_GIVEN_FMAX)) model->fmax = 1e9;
        if (!(model->given & URC_MOD_GIVEN_RPERL)) model->rperl = 1000.0;
        if (!(model->given & URC_MOD_GIVEN_CPERL)) model->cperl = 1e-12;
        for (Instance *i = m->instances; i; i = i->next) {
            ErrorCode err = expand(ckt, types, model, reinterpret_cast<URCinstance *>(i));
            if (err != OK) return err;
        }
    }
    return OK;
}

// The lumps stay in the circuit (models cannot be deleted), so their terminals on the removed
// ladder nodes are cleared; the next set-up binds them to new ones.
ErrorCode URCunsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<URCmodel *>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            ErrorCode err = OK;
            Model *shunt = find_lump_model(ckt, i->name, shunt_model_suffix(model), &err);
            if (err != OK) return err;
            if (shunt) {
                for (Instance *lump = shunt->instances; lump; lump = lump->next) {
                    // The first terminals of the shunts cover each ladder node once, so nodes are
                    // deleted through them and not through the resistors, which share nodes.
                    // Clearing the number keeps a repeated unsetup from deleting it again.
                    if (lump->nodes[0]) ckt_delete_node(ckt, lump->nodes[0]);
                    lump->nodes[0] = 0;
                }
                deleteModel(ckt, shunt);
            }
            Model *res = find_lump_model(ckt, i->name, "resmod", &err);
            if (err != OK) return err;
            if (res) {
                // The outermost resistors end on the line's own two terminals, which are not
                // ladder nodes and keep their binding; the other ends pointed at nodes deleted
                // above.
                for (Instance *lump = res->instances; lump; lump = lump->next)
                    for (int t = 0; t < 2; t++)
                        if (lump->nodes[t] != i->nodes[0] && lump->nodes[t] != i->nodes[1]) lump->nodes[t] = 0;
                deleteModel(ckt, res);
            }
        }
    }
    return OK;
}

ErrorCode URCdestroy(Model **models)
{
    return elem_destroy(models);
}
