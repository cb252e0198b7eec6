/*
 * A stack of pending transitions that commits a state's transitions only when its end-of-state
 * marker arrives, so they reach the stack together. Until then they wait in a staging area.
 */
#include "check/robust_successor.h"

#include "runtime/intern_table.h"
#include "runtime/symbolic_state.h"

bool RWaitingStack::put(Successor* successor) {
    // A null successor or an edgeless transition is the marker that commits the staged entries.
    if (successor != nullptr && !hasNoEdge(successor->transition)) {
        RSuccessor staged;
        staged.state = successor->state;
        staged.transition = intern(successor->transition);
        staged.repeatBudget = nextBudget;
        staging_.push_back(staged);
        return true;
    }
    // For example, staging t1, t2 and t3 pushes them in that order with outDegree 3, so get
    // returns t3 first.
    const auto degree = static_cast<int32_t>(staging_.size());
    for (RSuccessor& staged : staging_) {
        staged.outDegree = degree;
        staged.parentCovered = nextCovered;
        stack_.push_back(staged);
    }
    staging_.clear();
    // The next state gets budget 1 and not covered unless the path stage writes these again.
    nextBudget = 1;
    nextCovered = false;
    return true;
}

bool RWaitingStack::get(RSuccessor& item) {
    if (stack_.empty()) return false;
    item = stack_.back();
    stack_.pop_back();
    return true;
}

void RWaitingStack::pushState(SymbolicState* state) {
    RSuccessor entry;
    entry.state = state;
    stack_.push_back(entry);
}

void RWaitingStack::drop(bool releaseStates) {
    if (releaseStates) {
        // Release only when the entries own their states.
        for (RSuccessor& entry : stack_) entry.state->release();
        for (RSuccessor& entry : staging_) entry.state->release();
    }
    stack_.clear();
    staging_.clear();
}
