// ProbaEChecker: the checker of expected-value queries (E[bound; runs](max: e)
// and min). It makes the requested number of runs, each bounded in steps or
// time, observes the expression on every state reached within the bound,
// keeps per run its maximum (or minimum), and writes into the job the mean of
// these extremes and their sample statistics.
//
// Built on the statistical frame: the end sink is a ConcreteValue that stores
// the expression's value (or the named clock's value) on every state; the
// delay stage does not watch a predicate unless verifier:EXPRESSION reaches it.
// The run's extreme is updated before each step, so the state that passes the
// bound or ends the run is observed but never counted. The state after each
// delay, just before its transition, is observed too (PostDelayValue) and
// counted with the state the transition leads to, when that one is: a reset
// or an exiting instance takes a value down only after it was reached.
//
// Representation: the frame's stages and flags; the number of runs and the
// histogram options from the keys; the latest value (written by the value
// sink), the value before the latest transition (written by the post-delay
// stage, with its flag) and the run's extreme; the per-put list of extremes.
#pragma once

#include "pipeline/compound_filter.h"
#include "smc/concrete_sinks.h"
#include "smc/post_delay_value.h"
#include "smc/statistical_frame.h"

#include <cstdint>
#include <memory>
#include <vector>

class ConcreteState;

namespace smc {

class DynamicInstanceTable;

class ProbaEChecker : public StatisticalFrame {
public:
    ProbaEChecker();
    ~ProbaEChecker() override;

    // NBRUNS, HISTOBARS, HISTOWIDTH, SMCSTRATEGY (kept), then the frame's keys.
    void setProperty(const char* key, void* value) override;
    void initialise() override;
    // All runs from copies of the initial state; the verdict is true unless a
    // model fault or a Zeno run ended the check. Fewer than one run, or a stop
    // request before the last run, leaves the job's results as they were.
    bool put(ConcreteState* initial) override;

    const std::vector<double>& getExtremes() const { return extremes_; }

protected:
    void startRun(ConcreteState& run) override;
    void beforeStep(ConcreteState& run) override;

private:
    explicit ProbaEChecker(ConcreteValue* valueSink);
    void writeResults(double sum);
    void takeValue(double value);

    ConcreteValue* valueSink_;
    PostDelayValue* postDelayValue_;
    std::unique_ptr<DynamicInstanceTable> instances_;  // per put
    int32_t runCount_ = 0;
    int32_t bucketCount_ = 0;
    double bucketWidth_ = 0.0;
    base::ObjectRef<base::Object> strategy_;
    double value_ = 0.0;
    double valueBeforeTransition_ = 0.0;
    bool transitionSeen_ = false;
    double extreme_ = 0.0;
    bool maximise_ = true;
    bool stepSeen_ = false;
    std::vector<double> extremes_;
};

ProbaEChecker* newProbaEChecker();

}  // namespace smc
