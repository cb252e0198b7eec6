/*
 * Forwards only successors whose null-terminated edge array equals the interned expected one; any
 * other successor's state is released and false returned.
 */
#include "explore/successor_filter_by_transition.h"

#include "runtime/intern_table.h"
#include "runtime/symbolic_state.h"

void FilterSuccessorByTransition::setTransition(Transition transition) { expected_ = intern(transition); }

bool FilterSuccessorByTransition::put(Successor* successor) {
    if (successor == nullptr) return false;
    if (equalNullTerminated(successor->transition, expected_)) return sink_->put(successor);
    successor->state->release();
    return false;
}
