// ProbaChecker: the checker of the probability queries. A test (types 7, 8)
// runs Wald's sequential test of "probability >= theta" until a hypothesis is
// accepted; an estimate (types 9, 10) runs until the Clopper-Pearson interval
// of the success ratio is at most 2 epsilon wide and leaves the estimate, the
// interval and the distribution of the times (or step counts) at which runs
// reached the predicate in the job.
//
// A run looks for the first state on which verifier:EXPRESSION holds, within
// the run bound; for box formulas the model checker has negated the
// predicate, and the outcome is turned around here (negate).
//
// Representation: the frame (stages, flags, run bound, job), the statistical
// parameters copied from the keys, the optional run log, the counters of one
// put, the outcome of the last run (evaluated in afterRun, while the run's
// copy is alive), and the dynamic-instance table of the put.
// Owner: the statistical routine that made it, for one check.
#pragma once

#include "base/object.h"
#include "smc/concrete_sinks.h"
#include "smc/dynamic_instance_table.h"
#include "smc/statistical_frame.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace smc {

class ProbaChecker : public StatisticalFrame {
public:
    ProbaChecker();
    ~ProbaChecker() override;

    void setProperty(const char* key, void* value) override;
    // The whole check from the initial state (not changed, not taken over).
    bool put(ConcreteState* initial) override;

    // The Clopper-Pearson bounds of the successes so far at this alpha.
    double lowerBound() const;
    double upperBound() const;
    int32_t runCount() const { return runs_; }
    int32_t successCount() const { return successes_; }

    // Each run's outcome and final state go to standard error (ORVELT_DUMP_STATE).
    void setDumpStates(bool dump) { dumpStates_ = dump; }

protected:
    void startRun(ConcreteState& run) override;
    void afterRun(ConcreteState& run) override;

private:
    explicit ProbaChecker(ConcreteQuery* query);

    bool runCheck(const ConcreteState& initial);
    bool runOutcome(ConcreteState& run);
    void recordRun(bool outcome);
    void openLog();
    void closeLog();
    std::string axisLabel() const;

    ConcreteQuery* query_;
    bool logRuns_ = false;
    bool dumpStates_ = false;
    bool negate_ = false;
    bool estimate_ = true;
    double theta_ = 0.5;
    double epsilon_ = 0.1;
    double deltaMinus_ = 0.01;
    double deltaPlus_ = 0.01;
    double alpha_ = 0.001;
    double beta_ = 0.001;
    double bucketWidth_ = 0.0;
    int32_t bucketCount_ = 0;
    std::string logFileName_;
    base::ObjectRef<base::Object> strategy_;

    // One put.
    int32_t successes_ = 0;
    int32_t runs_ = 0;
    bool lastOutcome_ = false;   // the outcome of the last run, before turning around
    double lastEndValue_ = 0.0;  // its bound-clock value, or its step count
    std::vector<double> samples_;
    std::string logText_;
    std::FILE* log_ = nullptr;
    std::unique_ptr<DynamicInstanceTable> instances_;
};

// Makes a checker; the caller owns it.
ProbaChecker* newProbaChecker();

}  // namespace smc
