/*
 * Connects a clock variable to the state's clock valuation: every read and write goes through the
 * state at the stored index.
 */
#include "runtime/clock_variable.h"

#include "runtime/public_state.h"

#include <ostream>

ClockVariable::ClockVariable(VariableName name, int32_t index, double initialValue)
    : Variable(true, 0, 0, kMaxValue, std::move(name)), index_(index), initialValue_(initialValue) {}

double ClockVariable::getDoubleValue(PublicState& state) {
    double value = 0.0;
    state.getClockValue(index_, value);
    return value;
}

bool ClockVariable::setValue(PublicState& state, int32_t value) {
    // A negative integer cannot reset a clock, so the write is refused and the state is left
    // unchanged.
    if (value < 0) return false;
    state.resetClock(index_, value);
    return true;
}

bool ClockVariable::setDoubleValue(PublicState& state, double value) {
    state.setClockValue(index_, value);
    return true;
}

std::ostream& ClockVariable::writeDescriptor(std::ostream& out) const {
    return out << id_ << ":clock:" << index_ << ":" << getName();
}
