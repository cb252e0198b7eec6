/*
 * Runs the liveness, leads-to and robust reachability checks. Each makes its search and sends it
 * statistics, configuration, a sink, the job and, except for leads-to, expression 0. It then
 * initialises the search within a RunningSearch scope and puts the start successor into it. The
 * answer is read from the sink afterwards. findWitness owns the start state until put and releases
 * it on any throw before that.
 */
#include "check/liveness_routines.h"

#include "check/abstract_job.h"
#include "check/leads_to_checker.h"
#include "check/liveness_checker.h"
#include "check/model_checker.h"
#include "check/reachability_routine.h"
#include "check/robust_reachability_checker.h"
#include "check/running_search.h"
#include "check/stop_sinks.h"
#include "check/trace_stop_sink.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <memory>
#include <utility>

namespace {

using Witness = std::pair<int32_t, int32_t>;
using WitnessSearch = pipeline::Filter<Successor, Witness>;

// The frame of the liveness and leads-to routines.
CheckResult findWitness(ModelChecker& checker, AbstractJob& job, WitnessSearch& search, bool sendExpression) {
    // Records the first witness pair that the search sends.
    TraceStopSink sink(&search);
    Successor start = makeStartSuccessor(checker, job);
    try {
        if (job.getStatistics() != nullptr) pipeline::send<pipeline::keys::kStatistics>(search, job.getStatistics());
        checker.configureStage(search);
        search.connect(&sink);
        pipeline::send<pipeline::keys::kJob>(search, &job);
        // Leads-to gets no expression here; its checker splits the job's expressions itself when
        // the job arrives.
        if (sendExpression) {
            ExpressionRef property = job.getExpression(0);
            pipeline::send<pipeline::keys::kExpression>(search, property.get());
        }
    } catch (...) {
        start.state->release();
        throw;
    }
    {
        // The scope spans both initialise and put.
        RunningSearch running(checker, search);
        try {
            search.initialise();
        } catch (...) {
            start.state->release();
            throw;
        }
        // From here on the start state belongs to the search.
        search.put(&start);
    }
    // found, with the two trace-store indices of the witness pair.
    return CheckResult{sink.found, sink.first, sink.second};
}

}  // namespace

CheckResult checkLiveness(ModelChecker& checker, AbstractJob& job) {
    std::unique_ptr<LivenessChecker> search(LivenessChecker::create(checker.getFilterConfiguration()));
    return findWitness(checker, job, *search, true);
}

CheckResult checkLeadsTo(ModelChecker& checker, AbstractJob& job) {
    // The top stage must pass successors through; otherwise there is no premise search to chain.
    auto* premise = dynamic_cast<LeadsToChecker::Premise*>(checker.topStage());
    if (premise == nullptr) throw Bug("The leads-to check has no reachability search to start from");
    return checkLeadsTo(checker, job, *premise);
}

CheckResult checkLeadsTo(ModelChecker& checker, AbstractJob& job, pipeline::Filter<Successor, Successor>& premise) {
    // Only the leads-to checker is owned here; the premise stays the model checker's.
    std::unique_ptr<LeadsToChecker> search(LeadsToChecker::create(&premise, checker.getFilterConfiguration()));
    return findWitness(checker, job, *search, false);
}

CheckResult checkRobustReachability(ModelChecker& checker, AbstractJob& job) {
    std::unique_ptr<RobustReachabilityChecker> search(
        RobustReachabilityChecker::create(checker.getFilterConfiguration()));
    StopSink sink(search.get(), checker.infCostFunction());
    if (job.getStatistics() != nullptr) pipeline::send<pipeline::keys::kStatistics>(*search, job.getStatistics());
    checker.configureStage(*search);
    search->connect(&sink);
    pipeline::send<pipeline::keys::kJob>(*search, &job);
    ExpressionRef property = job.getExpression(0);
    pipeline::send<pipeline::keys::kExpression>(*search, property.get());
    {
        RunningSearch running(checker, *search);
        search->initialise();
        // The start state is made only after initialise, so a throw before this point leaves no
        // state to release.
        Successor start = makeStartSuccessor(checker, job);
        search->put(&start);
    }
    CheckResult result;
    // One state's tag is the whole witness; result.second keeps its default.
    if (sink.getState() != nullptr) {
        result.found = true;
        result.first = sink.getState()->tag;
    }
    return result;
}
