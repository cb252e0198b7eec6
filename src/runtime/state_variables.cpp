/*
 * Reads and writes integer variables at a fixed index of the state's state-variable or
 * meta-variable array, and writes their colon-separated descriptors.
 */
#include "runtime/state_variables.h"

#include "runtime/public_state.h"

#include <ostream>

StateVariable::StateVariable(int32_t value, int32_t min, int32_t max, VariableName name, int32_t index)
    : Variable(false, value, min, max, std::move(name)), index_(index) {}

int32_t StateVariable::getValue(PublicState& state) { return state.getVariables()[index_]; }

bool StateVariable::setValue(PublicState& state, int32_t value) {
    // An out-of-range value leaves the state unchanged and answers false: with range [0, 5],
    // setting 6 fails.
    if (!inRange(value)) return false;
    state.getMutableVariables()[index_] = value;
    return true;
}

std::ostream& StateVariable::writeDescriptor(std::ostream& out) const {
    // Fields in order: id, kind, min, max, value, index, name; the kind is 'var' here and 'meta'
    // for meta variables.
    return out << id_ << ":var:" << min_ << ":" << max_ << ":" << value_ << ":" << index_ << ":" << getName();
}

StateMetaVariable::StateMetaVariable(int32_t value, int32_t min, int32_t max, VariableName name, int32_t index)
    : Variable(false, value, min, max, std::move(name)), index_(index) {}

int32_t StateMetaVariable::getValue(PublicState& state) { return state.getMetaVariables()[index_]; }

bool StateMetaVariable::setValue(PublicState& state, int32_t value) {
    if (!inRange(value)) return false;
    state.getMetaVariables()[index_] = value;
    return true;
}

std::ostream& StateMetaVariable::writeDescriptor(std::ostream& out) const {
    return out << id_ << ":meta:" << min_ << ":" << max_ << ":" << value_ << ":" << index_ << ":" << getName();
}
