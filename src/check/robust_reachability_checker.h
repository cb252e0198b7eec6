// RobustReachabilityChecker: reachability of the expression it is given
// (E<>* p, and A[]* p through the negation of p) in a state space that the
// search itself enlarges, by extrapolation with drift and by adding the
// stable parts of closed cycles to the states that close them. The first
// state found that satisfies the expression goes to the next sink.
//
// Representation: the members own every stage: the registry's passed list,
// successor, trace-store, transition, delay, query and extrapolation stages
// (those the registry does not know are null and left out), the
// SuccessorToSymbolicStateFilter, the pending and enlarged stacks, the path
// (RobustDFSStack), the fork and the StateDuplicator.
// Wiring: successor -> [trace store] -> [delay] -> [extrapolation] -> passed
// -> path -> fork; the fork offers each new path state first to the
// transition branch (to-state -> transitions -> pending), then to the query
// branch (duplicator -> [query] -> next).
// Owner: ModelChecker's robust routine, for one query.
#pragma once

#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"
#include "pipeline/while_filter.h"

class FilterConfiguration;
class PassedList;
class RobustDFSStack;
class RWaitingStack;
class SuccessorToSymbolicStateFilter;

// Hands on a successor made of a copy of the state, the same transition and
// the same attachment; the original stays with the caller.
class StateDuplicator : public pipeline::AbstractFilter<Successor, Successor> {
public:
    bool put(Successor* successor) override;
};

class RobustReachabilityChecker : public pipeline::CompoundFilter<Successor, Successor> {
public:
    // Throws Bug when the registry lacks "passed-list", "successor-filter",
    // "transition-filter" or "delay-filter".
    static RobustReachabilityChecker* create(FilterConfiguration& registry);

    // Reads "verifier:STOP" and "verifier:TRACESTORE", then forwards every key.
    void setProperty(const char* key, void* value) override;
    // Wires, sends drift to the extrapolation stage, initialises the members.
    void initialise() override;
    // Empties the path (without storing), the pending stack and the passed list.
    void clear() override;
    // Runs the whole search from the start successor (its state is owned by
    // the search from now on). Always true.
    bool put(Successor* start) override;

private:
    explicit RobustReachabilityChecker(FilterConfiguration& registry);
    void wire();
    // Pops the path until its top holds state; Bug when it is not there.
    void popTo(const SymbolicState* state);
    void popAll();
    void finish();

    bool stopped_ = false;
    bool traced_ = false;
    RWaitingStack* pending_ = nullptr;
    RWaitingStack* enlarged_ = nullptr;
    RobustDFSStack* dfs_ = nullptr;
    PassedList* passed_ = nullptr;
    pipeline::Filter<SymbolicState, Successor>* transitionStage_ = nullptr;
    SuccessorToSymbolicStateFilter* toState_ = nullptr;
    pipeline::Filter<Successor, Successor>* successorStage_ = nullptr;
    pipeline::Filter<Successor, Successor>* extrapolationStage_ = nullptr;
    pipeline::Filter<Successor, Successor>* traceStage_ = nullptr;
    pipeline::Filter<Successor, Successor>* delayStage_ = nullptr;
    StateDuplicator* duplicator_ = nullptr;
    pipeline::Filter<Successor, Successor>* queryStage_ = nullptr;
    pipeline::While<Successor>* fork_ = nullptr;
};
