// Zone library benchmarks: closure, constrain-and-close (one and several
// tightened entries, raw and through a handle), relation and extrapolation at
// dimensions 3, 8, 16 and 32.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dbm/matrix.h"
#include "dbm/transform.h"
#include "dbm/zoneref.h"

namespace {

using dbm::EncodedBound;
using Matrix = std::vector<EncodedBound>;

// A closed zone in which every clock has lower and upper bounds and
// neighbouring clocks are tied by difference bounds.
Matrix sampleZone(uint32_t n, uint32_t seed = 1) {
    // Row i, column 0 holds clock i's upper bound, 20 + 10i plus 0..4; entry (0, i) holds minus
    // its lower bound, i plus 0..2; entry (i, i - 1) bounds x_i - x_{i-1} strictly by 15..19. For
    // i = 2 that gives 40..44 above and 2..4 below. The default seed gives every benchmark the
    // same zone for a given n.
    std::mt19937 rng(seed);
    Matrix m(size_t(n) * n);
    dbm::initMatrix(m.data(), n);
    for (uint32_t i = 1; i < n; ++i) {
        m[size_t(i) * n] = dbm::boundLe(int32_t(20 + 10 * i + rng() % 5));
        m[i] = dbm::boundLe(-int32_t(i + rng() % 3));
        if (i > 1) m[size_t(i) * n + i - 1] = dbm::boundLt(int32_t(15 + rng() % 5));
    }
    dbm::closeMatrix(m.data(), n);
    return m;
}

void dims(benchmark::internal::Benchmark* b) {
    for (int n : {3, 8, 16, 32}) b->Arg(n);
}

void BM_CloseMatrix(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix open(size_t(n) * n);
    dbm::initMatrix(open.data(), n);
    Matrix closed = sampleZone(n);
    // Without the derived entries, closure has real work in every round.
    for (uint32_t i = 1; i < n; ++i) {  // keep only the defining bounds
        open[size_t(i) * n] = closed[size_t(i) * n];
        open[i] = closed[i];
        if (i > 1) open[size_t(i) * n + i - 1] = closed[size_t(i) * n + i - 1];
    }
    Matrix work(open.size());
    for (auto _ : state) {
        // The copy is timed too; a matrix closed in place would leave nothing for the next round.
        work = open;
        benchmark::DoNotOptimize(dbm::closeMatrix(work.data(), n));
    }
}
BENCHMARK(BM_CloseMatrix)->Apply(dims);

void BM_ConstrainOneAndClose(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix zone = sampleZone(n), work(zone.size());
    // At n = 3 this bounds x2 - x1 by 10, below the closed strict bound of 15 to 19 the sample
    // allows.
    dbm::DiffConstraint c{n - 1, 1, dbm::boundLe(10)};
    for (auto _ : state) {
        work = zone;
        benchmark::DoNotOptimize(dbm::restrictMatrixAll(work.data(), n, &c, 1));
    }
}
BENCHMARK(BM_ConstrainOneAndClose)->Apply(dims);

void BM_ConstrainThreeAndClose(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix zone = sampleZone(n), work(zone.size());
    // At n = 3 all three bounds tighten; from n = 8 on, the sample already requires clock n - 1 to
    // be at least 7, so the third bound adds nothing.
    dbm::DiffConstraint cs[3] = {{n - 1, 1, dbm::boundLe(10)}, {1, 0, dbm::boundLt(12)}, {0, n - 1, dbm::boundLe(-5)}};
    for (auto _ : state) {
        work = zone;
        benchmark::DoNotOptimize(dbm::restrictMatrixAll(work.data(), n, cs, 3));
    }
}
BENCHMARK(BM_ConstrainThreeAndClose)->Apply(dims);

// Through a handle whose block is shared: shortcut, copy-on-write and closure.
void BM_HandleRestrictShared(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix zone = sampleZone(n);
    dbm::zoneref_t shared(n);
    shared.assignMatrix(zone.data(), n);
    for (auto _ : state) {
        // The copy is made inside the loop, so every round starts sharing the unchanged block of
        // shared; the handle's destruction is timed as well.
        dbm::zoneref_t z = shared;
        benchmark::DoNotOptimize(z.restrictBound(n - 1, 1, dbm::boundLe(10)));
    }
}
BENCHMARK(BM_HandleRestrictShared)->Apply(dims);

void BM_RelationEqual(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix a = sampleZone(n), b = a;
    for (auto _ : state) benchmark::DoNotOptimize(dbm::compareMatrices(a.data(), b.data(), n));
}
BENCHMARK(BM_RelationEqual)->Apply(dims);

void BM_RelationSubset(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix big = sampleZone(n), small = big;
    dbm::DiffConstraint c{1, 0, dbm::boundLe(6)};
    // Clock 1's upper bound in the sample is 30..34 and its lower bound 1..2, so x1 <= 6 gives a
    // strict, nonempty subset.
    dbm::restrictMatrixAll(small.data(), n, &c, 1);
    for (auto _ : state) benchmark::DoNotOptimize(dbm::compareMatrices(small.data(), big.data(), n));
}
BENCHMARK(BM_RelationSubset)->Apply(dims);

std::vector<int32_t> constants(uint32_t n, int32_t base) {
    std::vector<int32_t> max(n, 0);
    // The reference clock keeps 0; clock i gets base + i % 7, so with base 12 clock 1 has 13,
    // clock 7 has 12 and clock 8 has 13 again.
    for (uint32_t i = 1; i < n; ++i) max[i] = base + int32_t(i % 7);
    return max;
}

void BM_ExtrapolateMax(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix zone = sampleZone(n), work(zone.size());
    std::vector<int32_t> max = constants(n, 12);
    for (auto _ : state) {
        // Extrapolation changes the matrix in place, so each round starts from a fresh copy.
        work = zone;
        dbm::extrapolateMax(work.data(), n, max.data());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_ExtrapolateMax)->Apply(dims);

void BM_ExtrapolateMaxPlus(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix zone = sampleZone(n), work(zone.size());
    std::vector<int32_t> max = constants(n, 12);
    for (auto _ : state) {
        work = zone;
        dbm::extrapolateMaxPlus(work.data(), n, max.data());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_ExtrapolateMaxPlus)->Apply(dims);

void BM_ExtrapolateLowerUpperPlus(benchmark::State& state) {
    uint32_t n = uint32_t(state.range(0));
    Matrix zone = sampleZone(n), work(zone.size());
    // Each lower constant is 6 below its upper one; all constants stay at or below 20, and every
    // upper bound in the sample is at least 30.
    std::vector<int32_t> lower = constants(n, 8), upper = constants(n, 14);
    for (auto _ : state) {
        work = zone;
        dbm::extrapolateLowerUpperPlus(work.data(), n, lower.data(), upper.data());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_ExtrapolateLowerUpperPlus)->Apply(dims);

}  // namespace
