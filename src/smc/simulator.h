// ProbaSimulator: the checker of simulation queries. It makes the requested
// number of random runs, each bounded in steps or time, and records for every
// observed expression of the job's simulation record the trajectory of its
// value along each run (one point list per run). A query that counts
// accepting runs retains only the runs in which its predicate became true
// before the bound, and may stop at a target number of them. Optionally it
// writes a sampling log ("sampling.log", values at regular times) and a tail
// log ("simulation_tail.log", the last values of every run).
//
// Points come from three places: PrePostDelay (changes inside a delay),
// PostDelay (the state after the delay) and the simulator itself (the state
// after each transition, and the initial state); all go through addPlotPoint.
//
// Life of a check: construction (stages made and wired to the flags), the
// property keys (forwarded to every stage), initialise (chain progress ->
// delay -> PrePostDelay -> PostDelay -> transition -> query or dummy sink,
// "#time" clock added), one put that makes all runs, clear (clock removed).
//
// The point lists of the series grow run by run: after a complete simulation
// each series holds one list per retained run; after a model fault or a Zeno
// run, the retained runs and then the interrupted one.
//
// Representation: the stages (owned through the member collection); plain
// pointers to the System, the job and the feedback text (not owned); the run
// flags; the per-put last-point records, dynamic-instance table, live ids and
// log files.
#pragma once

#include "base/environment_switches.h"
#include "pipeline/compound_filter.h"
#include "smc/bound_clock.h"
#include "smc/concrete_delay.h"
#include "smc/concrete_sinks.h"
#include "smc/concrete_trans.h"
#include "smc/plot_point_writer.h"
#include "smc/post_delay.h"
#include "smc/pre_post_delay.h"
#include "smc/run_flags.h"
#include "smc/statistical_job.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ConcreteState;
class System;

namespace smc {

class DynamicInstanceTable;

class ProbaSimulator : public pipeline::CompoundFilter<ConcreteState, bool>, public BoundClock {
public:
    static constexpr int32_t kDefaultResolution = 256;

    // switches: dumpState opens the tail log.
    explicit ProbaSimulator(const base::EnvironmentSwitches& switches = {});

    // SYSTEM, SILENT, JOB (bound, bound clock, accepting predicate), SMCRESOLUTION,
    // SMCSAMPLINGTIME, FEEDBACK, STOP; then every key to every stage.
    void setProperty(const char* key, void* value) override;
    void initialise() override;
    void clear() override;
    // Makes the runs from copies of the initial state (which is not changed)
    // and puts the verdict (some run retained) into the output. A request of
    // fewer than one run makes no run.
    bool put(ConcreteState* initial) override;

    int32_t getRunsMade() const { return runsMade_; }
    const RunFlags& getFlags() const { return flags_; }

private:
    struct Logs;
    enum class RunOutcome { Ended, Abort };

    void takeJob(StatisticalJob* job);
    RunOutcome runOnce(const ConcreteState& initial, DynamicInstanceTable& table, Logs& logs);
    void spawnSeries(ConcreteState& state, double t);
    void finishRun(Logs& logs);
    void retainOrDrop();

    ConcreteDelay* delay_;
    PrePostDelay* prePostDelay_;
    PostDelay* postDelay_;
    ConcreteTrans* trans_;
    pipeline::AbstractFilter<ConcreteState, ConcreteState>* progress_;
    SMCDummySink* dummySink_;
    ConcreteQuery* query_;
    pipeline::Sink<ConcreteState>* entry_ = nullptr;

    base::EnvironmentSwitches switches_;
    System* system_ = nullptr;
    StatisticalJob* job_ = nullptr;
    std::string* feedback_ = nullptr;
    bool silent_ = true;
    bool boundIsClock_ = true;
    bool stopRequested_ = false;
    int32_t bound_ = 0;
    RunFlags flags_;
    int32_t requestedRuns_ = 0;
    int32_t runsMade_ = 0;
    int32_t resolution_ = kDefaultResolution;
    double samplingTime_ = 0.0;
    bool countsAccepting_ = false;
    ExpressionRef acceptPredicate_;

    // Per put.
    double spacing_ = 0.0;
    int32_t runIndex_ = 0;
    std::vector<LastPoint> lastPoints_;
    std::vector<int32_t> liveBefore_;  // instance ids alive at the previous step
    std::vector<int32_t> liveNow_;
};

ProbaSimulator* newProbaSimulator(const base::EnvironmentSwitches& switches = {});

}  // namespace smc
