/*
 * Restricts a state to a convex p and lets time pass while p holds. A state failing p on arrival
 * is dropped. Otherwise it is delayed when it can, evaluated again to cut the zone back to p, and
 * restricted by the invariants. Only a non-empty result goes on.
 */
#include "check/liveness_convex_delay_filter.h"

#include "check/liveness_time.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

void ConvexDelayFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kExpression) {
        property_ = ExpressionRef(pipeline::read<pipeline::keys::kExpression>(value));
    }
}

bool ConvexDelayFilter::put(Successor* successor) {
    if (property_.get() == nullptr) throw Bug("The convex delay stage has no property");
    SymbolicState* state = successor->state;
    bool holds = false;
    try {
        if (property_->evaluate(*state) != 0) {
            if (liveness::canDelay(*state)) {
                state->delay();
                // The answer is not needed: an empty cut leaves nothing, and checkInvariants then
                // answers false.
                property_->evaluate(*state);
            }
            holds = state->getSystem()->checkInvariants(*state);
        }
    } catch (...) {
        // The stage owns the state, so it is released before the error passes on.
        state->release();
        throw;
    }
    if (!holds) {
        state->release();
        return false;
    }
    return sink_->put(successor);
}
