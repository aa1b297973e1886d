// Test circuits with junction FETs: a transistor of a named model, and a direct evaluator of one
// transistor's load at chosen junction voltages.
#pragma once
#include <cmath>

#include "devices/semiconductor/jfet/jfetdefs.h"
#include "tests/devices/semiconductor/semibench.h"

namespace jfetbench {

inline JFETinstance *jfet(Instance *i) { return reinterpret_cast<JFETinstance *>(i); }
inline JFETmodel *jfetmodel(Instance *i) { return reinterpret_cast<JFETmodel *>(i->model); }

struct Bench : semibench::Bench {
    Instance *j(const char *name, const char *model, const char *d, const char *g, const char *s)
    {
        return add_of_model("JFET", model, name, {d, g, s});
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
