// The two ends that concreteGetSuccessor adds to a transition pipeline to
// list the transitions enabled from a concrete state.
//
// PrintConcreteTransitionFilter sits between the copy filter and the
// successor filter. For each transition of the symbolic state (the concrete
// state's discrete part with the invariant zone) it writes one record:
//   "1 " when an edge is not controllable, else "0 "; the window of delays
//   after which the concrete clock values satisfy the guards (lower and upper
//   bound text); the window of delays after which the transition also leads
//   to a successor that satisfies its invariants (the zero window for a state
//   that cannot delay, when 0 lies in it; the empty window when there is
//   none); "0 ", the edges (server::writeEdges) and a blank.
// A transition whose guards the clock values can never meet gets no record.
// SuccessorSink ends the chain: it lets time pass in the successor when its
// locations allow it and accepts the successor when the invariants then
// hold, keeping its state for the filter to take.
//
// Representation: the filter holds the concrete clock values (not owned),
// whether the source can delay, the reply stream, the sink whose accepted
// state it takes, and whether the stage before it shares one state among the
// successors of a batch (no copy filter: the filter then copies each one and
// releases the state at the end-of-state marker). The sink owns the state it
// accepted until taken.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "pipeline/filter.h"
#include "pipeline/successor.h"

class ConcreteState;
class SymbolicState;

class SuccessorSink : public pipeline::Sink<Successor> {
public:
    SuccessorSink() = default;
    ~SuccessorSink() override;
    SuccessorSink(const SuccessorSink&) = delete;
    SuccessorSink& operator=(const SuccessorSink&) = delete;

    // Takes the successor's state; answers whether it satisfies its
    // invariants after any delay its locations allow (a refused one is
    // released).
    bool put(Successor* successor) override;
    // The state of the last accepted successor (the caller releases it), or
    // null when none is held.
    SymbolicState* take();

private:
    SymbolicState* accepted_ = nullptr;
};

class PrintConcreteTransitionFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    // Pre: source has the discrete part of the states that will arrive and
    // outlives the filter.
    PrintConcreteTransitionFilter(ConcreteState& source, SuccessorSink& end, std::ostream& out, bool sharedStates);

    // Pre: successor is null (end of a batch) or carries a transition of the
    // source; its state is owned by the filter unless states are shared.
    // Answers true when a record was written.
    bool put(Successor* successor) override;

private:
    bool print(Successor& successor);
    // The second window: from the successor's zone mapped back onto the
    // guard-restricted source zone.
    void writeSuccessorWindow(SymbolicState& source, SymbolicState* target, Transition transition);

    ConcreteState& source_;
    SuccessorSink& end_;
    std::ostream& out_;
    bool sharedStates_;
    bool sourceCanDelay_;
};
