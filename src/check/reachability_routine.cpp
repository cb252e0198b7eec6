// The reachability routine; see reachability_routine.h.
#include "check/reachability_routine.h"

#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/fastest_trace_search.h"
#include "check/model_checker.h"
#include "check/running_search.h"
#include "check/stop_sinks.h"
#include "check/trace_refinement.h"
#include "pipeline/filter.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <memory>

namespace keys = pipeline::keys;

namespace {

// Trace modes 0 and 1 stop at the first state the sink accepts; mode 2 keeps the cheapest, and so
// needs a cost function.
std::unique_ptr<StopSink> makeSink(ModelChecker& checker, pipeline::Connectable* top) {
    switch (checker.getOptions().traceMode) {
    case 0:
    // The cost function may be null here; the plain StopSink receives it either way.
    case 1: return std::make_unique<StopSink>(top, checker.infCostFunction());
    case 2:
        if (checker.infCostFunction() == nullptr) {
            throw SystemException("An optimal trace needs the shortest or the fastest trace criterion");
        }
        return std::make_unique<MinCostSink>(top, checker.infCostFunction());
    default: throw Bug("Cannot handle the requested trace type.");
    }
}

}  // namespace

Successor makeStartSuccessor(ModelChecker& checker, AbstractJob& job) {
    // A check from a given state starts from the whole state: keeping the
    // initial locations and variables would answer for another state.
    SymbolicState* given = job.getStartState();
    SymbolicState* state = given != nullptr ? given->copy() : checker.system()->makeInitialSymbolicState();
    const base::ObjectRef<TraceStore> store = checker.getTraceStore();
    // The root trace-store record has the empty transition and parent -1, and its index becomes
    // the state's tag; without a store the tag is -1.
    state->tag = store ? store->append(kEmptyTransition, -1) : -1;
    return Successor(state, kEmptyTransition);
}

void runReachabilitySearch(ModelChecker& checker, AbstractJob& job, bool supInf, StopSink& sink) {
    auto* top = dynamic_cast<pipeline::Filter<Successor, Successor>*>(checker.topStage());
    if (top == nullptr) throw Bug("The reachability check runs without its top stage");
    RunningSearch running(checker, *top);
    // The sink, the keys and the statistics must reach the top stage before initialise, because
    // wiring reads the job type and other keys.
    if (job.getStatistics() != nullptr) pipeline::send<keys::kStatistics>(*top, job.getStatistics());
    top->connect(&sink);
    pipeline::send<keys::kJob>(*top, &job);
    // Non-bound queries receive a null feedback list, so their bound stages are never used.
    pipeline::send<keys::kSupFeedback>(*top, supInf ? &checker.bounds() : nullptr);
    const ExpressionRef expression = job.getExpression(0);
    pipeline::send<keys::kExpression>(*top, expression.get());
    top->initialise();
    Successor start = makeStartSuccessor(checker, job);
    // The result of put is ignored; whatever was found stays in the sink.
    top->put(&start);
}

CheckResult reachabilityResult(const StopSink& sink, bool supInf) {
    CheckResult result;
    if (sink.getState() != nullptr) {
        result.found = true;
        // first is the trace-store index of the reached state, or -1 when no store was kept.
        result.first = sink.getState()->tag;
    } else {
        // With no state kept, a bound query still reports found so that its bounds are shown;
        // other queries report not found.
        result.found = supInf;
    }
    return result;
}

CheckResult runCheckedSearch(ModelChecker& checker, AbstractJob& job, bool supInf, StopSink& sink,
                             TraceRefinement& refinement) {
    for (;;) {
        refinement.prepare();
        runReachabilitySearch(checker, job, supInf, sink);
        SymbolicState* reached = sink.getState();
        // Refinement applies only to a non-bound query that reached a state in an active
        // refinement and was not stopped; anything else is answered as it stands.
        if (!refinement.active() || supInf || reached == nullptr || checker.isStopRequested()) {
            return reachabilityResult(sink, supInf);
        }
        switch (refinement.check(job, *reached)) {
        case TraceRefinement::Outcome::kReplays: return reachabilityResult(sink, supInf);
        // The answer is found but undecided, with no trace indices.
        case TraceRefinement::Outcome::kUndecided: return CheckResult{true, -1, -1, true};
        case TraceRefinement::Outcome::kRefined:
            // A spurious trace refines the list; the sink and the refinement are reset, and the
            // loop searches again.
            sink.restart();
            refinement.reset();
            break;
        }
    }
}

CheckResult checkReachability(ModelChecker& checker, AbstractJob& job, bool supInf) {
    // Optimal traces with a tau clock are searched by the separate fastest-trace routine.
    if (checker.getOptions().traceMode == 2 && checker.tauClock() != -1) return checkFastestTrace(checker, job, supInf);
    if (checker.topStage() == nullptr) throw Bug("The reachability check runs without its top stage");
    // Owning the sink through unique_ptr frees it on return and on exceptions.
    const std::unique_ptr<StopSink> sink = makeSink(checker, checker.topStage());
    TraceRefinement refinement(checker);
    return runCheckedSearch(checker, job, supInf, *sink, refinement);
}
