/*
 * Runs the expected-value check. Each run tracks the extreme of the observed value over its steps,
 * the maximum or minimum as the job says. The per-run extremes are collected, and after the
 * requested number of runs their mean becomes the result and their distribution is computed. The
 * value sink writes the current value before each step. The post-delay observer supplies the value
 * just before a transition that ended an instance, and beforeStep counts that value as well. put
 * builds the instance table, and startRun attaches each run's copy to it.
 */
#include "smc/expectation_checker.h"

#include "model/type.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "smc/dynamic_instance_table.h"

namespace smc {

ProbaEChecker::ProbaEChecker() : ProbaEChecker(new ConcreteValue()) {}

ProbaEChecker::ProbaEChecker(ConcreteValue* valueSink)
    : StatisticalFrame(false, valueSink, true), valueSink_(valueSink), postDelayValue_(new PostDelayValue()) {
    valueSink_->setOutput(&value_);
    postDelayValue_->setOutputs(&valueBeforeTransition_, &transitionSeen_);
    setTransitionObserver(postDelayValue_);
}

ProbaEChecker::~ProbaEChecker() = default;

ProbaEChecker* newProbaEChecker() { return new ProbaEChecker(); }

void ProbaEChecker::startRun(ConcreteState& run) {
    if (instances_) instances_->attach(run);
    // A flag left over from the previous run must not add its old value to this one.
    transitionSeen_ = false;
}

void ProbaEChecker::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kNbRuns) {
        runCount_ = pipeline::read<keys::kNbRuns>(value);
    } else if (key == keys::kHistoBars) {
        bucketCount_ = pipeline::read<keys::kHistoBars>(value);
    } else if (key == keys::kHistoWidth) {
        bucketWidth_ = pipeline::read<keys::kHistoWidth>(value);
    } else if (key == keys::kSmcStrategy) {
        strategy_ = base::ObjectRef<base::Object>(pipeline::read<keys::kSmcStrategy>(value));
    }
    StatisticalFrame::setProperty(key, value);
}

void ProbaEChecker::initialise() {
    if (job() == nullptr) throw Bug("Expected-value checker initialised without a job");
    valueSink_->setIsClock(job()->parameters.clockObserved != 0);
    postDelayValue_->setIsClock(job()->parameters.clockObserved != 0);
    StatisticalFrame::initialise();
}

void ProbaEChecker::beforeStep(ConcreteState&) {
    takeValue(value_);
    // The value just before the transition that led here counts with it.
    if (transitionSeen_) takeValue(valueBeforeTransition_);
    transitionSeen_ = false;
}

void ProbaEChecker::takeValue(double value) {
    // The first value of a run always becomes the extreme, so no sentinel is needed. Ties keep the
    // earlier value.
    if (!stepSeen_ || (maximise_ ? value > extreme_ : value < extreme_)) extreme_ = value;
    stepSeen_ = true;
}

bool ProbaEChecker::put(ConcreteState* initial) {
    if (job() == nullptr) throw Bug("Expected-value checker without a job");
    maximise_ = job()->parameters.maximise != 0;
    // The table is rebuilt on each put, so it reflects the System's current dynamic processes.
    instances_ = std::make_unique<DynamicInstanceTable>(*system());
    extremes_.clear();
    double sum = 0.0;
    // With no runs asked for, or a stop already requested, the check finishes successfully with
    // zero runs and writes no results.
    if (runCount_ < 1 || stopRequested()) return finishCheck(true, 0);
    for (;;) {
        stepSeen_ = false;
        const RunEnd end = runOnce(*initial);
        // A faulty or Zeno run ends the check as failed and reports the runs completed so far.
        if (end == RunEnd::Fault || end == RunEnd::Zeno) return finishCheck(false, extremes_.size());
        // A run that ended before its first step (a step bound of 0) keeps
        // the value of its initial state.
        if (!stepSeen_) extreme_ = value_;
        extremes_.push_back(extreme_);
        sum += extreme_;
        if (static_cast<int32_t>(extremes_.size()) == runCount_) {
            writeResults(sum);
            break;
        }
        // A stop between runs leaves the loop without writeResults. finishCheck still reports the
        // runs that were done.
        if (stopRequested()) break;
    }
    return finishCheck(true, static_cast<int64_t>(extremes_.size()));
}

void ProbaEChecker::writeResults(double sum) {
    StatisticalJob& job = *this->job();
    const auto runs = static_cast<uint32_t>(extremes_.size());
    // The result is the mean of the per-run extremes. For example, extremes 2, 4 and 9 give 15 / 3
    // = 5.
    job.results.value = sum / runs;
    const VESK::expression_t& observed = job.getSourceExpression(0);
    const std::string title = (maximise_ ? "max: " : "min: ") + observed.render();
    const bool realValued = !observed.typeOf().isIntLike();
    // A negative bucket count is passed as 0. The values are real-valued unless the expression's
    // type is integer-like.
    job.results.values.compute(realValued, static_cast<uint32_t>(bucketCount_ > 0 ? bucketCount_ : 0), bucketWidth_,
                               extremes_, runs, title);
}

}  // namespace smc
