/*
 * Restricts a state to a non-convex p, delaying it zone by zone. put drops a state failing p,
 * leaves a state that cannot delay undelayed, and otherwise keeps only what delayWhileHolding
 * returns. The invariants then restrict the rest. A dropped state is released, also when
 * evaluation throws.
 */
#include "check/liveness_restricted_delay_filter.h"

#include "check/liveness_time.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

void RestrictedDelayFilter::setProperty(const char* key, void* value) {
    if (key != pipeline::keys::kExpression) return;
    property_ = ExpressionRef(pipeline::read<pipeline::keys::kExpression>(value));
    // The negation is made once per property. A null p leaves both null, so put throws.
    negation_ = property_.get() != nullptr ? property_->negate() : ExpressionRef();
}

bool RestrictedDelayFilter::put(Successor* successor) {
    if (property_.get() == nullptr || negation_.get() == nullptr) {
        throw Bug("The restricted delay stage has no property");
    }
    SymbolicState* state = successor->state;
    bool holds = false;
    try {
        // Evaluation cuts the zone to p first, so the delay starts from the part that holds p. The
        // conditions are tested in this order and stop at the first that fails.
        holds = property_->evaluate(*state) != 0 && (!liveness::canDelay(*state) || delayWhileHolding(*state)) &&
                state->getSystem()->checkInvariants(*state);
    } catch (...) {
        state->release();
        throw;
    }
    if (!holds) {
        state->release();
        return false;
    }
    return sink_->put(successor);
}

bool RestrictedDelayFilter::delayWhileHolding(SymbolicState& state) {
    state.delay();
    // Copied because state.zone is reused as scratch for each zone.
    const dbm::fed_t delayed = state.zone;
    dbm::fed_t kept(delayed.getDimension());
    for (const dbm::zoneref_t& z : delayed) {
        state.zone.assignZone(z);
        // A zone where p holds nowhere contributes nothing.
        if (property_->evaluate(state) == 0) continue;
        // Evaluation has just cut the zone to p, so part is this zone's p-part.
        dbm::fed_t part = state.zone;
        state.zone.assignZone(z);
        // Evaluation cuts the zone to the valuations failing p. Their future is removed from part,
        // since those valuations were reached only after p failed.
        if (negation_->evaluate(state) != 0) {
            // Time moves as in the state's own delay: a stopped clock stays still.
            liveness::toFutureIn(state, state.zone);
            part.subtractAll(state.zone);
        }
        kept.addAll(part);
    }
    // The kept parts of all zones together replace the delayed zone.
    state.zone = kept;
    return !kept.isEmpty();
}
