// The load pass of a 100-stage CMOS inverter chain of BSIM2 (level 5) transistors against the same
// chain of level-1 transistors: nanoseconds per device load, at the chain's operating point, in
// the transient's Newton iteration (charges formed) and in the operating point's own (none).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/benchckt.h"
#include "devices/mosfet/bsim2/b2defs.h"
#include "devices/mosfet/mos1/mos1defs.h"
#include "kernel/cktdefs.h"
#include "kernel/simiface.h"

namespace {

using namespace benchckt;

// n inverters from a 2.5 V input between 5 V rails, each stage 10u/2u against 25u/2u, after an
// operating point.
struct Inverters {
    SimCircuit *ckt = nullptr;
    Task *task = nullptr;
    // Head of the model list for the transistor type, read after both models have been made. Since
    // nch and pch share that type, one load call starting here covers the whole chain.
    Model *models = nullptr;
    int devices = 0;

    // Only builds the circuit and queues an operating point in the task; nothing is solved until
    // the caller runs doAnalyses.
    Inverters(int n, const char *typeName)
    {
        start();
        CKTinit(&ckt);
        CircuitNode *ground = nullptr, *vdd = nullptr, *prev = nullptr;
        groundNode(ckt, &ground, intern("0"));
        newNode(ckt, &vdd, intern("vdd"));
        newNode(ckt, &prev, intern("in"));
        Model *vmod = nullptr;
        newModel(ckt, ckt_type_index("Vsource"), &vmod, intern("vmod"));
        const struct {
            const char *name;
            CircuitNode *node;
            double volts;
        } sources[] = {{"vdd", vdd, 5.0}, {"vin", prev, 2.5}};
        for (const auto &s : sources) {
            Instance *v = nullptr;
            newInstance(ckt, vmod, &v, intern(s.name));
            bindNode(ckt, v, 1, s.node);
            bindNode(ckt, v, 2, ground);
            set_real(ckt, v, "dc", s.volts);
        }
        const int type = ckt_type_index(typeName);
        Model *nmos = nullptr, *pmos = nullptr;
        newModel(ckt, type, &nmos, intern("nch"));
        newModel(ckt, type, &pmos, intern("pch"));
        ParmValue flag{};
        flag.iValue = 1;
        ckt_set_model_param("nmos", &flag, ckt, type, nullptr, &nmos);
        ckt_set_model_param("pmos", &flag, ckt, type, nullptr, &pmos);
        for (Model *m : {nmos, pmos}) {
            ParmValue v{};
            const struct {
                const char *keyword;
                double value;
            } common[] = {{"cgso", 3e-10}, {"cgdo", 3e-10}, {"cgbo", 2e-10}, {"cj", 3e-4}, {"cjsw", 3e-10}};
            for (const auto &c : common) {
                v.rValue = c.value;
                ckt_set_model_param(c.keyword, &v, ckt, type, nullptr, &m);
            }
        }
        for (int k = 0; k < n; k++) {
            CircuitNode *next = nullptr;
            newNode(ckt, &next, intern("n" + std::to_string(k)));
            // Nodes are given as output, input, rail, rail, so source and bulk sit on the same
            // rail and no transistor sees a body bias.
            mosfet(ckt, nmos, "mn" + std::to_string(k), {next, prev, ground, ground}, 10e-6, 2e-6);
            mosfet(ckt, pmos, "mp" + std::to_string(k), {next, prev, vdd, vdd}, 25e-6, 2e-6);
            devices += 2;
            prev = next;
        }
        newTask(ckt, &task, intern("task"));
        AnalysisJob *job = nullptr;
        createAnalysis(ckt, AN_DCOP, intern("op"), &job, task);
        models = ckt->modelLists[type];
    }
    ~Inverters()
    {
        deleteTask(ckt, task);
        deleteCircuit(ckt);
    }
};

// Arguments: stages, level (1 or 5), charges (1: the transient's iteration, 0: the operating
// point's).
void BM_InverterLoadPass(benchmark::State &state)
{
    const bool bsim2 = state.range(1) == 5;
    Inverters chain((int)state.range(0), bsim2 ? "BSIM2" : "Mos1");
    // The timed loads evaluate the transistors at the voltages this solve leaves behind, so it has
    // to come first. If it fails, SkipWithError keeps the timed loop from running any pass.
    if (ErrorCode err = doAnalyses(chain.ckt, 1, chain.task); err != OK)
        state.SkipWithError(("operating point failed: " + std::to_string(err)).c_str());
    ErrorCode (*load)(Model *, SimCircuit *) = bsim2 ? B2load : MOS1load;
    // Set by hand because load is called directly, outside any analysis. The third argument only
    // switches the transient and operating point flags; both cases start from the solution already
    // there.
    chain.ckt->mode = (state.range(2) ? MODE_TRAN : MODE_DCOP) | MODE_INITFLOAT;
    // Only an operating point has run, so no time step has set this coefficient; the transient
    // case needs it nonzero for charges to give currents.
    chain.ckt->integCoeff[0] = 1e9;
    chain.ckt->bypass = 0;  // every device evaluated at every pass
    // The device load is called without ckt_load around it, so clearing the matrix is not part of
    // the measured time.
    for (auto _ : state) {
        ErrorCode err = load(chain.models, chain.ckt);
        benchmark::DoNotOptimize(err);
    }
    state.SetLabel(std::string(bsim2 ? "bsim2" : "level 1") + (state.range(2) ? " tran" : " op"));
    // The rate is devices times iterations over elapsed time, and kInvert turns it into time per
    // device. For 100 stages there are 200 devices, so a pass of 20 us gives 1e-7 s, or 100 ns.
    state.counters["ns_per_device_load"] = benchmark::Counter(
        double(chain.devices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Each call of the function builds and solves its own chain before the loop, so set-up never
// enters the timing.
BENCHMARK(BM_InverterLoadPass)
    ->Args({100, 1, 1})
    ->Args({100, 5, 1})
    ->Args({100, 1, 0})
    ->Args({100, 5, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
