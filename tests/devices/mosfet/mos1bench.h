// Level-1 MOSFET test circuits: named NMOS and PMOS models on the small-signal bench, and the
// level-1 equations written out by hand for the expected values.
#pragma once
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "devices/mosfet/mos1/mos1defs.h"
#include "tests/kernel/smallsig_bench.h"

namespace mos1test {

inline Mos1Instance *mos(Instance *i) { return reinterpret_cast<Mos1Instance *>(i); }

struct Bench : smallsig::Bench {
    // A model of type Mos1; polarity -1 makes it p-channel. The parameters are real-valued rows.
    Model *model(const char *name, int polarity, std::initializer_list<std::pair<const char *, double>> parms)
    {
        return model_of("Mos1", name, polarity, parms);
    }
    // The same for another MOSFET level's type.
    Model *model_of(const char *type, const char *name, int polarity,
                    std::initializer_list<std::pair<const char *, double>> parms)
    {
        Model *m = nullptr;
        EXPECT_EQ(newModel(ckt, ckt_type_index(type), &m, simbench::intern(name)), OK);
        ParmValue flag{};
        flag.iValue = 1;
        EXPECT_EQ(ckt_set_model_param(polarity < 0 ? "pmos" : "nmos", &flag, ckt, m->type, nullptr, &m), OK);
        for (const auto &p : parms) {
            ParmValue v{};
            v.rValue = p.second;
            EXPECT_EQ(ckt_set_model_param(p.first, &v, ckt, m->type, nullptr, &m), OK) << p.first;
        }
        return m;
    }
    Instance *device(Model *m, const char *name, const char *d, const char *g, const char *s, const char *b,
                     double w = 10e-6, double l = 2e-6)
    {
        Instance *inst = nullptr;
        EXPECT_EQ(newInstance(ckt, m, &inst, simbench::intern(name)), OK);
        const char *nodes[] = {d, g, s, b};
        for (int k = 0; k < 4; k++) EXPECT_EQ(bindNode(ckt, inst, k + 1, node(nodes[k])), OK);
        EXPECT_EQ(set(inst, "w", w), OK);
        EXPECT_EQ(set(inst, "l", l), OK);
        return inst;
    }
    Instance *vsource(const char *name, const char *pos, const char *neg, double dc, double acmag = 0.0)
    {
        Instance *v = add("Vsource", name, {pos, neg});
        EXPECT_EQ(set(v, "dc", dc), OK);
        if (acmag != 0.0) {
            EXPECT_EQ(set(v, "acmag", acmag), OK);
        }
        return v;
    }
    // The operating point's value of a named output.
    double op_value(const char *name)
    {
        for (const smallsig::PlotRecord &p : plots())
            if (!p.points.empty() && p.dataType != 8)
                for (const std::string &n : p.names)
                    if (n == name) return p.value(name, 0);
        ADD_FAILURE() << "no operating point value " << name;
        return 0.0;
    }
};

// The level-1 square law at tnom = temp (no temperature scaling), normal mode.
struct SquareLaw {
    double kp, vto, lambda, gamma, phi, w, l;
    double beta() const { return kp * w / l; }
    double von(double vbs) const { return vto + gamma * (std::sqrt(phi - vbs) - std::sqrt(phi)); }
    double id(double vgs, double vds, double vbs) const
    {
        const double vgst = vgs - von(vbs);
        if (vgst <= 0) return 0.0;
        if (vgst <= vds) return beta() * (1 + lambda * vds) * vgst * vgst / 2;
        return beta() * (1 + lambda * vds) * vds * (vgst - vds / 2);
    }
};

inline void expect_rel(double actual, double expected, double rel, const std::string &what = "")
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-300) << what << " expected " << expected;
}

}  // namespace mos1test
