// What the transmission-line tests share: a transient run with its waveforms, and a waveform's
// value at a time by linear interpolation between the accepted points.
#pragma once
#include <cmath>
#include <complex>
#include <vector>

#include "tests/devices/elements/simbench.h"

namespace linebench {

struct Wave {
    std::vector<double> t, v;
    double at(double time) const
    {
        size_t j = 0;
        while (j + 2 < t.size() && t[j + 1] < time) j++;
        double f = (time - t[j]) / (t[j + 1] - t[j]);
        return v[j] + f * (v[j + 1] - v[j]);
    }
    // Largest distance from the expected value over the accepted points in [from, to].
    double worst(double from, double to, double expected) const
    {
        double w = 0;
        for (size_t k = 0; k < t.size(); k++)
            if (t[k] >= from && t[k] <= to) w = std::fmax(w, std::fabs(v[k] - expected));
        return w;
    }
};

inline Wave wave(const simbench::Circuit &c, const char *node)
{
    Wave w;
    w.t = simbench::record().refs;
    for (size_t k = 0; k < w.t.size(); k++) w.v.push_back(c.value(node, k));
    return w;
}

inline ErrorCode tran(simbench::Circuit &c, double step, double stop, double maxStep = 0, bool uic = false)
{
    AnalysisJob *j = nullptr;
    ErrorCode err = createAnalysis(c.ckt, AN_TRAN, simbench::intern("tran"), &j, c.task);
    if (err != OK) return err;
    auto *t = reinterpret_cast<TranJob *>(j);
    t->step = step;
    t->finalTime = stop;
    t->maxStep = maxStep;
    t->modeBits = uic ? uint32_t(MODE_UIC) : 0u;
    return doAnalyses(c.ckt, 1, c.task);
}

// A linear AC sweep; each point's outputs arrive as (real, imaginary) pairs.
inline ErrorCode ac(simbench::Circuit &c, double start, double stop, int steps)
{
    AnalysisJob *j = nullptr;
    ErrorCode err = createAnalysis(c.ckt, AN_AC, simbench::intern("ac"), &j, c.task);
    if (err != OK) return err;
    auto *a = reinterpret_cast<ACJob *>(j);
    a->stepType = STEP_LINEAR;
    a->numSteps = steps;
    a->startFreq = start;
    a->stopFreq = stop;
    FrontEndCallbacks table = simbench::callbacks();
    table.OUTpData = simbench::cb_complex_data;
    FrontEndCallbacks *saved = ckt_front_end;
    ckt_front_end = &table;
    err = doAnalyses(c.ckt, 1, c.task);
    ckt_front_end = saved;
    return err;
}

// The complex value of a node at AC point k.
inline std::complex<double> phasor(const char *node, size_t k)
{
    const simbench::Record &r = simbench::record();
    size_t at = 0;
    while (at < r.dataNames.size() && r.dataNames[at] != node) at++;
    EXPECT_LT(at, r.dataNames.size()) << node;
    if (at >= r.dataNames.size() || k >= r.points.size()) return {};
    return {r.points[k][2 * at], r.points[k][2 * at + 1]};
}

}  // namespace linebench
