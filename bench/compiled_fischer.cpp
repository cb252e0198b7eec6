// Exploration of a compiled model: Fischer's mutual exclusion protocol with
// n processes (one clock each, k = 2 unless said otherwise), read, checked
// and compiled from its document text as the engine does on a load.
//
// BM_Successors: a fixed set of reachable states (the first 2000 a
// breadth-first search stores) is pushed, again and again, through
// transition filter, lazy copy, successor filter and delay filter into a
// sink that counts and releases. Counters: ns per successor (copy, guard,
// reset, delay, invariant), and the operator-new calls per successor (the
// hot path should make none; pooled states are reused).
//
// BM_Search: one whole breadth-first search (transition, lazy copy,
// successor, delay, extrapolation by the model's maximal constants,
// passed/waiting list) per iteration, with the plain (representation 0) or
// compact (representation 1) store.
//
// BM_FullSearch: the same with the chain the model checker builds for a
// reachability check with default options: lower/upper extrapolation per
// location, Fischer with k = 10 (an independent checker stores 25,080 states
// for 8 processes and 260,998 for 10 with it).
// Counters of both: see measureSearch (search_harness.h).
#include "fischer_document.h"
#include "search_harness.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<uint64_t> gNews{0};
}

// Counts the calls; the pair stays malloc/free, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace bench_search;
using bench_fischer::fischerDocument;

void BM_Successors(benchmark::State& bench) {
    const int n = int(bench.range(0));
    CompiledDocument model(fischerDocument(n, 2));
    System& system = *model.system;
    constexpr size_t kSources = 2000;
    std::vector<SymbolicState*> sources;
    auto keep = [&](SymbolicState& s) {
        if (sources.size() < kSources) sources.push_back(s.copy());
    };
    search(
        system, false, keep, [] {}, kSources);

    std::unique_ptr<TransitionFilter> transitions(TransitionFilter::create());
    std::unique_ptr<LazyCopyFilter> copies(LazyCopyFilter::create());
    std::unique_ptr<SuccessorFilter> successors(SuccessorFilter::create());
    std::unique_ptr<DelayFilter> delay(DelayFilter::create());
    uint64_t produced = 0;
    auto count = [&](SymbolicState&) { ++produced; };
    Each<decltype(count)> sink(count);
    wire(system, {transitions.get(), copies.get(), successors.get(), delay.get()});
    transitions->connect(copies.get());
    copies->connect(successors.get());
    successors->connect(delay.get());
    delay->connect(&sink);

    // One warm-up round fills the state pool and interns the transitions.
    auto round = [&] {
        for (SymbolicState* s : sources) transitions->put(s->copy());
    };
    round();
    produced = 0;
    const uint64_t newsBefore = gNews.load();
    for (auto _ : bench) round();
    const double news = double(gNews.load() - newsBefore);
    bench.counters["successors"] = benchmark::Counter(double(produced), benchmark::Counter::kIsRate);
    bench.counters["ns_per_successor"] = benchmark::Counter(double(produced),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench.counters["news_per_successor"] = produced ? news / double(produced) : 0.0;
    bench.counters["sources"] = double(sources.size());
    for (SymbolicState* s : sources) s->release();
}
BENCHMARK(BM_Successors)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& bench) {
    const uint32_t limit = bench.range(2) > 0 ? uint32_t(bench.range(2)) : UINT32_MAX;
    CompiledDocument model(fischerDocument(int(bench.range(0)), 2));
    measureSearch(bench, model, bench.range(1) != 0, limit, false);
}
// Arguments: processes, compact store, largest number of states stored (0:
// the whole state space; with this extrapolation Fischer 8 stores millions
// of states, so its cases stop at 200,000). The model checker takes this
// extrapolation for models with difference constraints; BM_FullSearch below
// is the chain it takes for Fischer.
BENCHMARK(BM_Search)
    ->Args({6, 0, 0})
    ->Args({6, 1, 0})
    ->Args({7, 0, 0})
    ->Args({7, 1, 0})
    ->Args({8, 0, 200000})
    ->Args({8, 1, 200000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_FullSearch(benchmark::State& bench) {
    CompiledDocument model(fischerDocument(int(bench.range(0)), 10));
    measureSearch(bench, model, bench.range(1) != 0, UINT32_MAX, true);
}
// Arguments: processes, compact store. Whole state spaces.
BENCHMARK(BM_FullSearch)
    ->Args({6, 0})
    ->Args({6, 1})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
