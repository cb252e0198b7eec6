// Shared state store: insert-or-find of symbolic states and the memory a
// stored state takes.
//
// Each run makes a fresh store and pushes a fixed set of random states (4 to
// 16 clocks, 10 to 100 variables, one zone each) through the inclusion check
// and insertion of a passed/waiting list, then pushes the same states again
// (all found covered). Counters: ns per insert-or-find on the first pass
// (mostly inserts), ns per find on the second pass, and the bytes one stored
// state takes: its entry, its share of the interned vectors and zones (entry
// words as laid out by the storages) and of the hash tables.
#include "base/hash.h"
#include "dbm/encoded.h"
#include "dbm/fed.h"
#include "explore/abstract_zone_storage.h"
#include "explore/copy_int_storage.h"
#include "explore/css.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kProcesses = 6;
constexpr uint32_t kStates = 20000;
constexpr size_t kListPart = 2 * sizeof(int32_t);

struct State {
    std::vector<int32_t> locations;
    std::vector<int32_t> variables;
    std::vector<int32_t> meta;
    dbm::fed_t federation;
};

// A zone like those of a search: clocks reset at different times (lower and
// upper bounds, differences) with constants up to 40.
dbm::zoneref_t randomZone(std::mt19937& rng, uint32_t n) {
    dbm::zoneref_t z(n);
    z.resetToUnconstrained();
    auto restrict = [&z](uint32_t i, uint32_t j, dbm::EncodedBound b) {
        dbm::zoneref_t t = z;
        if (t.restrictBound(i, j, b)) z = t;  // constraints that empty the zone are skipped
    };
    for (uint32_t k = 1; k < n; ++k) {
        if (rng() % 2) restrict(k, 0, dbm::boundLe(int32_t(10 + rng() % 30)));
        if (rng() % 2) restrict(0, k, dbm::boundLe(-int32_t(rng() % 10)));
    }
    for (uint32_t c = 0; c < n / 2; ++c) {
        uint32_t i = 1 + rng() % (n - 1), j = 1 + rng() % (n - 1);
        if (i != j) restrict(i, j, dbm::boundLe(int32_t(rng() % 20) - 5));
    }
    return z;
}

std::vector<State> makeStates(uint32_t clocks, uint32_t variables) {
    std::mt19937 rng(clocks * 1000 + variables);
    std::vector<State> states;
    states.reserve(kStates);
    for (uint32_t s = 0; s < kStates; ++s) {
        State st{std::vector<int32_t>(kProcesses),
                 std::vector<int32_t>(variables),
                 {int32_t(s)},
                 dbm::fed_t(randomZone(rng, clocks + 1))};
        for (auto& l : st.locations) l = int32_t(rng() % 5);
        for (uint32_t v = 0; v < variables; ++v)
            st.variables[v] = v % 10 == 0 ? int32_t(rng() % 1000) : int32_t(rng() % 4);
        states.push_back(std::move(st));
    }
    return states;
}

// Inclusion check and insertion of every zone left, as a passed/waiting list
// does; the entries are made non-waiting (no order holds them).
void insertOrFind(CSS& css, State& s, int32_t list, const CSS::ListSet& lists) {
    CSSState view{s.locations.data(), kProcesses, s.variables.data(), s.meta.data(), nullptr, 0};
    dbm::fed_t federation = s.federation;
    view.federation = &federation;
    CSS::HashedState h = css.hashState(&view);
    if (css.checkInclusion(h, federation, lists, lists)) return;
    for (const dbm::zoneref_t& z : federation) {
        CSS::node_t* node = CSS::allocateNode(kListPart);
        css.insertNode(h, z, list, node);
        node->clearWaiting();
    }
}

// Words of a discrete storage entry (0 for handles that need no memory).
size_t discreteBytes(storage::Handle h, bool compact) {
    if (h == 0 || (h & 3) != 0) return 0;
    const uint32_t* e = storage::wordsOf(h);
    size_t n, data;
    bool countWord;
    if (compact) {
        countWord = (e[0] & 8) != 0;
        n = countWord ? e[1] : (e[0] >> 5) & 0x7ff;
        data = (n * (size_t(1) << (e[0] & 7)) + 31) / 32;
    } else {
        countWord = (e[0] & 0x8000) != 0;
        n = countWord ? e[1] : e[0] & 0xffff;
        data = n;
    }
    return (storage::kLinkWords + 1 + countWord + data) * 4;
}

double bytesPerState(CSS& css, bool compact) {
    std::set<storage::Handle> discrete, zones;
    size_t bytes = 0, entries = 0;
    CSS::ListSet all;
    for (CSS::ListCursor c = css.firstInLists(all); c.entry; css.nextInLists(c)) {
        ++entries;
        bytes += sizeof(CSS::node_t) + kListPart;
        discrete.insert({c.entry->locations, c.entry->variables, c.entry->meta});
        if (c.entry->zone != 0) zones.insert(c.entry->zone);
    }
    for (storage::Handle h : discrete) bytes += discreteBytes(h, compact);
    for (storage::Handle h : zones)
        bytes += (dbm::encodedSizeInWords(storage::wordsOf(h)) + storage::AbstractZoneStorage::kLeadingWords) * 4;
    auto& d = static_cast<storage::CopyIntStorage&>(css.discreteStorage());
    auto& z = static_cast<storage::AbstractZoneStorage&>(css.zoneStorage());
    bytes += (size_t(css.bucketCount()) + d.bucketCount() + z.bucketCount()) * sizeof(void*);
    return entries ? double(bytes) / double(entries) : 0.0;
}

void BM_InsertOrFind(benchmark::State& bench) {
    uint32_t clocks = uint32_t(bench.range(0)), variables = uint32_t(bench.range(1));
    bool compact = bench.range(2) != 0;
    std::vector<State> states = makeStates(clocks, variables);
    double insertNs = 0, findNs = 0, bytes = 0;
    size_t stored = 0;
    for (auto _ : bench) {
        base::ObjectRef<CSS> css(new CSS(variables, 1, compact));
        int32_t passed = css->newList(), waiting = css->newList();
        CSS::ListSet lists = {passed, waiting};
        auto t0 = std::chrono::steady_clock::now();
        for (State& s : states) insertOrFind(*css, s, waiting, lists);
        auto t1 = std::chrono::steady_clock::now();
        for (State& s : states) insertOrFind(*css, s, waiting, lists);
        auto t2 = std::chrono::steady_clock::now();
        insertNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kStates;
        findNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / kStates;
        bench.PauseTiming();
        bytes = bytesPerState(*css, compact);
        stored = css->entryCount();
        bench.ResumeTiming();
    }
    double runs = double(bench.iterations());
    bench.counters["ns_insert_or_find"] = insertNs / runs;
    bench.counters["ns_find"] = findNs / runs;
    bench.counters["bytes_per_state"] = bytes;
    bench.counters["stored"] = double(stored);
    bench.SetItemsProcessed(int64_t(bench.iterations()) * 2 * kStates);
}

BENCHMARK(BM_InsertOrFind)
    ->ArgNames({"clocks", "vars", "compact"})
    ->ArgsProduct({{4, 8, 16}, {10, 50, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
