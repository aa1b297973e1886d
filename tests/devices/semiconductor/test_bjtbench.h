// Test circuits with bipolar transistors: named models, flag parameters, sources, and a direct
// evaluator of one transistor's load at chosen junction voltages.
#pragma once
#include <cmath>
#include <string>

#include "devices/semiconductor/bjt/bjtdefs.h"
#include "tests/devices/semiconductor/semibench.h"

namespace bjtbench {

using simbench::intern;

inline BJTinstance *bjt(Instance *i) { return reinterpret_cast<BJTinstance *>(i); }
inline BJTmodel *bjtmodel(Instance *i) { return reinterpret_cast<BJTmodel *>(i->model); }

struct Bench : semibench::Bench {
    // A transistor of the named model, made when missing.
    Instance *q(const char *name, const char *model, const char *c, const char *b, const char *e,
                const char *s = "0")
    {
        return add_of_model("BJT", model, name, {c, b, e, s});
    }
    Instance *res(const char *name, const char *a, const char *b, double r)
    {
        Instance *x = add("Resistor", name, {a, b});
        EXPECT_EQ(set(x, "resistance", r), OK);
        return x;
    }
    Instance *cap(const char *name, const char *a, const char *b, double c)
    {
        Instance *x = add("Capacitor", name, {a, b});
        EXPECT_EQ(set(x, "capacitance", c), OK);
        return x;
    }
    TranJob *tran(double step, double stop)
    {
        auto *j = reinterpret_cast<TranJob *>(job(AN_TRAN, "tran"));
        j->step = step;
        j->finalTime = stop;
        return j;
    }
    double mask(Instance *inst, int id)
    {
        ParmValue v{};
        EXPECT_EQ(BJTmAsk(ckt, inst->model, id, &v), OK);
        return v.rValue;
    }
};

// The state slots of one transistor after its load at chosen junction voltages. The circuit
// must have been set up (an operating point run); its matrix and right-hand side take stamps
// that nobody solves.
struct Eval {
    double icc, ib, gpi, gmu, gm, go, gx, qbe, qbc, qbx, qcs, capbe, capbc, capbx, capcs, geqcb;
};

// vbx and vcs come from node values: with rb = 0 the base is B' and vbx = V(B) - V(C'),
// vcs = V(S) - V(C'); in small-signal mode vbe and vbc come from state 0 independently.
inline Eval evaluate(SimCircuit *ckt, Instance *inst, double vbe, double vbc, double vbx, double vcs)
{
    BJTinstance *h = bjt(inst);
    const double type = bjtmodel(inst)->type;
    double *x0 = ckt->states[0] + inst->stateOffset;
    Eval r{};
    const uint32_t savedMode = ckt->mode;
    const int savedBypass = ckt->bypass;
    const int savedNoncon = ckt->noncon;
    ckt->bypass = 0;
    // plain Newton iteration: no limiting when state 0 already holds the voltages
    ckt->rhsOld[h->basePrimeNode] = type * vbe;
    ckt->rhsOld[h->emitPrimeNode] = 0.0;
    ckt->rhsOld[h->colPrimeNode] = type * (vbe - vbc);
    x0[BJT_VBE] = vbe;
    x0[BJT_VBC] = vbc;
    ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    EXPECT_EQ(BJTload(inst->model, ckt), OK);
    r.icc = x0[BJT_ICC];
    r.ib = x0[BJT_IB];
    r.gpi = x0[BJT_GPI];
    r.gmu = x0[BJT_GMU];
    r.gm = x0[BJT_GM];
    r.go = x0[BJT_GO];
    r.gx = x0[BJT_GX];
    // small-signal load for the charges
    x0[BJT_VBE] = vbe;
    x0[BJT_VBC] = vbc;
    ckt->rhsOld[inst->nodes[1]] = type * (vbx + vbe - vbc);
    ckt->rhsOld[inst->nodes[3]] = type * (vcs + vbe - vbc);
    ckt->mode = MODE_DCOP | MODE_INITSMSIG;
    EXPECT_EQ(BJTload(inst->model, ckt), OK);
    r.qbe = x0[BJT_QBE];
    r.qbc = x0[BJT_QBC];
    r.qbx = x0[BJT_QBX];
    r.qcs = x0[BJT_QCS];
    r.capbe = x0[BJT_CQBE];
    r.capbc = x0[BJT_CQBC];
    r.capbx = x0[BJT_CQBX];
    r.capcs = x0[BJT_CQCS];
    r.geqcb = x0[BJT_CEXBC];
    ckt->mode = savedMode;
    ckt->bypass = savedBypass;
    ckt->noncon = savedNoncon;
    return r;
}

}  // namespace bjtbench
