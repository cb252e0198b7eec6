// Subtraction and inclusion of federations of 1, 4 and 16 zones at
// dimensions 4 and 8 (3 and 7 clocks), made once from a fixed seed. The
// federation F holds wide boxes, each with one difference constraint; G
// holds narrow boxes placed at valuations of F's zones, so that every zone
// of G cuts into F, as when stored zones are subtracted from a successor.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dbm/fed.h"

namespace {

using dbm::fed_t;
using dbm::zoneref_t;

zoneref_t wideZone(uint32_t n, std::mt19937& rng) {
    std::uniform_int_distribution<int> lo(0, 10), width(5, 30), diff(-10, 10);
    for (;;) {
        zoneref_t z(n);
        z.resetToUnconstrained();
        bool ok = true;
        for (uint32_t k = 1; k < n && ok; ++k) {
            const int a = lo(rng);
            ok = z.restrictBound(0, k, dbm::boundLe(-a)) && z.restrictBound(k, 0, dbm::boundLe(a + width(rng)));
        }
        const uint32_t i = 1 + rng() % (n - 1), j = 1 + rng() % (n - 1);
        if (ok && i != j) ok = z.restrictBound(i, j, dbm::boundLt(diff(rng)));
        if (ok) return z;
    }
}

fed_t wideFed(uint32_t n, int zones, std::mt19937& rng) {
    fed_t f(n);
    while (f.size() < uint32_t(zones)) f.addZone(wideZone(n, rng));
    return f;
}

// Boxes of width 6 around points a little above the corner valuation of a
// random zone of f.
fed_t narrowFedAround(const fed_t& f, int zones, std::mt19937& rng) {
    const uint32_t n = f.getDimension();
    std::vector<const zoneref_t*> fz;
    for (const zoneref_t& z : f) fz.push_back(&z);
    std::uniform_int_distribution<int> offset(0, 3);
    fed_t g(n);
    std::vector<double> v(n);
    while (g.size() < uint32_t(zones)) {
        fz[rng() % fz.size()]->pickValuation(v.data());
        zoneref_t z(n);
        z.resetToUnconstrained();
        for (uint32_t k = 1; k < n; ++k) {
            const int p = int(v[k]) + offset(rng);
            z.restrictBound(k, 0, dbm::boundLe(p + 3));
            z.restrictBound(0, k, dbm::boundLe(p > 3 ? 3 - p : 0));
        }
        g.addZone(z);
    }
    return g;
}

void BM_SubtractAll(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    const int zones = int(state.range(1));
    std::mt19937 rng(1234);
    const fed_t f = wideFed(n, zones, rng);
    const fed_t g = narrowFedAround(f, zones, rng);
    fed_t probe = f;
    probe.subtractAll(g);
    state.counters["pieces"] = probe.size();
    for (auto _ : state) {
        fed_t d = f;
        d.subtractAll(g);
        benchmark::DoNotOptimize(d.size());
    }
}

// F's narrow zones against a federation that covers them only together:
// the wide zones cut into pieces plus the narrow zones themselves. The test
// is true, and with more than one zone it has to subtract.
void BM_IsIncludedIn(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    const int zones = int(state.range(1));
    std::mt19937 rng(1234);
    const fed_t wide = wideFed(n, zones, rng);
    const fed_t f = narrowFedAround(wide, zones, rng);
    fed_t cover = wide;
    cover.subtractAll(f);
    cover.addAll(f);
    fed_t split = cover;
    for (const zoneref_t& z : f) {
        split.subtractZone(z);
        fed_t half(z);
        half.restrictBound(1, 0, z.at(1, 0) - 2);
        split.addAll(half);
        fed_t rest(z);
        rest.subtractAll(half);
        split.addAll(rest);
    }
    state.counters["cover"] = split.size();
    if (!f.isIncludedIn(split)) state.SkipWithError("not included");
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.isIncludedIn(split));
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {4, 8}) {
        for (int zones : {1, 4, 16}) b->Args({n, zones});
    }
    b->ArgNames({"dim", "zones"});
}

BENCHMARK(BM_SubtractAll)->Apply(sizes);
BENCHMARK(BM_IsIncludedIn)->Apply(sizes);

}  // namespace
