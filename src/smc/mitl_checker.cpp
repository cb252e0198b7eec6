#include "smc/mitl_checker.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "smc/zeno_guard.h"

#include <cmath>
#include <limits>
#include <memory>

namespace smc {

namespace {

// A copy of the state with its own copy of the dynamic-instance records.
std::unique_ptr<ConcreteState> ownCopy(const ConcreteState& state) {
    auto copy = std::make_unique<ConcreteState>(state);
    if (state.getInstances() != nullptr) {
        copy->setInstances(new std::vector<DynamicInstances>(*state.getInstances()), true);
    }
    return copy;
}

}  // namespace

ProbaMitl::ProbaMitl()
    : delay_(addMember(new ConcreteDelay(false))),
      trans_(addMember(new ConcreteTrans())),
      query_(addMember(new ConcreteMitlQuery())) {
    addMember(new SMCDummySink());
    delay_->setErrorFlag(&flags_.errorFlag);
    delay_->setRunEnded(&flags_.runEnded);
    delay_->setStopConditionMet(&flags_.stopConditionMet);
    delay_->setProperty(pipeline::keys::kSmcDelayVariable, &delayRegister_);
    trans_->setErrorFlag(&flags_.errorFlag);
    trans_->setStepCount(&flags_.stepCount);
    query_->setOutputs(&decided_, &verdict_, &delayRegister_);
}

void ProbaMitl::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
    } else if (key == keys::kSilent) {
        silent_ = pipeline::read<keys::kSilent>(value);
    } else if (key == keys::kFeedback) {
        feedback_ = pipeline::read<keys::kFeedback>(value);
    } else if (key == keys::kStop) {
        stopRequested_ = true;
    } else if (key == keys::kEpsilon) {
        epsilon_ = pipeline::read<keys::kEpsilon>(value);
    } else if (key == keys::kAlpha) {
        alpha_ = pipeline::read<keys::kAlpha>(value);
    } else if (key == keys::kHistoBars) {
        bucketCount_ = pipeline::read<keys::kHistoBars>(value);
    } else if (key == keys::kHistoWidth) {
        bucketWidth_ = pipeline::read<keys::kHistoWidth>(value);
    } else if (key == keys::kMeasureMitlDepth) {
        query_->setMeasure(pipeline::read<keys::kMeasureMitlDepth>(value));
    } else if (key == keys::kJob) {
        throw Bug("Statistical checks need the job of the model checker, which is not available yet");
    }
    CompoundFilter::setProperty(key, value);
}

// No run bound: the delay stage gets bound 0 and the state's last clock.
void ProbaMitl::initialise() {
    if (system_ == nullptr) throw Bug("MITL checker initialised without a system");
    delay_->connect(trans_);
    trans_->connect(query_);
    system_->addTimeClock();
    system_->resetStatistics();
    delay_->setBound(0, ExpressionRef());
    trans_->setDelayValid(delay_->getDelayValid());
    CompoundFilter::initialise();
}

void ProbaMitl::clear() {
    if (system_ != nullptr) system_->removeTimeClock();
    CompoundFilter::clear();
}

bool ProbaMitl::put(ConcreteState* initial) {
    if (!formula_) throw Bug("MITL checker without a formula");
    runsPlanned_ = mitlRunCount(alpha_, epsilon_);
    runsDone_ = 0;
    satisfying_ = 0;
    hasResults_ = false;
    decisionTimes_.clear();
    bool running = !stopRequested_;
    while (running) {
        if (!runOnce(*initial)) {
            reportZenoRun(feedback_);
            flags_.errorFlag = true;
            bool verdict = false;
            if (sink_ != nullptr) sink_->put(&verdict);
            return false;
        }
        query_->resetRecords();
        if (flags_.errorFlag) break;
        ++runsDone_;
        running = runsDone_ < runsPlanned_ && !stopRequested_;
    }
    finishResults();
    bool verdict = true;
    if (sink_ != nullptr) sink_->put(&verdict);
    return true;
}

// Pre: initialise has run.
bool ProbaMitl::runOnce(const ConcreteState& initial) {
    flags_.clearRun();
    decided_ = false;
    verdict_ = false;
    delay_->reset();
    const std::unique_ptr<ConcreteState> run = ownCopy(initial);
    query_->startRun(formula_, *run);
    int32_t zenoSteps = 0;
    double lastChecked = 0.0;
    double decisionTime = 0.0;
    int32_t dynamicCount = system_->getDynamicProcessCount();
    while (!decided_) {
        if (flags_.runEnded) {
            query_->put(run.get());
            break;
        }
        delayRegister_ = 0.0;
        decisionTime = boundClockValue(nullptr, *run);
        delay_->put(run.get());
        // A stage that reported a model fault cannot carry the run further;
        // going on would only repeat the fault until the Zeno guard replaced
        // its report.
        if (flags_.errorFlag) break;
        if (++zenoSteps > kZenoSteps) {
            const double now = boundClockValue(nullptr, *run);
            if (!(now > lastChecked + kZenoProgress)) return false;
            lastChecked = now;
            zenoSteps = 0;
        }
        if (system_->getDynamicProcessCount() != dynamicCount) {
            trans_->initialise();
            dynamicCount = system_->getDynamicProcessCount();
        }
    }
    if (verdict_) {
        ++satisfying_;
        decisionTimes_.push_back(std::isinf(decisionTime) ? std::numeric_limits<double>::max() : decisionTime);
    }
    return true;
}

void ProbaMitl::finishResults() {
    estimate_ = mitlEstimate(satisfying_, runsPlanned_, epsilon_);
    statistics_.compute(true, static_cast<uint32_t>(bucketCount_), bucketWidth_, decisionTimes_,
                        static_cast<uint32_t>(runsPlanned_), "run duration in time");
    hasResults_ = true;
    if (feedback_ != nullptr && !flags_.errorFlag) *feedback_ = "(" + std::to_string(runsDone_) + " runs) ";
}

}  // namespace smc
