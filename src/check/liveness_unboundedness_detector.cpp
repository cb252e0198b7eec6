/*
 * Sends the pair (tag, tag) to the next sink for each successor whose state can delay and has an
 * unbounded zone; the successor itself is not forwarded, and put always answers true.
 */
#include "check/liveness_unboundedness_detector.h"

#include "check/liveness_time.h"
#include "pipeline/property_values.h"
#include "runtime/symbolic_state.h"

void UnboundednessDetector::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kSystem) system_ = SystemRef(pipeline::read<pipeline::keys::kSystem>(value));
}

bool UnboundednessDetector::isUnbounded(SymbolicState& state) {
    if (!liveness::canDelay(state)) return false;
    // A dimension of at most 1 means only the reference clock, so any non-empty zone counts.
    if (state.zone.getDimension() <= 1) return !state.zone.isEmpty();
    return state.zone.hasUnboundedZone();
}

bool UnboundednessDetector::put(Successor* successor) {
    SymbolicState* state = successor->state;
    if (isUnbounded(*state)) {
        std::pair<int, int> witness(state->tag, state->tag);
        sink_->put(&witness);
    }
    return true;
}
