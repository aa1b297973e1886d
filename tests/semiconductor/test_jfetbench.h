// Test circuits with junction FETs: a transistor of a named model, and a direct evaluator of one
// transistor's load at chosen junction voltages.
#pragma once
#include <cmath>

#include "devices/semiconductor/jfet/jfetdefs.h"
#include "tests/kernel/smallsig_bench.h"

namespace jfetbench {

inline JFETinstance *jfet(Instance *i) { return reinterpret_cast<JFETinstance *>(i); }
inline JFETmodel *jfetmodel(Instance *i) { return reinterpret_cast<JFETmodel *>(i->model); }

struct Bench : smallsig::Bench {
    Instance *j(const char *name, const char *model, const char *d, const char *g, const char *s)
    {
        const int type = ckt_type_index("JFET");
        Model *m = nullptr;
        int t = type;
        if (findModel(ckt, &t, &m, simbench::intern(model)) != OK) {
            EXPECT_EQ(newModel(ckt, type, &m, simbench::intern(model)), OK);
        }
        Instance *inst = nullptr;
        EXPECT_EQ(newInstance(ckt, m, &inst, simbench::intern(name)), OK);
        int terminal = 1;
        for (const char *n : {d, g, s}) EXPECT_EQ(bindNode(ckt, inst, terminal++, node(n)), OK);
        return inst;
    }
    ErrorCode mflag(Instance *inst, const char *keyword, int value)
    {
        ParmValue v{};
        v.iValue = value;
        Model *m = inst->model;
        return ckt_set_model_param(keyword, &v, ckt, m->type, nullptr, &m);
    }
    ErrorCode iflag(Instance *inst, const char *keyword, int value)
    {
        ParmValue v{};
        v.iValue = value;
        return ckt_set_inst_param(keyword, &v, ckt, inst->model->type, nullptr, &inst);
    }
    Instance *vsrc(const char *name, const char *p, const char *n, double dc)
    {
        Instance *v = add("Vsource", name, {p, n});
        EXPECT_EQ(set(v, "dc", dc), OK);
        return v;
    }
};

// The stored terminal values of one transistor after a DC load at chosen n-channel vgs and vds
// (internal nodes, so rd = rs = 0 or not does not matter). The circuit must have been set up.
struct Eval {
    double cg, cd, cgd, gm, gds, ggs, ggd;
};
inline Eval evaluate(SimCircuit *ckt, Instance *inst, double vgs, double vds)
{
    JFETinstance *h = jfet(inst);
    const double type = jfetmodel(inst)->type;
    double *x0 = ckt->states[0] + inst->stateOffset;
    const uint32_t savedMode = ckt->mode;
    const int savedBypass = ckt->bypass, savedNoncon = ckt->noncon;
    ckt->bypass = 0;
    ckt->rhsOld[h->sourcePrimeNode] = 0.0;
    ckt->rhsOld[inst->nodes[1]] = type * vgs;
    ckt->rhsOld[h->drainPrimeNode] = type * vds;
    // state 0 already at the voltages: no limiting
    x0[JFET_VGS] = vgs;
    x0[JFET_VGD] = vgs - vds;
    ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    EXPECT_EQ(JFETload(inst->model, ckt), OK);
    ckt->mode = savedMode;
    ckt->bypass = savedBypass;
    ckt->noncon = savedNoncon;
    return {x0[JFET_CG], x0[JFET_CD], x0[JFET_CGD], x0[JFET_GM], x0[JFET_GDS], x0[JFET_GGS], x0[JFET_GGD]};
}

}  // namespace jfetbench
