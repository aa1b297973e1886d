// An odd ring of CMOS inverters for any MOSFET level, started from alternating initial conditions,
// and the check that its transient runs to the end and swings.
#pragma once
#include <algorithm>
#include <string>

#include "tests/mosfet/mos1bench.h"

namespace mostest {

using Parms = std::initializer_list<std::pair<const char *, double>>;

// Runs a ring of `stages` inverters on 5 V with 0.2 pF per node for `stop` seconds; gives the
// swing of node n0 over the second half.
inline void ring_runs(const char *type, Parms nParms, Parms pParms, int stages, double stop)
{
    mos1test::Bench c;
    Model *n = c.model_of(type, "nch", 1, nParms);
    Model *p = c.model_of(type, "pch", -1, pParms);
    c.vsource("vdd", "vdd", "0", 5.0);
    for (int k = 0; k < stages; k++) {
        const std::string in = "n" + std::to_string(k), out = "n" + std::to_string((k + 1) % stages);
        c.device(n, ("mn" + std::to_string(k)).c_str(), out.c_str(), in.c_str(), "0", "0", 10e-6, 2e-6);
        c.device(p, ("mp" + std::to_string(k)).c_str(), out.c_str(), in.c_str(), "vdd", "vdd", 25e-6, 2e-6);
        Instance *cap = c.add("Capacitor", ("c" + std::to_string(k)).c_str(), {out.c_str(), "0"});
        EXPECT_EQ(c.set(cap, "capacitance", 0.2e-12), OK);
        EXPECT_EQ(c.set(cap, "ic", k % 2 ? 0.0 : 5.0), OK);
    }
    auto *t = reinterpret_cast<TranJob *>(c.job(AN_TRAN, "tran"));
    t->step = stop / 1000;
    t->finalTime = stop;
    t->modeBits |= MODE_UIC;
    ASSERT_EQ(c.run(), OK) << (ckt_pending_message ? ckt_pending_message : "");
    const smallsig::PlotRecord *plot = nullptr;
    for (const smallsig::PlotRecord &r : c.plots())
        if (!r.points.empty() && std::find(r.names.begin(), r.names.end(), "n0") != r.names.end()) plot = &r;
    ASSERT_NE(plot, nullptr);
    EXPECT_DOUBLE_EQ(plot->refs.back(), stop);
    double lo = 5.0, hi = 0.0;
    for (size_t k = 0; k < plot->points.size(); k++) {
        if (plot->refs[k] < stop / 2) continue;
        lo = std::min(lo, plot->value("n0", k));
        hi = std::max(hi, plot->value("n0", k));
    }
    EXPECT_LT(lo, 0.5);
    EXPECT_GT(hi, 4.5);
}

}  // namespace mostest
