/*
 * Runs one statistical check. StatisticalRun wires a checker to its verdict sink and the System;
 * start registers it as the running checker and builds the initial concrete state; put feeds that
 * state once and reads the verdict. checkProbability makes a probability checker, sends the
 * estimate settings and the trace mode, then calls start and put in that order. The run's
 * destructor frees the state, clears the checker if it was initialised and resets the running
 * checker, whether the routine returns or throws.
 */
#include "check/statistical_routines.h"

#include "check/abstract_job.h"
#include "check/model_checker.h"
#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "smc/probability_checker.h"

namespace keys = pipeline::keys;
using pipeline::send;

StatisticalRun::StatisticalRun(ModelChecker& modelChecker, Checker* checker)
    : modelChecker_(modelChecker), checker_(checker) {
    // The verdict sink is connected before any key is sent, so the checker's boolean output has a
    // receiver by the time put runs.
    checker_->connect(&verdict_);
    send<keys::kSystem>(*checker_, modelChecker_.system());
    silent_ = !modelChecker_.getOptions().progress;
    // The checker receives the address of silent_, so the flag is a member that lives as long as
    // the checker does.
    send<keys::kSilent>(*checker_, &silent_);
}

StatisticalRun::~StatisticalRun() {
    initial_.reset();
    // The checker is cleared only once start has reached initialise; a run that failed before that
    // leaves it alone.
    if (initialised_) checker_->clear();
    modelChecker_.setRunningChecker(nullptr);
}

ConcreteState& StatisticalRun::start(AbstractJob& job, bool coverage) {
    if (job.getStatistics() != nullptr) send<keys::kStatistics>(*checker_, job.getStatistics());
    modelChecker_.setRunningChecker(checker_.get());
    // The flag is set before initialise is called, so the destructor still clears the checker when
    // initialise throws.
    initialised_ = true;
    checker_->initialise();
    initial_.reset(modelChecker_.system()->makeInitialConcreteState());
    if (coverage) initial_->countLocationEntries();
    return *initial_;
}

CheckResult StatisticalRun::put() {
    checker_->put(initial_.get());
    // The trace indices are -1 because a statistical verdict has no trace.
    return CheckResult{verdict_.getVerdict(), -1, -1};
}

void sendEstimateSettings(StatisticalRun::Checker& c, ModelChecker& modelChecker, AbstractJob& job,
                          Expression& expression, const FixedStatisticalSettings& fixed) {
    const VerifierOptions& o = modelChecker.getOptions();
    send<keys::kJob>(c, &job);
    send<keys::kExpression>(c, &expression);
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
}

CheckResult checkProbability(ModelChecker& modelChecker, AbstractJob& job) {
    smc::ProbaChecker* proba = smc::newProbaChecker();
    StatisticalRun run(modelChecker, proba);
    proba->setDumpStates(modelChecker.getSwitches().dumpState);
    const VerifierOptions& o = modelChecker.getOptions();
    const FixedStatisticalSettings fixed;
    const ExpressionRef predicate = job.getExpression(0);
    StatisticalRun::Checker& c = run.checker();
    sendEstimateSettings(c, modelChecker, job, *predicate, fixed);
    send<keys::kOptionTrace>(c, &o.traceMode);
    // start comes after every key is sent because it calls initialise.
    run.start(job, fixed.coverage);
    return run.put();
}
