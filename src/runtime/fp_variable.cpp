/*
 * Reads and writes entry index_ of the state's float array; setIndex can move that position.
 */
#include "runtime/fp_variable.h"

#include "runtime/int_arithmetic.h"
#include "runtime/public_state.h"

#include <ostream>

FPVariable::FPVariable(double initialValue, VariableName name, int32_t index)
    : Variable(false, 0, 0, 0, std::move(name)), index_(index), initialValue_(initialValue) {}

// Truncates toward zero: 3.9 reads as 3, -3.9 as -3, NaN or 3e9 as INT32_MIN.
int32_t FPVariable::getValue(PublicState& state) { return truncateOrMin(state.getFloats()[index_]); }

double FPVariable::getDoubleValue(PublicState& state) { return state.getFloats()[index_]; }

bool FPVariable::setValue(PublicState& state, int32_t value) {
    // An int32_t converts to double exactly; writes never fail.
    state.getMutableFloats()[index_] = value;
    return true;
}

bool FPVariable::setDoubleValue(PublicState& state, double value) {
    state.getMutableFloats()[index_] = value;
    return true;
}

std::ostream& FPVariable::writeDescriptor(std::ostream& out) const {
    return out << id_ << ":fpvar:" << initialValue_ << ":" << index_ << ":" << getName();
}
