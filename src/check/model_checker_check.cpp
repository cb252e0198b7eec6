// The model checker's query run: run, runAll, check (preparation, dispatch
// to the checker routine of the property type, traces, verdict, message),
// stop requests and trace generation; see model_checker.h.
#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/bound_query_rounds.h"
#include "check/formula_routines.h"
#include "check/liveness_routines.h"
#include "check/model_checker.h"
#include "check/reachability_routine.h"
#include "check/statistical_routines.h"
#include "explore/trace_regeneration.h"
#include "model/system.h"
#include "runtime/runtime_errors.h"

namespace {

bool hasDeadlockAtom(const AbstractJob& job) { return containsDeadlock(job.getPropertyExpression()); }

// Prepares the job and lets its compiled parts add their clock bounds.
ExtrapolationInfo prepareInto(ModelChecker& checker, AbstractJob& job, ExtrapolationInfo info) {
    checker.prepareJob(job);
    job.visitExpressions(info);
    return info;
}

}  // namespace

// Each single run clears any earlier stop request before it prepares and checks this job.
void ModelChecker::run(AbstractJob& job) {
    stopRequested_ = false;
    // A failed preparation released the model: compile it again first.
    if (!system_) prepareSearch(ExtrapolationInfo(), true);
    // Each single run starts from empty extrapolation information, so only this job's compiled
    // parts add bounds.
    const ExtrapolationInfo info = prepareInto(*this, job, ExtrapolationInfo());
    check(info, job);
}

// Without reuse, each job gets its own preparation and check. With reuse, every job is prepared
// first, and the bounds of all of them build one shared ExtrapolationInfo that every check then
// gets.
void ModelChecker::runAll(const std::vector<AbstractJob*>& jobs) {
    stopRequested_ = false;
    if (!options_.reuse) {
        for (AbstractJob* job : jobs) {
            run(*job);
            // run clears the flag when it starts, so this only sees a stop requested while that
            // job ran.
            if (stopRequested_) return;
        }
        return;
    }
    ExtrapolationInfo shared;
    // prepareInto takes the info by value and returns the enlarged copy. Each job's bounds are
    // added to those of the jobs before it, and the last value holds them all.
    for (AbstractJob* job : jobs) shared = prepareInto(*this, *job, shared);
    for (AbstractJob* job : jobs) {
        if (stopRequested_) return;
        check(shared, *job);
    }
}

// The flag ends runAll between jobs. The kStop message reaches a checker that is already running.
void ModelChecker::requestStop() {
    stopRequested_ = true;
    if (runningChecker_ != nullptr) {
        const bool stop = true;
        pipeline::send<pipeline::keys::kStop>(*runningChecker_, &stop);
    }
}

// Keeps references to the trace and expression for the duration of the call, then passes both to
// the free generateTrace with the checker's filters and two null trailing arguments.
PathRef ModelChecker::generateTrace(SymbolicState& start, Trace& trace, Expression* expression) {
    const TraceRef held(&trace);
    const ExpressionRef heldExpression(expression);
    return ::generateTrace(filters_, start, trace, expression, nullptr, nullptr);
}

void ModelChecker::check(const ExtrapolationInfo& info, AbstractJob& job) {
    // Symbolic checks are refused on non-symbolic systems and on urgent edges with clock guards.
    // These refusals come before job_ is set and propagate to the caller. Statistical jobs skip
    // them.
    if (system_ && !job.isStatistical()) {
        if (system_->flags.nonSymbolic) throw SystemException("$Property_cannot_be_checked_on_this_system");
        if (system_->flags.urgentClockGuard) throw SystemException("$Clock_guards_are_not_allowed_on_urgent_edges");
    }
    // The job is borrowed for this check only: forget it however the check
    // ends, so no later preparation reads a job the server has released.
    struct Borrowed {
        // Borrowed is built before job_ is assigned. Its destructor clears the slot on every exit,
        // including exceptions other than the two caught below.
        AbstractJob*& slot;
        ~Borrowed() { slot = nullptr; }
    } borrowed{job_};
    job_ = &job;
    job.setStatus(JOB_RUNNING);
    try {
        checkPrepared(info, job);
    } catch (const CannotEvaluateExpression& e) {
        parsed_.reportError(static_cast<uint32_t>(e.getPosition().first), static_cast<uint32_t>(e.getPosition().second),
                            e.what(), e.getContext());
        job.setStatus(JOB_ERROR);
        // An index of -1 means the error has no state. Otherwise the job gets the two traces for
        // the state where evaluation failed.
        if (e.getIndex() != -1 && traceStore_) {
            job.setTrace(traceStore_->createTrace(e.getIndex()), traceStore_->createTrace(e.getIndex(), -1));
        }
    } catch (const CompileError& e) {
        parsed_.reportError(static_cast<uint32_t>(e.getPosition().first), static_cast<uint32_t>(e.getPosition().second),
                            e.what(), "");
        job.setStatus(JOB_ERROR);
    }
}

// preparedType_ is set to -1 both before and after prepareSearch, so for deadlock queries it is -1
// afterwards whatever prepareSearch writes there.
void ModelChecker::checkPrepared(const ExtrapolationInfo& info, AbstractJob& job) {
    const bool deadlock = hasDeadlockAtom(job);
    if (deadlock) preparedType_ = -1;
    bounds_.clear();
    message_.clear();
    const int32_t type = job.getType();
    // Types 0, 1, 5 and 6 go to the reachability and robust reachability routines. With a deadlock
    // atom even those are not plain.
    const bool plain = (type == 0 || type == 1 || type == 5 || type == 6) && !deadlock;
    // prepareSearch gets a copy, so in runAll the shared info stays the same for the jobs that
    // follow.
    prepareSearch(ExtrapolationInfo(info), plain);
    if (deadlock) preparedType_ = -1;
    // prepareJob clears and recompiles the job's expressions after the search is prepared, so they
    // are built on the state prepareSearch left.
    prepareJob(job);

    // The result counts as inexact in three cases. The first is difference constraints together
    // with non-zero clock assignments. The second is extrapolation mode 4 with difference
    // constraints or non-plain reachability. The third is mode 3 with difference constraints.
    const bool inexact = (hasDifferenceConstraints_ && hasNonZeroClockAssignment_) ||
                         (options_.extrapolation == 4 && (!plainReachability_ || hasDifferenceConstraints_)) ||
                         (options_.extrapolation == 3 && hasDifferenceConstraints_);
    const bool underApproximation = options_.representation == 2;
    if (underApproximation && inexact) {
        job.error(
            "$Cannot_use_under-approximation_for_system_with_expressions_over_clock_differences_and_non-zero_"
            "assignments_to_clocks");
        return;
    }
    // Representation 3 without a trace store also makes the verdict approximate.
    bool approximate = inexact || (options_.representation == 3 && !traceStore_);

    // The key function is installed only for the checkProperty call.
    const SymbolicState::ScopedKeyFunction key(keyFunction_);
    const CheckResult result = checkProperty();
    // Traces are stored only when the checker named a state (first != -1) and the result is exact.
    if (result.first != -1 && !inexact) storeTraces(result, job);
    // Stopwatches or an undecided result also make an otherwise exact verdict approximate.
    if (!approximate) approximate = system_->flags.stopWatchUsed || result.undecided;
    const CheckVerdict verdict = resultCode(result.found, approximate, underApproximation, type);
    // The verdict's text follows what the checker wrote (a statistical
    // checker's run count or model-fault report).
    message_ += verdictMessage(job, verdict, options_, bounds_);
    job.setStatus(statusOfVerdict(verdict));
}

void ModelChecker::storeTraces(const CheckResult& result, AbstractJob& job) {
    if (!traceStore_) return;
    job.setTrace(traceStore_->createTrace(result.first), traceStore_->createTrace(result.first, result.second));
}

// The dispatch reads the job borrowed by check. If it is called outside check, job_ is null and a
// Bug is thrown.
CheckResult ModelChecker::checkProperty() {
    if (job_ == nullptr) throw Bug("No job to check");
    AbstractJob& job = *job_;
    switch (job.getType()) {
    case 0:
    case 1: return checkReachability(*this, job, false);
    case 43:
    case 44: return checkBoundQuery(*this, job);
    case 2:
    case 3: return checkLiveness(*this, job);
    case 4:
    case 46: return checkLeadsTo(*this, job);
    case 5:
    case 6: return checkRobustReachability(*this, job);
    case 7:
    case 8:
    case 9:
    case 10: return checkProbability(*this, job);
    case 11: return checkProbabilityComparison(*this, job);
    case 12: return checkExpectation(*this, job);
    case 13:
    case 14: return simulate(*this, job);
    case 15: return checkMitl(*this, job);
    default: throw Bug("Unsupported property type.");
    }
}
