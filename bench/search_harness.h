// Whole searches of compiled models for the benchmarks: a document text read,
// checked and compiled as the engine does on a load, then explored
// breadth-first by transition filter, lazy copy, successor filter, delay
// filter, extrapolation and an inclusion-checking passed/waiting list over
// the plain or the compact store, driven as the reachability check drives it
// (get, read, explore, release).
#pragma once

#include "base/environment_switches.h"
#include "compiler/compiler.h"
#include "explore/css.h"
#include "explore/css_passed_waiting_list.h"
#include "explore/delay_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/lu_local_extrapolation_filter.h"
#include "explore/search_order.h"
#include "explore/successor_filter.h"
#include "explore/transition_filter.h"
#include "pipeline/property_keys.h"
#include "reader/load.h"
#include "runtime/channel_table.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench_search {

// The parsed and compiled model of a document text; the compiler is kept
// with its system.
struct CompiledDocument {
    explicit CompiledDocument(const std::string& doc) {
        if (VESK::loadXmlBuffer(doc.c_str(), parsed, true) != 0 || !parsed.errorList().empty()) {
            throw std::runtime_error("the model document does not load");
        }
        clearChannels();
        compiler = CompilerRef(new Compiler(parsed, switches));
        system = compiler->compileModel();
        system->finaliseProcesses();
    }
    VESK::TimedAutomataSystem parsed;
    base::EnvironmentSwitches switches;
    CompilerRef compiler;
    SystemRef system;
};

inline void wire(System& system, std::initializer_list<pipeline::Connectable*> stages) {
    for (pipeline::Connectable* c : stages) {
        pipeline::send<pipeline::keys::kSystem>(*c, &system);
        c->initialise();
    }
}

// Passes every state on to a callback, then releases it.
template <typename F>
class Each : public pipeline::Sink<Successor> {
public:
    explicit Each(F f) : f_(std::move(f)) {}
    bool put(Successor* s) override {
        if (s == nullptr) return true;
        f_(*s->state);
        s->state->release();
        return true;
    }

private:
    F f_;
};

// A breadth-first search over the system; visit sees every stored state,
// atEnd runs once the search is done, while the list still holds them all.
// At most limit states are stored (the search stops there).
// lowerUpper picks the model checker's default extrapolation for
// reachability (lower/upper constants per location) instead of the one by
// the model's maximal constants.
template <typename F, typename G = void (*)()>
uint32_t search(
    System& system, bool compact, F visit, G atEnd = [] {}, uint32_t limit = UINT32_MAX, bool lowerUpper = false) {
    std::unique_ptr<TransitionFilter> transitions(TransitionFilter::create());
    std::unique_ptr<LazyCopyFilter> copies(LazyCopyFilter::create());
    std::unique_ptr<SuccessorFilter> successors(SuccessorFilter::create());
    std::unique_ptr<DelayFilter> delay(DelayFilter::create());
    std::unique_ptr<pipeline::AbstractFilter<Successor, Successor>> extrapolation;
    if (lowerUpper) {
        extrapolation.reset(LULocalExtrapolationFilter::create());
    } else {
        extrapolation.reset(ExtrapolationFilter::create());
    }
    std::unique_ptr<CSSPassedWaitingList> list(CSSPassedWaitingList::create());
    base::ObjectRef<CSS> store(createCSS(system, compact));
    Each<F> sink(std::move(visit));
    const int32_t order = static_cast<int32_t>(StateOrderKind::Queue);
    pipeline::send<pipeline::keys::kStateOrder>(*list, &order);
    pipeline::send<pipeline::keys::kColorStateSet>(*list, store.get());
    wire(system, {transitions.get(), copies.get(), successors.get(), delay.get(), extrapolation.get(), list.get()});
    transitions->connect(copies.get());
    copies->connect(successors.get());
    successors->connect(delay.get());
    delay->connect(extrapolation.get());
    extrapolation->connect(list.get());
    list->connect(&sink);

    SymbolicState* initial = system.makeInitialSymbolicState();
    initial->mark = 1;
    Successor start(initial, kEmptyTransition);
    delay->put(&start);
    SymbolicStateReference* reference = nullptr;
    while (list->stateCount() < limit && list->get(reference)) {
        SymbolicState* s = system.takeState();
        reference->readState(*s);
        const bool drop = s->mark == 0;
        transitions->put(s);
        reference->release(drop);
    }
    atEnd();
    return list->stateCount();
}

// Bytes in use from the heap, mapped blocks included (the stores' pools
// count whole, 16 MiB each).
inline size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
// Resident bytes of the process: pool pages count once touched.
inline size_t resident() {
    long pages = 0, rss = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
        std::fclose(f);
    }
    return size_t(rss) * size_t(sysconf(_SC_PAGESIZE));
}

// One whole search of the model per iteration. Counters: stored states,
// states per second, and bytes per stored state: the growth of the resident
// set over the search while the list still holds every state, divided by the
// states stored (run one case per process for a clean figure);
// heap_bytes_per_state is the growth of the heap in use (mallinfo2), in
// which the stores' pools count whole.
inline void measureSearch(benchmark::State& bench, CompiledDocument& model, bool compact, uint32_t limit,
                          bool lowerUpper) {
    uint32_t stored = 0;
    double heap = 0, bytes = 0;
    for (auto _ : bench) {
        const size_t heapBefore = heapInUse(), residentBefore = resident();
        size_t heapAfter = heapBefore, residentAfter = residentBefore;
        stored = search(
            *model.system, compact, [](SymbolicState&) {},
            [&] {
                heapAfter = heapInUse();
                residentAfter = resident();
            },
            limit, lowerUpper);
        heap = stored ? double(heapAfter - heapBefore) / stored : 0;
        bytes = stored ? double(residentAfter - residentBefore) / stored : 0;
    }
    bench.counters["stored"] = stored;
    bench.counters["states_per_s"] = benchmark::Counter(double(stored) * double(bench.iterations()),
                                                        benchmark::Counter::kIsRate);
    bench.counters["bytes_per_state"] = bytes;
    bench.counters["heap_bytes_per_state"] = heap;
}

}  // namespace bench_search
