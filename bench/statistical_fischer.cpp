// Statistical checking of Fischer's mutual exclusion protocol (k = 2) with an
// exponential rate of 1 on every location without an invariant (A, wait, cs),
// the processes P(1) .. P(n) of one partially instantiated template.
//
// BM_FischerEstimate: the whole check of "Pr[<=1000](<> P(1).cs)" through the
// model checker with the engine's default statistical options, one check per
// iteration. Counters: runs per second and runs per check.
//
// BM_FischerRuns: time-bounded runs (bound 1000) of the same model through
// the statistical frame, into an end sink that notes which processes changed
// location and, when the second argument is 1, ends a run once P(1) is in cs
// (as the check does; 0 runs to the bound). Counters: runs and transitions
// per second, processes that moved in a run, steps (delay and transition
// stage, with or without a transition) and transitions per run, and the share
// of runs in which P(1) reached cs (means over the runs); a sound simulation
// keeps every process of the protocol moving.
//
// Both benchmarks take the form of the guard of wait -> cs as their last
// argument: 0 the integer bound x > k, 1 the real bound x > 2.0, under which
// a process in wait steps time by the statistical time step.
//
// Random streams are seeded with a fixed base, so the figures repeat.
#include "fischer_document.h"
#include "search_harness.h"

#include "base/random_stream.h"
#include "check/job.h"
#include "check/model_checker.h"
#include "check/property_builder.h"
#include "check/verifier_options.h"
#include "runtime/concrete_state.h"
#include "runtime/intern_table.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "smc/statistical_frame.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bench_fischer::fischerDocument;
using bench_fischer::FischerOptions;

constexpr int kBound = 1000;
constexpr int32_t kSeed = 11;

// realGuard: wait -> cs is guarded by x > 2.0 instead of x > k (k = 2).
std::string statisticalFischer(int n, bool realGuard) {
    FischerOptions options;
    options.partialInstances = true;
    options.rate = "1";
    std::string document = fischerDocument(n, 2, options);
    if (realGuard) {
        const std::string integer = "x &gt; k &amp;&amp;";
        const size_t at = document.find(integer);
        if (at == std::string::npos) throw std::runtime_error("no guard x > k in the document");
        document.replace(at, integer.size(), "x &gt; 2.0 &amp;&amp;");
    }
    return document;
}

void BM_FischerEstimate(benchmark::State& bench) {
    const int n = int(bench.range(0));
    const std::string document = statisticalFischer(n, bench.range(1) != 0);
    VESK::TimedAutomataSystem parsed;
    clearChannels();
    clearInternTable();
    if (VESK::loadXmlBuffer(document.c_str(), parsed, true) != 0 || !parsed.errorList().empty()) {
        throw std::runtime_error("the model document does not load");
    }
    VerifierOptions options;
    options.setStatisticalDefaults();
    base::EnvironmentSwitches switches;
    ModelCheckerRef checker(new ModelChecker(parsed, options, switches));
    checker->initialise();
    base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
    builder->parse(("Pr[<=" + std::to_string(kBound) + "](<> P(1).cs)").c_str());
    if (builder->getProperties().size() != 1 || !parsed.errorList().empty()) {
        throw std::runtime_error("the query does not parse");
    }
    const PropertyEntry entry = builder->getProperties().front();
    RandomStream::setSeedBase(kSeed);
    std::ostringstream progress;
    double runs = 0;
    for (auto _ : bench) {
        base::ObjectRef<Job> job(new Job(entry, progress));
        checker->run(*job);
        runs += job->results.values.runs;
    }
    bench.counters["runs_per_s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    bench.counters["runs_per_check"] = runs / double(bench.iterations());
    checker.reset();
    clearChannels();
    clearInternTable();
}
// Arguments: processes, real guard bound.
BENCHMARK(BM_FischerEstimate)->Args({6, 0})->Args({6, 1})->Unit(benchmark::kMillisecond);

// Marks every process whose location changed since the state it saw last,
// and notes when the watched process is in the target location; it can end
// the run there, as the check of "<> P(1).cs" does.
class MoveCounter : public pipeline::Sink<ConcreteState> {
public:
    // stopAtTarget: the run is decided once the process is in the target.
    MoveCounter(int32_t process, Location* target, bool stopAtTarget)
        : process_(process), target_(target), stopAtTarget_(stopAtTarget) {}
    void setFlags(smc::RunFlags* flags) { flags_ = flags; }
    void startRun(ConcreteState& initial) {
        last_.clear();
        for (int32_t p = 0; p < initial.getSlotCount(); ++p) last_.push_back(initial.getLocation(p));
        moved_.assign(last_.size(), 0);
        reached_ = false;
    }
    bool put(ConcreteState* state) override {
        for (size_t p = 0; p < last_.size(); ++p) {
            Location* now = state->getLocation(static_cast<int32_t>(p));
            if (now != last_[p]) moved_[p] = 1;
            last_[p] = now;
        }
        if (state->getLocation(process_) == target_) {
            reached_ = true;
            if (stopAtTarget_) flags_->satisfied = true;
        }
        return true;
    }
    bool reached() const { return reached_; }
    int32_t movedCount() const {
        int32_t count = 0;
        for (uint8_t m : moved_) count += m;
        return count;
    }

private:
    int32_t process_;
    Location* target_;
    bool stopAtTarget_;
    bool reached_ = false;
    smc::RunFlags* flags_ = nullptr;
    std::vector<Location*> last_;
    std::vector<uint8_t> moved_;
};

// The frame with the move counter as its end sink (owned); its put is unused.
class RunMaker : public smc::StatisticalFrame {
public:
    explicit RunMaker(MoveCounter* counter) : StatisticalFrame(false, counter, true), counter_(counter) {
        counter_->setFlags(&getFlags());
    }
    bool put(ConcreteState*) override { return true; }
    const MoveCounter& counter() const { return *counter_; }
    int64_t steps() const { return steps_; }

protected:
    void startRun(ConcreteState& run) override { counter_->startRun(run); }
    void beforeStep(ConcreteState&) override { ++steps_; }

private:
    MoveCounter* counter_;
    int64_t steps_ = 0;  // steps of every run so far
};

void BM_FischerRuns(benchmark::State& bench) {
    const int n = int(bench.range(0));
    bench_search::CompiledDocument model(statisticalFischer(n, bench.range(2) != 0));
    System& system = *model.system;
    int32_t watched = -1;
    Location* cs = nullptr;
    for (const ProcessRef& process : system.getProcesses()) {
        if (process->getName() != "P(1)") continue;
        watched = process->getNumber();
        for (Location* location : process->getLocations()) {
            if (location->getName() == "cs") cs = location;
        }
    }
    if (watched < 0 || cs == nullptr) throw std::runtime_error("no process P(1) with a location cs");
    RandomStream::setSeedBase(kSeed);
    RunMaker frame(new MoveCounter(watched, cs, bench.range(1) != 0));
    pipeline::send<pipeline::keys::kSystem>(frame, &system);
    frame.setRunBound(smc::RunBound{smc::RunBoundKind::GlobalTime, kBound, ExpressionRef()});
    frame.initialise();
    const std::unique_ptr<ConcreteState> initial(system.makeInitialConcreteState());
    double runs = 0, moved = 0, transitions = 0, reached = 0, faults = 0;
    const int64_t stepsBefore = frame.steps();
    for (auto _ : bench) {
        const smc::RunEnd end = frame.runOnce(*initial);
        if (end == smc::RunEnd::Fault || end == smc::RunEnd::Zeno) ++faults;
        runs += 1;
        moved += frame.counter().movedCount();
        transitions += frame.getFlags().stepCount;
        reached += frame.counter().reached() ? 1 : 0;
        frame.getFlags().errorFlag = false;
    }
    frame.clear();
    bench.counters["runs_per_s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    bench.counters["transitions_per_s"] = benchmark::Counter(transitions, benchmark::Counter::kIsRate);
    bench.counters["moving_processes"] = moved / runs;
    bench.counters["transitions_per_run"] = transitions / runs;
    bench.counters["steps_per_run"] = double(frame.steps() - stepsBefore) / runs;
    bench.counters["reached_cs"] = reached / runs;
    bench.counters["faults"] = faults;
}
// Arguments: processes, stop once P(1) is in cs, real guard bound.
BENCHMARK(BM_FischerRuns)
    ->Args({6, 1, 0})
    ->Args({6, 0, 0})
    ->Args({6, 1, 1})
    ->Args({6, 0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
