// Transient of a generated RC ladder driven by a pulse: accepted and rejected steps, Newton
// iterations and the median time per accepted step at two ladder lengths; then the floor loop of
// bench/tranfloor.h over the same counts, and the time loop's cost as a multiple of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/vtmem.h"
#include "bench/benchckt.h"
#include "bench/tranfloor.h"
#include "kernel/cktdefs.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"

namespace {

using namespace benchckt;

// n sections of 1 kohm in series and 1 pF to ground, driven by a 1 V pulse (1 ns edges, 20 ns
// wide, every 50 ns); 200 ns of transient with a 1 ns print step.
struct Ladder {
    SimCircuit *ckt = nullptr;
    Task *task = nullptr;

    explicit Ladder(int n)
    {
        start();
        CKTinit(&ckt);
        CircuitNode *ground = nullptr, *prev = nullptr;
        groundNode(ckt, &ground, intern("0"));
        newNode(ckt, &prev, intern("in"));

        Model *vmod = nullptr;
        newModel(ckt, ckt_type_index("Vsource"), &vmod, intern("vmod"));
        Instance *v = nullptr;
        newInstance(ckt, vmod, &v, intern("v1"));
        bindNode(ckt, v, 1, prev);
        bindNode(ckt, v, 2, ground);
        ParmValue pulse{};
        pulse.v.numValue = 7;
        pulse.v.vec.rVec = static_cast<double *>(vtmem_calloc(8, sizeof(double)));
        const double shape[] = {0.0, 1.0, 0.0, 1e-9, 1e-9, 20e-9, 50e-9};
        std::copy(shape, shape + 7, pulse.v.vec.rVec);
        ckt_set_inst_param("pulse", &pulse, ckt, v->model->type, nullptr, &v);  // takes the array

        // one model per hundred sections keeps the duplicate-name checks short
        Model *rmod = nullptr, *cmod = nullptr;
        for (int k = 0; k < n; k++) {
            if (k % 100 == 0) {
                newModel(ckt, ckt_type_index("Resistor"), &rmod, intern("rm" + std::to_string(k)));
                newModel(ckt, ckt_type_index("Capacitor"), &cmod, intern("cm" + std::to_string(k)));
            }
            CircuitNode *next = nullptr;
            newNode(ckt, &next, intern("n" + std::to_string(k)));
            Instance *r = nullptr, *c = nullptr;
            newInstance(ckt, rmod, &r, intern("r" + std::to_string(k)));
            bindNode(ckt, r, 1, prev);
            bindNode(ckt, r, 2, next);
            set_real(ckt, r, "resistance", 1e3);
            newInstance(ckt, cmod, &c, intern("c" + std::to_string(k)));
            bindNode(ckt, c, 1, next);
            bindNode(ckt, c, 2, ground);
            set_real(ckt, c, "capacitance", 1e-12);
            prev = next;
        }
        newTask(ckt, &task, intern("task"));
        AnalysisJob *job = nullptr;
        createAnalysis(ckt, AN_TRAN, intern("tran"), &job, task);
        auto *tran = reinterpret_cast<TranJob *>(job);
        tran->step = 1e-9;
        tran->finalTime = 200e-9;
    }
    ~Ladder()
    {
        deleteTask(ckt, task);
        deleteCircuit(ckt);
    }
};

double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// What a ladder's transient counted and its fastest time loop, for the floor that follows it.
struct Counted {
    int accepted = 0;
    int iterations = 0;
    double loopSeconds = 0.0;
};
std::map<int, Counted> g_counted;

// One whole transient per repetition: set-up, operating point and the time loop.
void BM_RcLadderTransient(benchmark::State &state)
{
    const int n = (int)state.range(0);
    Ladder ladder(n);
    std::vector<double> perStep;
    SimStats last{};
    double fastestLoop = 0.0;
    for (auto _ : state) {
        g_stamps.clear();
        SimStats before = *ladder.ckt->stats;
        if (doAnalyses(ladder.ckt, 1, ladder.task) != OK) state.SkipWithError("transient failed");
        const SimStats &after = *ladder.ckt->stats;
        last.acceptedPoints = after.acceptedPoints - before.acceptedPoints;
        last.rejectedPoints = after.rejectedPoints - before.rejectedPoints;
        last.tranIter = after.tranIter - before.tranIter;
        // the time loop alone: from the operating point to the final time
        const double loop = after.tranTime - before.tranTime;
        if (fastestLoop == 0.0 || loop < fastestLoop) fastestLoop = loop;
        // the first stamp follows the operating point: the differences are the time loop's steps
        for (size_t k = 1; k < g_stamps.size(); k++) perStep.push_back(g_stamps[k] - g_stamps[k - 1]);
    }
    state.counters["sections"] = n;
    state.counters["accepted"] = last.acceptedPoints;
    state.counters["rejected"] = last.rejectedPoints;
    state.counters["newton_iters"] = last.tranIter;
    state.counters["median_us_per_step"] = median(perStep) * 1e6;
    state.counters["median_ns_per_step_section"] = median(perStep) * 1e9 / n;
    state.counters["loop_ms"] = fastestLoop * 1e3;
    g_counted[n] = {last.acceptedPoints, last.tranIter, fastestLoop};
}

// The floor loop over the counts of the ladder of the same length (run before it; run alone, over
// the counts this benchmark's ladders take, with no multiple); its time and the ladder's fastest
// time loop over the fastest floor.
void BM_RcLadderFloor(benchmark::State &state)
{
    const int n = (int)state.range(0);
    const Counted counted = g_counted.count(n) ? g_counted[n] : Counted{151, 306, 0.0};
    const int steps = counted.accepted > 0 ? counted.accepted : 1;
    double fastest = 0.0;
    for (auto _ : state) {
        tranfloor::Ladder ladder(n, 1e3, 1e-12);
        const double t0 = now();
        benchmark::DoNotOptimize(tranfloor::run(ladder, steps, counted.iterations, 200e-9 / steps));
        const double seconds = now() - t0;
        if (fastest == 0.0 || seconds < fastest) fastest = seconds;
    }
    state.counters["sections"] = n;
    state.counters["accepted"] = steps;
    state.counters["newton_iters"] = counted.iterations;
    state.counters["floor_ms"] = fastest * 1e3;
    state.counters["ladder_over_floor"] = fastest > 0.0 ? counted.loopSeconds / fastest : 0.0;
}

}  // namespace

BENCHMARK(BM_RcLadderTransient)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RcLadderFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
