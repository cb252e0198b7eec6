// The checker routine of the probability types (7 to 10) and the frame that
// every statistical routine shares.
//
// A statistical routine makes its checker, connects a SimpleStop to its
// boolean output, sends "verifier:SYSTEM", "verifier:SILENT" and the query's
// keys (pointers into the job and the model checker's option copy), sends the
// job's statistics collector, initialises the checker as the running one,
// puts the initial concrete state into it and answers found = the verdict
// with no trace index. The checker leaves its results in the job and its text
// in the model checker's message.
//
// StatisticalRun owns the checker and the initial state for one routine and
// undoes on every way out (exceptions included) what the routine did: the
// state freed, the checker cleared once initialise was called (so "#time"
// leaves the System), the running checker reset, the checker deleted.
#pragma once

#include "check/check_result.h"
#include "check/simple_stop.h"
#include "pipeline/compound_filter.h"

#include <memory>
#include <string>

class AbstractJob;
class ConcreteState;
class Expression;
class ModelChecker;

// Settings of the statistical routines that the option set never changes:
// coverage counting, the run log and the formula measures are off.
struct FixedStatisticalSettings {
    bool coverage = false;
    bool smcLog = false;
    bool measureMitlDepth = false;
    std::string logFileName;
    double samplingTime = 0.0;
};

class StatisticalRun {
public:
    using Checker = pipeline::CompoundFilter<ConcreteState, bool>;

    // Takes the checker; connects the verdict sink, sends the System and the
    // silent flag (silent when the options' progress switch is off).
    StatisticalRun(ModelChecker& modelChecker, Checker* checker);
    ~StatisticalRun();
    StatisticalRun(const StatisticalRun&) = delete;
    StatisticalRun& operator=(const StatisticalRun&) = delete;

    Checker& checker() { return *checker_; }

    // After the routine's keys: the job's collector, the running checker,
    // initialise, the initial concrete state (its locations counted as
    // entered when coverage is on).
    ConcreteState& start(AbstractJob& job, bool coverage);
    // The one put; found = the verdict the checker put into its output.
    CheckResult put();

private:
    ModelChecker& modelChecker_;
    std::unique_ptr<Checker> checker_;
    SimpleStop verdict_;
    std::unique_ptr<ConcreteState> initial_;
    bool silent_ = true;
    bool initialised_ = false;
};

// Sends what every estimating checker reads, in this order: the job, the
// expression it estimates, where the estimate goes, the statistical options,
// the fixed settings, the feedback text and the strategy.
void sendEstimateSettings(StatisticalRun::Checker& checker, ModelChecker& modelChecker, AbstractJob& job,
                          Expression& expression, const FixedStatisticalSettings& fixed);

// Types 7 to 10: Pr[bound](<> p) and Pr[bound]([] p), estimated or tested
// against a probability. Pre: the model checker has prepared the search and
// the job (ModelChecker::check's order).
CheckResult checkProbability(ModelChecker& checker, AbstractJob& job);
