/*
 * Replays a trace item by item through a ReplayChain and keeps the candidate paths in a list that
 * each item replaces. Each candidate's state is copied and fed with the item, and the steps it
 * reaches land back in the candidates list, which the chain's appender holds by reference. prune
 * then drops candidates included by others. When nothing survives, the failure list drives a
 * single retry from unconstrained zones. generateTrace and replayToGoal run this replay and then
 * pick the first candidate whose last state satisfies the goal.
 */
#include "explore/trace_regeneration.h"

#include "explore/trace_replay_chain.h"
#include "runtime/expression.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <cstdio>
#include <iostream>
#include <iterator>

namespace {

// Drops, pairwise in list order, every candidate whose last state another
// candidate includes; of two equal ones the earlier stays.
void prune(PathList& candidates) {
    for (auto u = candidates.begin(); u != candidates.end();) {
        bool uIncluded = false;
        for (auto v = std::next(u); v != candidates.end();) {
            // A result of 1 or 3 erases the later candidate v and the scan goes on; 2 marks u for
            // removal and stops the scan.
            const int32_t relation = (*u)->getState()->relation(*(*v)->getState());
            if (relation == 1 || relation == 3) {
                v = candidates.erase(v);
            } else if (relation == 2) {
                uIncluded = true;
                break;
            } else {
                ++v;
            }
        }
        // u is erased only after the inner loop has finished with iterators after it; erase
        // answers the next node, so the outer walk goes on from there.
        u = uIncluded ? candidates.erase(u) : std::next(u);
    }
}

// A state with the discrete part of state and every clock valuation.
SymbolicState* unconstrainedCopy(const SymbolicState& state) {
    SymbolicState* copy = state.cloneDiscrete();
    try {
        copy->zone = state.zone;
        copy->zone.resetToUnconstrained();
    } catch (...) {
        copy->release();
        throw;
    }
    return copy;
}

[[noreturn]] void cannotGenerate() {
    std::cout.flush();
    std::fflush(stdout);
    throw Bug("Cannot generate the trace");
}

}  // namespace

void rebuildPaths(pipeline::StageRegistry& registry, SymbolicState& start, Trace& trace, PathList& candidates,
                  PathList* failures, PathList* results) {
    System* system = start.getSystem();
    if (system == nullptr) throw Bug("rebuildPaths: the start state has no System");
    clearPathList(candidates);
    ReplayChain chain(registry, *system, candidates);
    chain.start(start.copy());
    if (results != nullptr) clearPathList(*results);

    bool retried = false;
    PathList current;
    for (trace.rewind(); !trace.atEnd(); trace.advance()) {
        const Transition item = trace.current();
        // After a retry the failure list is neither cleared nor refilled, so it keeps the
        // candidates of the retried item.
        const bool collectFailures = failures != nullptr && !retried;
        if (collectFailures) clearPathList(*failures);
        // The swap empties candidates before feeding, so only steps made from this item end up in
        // it.
        current.swap(candidates);
        for (const PathRef& candidate : current) {
            chain.feed(candidate, candidate->getState()->copy(), item);
            if (collectFailures) failures->push_back(candidate);
        }
        // Dropping the old list's references frees no step that a new step still holds as its
        // predecessor.
        clearPathList(current);
        prune(candidates);
        if (!candidates.empty()) continue;

        if (failures == nullptr) cannotGenerate();
        // A second dead end ends the replay with candidates left empty.
        if (retried) return;
        retried = true;
        // failures still holds the candidates this item started from, because retried was false
        // when the loop filled it.
        for (const PathRef& failed : *failures) chain.feed(failed, unconstrainedCopy(*failed->getState()), item);
        prune(candidates);
        if (candidates.empty()) return;
    }
    // Only a replay that used its retry moves its survivors, and it puts them ahead of anything
    // already in the result list.
    if (retried) {
        if (results != nullptr) {
            results->splice(results->begin(), candidates);
        } else {
            clearPathList(candidates);
        }
    }
}

namespace {

// The first candidate whose last state satisfies goal (any with a null goal).
PathRef firstSatisfying(const PathList& candidates, Expression* goal) {
    for (const PathRef& candidate : candidates) {
        if (goal == nullptr) return candidate;
        // goal is evaluated on a copy, so the candidate's own state stays as it is; the copy is
        // released on both the normal and the throwing path.
        SymbolicState* copy = candidate->getState()->copy();
        int32_t satisfied;
        try {
            satisfied = goal->evaluate(*copy);
        } catch (...) {
            copy->release();
            throw;
        }
        copy->release();
        if (satisfied != 0) return candidate;
    }
    return PathRef();
}

}  // namespace

PathRef generateTrace(pipeline::StageRegistry& registry, SymbolicState& start, Trace& trace, Expression* goal,
                      PathList* failures, PathList* results) {
    PathList candidates;
    rebuildPaths(registry, start, trace, candidates, failures, results);
    return firstSatisfying(candidates, goal);
}

PathRef replayToGoal(pipeline::StageRegistry& registry, SymbolicState& start, Trace& trace, Expression* goal,
                     PathList& evidence) {
    clearPathList(evidence);
    PathList candidates;
    rebuildPaths(registry, start, trace, candidates, &evidence, nullptr);
    if (candidates.empty()) return PathRef();  // a dead end: evidence holds where it was met
    PathRef found = firstSatisfying(candidates, goal);
    // When a path is found the evidence ends up empty. Otherwise it receives the candidates of the
    // last item, none of which satisfies goal.
    clearPathList(evidence);
    if (!found) evidence.swap(candidates);
    return found;
}
