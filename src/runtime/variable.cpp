/*
 * Default behaviour of compiled variables: the value is the stored one, and writes throw a Bug.
 * The double, add and initial writes all go through setValue, so a subclass that overrides
 * setValue covers them all.
 */
#include "runtime/variable.h"

#include "runtime/int_arithmetic.h"
#include "runtime/runtime_errors.h"

#include <ostream>

Variable::Variable(bool constant, int32_t value, int32_t min, int32_t max, VariableName name)
    : name_(std::move(name)), value_(value), min_(min), max_(max), constant_(constant) {
    trivial = true;
    convex = true;
}

void Variable::neverSet() { throw Bug("Variable::setValue() should never be called."); }

int32_t Variable::getValue(PublicState&) { return value_; }

double Variable::getDoubleValue(PublicState& state) { return getValue(state); }

bool Variable::setValue(PublicState&, int32_t) { neverSet(); }

bool Variable::setDoubleValue(PublicState& state, double value) {
    // A double outside the 32-bit range yields no value, so false is returned without calling
    // setValue; 3.7 is written as 3.
    const std::optional<int32_t> v = truncateToInt32(value);
    return v.has_value() && setValue(state, *v);
}

bool Variable::addValue(PublicState& state, int32_t delta) {
    // Because the sum wraps, INT32_MAX plus 1 asks setValue for INT32_MIN.
    return setValue(state, wrappingAdd(getValue(state), delta));
}

std::ostream& Variable::writeDescriptor(std::ostream& out) const { return out << id_ << ":unknown\n"; }

bool Variable::setInitialValue(PublicState& state, int32_t value) { return setValue(state, value); }

bool Variable::setInitialDoubleValue(PublicState& state, double value) { return setDoubleValue(state, value); }

std::ostream& operator<<(std::ostream& out, const Variable& variable) { return variable.writeDescriptor(out); }
