/*
 * Hands successors downstream, or releases their state when no sink is connected.
 */
#include "explore/passed_list.h"

#include "runtime/symbolic_state.h"

bool PassedList::passOn(Successor* successor) {
    if (sink_ == nullptr) {
        successor->state->release();
    } else {
        sink_->put(successor);
    }
    return true;
}
