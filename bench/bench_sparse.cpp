// Timing of the sparse package on circuit-like matrices: an RC ladder, square resistor grids and
// a grid with voltage-source branch rows; ordering with factorisation, refactorisation, solve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/sparsegen.h"
#include "kernel/sparse/spmatrix.h"

namespace {

using namespace sparsegen;

// A loaded matrix with the handles the circuit stamps through, as devices keep them.
struct Loaded {
    SparseMatrix *matrix = nullptr;
    std::vector<double *> handles;
    // Copying is off because the destructor frees the matrix: two copies would destroy it twice,
    // and the handles point into it.
    Loaded(const Loaded &) = delete;
    Loaded &operator=(const Loaded &) = delete;
    explicit Loaded(const Circuit &c)
    {
        ErrorCode status;
        matrix = sparse_create(0, 0, &status);
        // There is one handle per stamp, in stamp order, even where positions repeat, so that
        // reload can pair them by index.
        for (const Stamp &s : c.stamps)
            handles.push_back(sparse_element(matrix, s.row, s.col));
        reload(c);
    }
    ~Loaded() { sparse_destroy(matrix); }
    // Needs the circuit the handles were made from. Stamps add up where they share a position,
    // hence the clear first and the += after: an inner grid node's diagonal gets 1e-6 plus four
    // times 1e-3, which is 4.001e-3.
    void reload(const Circuit &c)
    {
        sparse_clear(matrix);
        for (size_t i = 0; i < handles.size(); i++)
            *handles[i] += c.stamps[i].value;
    }
    ErrorCode order()
    {
        sparse_mna_preorder(matrix);
        return sparse_order_and_factor(nullptr, matrix, nullptr, 1e-3, 1e-13, 1);
    }
};

// The first call builds all four circuits; the benchmarks reach it before their timed loops start.
// The index is the benchmark's argument.
const Circuit &circuit(int which)
{
    static const Circuit circuits[] = {rc_ladder(10000), grid(100), grid(300), mna_grid(100)};
    return circuits[which];
}
// Must stay in the order of the circuits above; a new circuit also needs a place in the matrices
// of ordered() and a wider DenseRange at the registrations.
const char *const names[] = {"rc_ladder_10000", "grid_100x100", "grid_300x300", "mna_grid_100x100"};

void counters(benchmark::State &state, SparseMatrix *m)
{
    state.counters["size"] = m->size;
    state.counters["elements"] = m->element_count;
    state.counters["fillins"] = m->fillin_count;
}

void BM_OrderFactor(benchmark::State &state)
{
    const Circuit &c = circuit(state.range(0));
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<Loaded>(c);
        state.ResumeTiming();
        if (loaded->order() != OK)
            state.SkipWithError("ordering failed");
        state.PauseTiming();
        counters(state, loaded->matrix);
        loaded.reset();  // destruction is not timed
        // The clock must be running again here, since the next pass begins by pausing it.
        state.ResumeTiming();
    }
}

// One ordered matrix per circuit, shared by the refactor and solve benchmarks.
Loaded *ordered(int which)
{
    // Kept until exit, so each circuit is built and ordered outside the timed loops.
    static std::unique_ptr<Loaded> matrices[4];
    if (!matrices[which]) {
        matrices[which] = std::make_unique<Loaded>(circuit(which));
        if (matrices[which]->order() != OK)
            return nullptr;
    }
    return matrices[which].get();
}

void BM_Refactor(benchmark::State &state)
{
    const Circuit &c = circuit(state.range(0));
    state.SetLabel(names[state.range(0)]);
    Loaded *ready = ordered(state.range(0));
    if (!ready) {
        state.SkipWithError("ordering failed");
        return;
    }
    Loaded &loaded = *ready;
    for (auto _ : state) {
        // Factoring works on the values held in the matrix, so the stamps are put back before each
        // pass, off the clock.
        state.PauseTiming();
        loaded.reload(c);
        state.ResumeTiming();
        if (sparse_factor(nullptr, loaded.matrix) != OK)
            state.SkipWithError("refactor failed");
    }
    counters(state, loaded.matrix);
    // Rate and inversion together give seconds per iteration divided by the elements: 2 ms over
    // 40000 elements reads 5e-8.
    state.counters["s_per_element"] = benchmark::Counter(
        loaded.matrix->element_count,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Solve(benchmark::State &state)
{
    state.SetLabel(names[state.range(0)]);
    // The matrix holds factors whether or not BM_Refactor ran before, since both order() and its
    // loop end with a factorisation.
    Loaded *ready = ordered(state.range(0));
    if (!ready) {
        state.SkipWithError("ordering failed");
        return;
    }
    Loaded &loaded = *ready;
    int n = sparse_size(loaded.matrix, 1);
    // Unknowns count from 1, so slot 0 is spare.
    std::vector<double> b(n + 1), x(n + 1);
    for (int i = 1; i <= n; i++)
        b[i] = std::sin(i);
    for (auto _ : state) {
        sparse_solve(loaded.matrix, b.data(), x.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    counters(state, loaded.matrix);
    state.counters["s_per_element"] = benchmark::Counter(
        loaded.matrix->element_count,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_OrderFactor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refactor)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Solve)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
