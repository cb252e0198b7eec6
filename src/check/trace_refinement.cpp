// The refinement of convex-hull searches by trace checks; see trace_refinement.h.
#include "check/trace_refinement.h"

#include "check/abstract_job.h"
#include "check/model_checker.h"
#include "check/reachability_filter.h"
#include "explore/trace_regeneration.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

// Refinement is active only for representation 3 with a trace mode other than 0 and a trace store
// present; all three are read once here.
TraceRefinement::TraceRefinement(ModelChecker& checker)
    : checker_(checker),
      active_(checker.getOptions().representation == 3 && checker.getOptions().traceMode != 0 &&
              checker.getTraceStore()) {}

CHPassedWaitingList* TraceRefinement::hullList() const {
    // Either cast yields null when the top stage is not a reachability filter or its list is not
    // the convex-hull list, and callers then skip the exact parts.
    auto* top = dynamic_cast<ReachabilityFilter*>(checker_.topStage());
    return top == nullptr ? nullptr : dynamic_cast<CHPassedWaitingList*>(top->getPassedWaitingList());
}

void TraceRefinement::prepare() {
    // With no parts learnt there is nothing to keep exactly, so the list is left as it is.
    if (!active_ || parts_.empty()) return;
    if (CHPassedWaitingList* list = hullList()) list->keepExact(parts_);
}

TraceRefinement::Outcome TraceRefinement::check(AbstractJob& job, SymbolicState& reached) {
    const base::ObjectRef<TraceStore> store = checker_.getTraceStore();
    if (!store) throw Bug("A trace check without a trace store");
    SymbolicState* given = job.getStartState();
    // The replay starts from a copy of the job's start state when one is given, else from the
    // system's initial symbolic state; the path releases start whether the replay returns or
    // throws.
    SymbolicState* start = given != nullptr ? given->copy() : checker_.system()->makeInitialSymbolicState();
    PathList evidence;
    PathRef path;
    try {
        const TraceRef trace = store->createTrace(reached.tag);
        const ExpressionRef goal = job.getExpression(0);
        path = replayToGoal(checker_.getFilterConfiguration(), *start, *trace, goal.get(), evidence);
    } catch (...) {
        start->release();
        throw;
    }
    start->release();
    // A regenerated path proves the reached state real.
    if (path) return Outcome::kReplays;

    CHPassedWaitingList* list = hullList();
    bool learnt = false;
    if (list != nullptr) {
        for (const PathRef& last : evidence) {
            // Each evidence path is walked back through its predecessors, and every state on it
            // adds its exact key.
            for (Path* step = last.get(); step != nullptr; step = step->getPredecessor()) {
                // insert is evaluated before learnt, so every step is inserted even after learnt
                // is already true; learnt ends true if any key was new.
                learnt = parts_.insert(list->exactKey(*step->getState())).second || learnt;
            }
        }
    }
    clearPathList(evidence);
    return learnt ? Outcome::kRefined : Outcome::kUndecided;
}

void TraceRefinement::reset() {
    // Both the top stage's stored states and the trace store are emptied so the next search starts
    // from nothing; either is skipped when absent.
    if (auto* top = dynamic_cast<ReachabilityFilter*>(checker_.topStage())) top->getPassedWaitingList()->clearStates();
    if (const base::ObjectRef<TraceStore> store = checker_.getTraceStore()) store->truncate(0);
}
