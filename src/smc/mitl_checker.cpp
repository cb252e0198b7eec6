/*
 * Runs the statistical MITL check: put plans the number of runs from alpha and epsilon, then calls
 * runOnce on a new copy of the initial state for each run until the plan is met, a stop is
 * requested or a stage reports a model fault. The query sink writes decided_ and verdict_ through
 * the pointers wired in the constructor, and runOnce's step loop stops on them. runOnce counts
 * satisfying runs and records their decision times. finishResults turns these into the estimate
 * and sample statistics and writes them into the job. Counts and decision times are reset at the
 * start of each put, so the getters describe only the last put.
 */
#include "smc/mitl_checker.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "smc/dynamic_instance_table.h"
#include "smc/zeno_guard.h"

#include <cmath>
#include <limits>
#include <memory>

namespace smc {

ProbaMitl::ProbaMitl() : ProbaMitl(new ConcreteMitlQuery()) {}

// The frame wires the delay and transition stages to its flags; the query
// sink receives the states, never the delay stage's watch (a formula
// evaluates to 0, so the watch never fires).
ProbaMitl::ProbaMitl(ConcreteMitlQuery* query) : StatisticalFrame(false, query, false), query_(query) {
    addMember(new SMCDummySink());
    getDelay().setProperty(pipeline::keys::kSmcDelayVariable, &delayRegister_);
    // The query sink writes each run's decision and verdict into these members, and is given the
    // register the delay stage fills; runOnce clears both flags before every run.
    query_->setOutputs(&decided_, &verdict_, &delayRegister_);
}

ProbaMitl* newProbaMitl() { return new ProbaMitl(); }

void ProbaMitl::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kEpsilon) {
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
        StatisticalJob* job = pipeline::read<keys::kJob>(value);
        if (job == nullptr) throw Bug("The MITL checker was given no job");
        const ExpressionRef formula = job->getExpression(0);
        // dynamic_cast answers null when expression 0 is not a formula node, which the next line
        // turns into a Bug.
        formula_ = MitlRef(dynamic_cast<MitlExpr*>(formula.get()));
        if (!formula_) throw Bug("The MITL checker's job holds no formula");
    }
    // Every key, JOB included, still goes on to the frame.
    StatisticalFrame::setProperty(key, value);
}

bool ProbaMitl::put(ConcreteState* initial) {
    if (!formula_) throw Bug("MITL checker without a formula");
    // Throws before any state of the last put is reset when alpha or epsilon lies outside (0, 1).
    runsPlanned_ = mitlRunCount(alpha_, epsilon_);
    runsDone_ = 0;
    satisfying_ = 0;
    hasResults_ = false;
    decisionTimes_.clear();
    // One instance table serves the whole put; each run's new copy is attached to it.
    DynamicInstanceTable table(*system());
    // A stop already requested makes no run, yet finishResults still writes an estimate of 0
    // satisfying runs over the planned count.
    bool running = !stopRequested();
    while (running) {
        if (!runOnce(*initial, table)) {
            reportZenoRun(feedback());
            getFlags().errorFlag = true;
            // A Zeno run ends the check without calling finishResults, so the job keeps its
            // earlier results.
            return finishCheck(false, runsDone_);
        }
        // Records are cleared after every completed run, before the fault test, so a faulty run
        // leaves none behind.
        query_->resetRecords();
        if (getFlags().errorFlag) break;
        ++runsDone_;
        running = runsDone_ < runsPlanned_ && !stopRequested();
    }
    finishResults();
    bool verdict = true;
    // The output sink, when there is one, receives true even when a fault ended the runs early.
    if (sink_ != nullptr) sink_->put(&verdict);
    return true;
}

// Pre: initialise has run.
bool ProbaMitl::runOnce(const ConcreteState& initial, DynamicInstanceTable& table) {
    RunFlags& flags = getFlags();
    flags.clearRun();
    decided_ = false;
    verdict_ = false;
    getDelay().reset();
    const std::unique_ptr<ConcreteState> run(new ConcreteState(initial));
    table.attach(*run);
    query_->startRun(formula_, *run);
    int32_t zenoSteps = 0;
    double lastChecked = 0.0;
    double decisionTime = 0.0;
    int32_t dynamicCount = system()->getDynamicProcessCount();
    while (!decided_) {
        if (flags.runEnded) {
            query_->put(run.get());
            break;
        }
        delayRegister_ = 0.0;
        // The clock is read before each step, so a decided run records the value from just before
        // the step in which decided_ became true.
        decisionTime = boundClockValue(nullptr, *run);
        step(*run);
        // A stage that reported a model fault cannot carry the run further;
        // going on would only repeat the fault until the Zeno guard replaced
        // its report.
        if (flags.errorFlag) break;
        if (++zenoSteps > kZenoSteps) {
            const double now = boundClockValue(nullptr, *run);
            // On the 100001st step since the last check the clock must exceed the last checked
            // value by more than 1; with lastChecked 0 and now 0.5 the run is Zeno.
            if (!(now > lastChecked + kZenoProgress)) return false;
            lastChecked = now;
            zenoSteps = 0;
        }
        if (system()->getDynamicProcessCount() != dynamicCount) {
            // A change in the number of dynamic processes makes the transition stage rebuild
            // itself for the new set.
            getTrans().initialise();
            dynamicCount = system()->getDynamicProcessCount();
        }
    }
    if (verdict_) {
        ++satisfying_;
        // An infinite clock value is stored as the largest double so that the statistics get only
        // finite samples.
        decisionTimes_.push_back(std::isinf(decisionTime) ? std::numeric_limits<double>::max() : decisionTime);
    }
    return true;
}

void ProbaMitl::finishResults() {
    estimate_ = mitlEstimate(satisfying_, runsPlanned_, epsilon_);
    // A negative bucket count is passed as 0.
    statistics_.compute(true, static_cast<uint32_t>(bucketCount_ > 0 ? bucketCount_ : 0), bucketWidth_, decisionTimes_,
                        static_cast<uint32_t>(runsPlanned_), "run duration in time");
    hasResults_ = true;
    if (StatisticalJob* job = this->job()) {
        job->results.value = estimate_.value;
        job->results.lowerBound = estimate_.lowerBound;
        job->results.upperBound = estimate_.upperBound;
        job->results.values = statistics_;
    }
    // Written only without a fault, so a stage's fault report stays the feedback text.
    if (feedback() != nullptr && !getFlags().errorFlag) *feedback() = "(" + std::to_string(runsDone_) + " runs) ";
}

}  // namespace smc
