// Level-3 MOSFET test circuits: the level-1 bench with level-3 models, and a hand-made set of
// evaluator constants for the drain-current tests that need no circuit.
#pragma once
#include <initializer_list>
#include <utility>

#include "devices/mosfet/mos3/mos3defs.h"
#include "tests/devices/mosfet/mos1bench.h"

namespace mos3test {

inline Mos3Instance *mos(Instance *i) { return reinterpret_cast<Mos3Instance *>(i); }

struct Bench : mos1test::Bench {
    // A model of type Mos3; polarity -1 makes it p-channel. The parameters are real-valued rows.
    Model *model3(const char *name, int polarity, std::initializer_list<std::pair<const char *, double>> parms)
    {
        Model *m = nullptr;
        EXPECT_EQ(newModel(ckt, ckt_type_index("Mos3"), &m, simbench::intern(name)), OK);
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
};

// Constants of a 10 um / 2 um n-channel device at 300.15 K with every effect off; a case switches
// on what it tests.
inline Mos3Consts plain_consts()
{
    Mos3Consts c{};
    c.leff = 2e-6;
    c.w = 10e-6;
    c.cox = 3.45314379969e-11 / 5e-8;
    c.surfMob = 600.0;
    c.beta = c.surfMob * 1e-4 * c.cox * c.w / c.leff;
    c.oxideCap = c.cox * c.leff * c.w;
    c.vt = 300.15 * CKT_K_OVER_Q;
    c.tPhi = 0.7;
    c.vbi = 0.8;  // the threshold with gamma 0
    c.kappa = 0.2;
    c.kappaInEmax = true;
    return c;
}

}  // namespace mos3test
