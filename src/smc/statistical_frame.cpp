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
      observeInitial_(observeInitial) {
    if (end_ == nullptr) throw Bug("Statistical checker without an end sink");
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
        stopRequested_ = true;
    } else if (key == keys::kJob) {
        // The bound, its clock and the progress operation come from the job,
        // whose interface this engine does not have yet; setRunBound is what
        // taking the job will call.
        throw Bug("Statistical checks need the job of the model checker, which is not available yet");
    }
    CompoundFilter::setProperty(key, value);
}

void StatisticalFrame::setRunBound(const RunBound& bound) {
    bound_ = bound;
    clockExpression = bound.kind == RunBoundKind::NamedClock ? bound.clock : ExpressionRef();
    // A time bound reaches the delay stage in every checker, so that a run in
    // which no process can act any more is carried past its bound instead of
    // being ended by an infinite delay; a step bound is no time bound there.
    delay_->setBound(bound.isClock() ? bound.value : 0, clockExpression);
}

// The entry is the delay stage: the progress stage needs the job's progress
// operation, so there is none until the job exists (silent or not).
void StatisticalFrame::initialise() {
    if (system_ == nullptr) throw Bug("Statistical checker initialised without a system");
    delay_->connect(trans_);
    trans_->connect(end_);
    delay_->setQuerySink(end_);
    system_->addTimeClock();
    system_->resetStatistics();
    setRunBound(bound_);
    trans_->setDelayValid(delay_->getDelayValid());
    CompoundFilter::initialise();
}

void StatisticalFrame::clear() {
    if (system_ != nullptr) system_->removeTimeClock();
    CompoundFilter::clear();
}

bool StatisticalFrame::boundPassed(ConcreteState& state) const {
    if (bound_.isClock()) return boundClockValue(clockExpression.get(), state) > static_cast<double>(bound_.value);
    return flags_.stepCount >= bound_.value;
}

// Pre: initialise has run. A fault reported by a stage ends the run at once
// and is never covered by the Zeno report.
RunEnd StatisticalFrame::runOnce(const ConcreteState& initial) {
    if (flags_.errorFlag) return RunEnd::Fault;
    flags_.clearRun();
    delay_->reset();
    const std::unique_ptr<ConcreteState> run(new ConcreteState(initial));
    if (observeInitial_) end_->put(run.get());
    ZenoGuard zeno;
    int32_t dynamicCount = system_->getDynamicProcessCount();
    for (;;) {
        if (runDecided()) return RunEnd::Decided;
        if (boundPassed(*run)) return RunEnd::BoundPassed;
        if (bound_.isClock() && zeno.stalled([&] { return boundClockValue(clockExpression.get(), *run); })) {
            reportZenoRun(feedback_);
            flags_.errorFlag = true;
            return RunEnd::Zeno;
        }
        if (system_->getDynamicProcessCount() != dynamicCount) {
            trans_->initialise();
            dynamicCount = system_->getDynamicProcessCount();
        }
        delay_->put(run.get());
        if (flags_.errorFlag) return RunEnd::Fault;
    }
}

bool StatisticalFrame::finishCheck(bool verdict, int64_t runs) {
    if (flags_.errorFlag) {
        verdict = false;
    } else if (feedback_ != nullptr) {
        *feedback_ = "(" + std::to_string(runs) + " runs) ";
    }
    if (sink_ != nullptr) sink_->put(&verdict);
    return verdict;
}

}  // namespace smc
