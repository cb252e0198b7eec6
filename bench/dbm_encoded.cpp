// Stored zones: writing, equality and relation tests, decoding, at the
// dimensions the exploration engine meets (3, 8, 16, 32 clocks including the
// reference clock). Zones are closed and typical of reachable states: every
// clock bounded from both sides plus a few difference constraints.
#include "base/data_allocator.h"
#include "dbm/encoded.h"
#include "dbm/matrix.h"
#include "dbm/min_graph.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using dbm::EncodedBound;
using Matrix = std::vector<EncodedBound>;

// Count of words each block reserves ahead of the encoded form; the form starts at block +
// kLeading, and every release adds kLeading back to the form's own size.
constexpr uint32_t kLeading = 3;

// The zone depends only on n and seed, so every run and every benchmark with the same pair
// measures the same zone. Each clock i gets a lower bound low in [0, 20] and an upper bound low
// plus [5, 40]; with low = 10 and a width of 7 that is 10 <= x_i <= 17.
Matrix typicalZone(uint32_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Matrix D(n * n);
    dbm::initMatrix(D.data(), n);
    std::vector<dbm::DiffConstraint> constraints;
    for (uint32_t i = 1; i < n; ++i) {
        int low = pick(0, 20);
        constraints.push_back({i, 0, dbm::boundLe(low + pick(5, 40))});
        constraints.push_back({0, i, dbm::boundLe(-low)});
    }
    // n / 2 draws of a strict difference bound between two random clocks, e.g. one draw at n = 3
    // and 16 at n = 32; a draw with i == j adds nothing, so there can be fewer.
    for (uint32_t k = 0; k < n / 2; ++k) {
        auto i = static_cast<uint32_t>(pick(1, static_cast<int>(n) - 1));
        auto j = static_cast<uint32_t>(pick(1, static_cast<int>(n) - 1));
        if (i != j) constraints.push_back({i, j, dbm::boundLt(pick(5, 30))});
    }
    // Each constraint is tried on a copy, and D takes the copy only when restrictMatrixAll returns
    // true, so a rejected constraint leaves D as it was.
    for (const auto& c : constraints) {
        Matrix next = D;
        if (dbm::restrictMatrixAll(next.data(), n, &c, 1)) D = next;
    }
    return D;
}

// A strict sub-zone of D: one upper bound tightened.
Matrix subZone(const Matrix& D, uint32_t n) {
    Matrix S = D;
    uint32_t i = n - 1;
    // Entry i * n is the bound of clock n - 1 against the reference clock; 2 is subtracted from
    // its encoded value.
    dbm::DiffConstraint c{i, 0, D[i * n] - 2};
    // When the tightened zone is rejected, D itself is returned.
    if (!dbm::restrictMatrixAll(S.data(), n, &c, 1)) return D;
    return S;
}

// Holds one typical zone (seed 7 + n) and its block, written once in the copy or the minimal form;
// the comparison, equality and decode benchmarks read it through form.
struct Store {
    explicit Store(uint32_t n, bool minimal) : n(n), zone(typicalZone(n, 7 + n)) {
        block = dbm::writeEncoded(zone.data(), n, minimal, true, &pool, base::allocateWords, base::releaseWords,
                                  kLeading);
        form = block + kLeading;
    }
    base::DataAllocator pool;
    uint32_t n;
    Matrix zone;
    uint32_t* block;
    const uint32_t* form;
};

void BM_WriteCopy(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    base::DataAllocator pool;
    Matrix D = typicalZone(n, 1);
    for (auto _ : state) {
        uint32_t* block = dbm::writeEncoded(D.data(), n, false, true, &pool, base::allocateWords, base::releaseWords,
                                            kLeading);
        benchmark::DoNotOptimize(block);
        // Each round gives its block back to the pool, with the same word count the write used, so
        // the pool's words are reused from one round to the next.
        pool.deallocate(block, kLeading + dbm::encodedSizeInWords(block + kLeading));
    }
}

void BM_WriteMinimal(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    base::DataAllocator pool;
    Matrix D = typicalZone(n, 1);
    std::vector<uint32_t> bits(dbm::minGraphWords(n));
    for (auto _ : state) {
        // Analysis and write are both timed here; BM_AnalyseMinimalGraph times the analysis alone.
        uint32_t count = dbm::analyseMinimalGraph(D.data(), n, bits.data());
        uint32_t* block = dbm::writeEncodedAnalysed(D.data(), n, bits.data(), count, true, &pool, base::allocateWords,
                                                    base::releaseWords, kLeading);
        benchmark::DoNotOptimize(block);
        pool.deallocate(block, kLeading + dbm::encodedSizeInWords(block + kLeading));
    }
    // Built after the loop only for the words counter, so it is not timed.
    Store s(n, true);
    state.counters["words"] = dbm::encodedSizeInWords(s.form);
}

void BM_EqualsCopy(benchmark::State& state) {
    Store s(static_cast<uint32_t>(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(dbm::equalsEncoded(s.zone.data(), s.n, s.form));
    state.counters["words"] = dbm::encodedSizeInWords(s.form);
}

// Analysis once, then the constraint-wise test, as a storage does per candidate.
void BM_EqualsMinimalAnalysed(benchmark::State& state) {
    Store s(static_cast<uint32_t>(state.range(0)), true);
    std::vector<uint32_t> bits(dbm::minGraphWords(s.n));
    // The count returned by the analysis goes with the bits into every test.
    uint32_t count = dbm::analyseMinimalGraph(s.zone.data(), s.n, bits.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(dbm::equalsEncodedAnalysed(s.zone.data(), s.n, bits.data(), count, s.form));
}

void BM_AnalyseMinimalGraph(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    Matrix D = typicalZone(n, 1);
    std::vector<uint32_t> bits(dbm::minGraphWords(n));
    for (auto _ : state) benchmark::DoNotOptimize(dbm::analyseMinimalGraph(D.data(), n, bits.data()));
}

// Inclusion of a strict sub-zone, no scratch (the passed-list test).
template <bool Minimal>
void BM_IncludedIn(benchmark::State& state) {
    Store s(static_cast<uint32_t>(state.range(0)), Minimal);
    Matrix D = subZone(s.zone, s.n);
    // The nullptr scratch argument leaves the comparison no matrix to decode into.
    for (auto _ : state) benchmark::DoNotOptimize(dbm::compareWithEncoded(D.data(), s.n, s.form, nullptr));
}

// Exact relation of the stored zone with itself: the minimal form must decode.
template <bool Minimal>
void BM_RelationExact(benchmark::State& state) {
    Store s(static_cast<uint32_t>(state.range(0)), Minimal);
    // An n by n scratch matrix, written afresh by each comparison.
    Matrix scratch(s.n * s.n);
    for (auto _ : state) benchmark::DoNotOptimize(dbm::compareWithEncoded(s.zone.data(), s.n, s.form, scratch.data()));
}

template <bool Minimal>
void BM_Decode(benchmark::State& state) {
    Store s(static_cast<uint32_t>(state.range(0)), Minimal);
    Matrix out(s.n * s.n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm::decodeEncoded(out.data(), s.form));
        // Makes the writes into out count as observed, so the decode is not dropped.
        benchmark::ClobberMemory();
    }
}

// Appended after BENCHMARK(...), this becomes a chain of Arg calls; each dimension counts the
// reference clock, so 3 means two clocks.
#define DIMENSIONS ->Arg(3)->Arg(8)->Arg(16)->Arg(32)

BENCHMARK(BM_WriteCopy) DIMENSIONS;
BENCHMARK(BM_AnalyseMinimalGraph) DIMENSIONS;
BENCHMARK(BM_WriteMinimal) DIMENSIONS;
BENCHMARK(BM_EqualsCopy) DIMENSIONS;
BENCHMARK(BM_EqualsMinimalAnalysed) DIMENSIONS;
BENCHMARK(BM_IncludedIn<false>) DIMENSIONS;
BENCHMARK(BM_IncludedIn<true>) DIMENSIONS;
BENCHMARK(BM_RelationExact<false>) DIMENSIONS;
BENCHMARK(BM_RelationExact<true>) DIMENSIONS;
BENCHMARK(BM_Decode<false>) DIMENSIONS;
BENCHMARK(BM_Decode<true>) DIMENSIONS;

}  // namespace
