#include "explore/lazy_copy_filter.h"

#include "runtime/intern_table.h"
#include "runtime/symbolic_state.h"

#include <cassert>

// An exception from downstream ends the batch: nothing stays held for the next one.
void LazyCopyFilter::sendHeld(Successor& copy) {
    try {
        sink_->put(&copy);
    } catch (...) {
        held_ = kEmptyTransition;
        throw;
    }
}

bool LazyCopyFilter::put(Successor* successor) {
    assert(successor != nullptr);
    SymbolicState* source = successor->state;
    if (!hasNoEdge(successor->transition)) {
        if (!hasNoEdge(held_)) {
            Successor copy(source->copy(), held_);
            sendHeld(copy);
        }
        held_ = intern(successor->transition);
        return true;
    }
    if (hasNoEdge(held_)) {
        source->release();
        return true;
    }
    Successor last(source, held_);
    held_ = kEmptyTransition;
    sink_->put(&last);
    sink_->put(nullptr);
    return true;
}

bool ReducingLazyCopyFilter::put(Successor* successor) {
    assert(successor != nullptr);
    SymbolicState* source = successor->state;
    if (!hasNoEdge(successor->transition)) {
        if (!hasNoEdge(held_)) {
            Successor copy(source->clone(), held_);
            sendHeld(copy);
        }
        held_ = intern(successor->transition);
        sink_->put(nullptr);
        return true;
    }
    if (hasNoEdge(held_)) {
        source->release();
        return true;
    }
    // The state's reduction hook would run on source here; states have none yet.
    Successor last(source, held_);
    held_ = kEmptyTransition;
    sink_->put(&last);
    sink_->put(nullptr);
    return true;
}
