// Reading and building generated decks through the front end (no analysis): time per card for
// resistor chains and 2-D grids of 10k to 1M cards, with and without continuation lines, one
// element with a very long name, a card joined from many continuation lines, and loading a
// rawfile of many plots.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "events/evtstart.h"
#include "frontend/ftmain.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpfront.h"
#include "kernel/devdefs.h"
#include "kernel/simiface.h"
#include "output/outitf.h"
#include "output/rawfile.h"
#include "output/vecdefs.h"

namespace {

void start()
{
    static bool done = false;
    if (done)
        return;
    DEVinit();
    SIMinit(&out_callbacks, &ft_sim);
    ft_sim->numDevices = DEVcount;
    ft_install_seams();
    // the reader's "Circuit:" lines and any messages go nowhere
    OutputStream = ErrorStream = std::tmpfile();
    windowRouting = 0;
    done = true;
}

// One resistor card; every ninth is split so that a tenth of the deck's lines are continuations.
void resistor(std::string &deck, long k, const std::string &a, const std::string &b, bool continued)
{
    deck += "r" + std::to_string(k) + " " + a + " " + b;
    deck += continued && k % 9 == 0 ? "\n+ 1k\n" : " 1k\n";
}

// A chain of `cards` resistors, or a square grid with about `cards` of them.
std::string make_deck(long cards, bool grid, bool continued)
{
    std::string deck = "generated deck\nv1 n0 0 1\n";
    deck.reserve((size_t)cards * 24);
    long k = 0;
    if (!grid) {
        for (; k < cards; k++)
            resistor(deck, k, "n" + std::to_string(k), "n" + std::to_string(k + 1), continued);
    } else {
        long side = (long)std::sqrt((double)cards / 2.0) + 1;
        auto node = [&](long x, long y) { return "n" + std::to_string(x * side + y); };
        for (long x = 0; x < side && k < cards; x++)
            for (long y = 0; y < side && k < cards; y++) {
                if (x + 1 < side)
                    resistor(deck, k++, node(x, y), node(x + 1, y), continued);
                if (y + 1 < side && k < cards)
                    resistor(deck, k++, node(x, y), node(x, y + 1), continued);
            }
    }
    deck += ".end\n";
    return deck;
}

// What one load leaves behind: the circuit, its tables with their names, the decks and trees.
void free_current_circuit()
{
    LoadedCircuit *c = ft_curckt;
    if (!c)
        return;
    if (c->ckt)
        ft_sim->deleteCircuit(c->ckt);
    inp_free_tables_and_names(c->symbols);
    DeckCard *original = c->origDeck != c->deck ? c->origDeck : nullptr;
    if (c->deck)
        c->deck->sourceLines = nullptr;
    inp_free_cards(&c->deck);
    inp_free_cards(&original);
    inp_free_cards(&c->optionCards);
    for (int kwClass : {KW_DEVICES, KW_NODES, KW_CIRCUITS})
        cp_kwfree(cp_kwswap(kwClass, nullptr));
    ft_circuits = ft_curckt = nullptr;
}

// Reads and builds the deck text as a deck file; returns false when the build failed.
bool read_deck(const std::string &text)
{
    FILE *file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    inp_source_deck(file, 0, nullptr);
    return ft_curckt && ft_curckt->ckt;
}

void run_deck(benchmark::State &state, const std::string &deck, double cards)
{
    start();
    for (auto _ : state) {
        if (!read_deck(deck))
            state.SkipWithError("deck not built");
        state.PauseTiming();
        free_current_circuit();
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
    state.counters["s_per_card"] =
        benchmark::Counter(cards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: cards, grid (0 chain, 1 grid), continuation lines (0 none, 1 a tenth of the lines).
void BM_DeckRead(benchmark::State &state)
{
    long cards = (long)state.range(0);
    std::string deck = make_deck(cards, state.range(1) != 0, state.range(2) != 0);
    state.SetLabel(std::string(state.range(1) ? "grid" : "chain") + (state.range(2) ? "+cont" : ""));
    run_deck(state, deck, (double)cards);
}

// One resistor whose name has this many characters.
void BM_DeckReadLongName(benchmark::State &state)
{
    std::string deck = "long name\nr" + std::string((size_t)state.range(0) - 1, 'x') + " 1 0 1k\n.end\n";
    run_deck(state, deck, 1);
}

// One piece-wise linear source whose points come on this many continuation lines.
void BM_DeckReadLongCard(benchmark::State &state)
{
    std::string deck = "long card\nv1 1 0 pwl(0 0\n";
    for (long k = 1; k <= state.range(0); k++)
        deck += "+ " + std::to_string(k) + "u " + std::to_string(k % 2) + "\n";
    deck += "+ )\nr1 1 0 1k\n.end\n";
    run_deck(state, deck, 1);
}

// Loading an ASCII rawfile of this many small plots, each of which gets a free type name.
void BM_RawfileManyPlots(benchmark::State &state)
{
    start();
    const char *path = "bench_deck_read.raw";
    {
        Plot *pl = plot_create("Transient Analysis");
        pl->title = dup_string("many");
        pl->name = dup_string("Transient Analysis");
        pl->date = dup_string("Mon Dec 21 10:00:00  2026");
        for (const char *name : {"v(1)", "time"}) {
            DataVector *v = vec_alloc(name, name[0] == 't' ? SV_TIME : SV_VOLTAGE, VF_REAL | VF_PERMANENT, 1);
            v->realData[0] = 1.0;
            v->plot = pl;
            vec_new(v);
        }
        std::remove(path);
        for (long p = 0; p < state.range(0); p++)
            rawfile_write(path, pl, 1, 1);
        plot_free_unlinked(pl);
        vec_reset_module();
    }
    for (auto _ : state) {
        ft_loadrawfile(path);
        state.PauseTiming();
        vec_reset_module();
        cp_kwfree(cp_kwswap(KW_PLOTS, nullptr));
        state.ResumeTiming();
    }
    std::remove(path);
    state.counters["plots"] = (double)state.range(0);
}

void deck_sizes(benchmark::internal::Benchmark *b)
{
    for (int grid : {0, 1})
        for (int continued : {0, 1})
            for (long cards : {10000L, 100000L, 1000000L})
                b->Args({cards, grid, continued});
}

// Small decks repeat until half a second has passed, so that their time per card is not one
// short sample; a deck of a million cards takes longer than that once.
BENCHMARK(BM_DeckRead)->Apply(deck_sizes)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DeckReadLongName)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DeckReadLongCard)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawfileManyPlots)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
