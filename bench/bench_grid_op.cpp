// Operating point of a generated 2-D resistor grid fed by current sources: Newton iterations per
// solve and the time of one Newton iteration (load, factor, solve) at two grid sizes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "events/evtstart.h"
#include "kernel/cktdefs.h"
#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"

namespace {

std::set<std::string> g_names;

void *intern(const std::string &text)
{
    return const_cast<char *>(g_names.insert(text).first->c_str());
}

ErrorCode new_uid(SimCircuit *, void **uid, void *prefix, const char *suffix, int, CircuitNode **)
{
    *uid = intern(prefix ? std::string(static_cast<const char *>(prefix)) + "#" + suffix : suffix);
    return OK;
}
ErrorCode delete_uid(SimCircuit *, void *, int) { return OK; }
int stop_test() { return 0; }
// A real clock, so that the circuit's load, factor and solve times mean something.
double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
void error(int, const char *, const char **) {}
ErrorCode begin_plot(SimCircuit *, AnalysisJob *, const char *, void *, int, int, void **, int, void **run)
{
    *run = nullptr;
    return OK;
}
ErrorCode data(void *, ParmValue *, ParmValue *) { return OK; }
ErrorCode end_plot(void *) { return OK; }
int spare() { return 0; }

FrontEndCallbacks g_callbacks = {new_uid,    delete_uid, stop_test, seconds, error, begin_plot, data,
                                 begin_plot, spare,      spare,     spare,   end_plot, spare,   spare,
                                 spare,      nullptr,    nullptr};

void set_real(SimCircuit *ckt, Instance *inst, const char *keyword, double value)
{
    ParmValue v{};
    v.rValue = value;
    ckt_set_inst_param(keyword, &v, ckt, inst->model->type, nullptr, &inst);
}

// An n x n grid of 1 kohm resistors, every node 1 Mohm to ground, and one 1 uA source into every
// tenth node: set up, temperature pass and (when solved) one operating point through doAnalyses.
struct Grid {
    SimCircuit *ckt = nullptr;
    Task *task = nullptr;

    Grid(int n, bool solve)
    {
        CKTinit(&ckt);
        CircuitNode *ground = nullptr;
        groundNode(ckt, &ground, intern("0"));
        std::vector<CircuitNode *> nodes(n * n);
        for (int k = 0; k < n * n; k++) newNode(ckt, &nodes[k], intern("n" + std::to_string(k)));
        // one model per row keeps the duplicate-name checks of newInstance short
        Model *rmod = nullptr, *imod = nullptr;
        int count = 0;
        auto resistor = [&](CircuitNode *a, CircuitNode *b, double ohms) {
            Instance *r = nullptr;
            newInstance(ckt, rmod, &r, intern("r" + std::to_string(count++)));
            bindNode(ckt, r, 1, a);
            bindNode(ckt, r, 2, b);
            set_real(ckt, r, "resistance", ohms);
        };
        for (int y = 0; y < n; y++) {
            newModel(ckt, ckt_type_index("Resistor"), &rmod, intern("r" + std::to_string(y)));
            newModel(ckt, ckt_type_index("Isource"), &imod, intern("i" + std::to_string(y)));
            for (int x = 0; x < n; x++) {
                CircuitNode *here = nodes[y * n + x];
                if (x + 1 < n) resistor(here, nodes[y * n + x + 1], 1e3);
                if (y + 1 < n) resistor(here, nodes[(y + 1) * n + x], 1e3);
                resistor(here, ground, 1e6);
                if ((y * n + x) % 10 == 0) {
                    Instance *i = nullptr;
                    newInstance(ckt, imod, &i, intern("i" + std::to_string(y * n + x)));
                    bindNode(ckt, i, 1, ground);
                    bindNode(ckt, i, 2, here);
                    set_real(ckt, i, "dc", 1e-6);
                }
            }
        }
        newTask(ckt, &task, intern("task"));
        AnalysisJob *job = nullptr;
        if (solve) createAnalysis(ckt, AN_DCOP, intern("op"), &job, task);
        doAnalyses(ckt, 1, task);
    }
    ~Grid()
    {
        deleteTask(ckt, task);
        deleteCircuit(ckt);
    }
};

void start();

// Each size is built (and, when solved, ordered by its first operating point) once for all
// repetitions.
Grid &grid_of(int n, bool solve = true)
{
    start();
    static std::vector<std::pair<int, std::unique_ptr<Grid>>> built[2];
    for (auto &entry : built[solve])
        if (entry.first == n) return *entry.second;
    built[solve].emplace_back(n, std::make_unique<Grid>(n, solve));
    return *built[solve].back().second;
}

void start()
{
    static bool done = false;
    if (done) return;
    DEVinit();
    SimulatorInterface *sim = nullptr;
    SIMinit(&g_callbacks, &sim);
    done = true;
}

// A whole operating point from junction initialisation (the first two iterations reorder).
void BM_GridOperatingPoint(benchmark::State &state)
{
    SimCircuit *ckt = grid_of((int)state.range(0)).ckt;
    int64_t iterations = 0;
    for (auto _ : state) {
        int before = ckt->stats->totalIter;
        ErrorCode err = ckt_op(ckt, MODE_DCOP | MODE_INITJCT, MODE_DCOP | MODE_INITFLOAT, 100);
        if (err != OK) state.SkipWithError("operating point failed");
        iterations += ckt->stats->totalIter - before;
    }
    state.counters["nodes"] = (double)state.range(0) * (double)state.range(0);
    state.counters["newton_iters"] = benchmark::Counter((double)iterations, benchmark::Counter::kAvgIterations);
    state.counters["s_per_newton_iter"] =
        benchmark::Counter((double)iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Newton from the previous solution on the ordered matrix: every iteration loads, refactors and
// solves, which is the steady-state cost of an iteration.
void BM_GridNewtonIteration(benchmark::State &state)
{
    SimCircuit *ckt = grid_of((int)state.range(0)).ckt;
    int64_t iterations = 0;
    SimStats start = *ckt->stats;
    for (auto _ : state) {
        int before = ckt->stats->totalIter;
        ckt->mode = MODE_DCOP | MODE_INITFLOAT;
        ErrorCode err = ckt_newton(ckt, 100);
        if (err != OK) state.SkipWithError("newton failed");
        iterations += ckt->stats->totalIter - before;
    }
    const SimStats &end = *ckt->stats;
    const double per = iterations > 0 ? 1.0 / (double)iterations : 0.0;
    state.counters["load_s"] = (end.loadTime - start.loadTime) * per;
    state.counters["factor_s"] = (end.factorTime - start.factorTime) * per;
    state.counters["solve_s"] = (end.solveTime - start.solveTime) * per;
    state.counters["nodes"] = (double)state.range(0) * (double)state.range(0);
    state.counters["newton_iters"] = benchmark::Counter((double)iterations, benchmark::Counter::kAvgIterations);
    state.counters["s_per_newton_iter"] =
        benchmark::Counter((double)iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One load alone: clearing the matrix and every device's stamps through its element pointers.
void BM_GridLoad(benchmark::State &state)
{
    SimCircuit *ckt = grid_of((int)state.range(0)).ckt;
    ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    for (auto _ : state) {
        ckt_load(ckt);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = (double)state.range(0) * (double)state.range(0);
}

// The device stamps alone (every load slot, without clearing the matrix), on a circuit that is
// set up but not ordered.
void BM_GridDeviceStamps(benchmark::State &state)
{
    SimCircuit *ckt = grid_of((int)state.range(0), false).ckt;
    ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    for (auto _ : state) {
        for (int t = 0; t < ckt_type_count(ckt); t++)
            if (DEVices[t]->load && ckt->modelLists[t]) DEVices[t]->load(ckt->modelLists[t], ckt);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = (double)state.range(0) * (double)state.range(0);
}

BENCHMARK(BM_GridDeviceStamps)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GridLoad)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GridOperatingPoint)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridNewtonIteration)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
