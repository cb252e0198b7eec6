/*
 * Turns a successor whose state is still the source state into the real successor. put checks each
 * edge with isEnabled, then step records the source if asked, moves each process to its edge's
 * target, runs the updates and sets the store flag before the successor is passed on. An exception
 * before the hand-off releases the state. BlockingSuccessorFilter first requires the attachment to
 * evaluate non-zero on the state.
 */
#include "explore/successor_filter.h"

#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "runtime/edge.h"
#include "runtime/process.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

void SuccessorFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kSpaceOpt) {
        reduction_ = pipeline::read<pipeline::keys::kSpaceOpt>(value);
    } else if (key == pipeline::keys::kRecordSource) {
        recordSource_ = pipeline::read<pipeline::keys::kRecordSource>(value);
    }
}

bool SuccessorFilter::put(Successor* successor) {
    if (successor == nullptr) return true;
    if (!applyGuards(*successor)) return false;
    return apply(*successor);
}

bool SuccessorFilter::applyGuards(Successor& successor) {
    SymbolicState* state = successor.state;
    try {
        // The transition is a null-terminated edge array; an empty one passes with no check.
        for (Transition e = successor.transition; *e != nullptr; ++e) {
            if (!(*e)->isEnabled(*state)) {
                state->release();
                return false;
            }
        }
    } catch (...) {
        state->release();
        throw;
    }
    return true;
}

bool SuccessorFilter::apply(Successor& successor) {
    try {
        step(successor);
    } catch (...) {
        successor.state->release();
        throw;
    }
    // Outside the try: once passed on, the state is downstream's and is not released here as well.
    return sink_->put(&successor);
}

void SuccessorFilter::step(Successor& successor) {
    SymbolicState& state = *successor.state;
    if (recordSource_ != nullptr) {
        // Copied before the locations and updates change the state, so the record holds the
        // source.
        state.copyTo(*recordSource_);
        recordSource_->zone = state.zone;
    }
    Edge* const* transition = edgesOf(successor.transition);
    for (Edge* const* e = transition; *e != nullptr; ++e) {
        state.setLocation((*e)->getProcess()->getNumber(), (*e)->getTarget());
    }
    state.getSystem()->applyUpdates(state, transition);
    state.mark = storeFlag(state, transition);
}

int32_t SuccessorFilter::storeFlag(SymbolicState& state, Edge* const* transition) const {
    switch (reduction_) {
    case 0: return 1;
    case 1:
        // Level 1 keeps any state without a committed location and otherwise falls into the level
        // 2 test; e.g. a committed state with noneInMarkedLocation true gets 0.
        if (!state.hasCommittedLocation()) return 1;
        [[fallthrough]];
    case 2: return state.noneInMarkedLocation(transition) ? 0 : 1;
    default: return 0;
    }
}

bool BlockingSuccessorFilter::put(Successor* successor) {
    if (successor == nullptr) return true;
    if (successor->attachment) {
        SymbolicState* state = successor->state;
        if (!keptOrReleased(*state, [&] { return successor->attachment->evaluate(*state) != 0; })) return false;
    }
    return SuccessorFilter::put(successor);
}
