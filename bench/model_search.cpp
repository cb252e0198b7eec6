// Whole breadth-first searches of the model documents in bench/models with
// the chain the model checker builds for a reachability check with default
// options (lower/upper extrapolation per location), plain and compact store:
// Fischer's protocol with 8, 9 and 10 processes (k = 10) and the train-gate
// controller with 5 trains. The engine itself answers the mutual exclusion
// queries of the same documents in bench/check_models.sh; this harness gives
// the stored states and the bytes per state of the search behind them.
// Counters: see measureSearch (search_harness.h).
#include "search_harness.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace bench_search;

std::string readModel(const std::string& name) {
    const std::string path = std::string(ORVELT_BENCH_MODELS) + "/" + name + ".xml";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_ModelSearch(benchmark::State& bench, const char* name, bool compact) {
    CompiledDocument model(readModel(name));
    measureSearch(bench, model, compact, UINT32_MAX, true);
}

BENCHMARK_CAPTURE(BM_ModelSearch, fischer8, "fischer8", false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ModelSearch, fischer9, "fischer9", false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ModelSearch, fischer10, "fischer10", false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ModelSearch, fischer10_compact, "fischer10", true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ModelSearch, traingate5, "traingate5", false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ModelSearch, traingate5_compact, "traingate5", true)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
