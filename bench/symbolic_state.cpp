// Symbolic states on the hot paths of exploration: copying a state from the
// pool, comparing discrete parts, and a delay followed by an invariant-like
// constraint. The System has 8 processes, 40 state-variable words and 10
// clocks (the reference clock included).
#include "runtime/symbolic_state.h"
#include "runtime/channel_table.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/system.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct BenchModel {
    BenchModel() {
        clearChannels();
        system = SystemRef(new System());
        system->addClock("t(0)", 0.0, false);
        for (int c = 1; c < kClocks; ++c) system->addClock("x" + std::to_string(c), 0.0, false);
        for (int v = 0; v < 40; ++v) system->addStateVariable("v" + std::to_string(v), 0, 1000, v, false);
        for (int p = 0; p < 8; ++p) {
            ProcessRef process(new Process(2, "P" + std::to_string(p)));
            for (int l = 0; l < 2; ++l) {
                Location& loc = system->getLocationTable().addLocation(p, l, "l" + std::to_string(l), false, false,
                                                                       false);
                process->setLocation(l, &loc);
            }
            process->setInitialLocation(process->getLocations()[0]);
            system->addProcess(process, false);
        }
        system->finaliseProcesses();
        state = system->makeInitialSymbolicState();
        state->delay();
    }
    ~BenchModel() { state->release(); }

    static constexpr int kClocks = 10;
    SystemRef system;
    SymbolicState* state;
};

void BM_Copy(benchmark::State& bench) {
    BenchModel m;
    for (auto _ : bench) {
        SymbolicState* copy = m.state->copy();
        benchmark::DoNotOptimize(copy);
        copy->release();
    }
}
BENCHMARK(BM_Copy);

void BM_EqualsDiscrete(benchmark::State& bench) {
    BenchModel m;
    SymbolicState* other = m.state->copy();
    for (auto _ : bench) benchmark::DoNotOptimize(m.state->equalsDiscrete(*other));
    other->release();
}
BENCHMARK(BM_EqualsDiscrete);

// Copy, reset one clock, delay, and bound every clock from above.
void BM_DelayAndConstrain(benchmark::State& bench) {
    BenchModel m;
    dbm::DiffConstraint bounds[BenchModel::kClocks - 1];
    for (uint32_t c = 1; c < BenchModel::kClocks; ++c)
        bounds[c - 1] = {c, 0, dbm::boundLe(static_cast<int32_t>(10 + c))};
    for (auto _ : bench) {
        SymbolicState* s = m.state->copy();
        s->resetClock(1, 0);
        s->delay();
        benchmark::DoNotOptimize(s->constrain(bounds, BenchModel::kClocks - 1));
        s->release();
    }
}
BENCHMARK(BM_DelayAndConstrain);

}  // namespace
