// Rawfile of 200 vectors x 100,000 points (160 MB binary): writing it in binary and in ASCII, and
// reading the binary one back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/vtmem.h"
#include "output/rawfile.h"
#include "output/vecdefs.h"

// Counts the time vector too, so there are 199 voltages beside it.
static const int VECTORS = 200;
static const int POINTS = 100000;
static const char *const PATH = "bench_rawfile.raw";

// The caller owns the plot and releases it with plot_free_unlinked.
static Plot *big_plot()
{
    Plot *pl = plot_create("Transient Analysis");
    pl->title = dup_string("bench");
    pl->name = dup_string("Transient Analysis");
    pl->date = dup_string("Mon Dec 21 10:00:00  2026");
    // Counts down so that time, k = 0, is the last vector added.
    for (int k = VECTORS - 1; k >= 0; k--) {
        char name[32];
        // The time name has no conversion in it; printf-style functions ignore the surplus
        // argument.
        std::snprintf(name, sizeof name, k ? "v(%d)" : "time", k);
        DataVector *v = vec_alloc(name, k ? SV_VOLTAGE : SV_TIME, VF_REAL | VF_PERMANENT, POINTS);
        // Each vector is a ramp offset by its number: v(3) at point 50,000 is 3.05, and time rises
        // from 0 to 0.099999.
        for (int i = 0; i < POINTS; i++)
            v->realData[i] = k + i * 1e-6;
        v->plot = pl;
        vec_new(v);
    }
    return pl;
}

static void BM_RawfileWriteBinary(benchmark::State &state)
{
    Plot *pl = big_plot();
    for (auto _ : state)
        rawfile_write(PATH, pl, 0, 1);
    // Eight bytes per double; the rawfile's header is not counted.
    state.SetBytesProcessed(int64_t(state.iterations()) * VECTORS * POINTS * 8);
    plot_free_unlinked(pl);
}
BENCHMARK(BM_RawfileWriteBinary)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_RawfileWriteAscii(benchmark::State &state)
{
    Plot *pl = big_plot();
    for (auto _ : state)
        rawfile_write(PATH, pl, 0, 0);
    // Counts values instead of bytes, as the length of a number written as text can vary.
    state.SetItemsProcessed(int64_t(state.iterations()) * VECTORS * POINTS);
    plot_free_unlinked(pl);
    std::remove(PATH);
}
BENCHMARK(BM_RawfileWriteAscii)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_RawfileReadBinary(benchmark::State &state)
{
    Plot *pl = big_plot();
    // Written once before the loop, so only reading is timed.
    rawfile_write(PATH, pl, 0, 1);
    plot_free_unlinked(pl);
    for (auto _ : state) {
        Plot *got = rawfile_read(PATH);
        benchmark::DoNotOptimize(got);
        state.PauseTiming();
        // Checked and freed with the clock stopped; only the first vector's length is compared.
        if (!got || !got->vectors || got->vectors->length != POINTS)
            state.SkipWithError("bad read");
        plot_free_unlinked(got);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * VECTORS * POINTS * 8);
    std::remove(PATH);
}
BENCHMARK(BM_RawfileReadBinary)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
