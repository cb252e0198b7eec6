// DeadlockDetector: the deadlock witness test of the liveness search. A state
// is a witness when part of its zone can neither take a transition, now or
// after any delay, nor leave the zone by delaying: such a valuation ends a
// maximal run. For a witness the detector sends the pair (i, i) of the
// state's trace index to its next sink.
//
// Representation: the members own the enabled-part stage (helper) and the
// adapter that feeds its federations to subtractEnabled; remaining is the
// work federation (the part of the last state tested that no transition
// reached). The helper is an EnabledPartStage: put a state, and it emits for
// each transition enabled from it the federation of the state's valuations
// from which that transition is reached, now or after a delay, and stops
// offering transitions once its sink refuses one (the deadlock predicate's
// DeadlockHelper is that stage).
//
// Owner: the liveness checker's member collection. The state of a received
// successor is neither changed nor released.
#pragma once

#include "dbm/fed.h"
#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"

#include <utility>

class FilterConfiguration;
class SymbolicState;

using EnabledPartStage = pipeline::Filter<SymbolicState, dbm::fed_t>;

class DeadlockDetector : public pipeline::CompoundFilter<Successor, std::pair<int, int>> {
public:
    // The helper made from the registry's stages.
    explicit DeadlockDetector(FilterConfiguration& registry);
    // Takes ownership of helper (not null).
    explicit DeadlockDetector(EnabledPartStage* helper);

    // Pre: successor holds a state. Post: the pair went to the next sink when
    // the state is a witness. Always true.
    bool put(Successor* successor) override;

    // Whether some valuation of state can neither reach a transition nor
    // leave the zone by delay. Evaluation errors pass out.
    bool hasDeadlock(SymbolicState& state);
    // Removes *enabled from remaining; true while something remains.
    bool subtractEnabled(dbm::fed_t* enabled);

    const dbm::fed_t& getRemaining() const { return remaining_; }

private:
    void wire(EnabledPartStage* helper);
    bool testCopy(SymbolicState& state, SymbolicState& copy);

    EnabledPartStage* helper_ = nullptr;
    dbm::fed_t remaining_;
};
