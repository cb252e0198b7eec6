// StatisticalFrame: what every statistical checker shares. It owns the inner
// pipeline of one simulation step (ConcreteDelay, ConcreteTrans and the
// checker's end sink), the run flags its stages write, the run bound, and the
// run loop with the Zeno guard; a checker adds how runs are evaluated and when
// enough have been made (its put).
//
// Life of a check: construction (stages made and wired to the flags), the
// property keys (forwarded to every stage), initialise (chain connected, the
// "#time" clock added to the System, visit counters reset, the run bound
// handed to the delay stage), one put that makes run after run with runOnce
// and ends with finishCheck, then clear (the "#time" clock removed again).
//
// Representation: the stages, owned through the member collection; plain
// pointers to the System, the feedback text and the output sink (not owned);
// the run bound (the BoundClock base keeps the named clock); the flags.
#pragma once

#include "pipeline/compound_filter.h"
#include "smc/bound_clock.h"
#include "smc/concrete_delay.h"
#include "smc/concrete_trans.h"
#include "smc/run_flags.h"

#include <cstdint>
#include <string>

class ConcreteState;
class System;

namespace smc {

// How one run ended.
enum class RunEnd {
    Decided,      // the flags decided it (predicate, end of events, stop condition)
    BoundPassed,  // the run bound was passed first
    Fault,        // a stage reported a model fault: the check ends
    Zeno,         // time stopped advancing: the check ends
};

class StatisticalFrame : public pipeline::CompoundFilter<ConcreteState, bool>, public BoundClock {
public:
    // watchExpression: whether the delay stage watches verifier:EXPRESSION
    // inside delays. endSink: the last stage (owned from now on), which also
    // receives the states at which a watch fires. observeInitial: each run's
    // first state is put into the end sink before the first step.
    StatisticalFrame(bool watchExpression, pipeline::Sink<ConcreteState>* endSink, bool observeInitial);

    // The shared keys (verifier:SYSTEM, SILENT, FEEDBACK, STOP; verifier:JOB
    // needs the job interface, see the .cpp), then every key to every stage.
    void setProperty(const char* key, void* value) override;
    void initialise() override;
    void clear() override;

    // The bound that the job gives; also handed to the delay stage, whose
    // bound-clock rule needs the bound value of a time-bounded run.
    void setRunBound(const RunBound& bound);
    const RunBound& getRunBound() const { return bound_; }

    // One run from a copy of the initial state (which is not changed).
    RunEnd runOnce(const ConcreteState& initial);
    // The end of a check: "(N runs) " into the feedback unless a fault ended
    // the check (the verdict is then false); the verdict goes to the output.
    bool finishCheck(bool verdict, int64_t runs);

    RunFlags& getFlags() { return flags_; }
    ConcreteDelay& getDelay() { return *delay_; }
    ConcreteTrans& getTrans() { return *trans_; }
    bool stopRequested() const { return stopRequested_; }
    bool isSilent() const { return silent_; }

protected:
    // Whether the flags decide the current run; checkers may ask for more.
    virtual bool runDecided() const { return flags_.satisfied || flags_.runEnded || flags_.stopConditionMet; }

private:
    bool boundPassed(ConcreteState& state) const;

    ConcreteDelay* delay_;
    ConcreteTrans* trans_;
    pipeline::Sink<ConcreteState>* end_;
    bool observeInitial_;
    System* system_ = nullptr;
    std::string* feedback_ = nullptr;
    bool silent_ = false;
    bool stopRequested_ = false;
    RunBound bound_;
    RunFlags flags_;
};

}  // namespace smc
