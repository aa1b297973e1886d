// What the transient benchmarks share: a callback table that interns names and stamps the clock
// at every output point, the one-time start-up, and setting a real instance parameter.
#pragma once
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "events/evtstart.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"

namespace benchckt {

inline std::set<std::string> g_names;
inline std::vector<double> g_stamps;  // clock at each point that reached the output

inline void *intern(const std::string &text)
{
    return const_cast<char *>(g_names.insert(text).first->c_str());
}

inline double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline ErrorCode new_uid(SimCircuit *, void **uid, void *prefix, const char *suffix, int, CircuitNode **)
{
    *uid = intern(prefix ? std::string(static_cast<const char *>(prefix)) + "#" + suffix : suffix);
    return OK;
}
inline ErrorCode delete_uid(SimCircuit *, void *, int) { return OK; }
inline int stop_test() { return 0; }
inline void error(int, const char *, const char **) {}
inline ErrorCode begin_plot(SimCircuit *, AnalysisJob *, const char *, void *, int, int, void **, int,
                            void **run)
{
    *run = nullptr;
    return OK;
}
inline ErrorCode data(void *, ParmValue *, ParmValue *)
{
    g_stamps.push_back(now());
    return OK;
}
inline ErrorCode end_plot(void *) { return OK; }
inline int spare() { return 0; }

inline FrontEndCallbacks g_callbacks = {new_uid, delete_uid, stop_test, now,      error, begin_plot, data,
                                        begin_plot, spare, spare, spare, end_plot, spare, spare, spare,
                                        nullptr, nullptr};

inline void start()
{
    static bool done = false;
    if (done) return;
    DEVinit();
    SimulatorInterface *sim = nullptr;
    SIMinit(&g_callbacks, &sim);
    done = true;
}

inline void set_real(SimCircuit *ckt, Instance *inst, const char *keyword, double value)
{
    ParmValue v{};
    v.rValue = value;
    ckt_set_inst_param(keyword, &v, ckt, inst->model->type, nullptr, &inst);
}

// A MOSFET of the model's type between drain, gate, source and bulk nodes, of width w and
// length l, with 50 square microns of drain and source area.
inline Instance *mosfet(SimCircuit *ckt, Model *model, const std::string &name, CircuitNode *const (&nodes)[4], double w,
                        double l)
{
    Instance *m = nullptr;
    newInstance(ckt, model, &m, intern(name));
    for (int k = 0; k < 4; k++) bindNode(ckt, m, k + 1, nodes[k]);
    const std::pair<const char *, double> sizes[] = {{"w", w}, {"l", l}, {"ad", 50e-12}, {"as", 50e-12}};
    for (const auto &p : sizes) set_real(ckt, m, p.first, p.second);
    return m;
}

}  // namespace benchckt
