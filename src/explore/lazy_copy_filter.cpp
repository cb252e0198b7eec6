#include "explore/lazy_copy_filter.h"

#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

// An exception from downstream ends the batch: nothing stays held for the next one.
void LazyCopyFilter::sendHeld(Successor& copy) {
    try {
        sink_->put(&copy);
    } catch (...) {
        held_ = kEmptyTransition;
        throw;
    }
}

// The batch logic both filters share; kReducing picks clones over copies and a
// null successor after every newly held transition (compile time: no extra
// branch or call per state).
template <bool kReducing>
bool LazyCopyFilter::holdAndSend(Successor* successor) {
    if (successor == nullptr) return passBatchEnd();
    SymbolicState* source = successor->state;
    if (!hasNoEdge(successor->transition)) {
        if (!hasNoEdge(held_)) {
            Successor copy(kReducing ? source->clone() : source->copy(), held_);
            sendHeld(copy);
        }
        held_ = intern(successor->transition);
        if constexpr (kReducing) sink_->put(nullptr);
        return true;
    }
    if (hasNoEdge(held_)) {
        source->release();
        return true;
    }
    // A reducing filter would run the state's reduction hook on source here; states have none yet.
    Successor last(source, held_);
    held_ = kEmptyTransition;
    sink_->put(&last);
    sink_->put(nullptr);
    return true;
}

// A null successor ends a batch whose successors already own their states (a
// priority filter upstream). Between batches it passes on; in the middle of
// one the held transition's source never arrives, so the upstream broke the
// batch protocol.
bool LazyCopyFilter::passBatchEnd() {
    if (!hasNoEdge(held_)) {
        held_ = kEmptyTransition;
        throw Bug("A null successor ended a batch that still held a transition");
    }
    sink_->put(nullptr);
    return true;
}

bool LazyCopyFilter::put(Successor* successor) { return holdAndSend<false>(successor); }

bool ReducingLazyCopyFilter::put(Successor* successor) { return holdAndSend<true>(successor); }
