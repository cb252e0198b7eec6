/*
 * Runs a probability query as repeated simulation runs from one initial state. put resets the
 * counters and the run log of the check. runCheck drives the runs through runOnce and feeds each
 * turned-around outcome either to the sequential test or to the proportion estimate. afterRun
 * records each outcome through runOutcome while the run's copy still exists, reading the satisfied
 * and predicate-hit flags that the query sink writes. An estimate leaves its value, interval and
 * sample distribution in the job's results.
 */
#include "smc/probability_checker.h"

#include "model/node_kind.h"
#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "smc/confidence_bounds.h"
#include "smc/proportion_estimate.h"
#include "smc/sequential_test.h"

#include <iostream>
#include <optional>

namespace smc {

namespace {

// A predicate met later than this beyond a clock bound was met after the bound.
constexpr double kBoundTolerance = 2.220446049250313e-16;

// Job types 7 and 9 get their outcome turned around.
bool isBoxFormula(int32_t type) { return type == 7 || type == 9; }

}  // namespace

ProbaChecker::ProbaChecker() : ProbaChecker(new ConcreteQuery()) {}

ProbaChecker::ProbaChecker(ConcreteQuery* query) : StatisticalFrame(true, query, true), query_(query) {
    // The query sink reports through the frame's flags, which runOutcome reads after each run.
    query_->setOutputs(&getFlags().satisfied, &getFlags().predicateHit);
}

ProbaChecker::~ProbaChecker() {
    // A log that is still open is closed together with the checker.
    if (log_ != nullptr) std::fclose(log_);
}

void ProbaChecker::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kProbability) {
        const double* theta = pipeline::read<keys::kProbability>(value);
        if (theta == nullptr) throw Bug("verifier:PROBABILITY without a value");
        theta_ = *theta;
        // A probability of 0 or less selects estimation instead of the sequential test.
        estimate_ = theta_ <= 0.0;
    } else if (key == keys::kDeltaMinus) {
        deltaMinus_ = pipeline::read<keys::kDeltaMinus>(value);
    } else if (key == keys::kDeltaPlus) {
        deltaPlus_ = pipeline::read<keys::kDeltaPlus>(value);
    } else if (key == keys::kAlpha) {
        alpha_ = pipeline::read<keys::kAlpha>(value);
    } else if (key == keys::kBeta) {
        beta_ = pipeline::read<keys::kBeta>(value);
    } else if (key == keys::kEpsilon) {
        epsilon_ = pipeline::read<keys::kEpsilon>(value);
    } else if (key == keys::kHistoBars) {
        bucketCount_ = pipeline::read<keys::kHistoBars>(value);
    } else if (key == keys::kHistoWidth) {
        bucketWidth_ = pipeline::read<keys::kHistoWidth>(value);
    } else if (key == keys::kSmcLog) {
        logRuns_ = pipeline::read<keys::kSmcLog>(value);
    } else if (key == keys::kSmcLogFileName) {
        logFileName_ = pipeline::read<keys::kSmcLogFileName>(value);
    } else if (key == keys::kSmcStrategy) {
        strategy_ = base::ObjectRef<base::Object>(pipeline::read<keys::kSmcStrategy>(value));
    }
    // The frame takes the shared keys (the job's run bound among them) and
    // hands every key to the stages.
    StatisticalFrame::setProperty(key, value);
    // Handled after the frame has taken the key, so job() already reflects the job just set.
    if (key == keys::kJob && job() != nullptr) {
        negate_ = isBoxFormula(job()->getType());
        if (job()->getType() == 10) {
            const ExpressionRef stop = job()->getExpression(1);
            // For type 10, operand 1 of the job's expression goes to the delay stage as the stop
            // condition.
            pipeline::send<keys::kSmcStopCondition>(getDelay(), stop.get());
        }
    }
}

double ProbaChecker::lowerBound() const {
    return binomialLowerBound(static_cast<uint32_t>(successes_), static_cast<uint32_t>(runs_), alpha_);
}

double ProbaChecker::upperBound() const {
    return binomialUpperBound(static_cast<uint32_t>(successes_), static_cast<uint32_t>(runs_), alpha_);
}

bool ProbaChecker::put(ConcreteState* initial) {
    if (system() == nullptr) throw Bug("Probability checker run without a system");
    if (estimate_ && job() == nullptr) throw Bug("Probability estimate without a job for its results");
    // A fresh instance table for each check, built from the system; startRun attaches it to each
    // run.
    instances_ = std::make_unique<DynamicInstanceTable>(*system());
    successes_ = 0;
    runs_ = 0;
    samples_.clear();
    logText_.clear();
    if (logRuns_) openLog();
    bool verdict = false;
    try {
        verdict = runCheck(*initial);
    } catch (...) {
        if (log_ != nullptr) std::fclose(log_);
        log_ = nullptr;
        throw;
    }
    closeLog();
    return finishCheck(verdict, runs_);
}

// The runs of one check; the verdict, false after a fault, a Zeno run or a
// stop request.
bool ProbaChecker::runCheck(const ConcreteState& initial) {
    std::optional<SequentialProbabilityTest> test;
    std::optional<ProportionEstimate> estimate;
    if (estimate_) {
        // Only one of the two rules is built, chosen by estimate_.
        estimate.emplace(alpha_, epsilon_);
    } else {
        test.emplace(theta_, deltaMinus_, deltaPlus_, alpha_, beta_);
    }
    while (!stopRequested()) {
        const RunEnd end = runOnce(initial);
        // A fault, a Zeno run or a model error ends the check with a false verdict before the run
        // is counted.
        if (end == RunEnd::Fault || end == RunEnd::Zeno || getFlags().errorFlag) return false;
        // Example: with negate_ true, a run that missed the predicate (lastOutcome_ false) counts
        // as a success.
        const bool t = lastOutcome_ != negate_;
        ++runs_;
        if (estimate) {
            successes_ += t ? 1 : 0;
            // Samples come only from runs that met the predicate before turning around, so a
            // turned-around success adds no sample.
            if (lastOutcome_) samples_.push_back(lastEndValue_);
            if (estimate->addRun(t)) {
                QueryResults& results = job()->results;
                results.value = static_cast<double>(successes_) / runs_;
                results.lowerBound = lowerBound();
                results.upperBound = upperBound();
                // Receives the total run count together with the samples, which may be fewer.
                results.values.compute(getRunBound().isClock(), static_cast<uint32_t>(bucketCount_), bucketWidth_,
                                       samples_, static_cast<uint32_t>(runs_), axisLabel());
                return true;
            }
        } else {
            const TestDecision decision = test->addRun(t);
            if (decision != TestDecision::Undecided) return decision == TestDecision::Accepted;
        }
    }
    return false;
}

void ProbaChecker::startRun(ConcreteState& run) {
    // There is nothing to attach when the table holds no instances.
    if (instances_ != nullptr && !instances_->empty()) instances_->attach(run);
}

// Evaluates the run that just ended while its copy is alive: its outcome
// (before turning around), the value recorded as its sample, the run log and
// the state dump. Nothing is evaluated after a fault.
void ProbaChecker::afterRun(ConcreteState& run) {
    // After a fault lastOutcome_ keeps the previous run's value, but runCheck returns before
    // reading it.
    if (getFlags().errorFlag) return;
    lastOutcome_ = runOutcome(run);
    const bool t = lastOutcome_ != negate_;
    if (log_ != nullptr) {
        // Each run adds one character, which is also kept in memory for the report printed at
        // close.
        logText_ += t ? '1' : '0';
        std::fputc(t ? '1' : '0', log_);
    }
    if (dumpStates_) {
        std::cerr << (t ? '1' : '0') << ' ';
        run.print(std::cerr);
    }
}

bool ProbaChecker::runOutcome(ConcreteState& run) {
    const RunFlags& flags = getFlags();
    const RunBound& bound = getRunBound();
    // Set before any early return, so every evaluated run leaves its end value for the sample
    // list.
    lastEndValue_ = bound.isClock() ? boundClockValue(clockExpression.get(), run) : flags.stepCount;
    // A hit needs a decided run in which the predicate held and in which neither the
    // stop-condition flag nor the run-end flag was raised.
    if (!flags.satisfied || flags.stopConditionMet || flags.runEnded || !flags.predicateHit) return false;
    // With a clock bound of 10, an end value of 10.5 exceeds it and is not a hit; bounds in steps
    // skip this test.
    return !(bound.isClock() && lastEndValue_ > bound.value + kBoundTolerance);
}

// A file that cannot be opened leaves log_ null, so runs go unlogged and closeLog prints nothing.
void ProbaChecker::openLog() { log_ = std::fopen(logFileName_.c_str(), "w"); }

// Closes the run log and reports its text on standard output.
void ProbaChecker::closeLog() {
    if (log_ == nullptr) return;
    std::fclose(log_);
    log_ = nullptr;
    std::cout << "Simulations log: [" << logText_ << "]\n";
}

// Operand 0 of the property is its bound kind as written.
std::string ProbaChecker::axisLabel() const {
    const VESK::expression_t& kind = job()->getPropertyExpression().operandAt(0);
    // The constant 0 labels step bounds and 1 time bounds; any other operand is labelled by its
    // printed text.
    if (kind.nodeKind() == VESK::NK_CONSTANT && kind.intValue() == 0) return "run length in steps";
    if (kind.nodeKind() == VESK::NK_CONSTANT && kind.intValue() == 1) return "run duration in time";
    return kind.render(false);
}

ProbaChecker* newProbaChecker() { return new ProbaChecker(); }

}  // namespace smc
