// StatisticalFrame: what every statistical checker shares. It owns the inner
// pipeline of one simulation step (ConcreteDelay, ConcreteTrans and the
// checker's end sink), the run flags its stages write, the run bound, and the
// run loop with the Zeno guard; a checker adds how runs are evaluated and when
// enough have been made (its put).
//
// A checker may put one stage of its own between the delay and the
// transition stage (setTransitionObserver).
//
// Life of a check: construction (stages made and wired to the flags), the
// property keys (forwarded to every stage; verifier:JOB gives the run bound),
// initialise (chain connected: the progress stage first unless silent, the
// "#time" clock added to the System, visit counters reset, the run bound
// handed to the delay stage), one put that makes run after run with runOnce
// and ends with finishCheck, then clear (the "#time" clock removed again).
// clear is safe to call when initialise did not run or failed half-way.
//
// Representation: the stages, owned through the member collection; plain
// pointers to the System, the job, the feedback text, the entry stage and the
// output sink (not owned); the run bound (the BoundClock base keeps the named
// clock); the flags.
#pragma once

#include "pipeline/compound_filter.h"
#include "smc/bound_clock.h"
#include "smc/concrete_delay.h"
#include "smc/concrete_trans.h"
#include "smc/job_progress_filter.h"
#include "smc/run_flags.h"
#include "smc/statistical_job.h"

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

    // The shared keys (verifier:SYSTEM, SILENT, FEEDBACK, STOP, and
    // verifier:JOB, whose run bound is taken at once), then every key to
    // every stage.
    void setProperty(const char* key, void* value) override;
    void initialise() override;
    void clear() override;

    // The bound that the job gives; also handed to the delay stage, whose
    // bound-clock rule needs the bound value of a time-bounded run.
    void setRunBound(const RunBound& bound);
    const RunBound& getRunBound() const { return bound_; }

    // One run from a copy of the initial state (which is not changed).
    RunEnd runOnce(const ConcreteState& initial);
    // One step: puts the state into the entry of the chain (the progress
    // stage, or the delay stage when silent). Pre: initialise has run.
    void step(ConcreteState& run);
    // The end of a check: "(N runs) " into the feedback unless a fault ended
    // the check (the verdict is then false); the verdict goes to the output.
    bool finishCheck(bool verdict, int64_t runs);

    RunFlags& getFlags() { return flags_; }
    ConcreteDelay& getDelay() { return *delay_; }
    ConcreteTrans& getTrans() { return *trans_; }
    bool stopRequested() const { return stopRequested_; }
    bool isSilent() const { return silent_; }
    System* system() const { return system_; }
    std::string* feedback() const { return feedback_; }
    // The job of the check (verifier:JOB), or null before it was sent.
    StatisticalJob* job() const { return job_; }

protected:
    // A stage that sees each successor between the delay and the transition
    // stage (owned from now on; wired in by initialise). At most one.
    void setTransitionObserver(pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor>* stage);
    // Whether the flags decide the current run; checkers may ask for more.
    virtual bool runDecided() const { return flags_.satisfied || flags_.runEnded || flags_.stopConditionMet; }
    // Called by runOnce on the run's fresh copy, before the end sink observes it.
    virtual void startRun(ConcreteState&) {}
    // Called by runOnce right before each put into the entry (after the
    // bound test and the Zeno guard).
    virtual void beforeStep(ConcreteState&) {}
    // Called by runOnce on every return, while the run's copy is still alive.
    virtual void afterRun(ConcreteState&) {}

private:
    bool boundPassed(ConcreteState& state) const;
    RunEnd runSteps(ConcreteState& run);

    ConcreteDelay* delay_;
    ConcreteTrans* trans_;
    pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor>* transitionObserver_ = nullptr;
    pipeline::Sink<ConcreteState>* end_;
    JobProgressFilter<ConcreteState>* progress_;
    pipeline::Sink<ConcreteState>* entry_ = nullptr;
    bool observeInitial_;
    System* system_ = nullptr;
    StatisticalJob* job_ = nullptr;
    std::string* feedback_ = nullptr;
    bool silent_ = true;
    bool stopRequested_ = false;
    bool timeClockAdded_ = false;
    RunBound bound_;
    RunFlags flags_;
};

}  // namespace smc
