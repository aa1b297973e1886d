// Test circuits for the small-signal analyses (noise, transfer function, sensitivity, pole-zero):
// the element bench with an output recorder that keeps every plot, real or complex.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/devices/elements/simbench.h"

namespace smallsig {

struct PlotRecord {
    std::string title;
    std::string refName;     // "" when none
    int refType = 0;
    int dataType = 0;
    std::vector<std::string> names;
    std::vector<double> refs;
    std::vector<std::vector<double>> points;  // complex values as (re, im) pairs
    bool ended = false;

    // Value of a named vector at point k (the real part of a complex one; part 1 the imaginary).
    double value(const std::string &name, size_t k = 0, int part = 0) const
    {
        for (size_t i = 0; i < names.size(); i++) {
            if (names[i] != name)
                continue;
            const size_t width = dataType == 8 ? 2 : 1;
            if (k >= points.size() || width * i + part >= points[k].size()) {
                ADD_FAILURE() << "no point " << k << " of " << name;
                return 0.0;
            }
            return points[k][width * i + part];
        }
        ADD_FAILURE() << "no vector " << name << " in " << title;
        return 0.0;
    }
};

struct Recorder {
    std::vector<PlotRecord> plots;
    int stopAt = -1;     // the stop test answers 1 at this call (counted from 0)
    int stopCalls = 0;
};

inline Recorder &rec()
{
    static Recorder r;
    return r;
}

inline ErrorCode begin_plot(SimCircuit *, AnalysisJob *, const char *title, void *refName, int refType, int count,
                            void **names, int dataType, void **run)
{
    Recorder &r = rec();
    PlotRecord p;
    p.title = title ? title : "";
    p.refName = refName ? (const char *)refName : "";
    p.refType = refType;
    p.dataType = dataType;
    for (int i = 0; i < count; i++)
        p.names.push_back((const char *)names[i]);
    r.plots.push_back(p);
    *run = (void *)(intptr_t)r.plots.size();  // index + 1
    return OK;
}

inline ErrorCode data(void *run, ParmValue *ref, ParmValue *values)
{
    PlotRecord &p = rec().plots.at((size_t)(intptr_t)run - 1);
    EXPECT_FALSE(p.ended);
    p.refs.push_back(ref ? ref->rValue : 0.0);
    const int width = p.dataType == 8 ? 2 : 1;
    const double *v = values->v.vec.rVec;
    p.points.emplace_back(v, v + width * values->v.numValue);
    return OK;
}

inline ErrorCode end_plot(void *run)
{
    rec().plots.at((size_t)(intptr_t)run - 1).ended = true;
    return OK;
}

inline int stop_test()
{
    Recorder &r = rec();
    return r.stopCalls++ == r.stopAt ? 1 : 0;
}

// The element bench with the recorder in place of its own output callbacks.
struct Bench : simbench::Circuit {
    FrontEndCallbacks saved;
    FrontEndCallbacks *savedTable;
    Bench() : savedTable(ckt_front_end)
    {
        FrontEndCallbacks &table = simbench::callbacks();
        saved = table;
        table.OUTbeginPlot = begin_plot;
        table.OUTpData = data;
        table.OUTendPlot = end_plot;
        table.OUTstopTest = stop_test;
        // another test program's fixture may have installed its own table since the bench started
        SIMinit(&table, nullptr);
        rec() = Recorder();
    }
    ~Bench()
    {
        simbench::callbacks() = saved;
        SIMinit(savedTable, nullptr);
    }

    AnalysisJob *job(int type, const char *name)
    {
        AnalysisJob *j = nullptr;
        EXPECT_EQ(createAnalysis(ckt, type, simbench::intern(name), &j, task), OK);
        return j;
    }
    ErrorCode set_node(AnalysisJob *j, int id, const char *nodeName)
    {
        ParmValue v{};
        v.nValue = node(nodeName);
        return setAnalysisParm(ckt, j, id, &v);
    }
    ErrorCode run(int restart = 1) { return doAnalyses(ckt, restart, task); }
    // A distortion job "disto1" of one point per decade from 1 kHz to 10 kHz; f2overf1 > 0 also
    // asks for the intermodulation products.
    AnalysisJob *disto_1k_10k(double f2overf1 = 0.0)
    {
        AnalysisJob *j = job(AN_DISTO, "disto1");
        ParmValue v{};
        v.iValue = 1;
        EXPECT_EQ(setAnalysisParm(ckt, j, STEP_DECADE, &v), OK);
        EXPECT_EQ(setAnalysisParm(ckt, j, 6, &v), OK);
        v.rValue = 1e3;
        EXPECT_EQ(setAnalysisParm(ckt, j, 4, &v), OK);
        v.rValue = 1e4;
        EXPECT_EQ(setAnalysisParm(ckt, j, 5, &v), OK);
        if (f2overf1 > 0.0) {
            v.rValue = f2overf1;
            EXPECT_EQ(setAnalysisParm(ckt, j, 7, &v), OK);
        }
        return j;
    }
    std::vector<PlotRecord> &plots() { return rec().plots; }
};

}  // namespace smallsig
