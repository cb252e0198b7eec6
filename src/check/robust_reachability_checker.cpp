/*
 * Runs one robust search from a start successor. New states go through the successor, optional
 * trace, delay and optional extrapolation stages, then the passed list, onto the path, and to the
 * fork. The fork first stages each path state's transitions into the pending stack. It then hands
 * a copy of the state to the query branch. put takes transitions from the pending stack one at a
 * time, rewinding the path to each one's source. When none are left, it re-enters the states the
 * path stage enlarged, through the passed list. finish empties the path and both stacks on every
 * way out.
 */
#include "check/robust_reachability_checker.h"

#include "check/filter_configuration.h"
#include "check/liveness_checker_stages.h"
#include "check/robust_dfs_stack.h"
#include "check/robust_successor.h"
#include "explore/passed_list.h"
#include "explore/successor_to_state_filter.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

namespace {

constexpr char kRobustSearch[] = "The robust search";

}  // namespace

bool StateDuplicator::put(Successor* successor) {
    // The record is local, so the query branch sees it only during this call and gets a state
    // separate from the one going on to the transition branch.
    Successor copy(successor->state->copy(), successor->transition, successor->attachment);
    return sink_->put(&copy);
}

RobustReachabilityChecker* RobustReachabilityChecker::create(FilterConfiguration& registry) {
    return new RobustReachabilityChecker(registry);
}

RobustReachabilityChecker::RobustReachabilityChecker(FilterConfiguration& registry) {
    using Step = pipeline::Filter<Successor, Successor>;
    using liveness::requireStage;
    using liveness::takeStage;
    // The passed list, successor, transition and delay stages are required, named with the search
    // for the message. The trace, query and extrapolation stages are taken optionally and stay
    // null when the registry lacks them.
    passed_ = addMember(requireStage<PassedList>(registry, stage::kPassedList, kRobustSearch));
    successorStage_ = addMember(requireStage<Step>(registry, stage::kSuccessorFilter, kRobustSearch));
    traceStage_ = addMember(takeStage<Step>(registry, stage::kTraceStoreFilter));
    transitionStage_ = addMember(
        requireStage<pipeline::Filter<SymbolicState, Successor>>(registry, stage::kTransitionFilter, kRobustSearch));
    delayStage_ = addMember(requireStage<Step>(registry, stage::kDelayFilter, kRobustSearch));
    queryStage_ = addMember(takeStage<Step>(registry, stage::kQueryFilter));
    extrapolationStage_ = addMember(takeStage<Step>(registry, stage::kExtrapolationFilter));
    toState_ = addMember(SuccessorToSymbolicStateFilter::create());
    pending_ = addMember(new RWaitingStack());
    enlarged_ = addMember(new RWaitingStack());
    // The path stage gets the same pending and enlarged stacks that put drains, so states it
    // enlarges come back through the loop below.
    dfs_ = addMember(new RobustDFSStack(passed_, pending_, enlarged_, registry));
    fork_ = addMember(new pipeline::While<Successor>());
    duplicator_ = addMember(new StateDuplicator());
}

void RobustReachabilityChecker::setProperty(const char* key, void* value) {
    using namespace pipeline;
    // put's loop reads this flag and stops taking pending transitions and enlarged states.
    if (key == keys::kStop) {
        stopped_ = true;
    } else if (key == keys::kTraceStore) {
        // wire links the trace stage only when a trace store is set, so it is skipped otherwise.
        traced_ = read<keys::kTraceStore>(value) != nullptr;
    }
    CompoundFilter::setProperty(key, value);
}

void RobustReachabilityChecker::initialise() {
    wire();
    if (extrapolationStage_ != nullptr) {
        const bool drift = true;
        pipeline::send<pipeline::keys::kBelmoDrift>(*extrapolationStage_, &drift);
    }
    CompoundFilter::initialise();
}

void RobustReachabilityChecker::wire() {
    // For example, with no trace store and no extrapolation stage, the chain is successor, delay,
    // passed.
    pipeline::Filter<Successor, Successor>* from = successorStage_;
    for (pipeline::Filter<Successor, Successor>* stage :
         {traced_ ? traceStage_ : nullptr, delayStage_, extrapolationStage_}) {
        if (stage == nullptr) continue;
        from->connect(stage);
        from = stage;
    }
    from->connect(passed_);
    passed_->connect(dfs_);
    dfs_->connect(fork_);
    // The fork appends on connect, so its sinks are given once.
    if (fork_->getSinks().empty()) {
        fork_->connect(toState_);
        fork_->connect(duplicator_);
    }
    toState_->connect(transitionStage_);
    transitionStage_->connect(pending_);
    if (queryStage_ != nullptr) {
        duplicator_->connect(queryStage_);
        queryStage_->connect(sink_);
    } else {
        duplicator_->connect(sink_);
    }
}

void RobustReachabilityChecker::clear() {
    dfs_->discardAll();
    // Pending entries point at sources that stay on the path, so their states are not released;
    // the enlarged stack owns its states and releases them.
    pending_->drop(false);
    enlarged_->drop(true);
    passed_->clearAll();
}

bool RobustReachabilityChecker::put(Successor* start) {
    // A stop from an earlier search must not end this one.
    stopped_ = false;
    RSuccessor item;
    item.state = start->state;
    item.transition = start->transition;
    try {
        // The start state skips the successor stage and enters at the delay stage.
        delayStage_->put(&item);
        for (;;) {
            if (!stopped_ && pending_->get(item)) {
                // Transitions are taken last in, first out, so every path entry above the source
                // is finished and can go to the passed list.
                popTo(item.state);
                // The successor stage gets a copy, and the source entry on the path keeps its own
                // state.
                item.state = item.state->copy();
                successorStage_->put(&item);
                continue;
            }
            // With no pending transitions left, the whole path is popped before an enlarged state
            // is explored again.
            popAll();
            if (stopped_ || !enlarged_->get(item)) break;
            // An enlarged state re-enters at the passed list, past the successor and delay stages.
            passed_->put(&item);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

void RobustReachabilityChecker::popTo(const SymbolicState* state) {
    while (!dfs_->isEmpty() && dfs_->topState() != state) dfs_->pop();
    if (dfs_->isEmpty()) throw Bug("A pending transition of the robust search has no source on the path");
}

void RobustReachabilityChecker::popAll() {
    while (!dfs_->isEmpty()) dfs_->pop();
}

// The path, the pending transitions and the enlarged states that are left
// after a stop or a fault; the enlarged stack owns its states.
void RobustReachabilityChecker::finish() {
    dfs_->discardAll();
    pending_->drop(false);
    enlarged_->drop(true);
}
