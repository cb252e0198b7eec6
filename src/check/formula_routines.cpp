// The comparison, expected-value, simulation and MITL routines; see
// formula_routines.h.
#include "check/formula_routines.h"

#include "check/abstract_job.h"
#include "check/model_checker.h"
#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "runtime/symbolic_state.h"
#include "smc/comparison_checker.h"
#include "smc/expectation_checker.h"
#include "smc/mitl_checker.h"
#include "smc/simulator.h"

#include <memory>
#include <string>
#include <vector>

namespace {

namespace keys = pipeline::keys;
using pipeline::send;
using StatisticalChecker = pipeline::CompoundFilter<ConcreteState, bool>;

// The verdict sink of a statistical check (the routines' own, until the
// model checker's sinks are shared).
class VerdictSink : public pipeline::Sink<bool> {
public:
    bool put(bool* verdict) override {
        verdict_ = *verdict;
        return verdict_;
    }
    bool verdict() const { return verdict_; }

private:
    bool verdict_ = false;
};

// Settings that the option set never changes: coverage counting, the run
// log, the formula measures and the sampling log are off.
struct FixedSettings {
    bool coverage = false;
    bool smcLog = false;
    bool measureMitlDepth = false;
    std::string logFileName;
    double samplingTime = 0.0;
};

// Owns the checker and the initial state for one routine and undoes, on
// every way out, what the routine did: the state freed, the checker cleared
// (once initialised) and no longer the running one, the checker deleted.
class CheckRun {
public:
    CheckRun(ModelChecker& modelChecker, StatisticalChecker* checker) : modelChecker_(modelChecker), checker_(checker) {
        checker_->connect(&verdict_);
        send<keys::kSystem>(*checker_, modelChecker_.system());
        silent_ = !modelChecker_.getOptions().progress;
        send<keys::kSilent>(*checker_, &silent_);
    }
    ~CheckRun() {
        initial_.reset();
        if (initialised_) checker_->clear();
        modelChecker_.setRunningChecker(nullptr);
    }
    CheckRun(const CheckRun&) = delete;
    CheckRun& operator=(const CheckRun&) = delete;

    StatisticalChecker& checker() { return *checker_; }

    // Statistics, the running checker, initialise and the initial state.
    ConcreteState& start(AbstractJob& job) {
        if (job.getStatistics() != nullptr) send<keys::kStatistics>(*checker_, job.getStatistics());
        modelChecker_.setRunningChecker(checker_.get());
        initialised_ = true;
        checker_->initialise();
        initial_.reset(modelChecker_.system()->makeInitialConcreteState());
        return *initial_;
    }
    CheckResult put() {
        checker_->put(initial_.get());
        return CheckResult{verdict_.verdict(), -1, -1};
    }

private:
    ModelChecker& modelChecker_;
    std::unique_ptr<StatisticalChecker> checker_;
    VerdictSink verdict_;
    std::unique_ptr<ConcreteState> initial_;
    bool silent_ = true;
    bool initialised_ = false;
};

// Counts the entry into every current location when coverage is on.
void countEntries(ConcreteState& state, const FixedSettings& fixed) {
    if (fixed.coverage) state.countLocationEntries();
}

// The start state of a simulation from a given symbolic state: its locations
// and variables, one clock valuation of its zone, the last clock ("#time")
// at the value of clock 0.
void startFrom(ConcreteState& state, SymbolicState& start) {
    state.assign(start);
    const uint32_t dimension = start.zone.getDimension();
    std::vector<double> valuation(dimension, 0.0);
    start.zone.pickValuation(valuation.data(), nullptr);
    ClockValues& clocks = state.getClockValues();
    const int32_t n = std::min(clocks.totalCount, static_cast<int32_t>(dimension));
    for (int32_t c = 0; c < n; ++c) clocks.values[c] = valuation[static_cast<size_t>(c)];
    if (clocks.totalCount > 0) clocks.values[clocks.totalCount - 1] = clocks.values[0];
}

}  // namespace

CheckResult checkProbabilityComparison(ModelChecker& modelChecker, AbstractJob& job) {
    CheckRun run(modelChecker, smc::newProbaCompareChecker());
    const VerifierOptions& o = modelChecker.getOptions();
    const FixedSettings fixed;
    StatisticalChecker& c = run.checker();
    send<keys::kJob>(c, &job);
    send<keys::kRatioU0>(c, &o.u0);
    send<keys::kRatioU1>(c, &o.u1);
    send<keys::kDeltaMinus>(c, &o.deltaMinus);
    send<keys::kDeltaPlus>(c, &o.deltaPlus);
    send<keys::kDeltaTime>(c, &o.dt);
    send<keys::kAlpha>(c, &o.alpha);
    send<keys::kBeta>(c, &o.beta);
    send<keys::kHistoWidth>(c, &o.bucketWidth);
    send<keys::kHistoBars>(c, &o.bucketCount);
    send<keys::kFeedback>(c, &modelChecker.message());
    send<keys::kCmpParam>(c, &o.smcParametric);
    send<keys::kSmcCover>(c, &fixed.coverage);
    send<keys::kSmcStrategy>(c, modelChecker.getSmcStrategy());
    countEntries(run.start(job), fixed);
    return run.put();
}

CheckResult checkExpectation(ModelChecker& modelChecker, AbstractJob& job) {
    CheckRun run(modelChecker, smc::newProbaEChecker());
    const VerifierOptions& o = modelChecker.getOptions();
    const FixedSettings fixed;
    const ExpressionRef observed = job.getExpression(0);
    const int32_t runs = job.parameters.runs;
    StatisticalChecker& c = run.checker();
    send<keys::kJob>(c, &job);
    send<keys::kExpression>(c, observed.get());
    send<keys::kNbRuns>(c, &runs);
    send<keys::kHistoWidth>(c, &o.bucketWidth);
    send<keys::kHistoBars>(c, &o.bucketCount);
    send<keys::kFeedback>(c, &modelChecker.message());
    send<keys::kSmcCover>(c, &fixed.coverage);
    send<keys::kSmcStrategy>(c, modelChecker.getSmcStrategy());
    send<keys::kDeltaTime>(c, &o.dt);
    countEntries(run.start(job), fixed);
    return run.put();
}

CheckResult simulate(ModelChecker& modelChecker, AbstractJob& job) {
    const ExpressionRef none(new Constant(0));
    CheckRun run(modelChecker, smc::newProbaSimulator(modelChecker.getSwitches()));
    const VerifierOptions& o = modelChecker.getOptions();
    const FixedSettings fixed;
    StatisticalChecker& c = run.checker();
    send<keys::kJob>(c, &job);
    send<keys::kExpression>(c, none.get());
    send<keys::kSmcStopCondition>(c, none.get());
    send<keys::kFeedback>(c, &modelChecker.message());
    send<keys::kSmcResolution>(c, &o.resolution);
    send<keys::kDeltaTime>(c, &o.dt);
    send<keys::kSmcSamplingTime>(c, &fixed.samplingTime);
    send<keys::kSmcStrategy>(c, modelChecker.getSmcStrategy());
    ConcreteState& initial = run.start(job);
    if (job.getStartState() != nullptr) startFrom(initial, *job.getStartState());
    return run.put();
}

CheckResult checkMitl(ModelChecker& modelChecker, AbstractJob& job) {
    CheckRun run(modelChecker, smc::newProbaMitl());
    const VerifierOptions& o = modelChecker.getOptions();
    const FixedSettings fixed;
    const ExpressionRef formula = job.getExpression(0);
    StatisticalChecker& c = run.checker();
    send<keys::kJob>(c, &job);
    send<keys::kExpression>(c, formula.get());
    send<keys::kProbability>(c, &job.results.value);
    send<keys::kDeltaMinus>(c, &o.deltaMinus);
    send<keys::kDeltaPlus>(c, &o.deltaPlus);
    send<keys::kDeltaTime>(c, &o.dt);
    send<keys::kAlpha>(c, &o.alpha);
    send<keys::kBeta>(c, &o.beta);
    send<keys::kEpsilon>(c, &o.epsilon);
    send<keys::kHistoWidth>(c, &o.bucketWidth);
    send<keys::kHistoBars>(c, &o.bucketCount);
    send<keys::kSmcCover>(c, &fixed.coverage);
    send<keys::kFeedback>(c, &modelChecker.message());
    send<keys::kSmcLog>(c, &fixed.smcLog);
    send<keys::kSmcLogFileName>(c, &fixed.logFileName);
    send<keys::kSmcStrategy>(c, modelChecker.getSmcStrategy());
    send<keys::kMeasureMitlDepth>(c, &fixed.measureMitlDepth);
    countEntries(run.start(job), fixed);
    return run.put();
}
