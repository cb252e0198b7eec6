/*
 * Implements the run machinery shared by statistical checkers. The constructor builds the delay,
 * transition, end and progress stages and points them at one set of run flags. initialise chains
 * progress, delay, an optional observer, transition and end sink, and adds the time clock that
 * clear removes. runOnce copies the initial state, calls the checker's hooks and loops in runSteps
 * until the flags decide the run, the bound passes, time stalls or a fault is flagged. finishCheck
 * then sends the verdict to the output.
 */
#include "smc/statistical_frame.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "smc/zeno_guard.h"

#include <memory>

namespace smc {

StatisticalFrame::StatisticalFrame(bool watchExpression, pipeline::Sink<ConcreteState>* endSink, bool observeInitial)
    : delay_(addMember(new ConcreteDelay(watchExpression))),
      trans_(addMember(new ConcreteTrans())),
      end_(addMember(endSink)),
      progress_(addMember(JobProgressFilter<ConcreteState>::create())),
      observeInitial_(observeInitial) {
    // A null end sink is refused because both the transition stage and the delay's watch put
    // states into it.
    if (end_ == nullptr) throw Bug("Statistical checker without an end sink");
    // The stages write straight into flags_, which runSteps and runDecided read after each put;
    // this is how a stage ends a run.
    delay_->setErrorFlag(&flags_.errorFlag);
    delay_->setRunEnded(&flags_.runEnded);
    delay_->setStopConditionMet(&flags_.stopConditionMet);
    delay_->setQuerySink(end_);
    trans_->setErrorFlag(&flags_.errorFlag);
    trans_->setStepCount(&flags_.stepCount);
}

void StatisticalFrame::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
    } else if (key == keys::kSilent) {
        silent_ = pipeline::read<keys::kSilent>(value);
    } else if (key == keys::kFeedback) {
        feedback_ = pipeline::read<keys::kFeedback>(value);
    } else if (key == keys::kStop) {
        // The value sent with STOP is ignored; its arrival alone sets the request.
        stopRequested_ = true;
    } else if (key == keys::kJob) {
        job_ = pipeline::read<keys::kJob>(value);
        // The bound is taken at once, so getRunBound answers before initialise, which hands it to
        // the delay stage again.
        if (job_ != nullptr) setRunBound(job_->runBound());
    }
    // Every key, shared or not, still reaches every stage.
    CompoundFilter::setProperty(key, value);
}

void StatisticalFrame::setTransitionObserver(pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor>* stage) {
    if (transitionObserver_ != nullptr) throw Bug("A statistical checker with two transition observers");
    transitionObserver_ = addMember(stage);
}

void StatisticalFrame::setRunBound(const RunBound& bound) {
    bound_ = bound;
    // Only a named-clock bound keeps a clock expression; the other kinds leave clockExpression
    // empty.
    clockExpression = bound.kind == RunBoundKind::NamedClock ? bound.clock : ExpressionRef();
    // A time bound reaches the delay stage in every checker, so that a run in
    // which no process can act any more is carried past its bound instead of
    // being ended by an infinite delay; a step bound is no time bound there.
    delay_->setBound(bound.isClock() ? bound.value : 0, clockExpression);
}

// The entry is the progress stage unless the check is silent; a silent check
// never calls the job's progress operation.
void StatisticalFrame::initialise() {
    if (system_ == nullptr) throw Bug("Statistical checker initialised without a system");
    if (!silent_ && job_ == nullptr) throw Bug("Statistical checker with progress reports but no job");
    entry_ = silent_ ? static_cast<pipeline::Sink<ConcreteState>*>(delay_) : progress_;
    progress_->connect(delay_);
    if (transitionObserver_ != nullptr) {
        delay_->connect(transitionObserver_);
        transitionObserver_->connect(trans_);
    } else {
        delay_->connect(trans_);
    }
    trans_->connect(end_);
    delay_->setQuerySink(end_);
    system_->addTimeClock();
    // Set right after the clock is added, so clear removes it even when a later step of initialise
    // throws.
    timeClockAdded_ = true;
    system_->resetStatistics();
    setRunBound(bound_);
    // Wired once the chain exists and before CompoundFilter::initialise initialises the stages.
    trans_->setDelayValid(delay_->getDelayValid());
    CompoundFilter::initialise();
}

void StatisticalFrame::clear() {
    if (timeClockAdded_) system_->removeTimeClock();
    timeClockAdded_ = false;
    CompoundFilter::clear();
}

void StatisticalFrame::step(ConcreteState& run) {
    if (entry_ == nullptr) throw Bug("Statistical checker stepped before initialise");
    entry_->put(&run);
}

bool StatisticalFrame::boundPassed(ConcreteState& state) const {
    // A time bound of 10 passes only once the clock exceeds 10, so a state at exactly 10 still
    // steps; a step bound of 10 passes when stepCount reaches 10.
    if (bound_.isClock()) return boundClockValue(clockExpression.get(), state) > static_cast<double>(bound_.value);
    return flags_.stepCount >= bound_.value;
}

// Pre: initialise has run. A fault reported by a stage ends the run at once
// and is never covered by the Zeno report.
RunEnd StatisticalFrame::runOnce(const ConcreteState& initial) {
    // A fault left by an earlier run is tested before clearRun, so every later call returns Fault
    // without making a run.
    if (flags_.errorFlag) return RunEnd::Fault;
    flags_.clearRun();
    delay_->reset();
    const std::unique_ptr<ConcreteState> run(new ConcreteState(initial));
    startRun(*run);
    if (observeInitial_) end_->put(run.get());
    const RunEnd end = runSteps(*run);
    afterRun(*run);
    return end;
}

RunEnd StatisticalFrame::runSteps(ConcreteState& run) {
    ZenoGuard zeno;
    // The dynamic process count is remembered so that a change during the run reinitialises the
    // transition stage before the next step.
    int32_t dynamicCount = system_->getDynamicProcessCount();
    for (;;) {
        // A run that the flags decide counts as Decided even if the bound has passed at the same
        // state.
        if (runDecided()) return RunEnd::Decided;
        if (boundPassed(run)) return RunEnd::BoundPassed;
        if (bound_.isClock() && zeno.stalled([&] { return boundClockValue(clockExpression.get(), run); })) {
            reportZenoRun(feedback_);
            // Setting the error flag makes a Zeno run end the whole check, like a fault.
            flags_.errorFlag = true;
            return RunEnd::Zeno;
        }
        if (system_->getDynamicProcessCount() != dynamicCount) {
            trans_->initialise();
            dynamicCount = system_->getDynamicProcessCount();
        }
        beforeStep(run);
        entry_->put(&run);
        // Tested after the put, so a fault raised during this step ends the run at once.
        if (flags_.errorFlag) return RunEnd::Fault;
    }
}

bool StatisticalFrame::finishCheck(bool verdict, int64_t runs) {
    // A fault forces the verdict to false and leaves the feedback untouched; otherwise 200 runs
    // give "(200 runs) ".
    if (flags_.errorFlag) {
        verdict = false;
    } else if (feedback_ != nullptr) {
        *feedback_ = "(" + std::to_string(runs) + " runs) ";
    }
    // With no output sink the verdict is only returned.
    if (sink_ != nullptr) sink_->put(&verdict);
    return verdict;
}

}  // namespace smc
