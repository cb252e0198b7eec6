// DeadlockHelper: for one symbolic state, the federations of its clock
// valuations from which each enabled transition can be taken, at once or
// after a delay.
//
// Representation: an inner chain made from the filter registry (transition
// filter into a transition collector; copy filter, successor filter, then
// enabledPart), owned by the members of the compound filter; the system
// (counted, given with "verifier:SYSTEM"); during one put only: the source
// state, the interned transitions of that state (clock-free guards first) and
// the stopped flag. The transition stage is given a copy of the state, which
// comes back with its end-of-state marker. Owner: DeadlockExpr and NotDeadlockExpr.
#pragma once

#include <deque>

#include "check/filter_configuration.h"
#include "dbm/fed.h"
#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"
#include "runtime/system.h"

class SymbolicState;

class DeadlockHelper : public pipeline::CompoundFilter<SymbolicState, dbm::fed_t> {
public:
    // Builds and wires the inner chain; the system comes later with "verifier:SYSTEM".
    explicit DeadlockHelper(FilterConfiguration& registry);

    void setProperty(const char* key, void* value) override;
    // Emits the enabled federation of every transition of the state to the
    // next sink; false exactly when the sink refused one. The state is
    // neither changed nor released.
    bool put(SymbolicState* state) override;

private:
    bool collectTransition(Successor* successor);
    bool enabledPart(Successor* successor);

    FilterConfiguration& registry_;
    SystemRef system_;
    pipeline::Filter<Successor, Successor>* copyStage_ = nullptr;
    pipeline::Filter<SymbolicState, Successor>* transitionStage_ = nullptr;
    SymbolicState* source_ = nullptr;
    std::deque<Transition> transitions_;
    bool stopped_ = false;
};
