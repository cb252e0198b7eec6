// LivenessChecker: the depth-first search for a maximal run along which the
// property p holds in every state, also while time passes (E[] p; A<> q is
// checked as E[] not q, and leads-to feeds it the premise states with the
// negated consequence).
//
// Witnesses go to the next sink as pairs of trace-store indices: a cycle
// (the path entry where it closes, the new state that closes it), a deadlock
// or an unbounded delay (the witness state's index twice).
//
// Representation: the members own every stage: the registry's passed list,
// liveness successor and transition stages, trace-store and extrapolation
// stages (each but the passed list and the transition stage may be absent),
// the waiting stack of pending (source, transition) pairs, the two delay
// stages, the path (DFSStack), the deadlock and unbounded-delay detectors, the
// fan-out and the progress stage. Members are added in that order and so
// receive broadcasts in the reverse order. delay_ is the delay stage that
// "verifier:EXPRESSION" chose; head_ is where a taken transition enters.
//
// The search: the start state enters at the delay stage; every state that
// survives delay, extrapolation and the passed list is pushed on the path (or
// closes a cycle), tested for deadlock and unbounded delay, and has its
// transitions pushed on the waiting stack. Transitions are taken last pushed
// first, from a copy of their source state; the path is popped back to that
// source first, so popped states (fully explored) go to the passed list.
// The passed list is kept from one put to the next (leads-to puts many
// starts); clear forgets it.
//
// Owner: the routine or the leads-to checker that made it.
#pragma once

#include "check/liveness_checker_stack.h"
#include "check/liveness_job_progress_filter.h"
#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"
#include "pipeline/while_filter.h"

#include <utility>

class ConvexDelayFilter;
class DeadlockDetector;
class FilterConfiguration;
class PassedList;
class RestrictedDelayFilter;
class SuccessorToSymbolicStateFilter;
class UnboundednessDetector;
class WaitingStack;

class LivenessChecker : public pipeline::CompoundFilter<Successor, std::pair<int, int>> {
public:
    // Throws Bug when the registry lacks "passed-list" or
    // "transition-filter-liveness".
    static LivenessChecker* create(FilterConfiguration& registry);

    // Forwards to the members, then reads "verifier:STOP", "verifier:EXPRESSION",
    // "verifier:TRACESTORE" and "verifier:SILENT".
    void setProperty(const char* key, void* value) override;
    // Wires the stages (again on every call) and initialises the members.
    void initialise() override;
    // Empties the path (without storing), the waiting stack and the passed list.
    void clear() override;
    // Pre: initialised with an expression. Runs one search from the start
    // successor, whose state the search owns from now on. Always true.
    bool put(Successor* start) override;

    const DFSStack& getStack() const { return *stack_; }

private:
    explicit LivenessChecker(FilterConfiguration& registry);
    void wire();
    void takeTransition(Successor& pending);

    bool silent_ = false;
    bool stopped_ = false;
    bool storeTraces_ = false;
    WaitingStack* waiting_ = nullptr;
    DFSStack* stack_ = nullptr;
    PassedList* passed_ = nullptr;
    pipeline::Filter<SymbolicState, Successor>* transitions_ = nullptr;
    SuccessorToSymbolicStateFilter* toState_ = nullptr;
    pipeline::Filter<Successor, Successor>* successors_ = nullptr;
    pipeline::Filter<Successor, Successor>* traceStore_ = nullptr;
    pipeline::Filter<Successor, Successor>* extrapolation_ = nullptr;
    pipeline::Sink<Successor>* head_ = nullptr;
    JobProgressFilter<Successor>* progress_ = nullptr;
    DeadlockDetector* deadlock_ = nullptr;
    UnboundednessDetector* unbounded_ = nullptr;
    pipeline::While<Successor>* fanOut_ = nullptr;
    pipeline::Filter<Successor, Successor>* delay_ = nullptr;
    RestrictedDelayFilter* restrictedDelay_ = nullptr;
    ConvexDelayFilter* convexDelay_ = nullptr;
};
