// What the semiconductor device tests share: a relative comparison, the thermal constants at
// 27 C, and the small-signal bench with flags, sources and the usual one-point AC and decade
// noise runs.
#pragma once
#include <cmath>
#include <complex>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "kernel/noisedefs.h"
#include "tests/kernel/smallsig_bench.h"

namespace semibench {

using C = std::complex<double>;

const double VT27 = CKT_K_OVER_Q * 300.15;
const double FOUR_KT = 5.5224904e-23 * 300.15;

inline void expect_near_rel(double actual, double expected, double rel, const std::string &what = "")
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << what << " expected " << expected;
}

struct Bench : smallsig::Bench {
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
    // One AC point at f: the complex voltage at the node.
    C ac_at(double f, const char *at)
    {
        auto *ac = reinterpret_cast<ACJob *>(job(AN_AC, "ac"));
        ac->stepType = STEP_LINEAR;
        ac->numSteps = 1;
        ac->startFreq = f;
        ac->stopFreq = 2 * f;
        EXPECT_EQ(run(), OK);
        for (const smallsig::PlotRecord &p : plots())
            if (p.dataType == 8 && !p.points.empty()) return C(p.value(at, 0, 0), p.value(at, 0, 1));
        ADD_FAILURE() << "no AC plot";
        return 0;
    }
    // The second tone of the distortion analysis "disto1" at f2overf1 times the first.
    ErrorCode set_f2overf1(double ratio)
    {
        AnalysisJob *j = nullptr;
        int at = AN_DISTO;
        ErrorCode err = findAnalysis(ckt, &at, &j, simbench::intern("disto1"), task);
        if (err != OK) return err;
        ParmValue v{};
        v.rValue = ratio;
        return setAnalysisParm(ckt, j, 7, &v);  // f2overf1
    }
    // A noise run from 10 Hz to 1 kHz, one point a decade, out the output node, in the input source.
    NoiseJob *noise_decades(const char *out, const char *in, int ptsPerSum)
    {
        auto *noise = reinterpret_cast<NoiseJob *>(job(AN_NOISE, "noise1"));
        noise->output = static_cast<char *>(simbench::intern(out));
        noise->input = static_cast<char *>(simbench::intern(in));
        noise->stepType = STEP_DECADE;
        noise->startFreq = 10;
        noise->stopFreq = 1000;
        noise->numSteps = 1;
        noise->ptsPerSum = ptsPerSum;
        return noise;
    }
};

}  // namespace semibench
