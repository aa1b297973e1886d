// Test circuits for any MOSFET level: the common one-transistor bench of the hand values, and an
// odd ring of CMOS inverters started from alternating initial conditions.
#pragma once
#include <algorithm>
#include <complex>
#include <string>

#include "kernel/noisedefs.h"
#include "tests/devices/mosfet/mos1bench.h"

namespace mostest {

using Parms = std::initializer_list<std::pair<const char *, double>>;

// VDD d 0 <vdd>, VG g 0 <vg> (with an AC magnitude when asked), M1 d g 0 0 with l=10u w=20u.
struct Common : mos1test::Bench {
    Model *m = nullptr;
    Instance *m1 = nullptr;
    Common(const char *type, Parms parms, double vg, double vdd, int polarity = 1)
    {
        m = model_of(type, "mod", polarity, parms);
        m1 = device(m, "m1", "d", "g", "0", "0", 20e-6, 10e-6);
        vsource("vdd", "d", "0", vdd);
        vsource("vg", "g", "0", vg);
    }
};

// The AC-gain deck: RL 10k from 5 V to the drain, the gate at 2 V with ac 1, one point at 1 kHz;
// gives |v(d)|, or -1 without an AC plot.
inline double ac_gain(const char *type, Parms parms)
{
    mos1test::Bench c;
    Model *m = c.model_of(type, "mod", 1, parms);
    c.device(m, "m1", "d", "g", "0", "0", 20e-6, 10e-6);
    c.vsource("vdd", "vdd", "0", 5.0);
    c.vsource("vg", "g", "0", 2.0, 1.0);
    Instance *rl = c.add("Resistor", "rl", {"vdd", "d"});
    EXPECT_EQ(c.set(rl, "resistance", 10e3), OK);
    auto *ac = reinterpret_cast<ACJob *>(c.job(AN_AC, "ac"));
    ac->stepType = STEP_DECADE;
    ac->numSteps = 1;
    ac->startFreq = 1e3;
    ac->stopFreq = 2e3;
    EXPECT_EQ(c.run(), OK);
    for (const smallsig::PlotRecord &p : c.plots())
        if (p.dataType == 8 && !p.points.empty())
            return std::abs(std::complex<double>(p.value("d", 0, 0), p.value("d", 0, 1)));
    return -1.0;
}

// vdd 5 V through rl 4 k to the drain; the gate at 3 V (the noise input); one density point per
// decade from 10 Hz to 1 kHz.
struct NoiseBench : mos1test::Bench {
    Instance *m1;
    NoiseJob *noise;
    NoiseBench(const char *type, Parms parms, Parms extra, double w, double l)
    {
        Model *m = model_of(type, "nch", 1, parms);
        for (const auto &p : extra) {
            ParmValue v{};
            v.rValue = p.second;
            EXPECT_EQ(ckt_set_model_param(p.first, &v, ckt, m->type, nullptr, &m), OK);
        }
        m1 = device(m, "m1", "d", "g", "0", "0", w, l);
        vsource("vdd", "vdd", "0", 5.0);
        vsource("vg", "g", "0", 3.0, 1.0);
        EXPECT_EQ(set(add("Resistor", "rl", {"vdd", "d"}), "resistance", 4e3), OK);
        noise = reinterpret_cast<NoiseJob *>(job(AN_NOISE, "noise1"));
        noise->output = static_cast<char *>(simbench::intern("d"));
        noise->input = static_cast<char *>(simbench::intern("vg"));
        noise->stepType = STEP_DECADE;
        noise->startFreq = 10;
        noise->stopFreq = 1000;
        noise->numSteps = 1;
        noise->ptsPerSum = 1;
    }
    const smallsig::PlotRecord *densities()
    {
        for (const smallsig::PlotRecord &p : plots())
            if (p.title.rfind("Noise Spectral", 0) == 0) return &p;
        return nullptr;
    }
};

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
