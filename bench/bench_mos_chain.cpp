// Transient of a chain of 500 CMOS inverters (1,000 level-1 transistors) driven by a pulse, and of
// 100 level-2 ones with every level-2 effect on: time per accepted step, per Newton iteration and
// per device load, and the MOSFET load pass alone, of level 1 and of level 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "base/vtmem.h"
#include "bench/benchckt.h"
#include "devices/mosfet/mos1/mos1defs.h"
#include "devices/mosfet/mos2/mos2defs.h"
#include "kernel/cktdefs.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"

namespace {

using namespace benchckt;

// For real-valued parameters only, as just rValue is filled. The address passed on is that of the
// local pointer, so the caller's own pointer stays as it was.
void set_model_real(SimCircuit *ckt, Model *model, const char *keyword, double value)
{
    ParmValue v{};
    v.rValue = value;
    ckt_set_model_param(keyword, &v, ckt, model->type, nullptr, &model);
}

// The polarity must be 1 or -1, because it both selects the type flag and multiplies the
// threshold: -1 gives a vto of -0.7. Any level other than 2 makes a level-1 model.
Model *mos_model(SimCircuit *ckt, const char *name, int polarity, int level)
{
    Model *m = nullptr;
    newModel(ckt, ckt_type_index(level == 2 ? "Mos2" : "Mos1"), &m, intern(name));
    ParmValue flag{};
    flag.iValue = 1;
    ckt_set_model_param(polarity < 0 ? "pmos" : "nmos", &flag, ckt, m->type, nullptr, &m);
    set_model_real(ckt, m, "vto", 0.7 * polarity);
    // The lower pMOS value is offset by the wider pMOS device in Chain: 50e-6 x 10u/2u and 20e-6 x
    // 25u/2u both come to 2.5e-4, so the two sides of an inverter pull equally hard.
    set_model_real(ckt, m, "kp", polarity < 0 ? 20e-6 : 50e-6);
    set_model_real(ckt, m, "lambda", 0.02);
    set_model_real(ckt, m, "tox", 1e-7);
    set_model_real(ckt, m, "cgso", 2e-10);
    set_model_real(ckt, m, "cgdo", 2e-10);
    set_model_real(ckt, m, "cj", 1e-4);
    set_model_real(ckt, m, "cjsw", 1e-10);
    if (level == 2) {
        // These bring in the level-2 effects: substrate doping, weak inversion (nfs), velocity
        // saturation (vmax) and the short-channel effect of the junction depth (xj).
        set_model_real(ckt, m, "nsub", 1e16);
        set_model_real(ckt, m, "nfs", 1e11);
        set_model_real(ckt, m, "vmax", 5e4);
        set_model_real(ckt, m, "xj", 0.5e-6);
    }
    return m;
}

// n inverters in a chain from a 5 V pulse (1 ns edges, 20 ns wide, every 50 ns); 100 ns of
// transient with a 0.5 ns print step, started from initial conditions.
struct Chain {
    SimCircuit *ckt = nullptr;
    Task *task = nullptr;
    // Kept so that load_pass can find the model list through its type index; the pMOS model has
    // the same type and so is on the same list.
    Model *nmos = nullptr;
    int devices = 0;

    Chain(int n, int level)
    {
        start();
        CKTinit(&ckt);
        CircuitNode *ground = nullptr, *vdd = nullptr, *prev = nullptr;
        groundNode(ckt, &ground, intern("0"));
        newNode(ckt, &vdd, intern("vdd"));
        newNode(ckt, &prev, intern("in"));

        Model *vmod = nullptr;
        newModel(ckt, ckt_type_index("Vsource"), &vmod, intern("vmod"));
        Instance *supply = nullptr, *v = nullptr;
        newInstance(ckt, vmod, &supply, intern("vdd"));
        bindNode(ckt, supply, 1, vdd);
        bindNode(ckt, supply, 2, ground);
        set_real(ckt, supply, "dc", 5.0);
        newInstance(ckt, vmod, &v, intern("vin"));
        bindNode(ckt, v, 1, prev);
        bindNode(ckt, v, 2, ground);
        ParmValue pulse{};
        pulse.v.numValue = 7;
        // Must come from the heap through vtmem_calloc, since the parameter call below takes the
        // array over; a local array such as shape could not be handed to it.
        pulse.v.vec.rVec = static_cast<double *>(vtmem_calloc(8, sizeof(double)));
        // Low level, high level, delay, rise, fall, width, period. The input is high from 1 ns to
        // 21 ns, back at 0 V by 22 ns and rises again at 50 ns, so the 100 ns run holds two
        // pulses.
        const double shape[] = {0.0, 5.0, 0.0, 1e-9, 1e-9, 20e-9, 50e-9};
        std::copy(shape, shape + 7, pulse.v.vec.rVec);
        ckt_set_inst_param("pulse", &pulse, ckt, v->model->type, nullptr, &v);  // takes the array

        nmos = mos_model(ckt, "nch", 1, level);
        Model *pmos = mos_model(ckt, "pch", -1, level);
        for (int k = 0; k < n; k++) {
            CircuitNode *next = nullptr;
            std::string nodeName = "n";
            nodeName += std::to_string(k);
            newNode(ckt, &next, intern(nodeName));
            struct Side {
                Model *model;
                const char *prefix;
                CircuitNode *rail;
                double w;
            };
            // One pass for the pull-down and one for the pull-up; they differ only in model, name
            // prefix, rail and width.
            for (const Side &s : {Side{nmos, "mn", ground, 10e-6}, Side{pmos, "mp", vdd, 25e-6}}) {
                Instance *m = nullptr;
                std::string name = s.prefix;
                name += std::to_string(k);
                newInstance(ckt, s.model, &m, intern(name));
                // Terminals 1 to 4 are drain, gate, source and bulk. Source and bulk both go to
                // the rail, and the shared drain node is the stage's output.
                bindNode(ckt, m, 1, next);
                bindNode(ckt, m, 2, prev);
                bindNode(ckt, m, 3, s.rail);
                bindNode(ckt, m, 4, s.rail);
                set_real(ckt, m, "w", s.w);
                set_real(ckt, m, "l", 2e-6);
                // With cj at 1e-4 F/m2, an area of 50e-12 m2 gives 5 fF of zero-bias junction
                // capacitance at drain and source alike.
                set_real(ckt, m, "ad", 50e-12);
                set_real(ckt, m, "as", 50e-12);
                devices++;
            }
            prev = next;
        }
        newTask(ckt, &task, intern("task"));
        AnalysisJob *job = nullptr;
        createAnalysis(ckt, AN_TRAN, intern("tran"), &job, task);
        // The cast holds only because the job was created as AN_TRAN. The times are written
        // straight into the job, so this must happen before doAnalyses runs the task.
        auto *tran = reinterpret_cast<TranJob *>(job);
        tran->step = 0.5e-9;
        tran->finalTime = 100e-9;
    }
    ~Chain()
    {
        deleteTask(ckt, task);
        deleteCircuit(ckt);
    }
};

// Takes its own copy because nth_element reorders the values. An even count gives the upper of the
// two middle values, so 1, 2, 3, 4 yields 3; an empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One whole transient per repetition: set-up, operating point and the time loop.
void chain_transient(benchmark::State &state, int level)
{
    Chain chain((int)state.range(0), level);
    // Step times are pooled over all iterations, whereas last and seconds are overwritten and
    // describe the final run only.
    std::vector<double> perStep;
    SimStats last{};
    double seconds = 0.0;
    for (auto _ : state) {
        // Stamps of an earlier run would otherwise add a false step, spanning the gap between two
        // runs.
        g_stamps.clear();
        // A copy, not a reference: the circuit's counters run on, and this run's share is the
        // difference from these values.
        SimStats before = *chain.ckt->stats;
        const double t0 = now();
        const ErrorCode err = doAnalyses(chain.ckt, 1, chain.task);
        if (err != OK) {
            // The message pointer may be null, and adding a null pointer to a std::string is
            // undefined, hence the fallback to an empty string.
            const std::string why = "transient failed: " + std::to_string(err) + " " +
                                    (ckt_pending_message ? ckt_pending_message : "");
            state.SkipWithError(why.c_str());
        }
        seconds = now() - t0;
        const SimStats &after = *chain.ckt->stats;
        last.acceptedPoints = after.acceptedPoints - before.acceptedPoints;
        last.rejectedPoints = after.rejectedPoints - before.rejectedPoints;
        last.tranIter = after.tranIter - before.tranIter;
        last.totalIter = after.totalIter - before.totalIter;
        // Starts at 1 because n stamps bound n - 1 steps; with no stamps or one, nothing is added.
        for (size_t k = 1; k < g_stamps.size(); k++) perStep.push_back(g_stamps[k] - g_stamps[k - 1]);
    }
    // Uses all iterations, not just the transient ones, because seconds also covers the operating
    // point. The 1 avoids a division by zero after a failed run.
    const double iters = last.totalIter > 0 ? last.totalIter : 1;
    state.counters["transistors"] = chain.devices;
    state.counters["accepted"] = last.acceptedPoints;
    state.counters["rejected"] = last.rejectedPoints;
    state.counters["newton_iters"] = last.tranIter;
    // The median of the gaps is barely moved by a few slow steps, while the next counter spreads
    // the whole run, set-up included, over the accepted steps.
    state.counters["median_us_per_step"] = median(perStep) * 1e6;
    state.counters["us_per_accepted_step"] =
        last.acceptedPoints > 0 ? seconds / last.acceptedPoints * 1e6 : 0.0;
    // For example, 0.2 s over 1,000 iterations of 200 transistors is 1e-6 s, reported as 1000.
    state.counters["ns_per_iteration_device"] = seconds / iters / chain.devices * 1e9;
}

void BM_InverterChainTransient(benchmark::State &state) { chain_transient(state, 1); }
void BM_Mos2ChainTransient(benchmark::State &state) { chain_transient(state, 2); }

// The load pass alone over every transistor of the chain, at its transient state (where most of
// them are bypassed).
void load_pass(benchmark::State &state, int level, ErrorCode (*load)(Model *, SimCircuit *))
{
    // A whole transient runs first, untimed, to leave the devices in the state that the load pass
    // then evaluates over and over.
    Chain chain((int)state.range(0), level);
    if (ErrorCode err = doAnalyses(chain.ckt, 1, chain.task); err != OK) {
        const std::string why = "transient failed: " + std::to_string(err) + " " +
                                (ckt_pending_message ? ckt_pending_message : "");
        state.SkipWithError(why.c_str());
    }
    Model *models = chain.ckt->modelLists[chain.nmos->type];
    chain.ckt->mode = MODE_TRAN | MODE_INITFLOAT;
    for (auto _ : state) {
        ErrorCode err = load(models, chain.ckt);
        benchmark::DoNotOptimize(err);
    }
    state.counters["transistors"] = chain.devices;
    state.counters["ns_per_device_load"] =
        benchmark::Counter(double(chain.devices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The level and the load function must agree, since the level decides which device type the models
// handed to that function have.
void BM_Mos1LoadPass(benchmark::State &state) { load_pass(state, 1, MOS1load); }
void BM_Mos2LoadPass(benchmark::State &state) { load_pass(state, 2, MOS2load); }

}  // namespace

BENCHMARK(BM_InverterChainTransient)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Mos2ChainTransient)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
// No iteration count is fixed here, so the library repeats the short pass until the timing is
// steady enough.
BENCHMARK(BM_Mos1LoadPass)->Arg(500)->Unit(benchmark::kMicrosecond);
// a longer level-2 chain overflows the first Newton steps of its operating point
BENCHMARK(BM_Mos2LoadPass)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
