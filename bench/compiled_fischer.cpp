// Exploration of a compiled model: Fischer's mutual exclusion protocol with
// n processes (one clock each, k = 2), read, checked and compiled from its
// document text as the engine does on a load.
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
// Counters: stored states, states per second, and bytes per stored state:
// the growth of the resident set over the search while the list still holds
// every state, divided by the states stored (run one case per process for a
// clean figure); heap_bytes_per_state is the growth of the heap in use
// (mallinfo2), in which the stores' pools count whole.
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

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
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

std::string fischerDocument(int n, int k) {
    auto location = [](const std::string& id, const std::string& invariant) {
        std::string text = "<location id=\"" + id + "\"><name>" + id + "</name>";
        if (!invariant.empty()) text += "<label kind=\"invariant\">" + invariant + "</label>";
        return text + "</location>";
    };
    auto edge = [](const std::string& from, const std::string& to, const std::string& guard,
                   const std::string& update) {
        std::string text = "<transition><source ref=\"" + from + "\"/><target ref=\"" + to + "\"/>";
        if (!guard.empty()) text += "<label kind=\"guard\">" + guard + "</label>";
        if (!update.empty()) text += "<label kind=\"assignment\">" + update + "</label>";
        return text + "</transition>";
    };
    std::string doc = "<nta><declaration>const int N = " + std::to_string(n) + "; const int k = " + std::to_string(k) +
                      "; int[0,N] id;</declaration>"
                      "<template><name>P</name><parameter>const int pid</parameter>"
                      "<declaration>clock x;</declaration>" +
                      location("A", "") + location("req", "x &lt;= k") + location("wait", "") + location("cs", "") +
                      "<init ref=\"A\"/>" + edge("A", "req", "id == 0", "x = 0") +
                      edge("req", "wait", "x &lt;= k", "x = 0, id = pid") + edge("wait", "req", "id == 0", "x = 0") +
                      edge("wait", "cs", "x &gt; k &amp;&amp; id == pid", "") + edge("cs", "A", "", "id = 0") +
                      "</template><system>";
    std::string list;
    for (int i = 1; i <= n; ++i) {
        doc += "P" + std::to_string(i) + " = P(" + std::to_string(i) + "); ";
        list += (i > 1 ? ", P" : "P") + std::to_string(i);
    }
    return doc + "system " + list + ";</system></nta>";
}

// The parsed and compiled model; the compiler is kept with its system.
struct CompiledFischer {
    explicit CompiledFischer(int n, int k = 2) {
        const std::string doc = fischerDocument(n, k);
        if (VESK::loadXmlBuffer(doc.c_str(), parsed, true) != 0 || !parsed.errorList().empty()) {
            throw std::runtime_error("the Fischer document does not load");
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

void wire(System& system, std::initializer_list<pipeline::Connectable*> stages) {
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

void BM_Successors(benchmark::State& bench) {
    const int n = int(bench.range(0));
    CompiledFischer model(n);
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

// Bytes in use from the heap, mapped blocks included (the stores' pools
// count whole, 16 MiB each).
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
// Resident bytes of the process: pool pages count once touched.
size_t resident() {
    long pages = 0, rss = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
        std::fclose(f);
    }
    return size_t(rss) * size_t(sysconf(_SC_PAGESIZE));
}

// One whole search per iteration; the counters as described at the top.
void measureSearch(benchmark::State& bench, int n, int k, bool compact, uint32_t limit, bool lowerUpper) {
    CompiledFischer model(n, k);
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

void BM_Search(benchmark::State& bench) {
    const uint32_t limit = bench.range(2) > 0 ? uint32_t(bench.range(2)) : UINT32_MAX;
    measureSearch(bench, int(bench.range(0)), 2, bench.range(1) != 0, limit, false);
}
// Arguments: processes, compact store, largest number of states stored (0:
// the whole state space; Fischer 8 stores millions of states and takes
// many minutes, so its cases stop at 200,000, where the compact store is
// already several times slower than the plain one).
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
    measureSearch(bench, int(bench.range(0)), 10, bench.range(1) != 0, UINT32_MAX, true);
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
