// The interval of delays of a concrete state; see concrete_guard_collector.h.
#include "server/concrete_guard_collector.h"

#include "runtime/concrete_state.h"

namespace server {

// Reads the clock's current value from the wrapped state; both ends of the delay interval are
// measured from these values.
double GuardCollector::valueOf(int32_t clock) {
    double value = 0.0;
    wrapped_->getClockValue(clock, value);
    return value;
}

bool GuardCollector::narrow(int32_t i, int32_t j, double bound, bool strict) {
    // Row 0 is the reference clock, so the constraint is a lower bound on x_j. It never fails,
    // because a long enough delay always reaches it. Example: x_j = 2 and x_j >= 5 (bound -5) give
    // t = 3, so the lower end rises to at least 3.
    if (i == 0) {
        // -x_j below bound: x_j must grow to -bound.
        const double t = -bound - valueOf(j);
        if (t > lower) {
            lower = t;
            lowerStrict = strict;
        } else if (t == lower && strict) {
            // When the end is equal, strictness wins, because the same end excluded by one
            // constraint stays excluded.
            lowerStrict = true;
        }
        return true;
    }
    // Both clocks grow at rate 1, so a difference never changes with delay and an upper bound only
    // gets worse. Either must therefore hold now.
    const double now = valueOf(i) - valueOf(j);
    if (strict ? now >= bound : now > bound + ConcreteState::kTolerance) return false;
    // A constraint between two clocks puts no limit on the delay.
    if (j != 0) return true;
    // Example: x_i = 3 with x_i <= 5 limits the delay to 2.
    double t = bound - valueOf(i);
    if (t < 0.0) t = 0.0;  // a weak bound met within the tolerance
    if (t < upper) {
        upper = t;
        upperStrict = strict;
    } else if (t == upper && strict) {
        upperStrict = true;
    }
    return true;
}

// Constraints are applied in order and only narrow the interval, so the collector accumulates
// across calls. The loop stops at the first constraint that can never hold.
bool GuardCollector::constrain(const dbm::DiffConstraint* constraints, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        const dbm::DiffConstraint& c = constraints[k];
        // The encoded bound is split into its constant and its strictness.
        const auto bound = static_cast<double>(dbm::constantOf(c.bound));
        if (!narrow(static_cast<int32_t>(c.i), static_cast<int32_t>(c.j), bound, dbm::isStrict(c.bound))) {
            return false;
        }
    }
    return nonEmpty();
}

// Narrows the interval by one constraint and then reports whether any delay is left.
bool GuardCollector::satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) {
    return narrow(i, j, bound, strict) && nonEmpty();
}

}  // namespace server
