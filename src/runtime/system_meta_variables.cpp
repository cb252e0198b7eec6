/*
 * Both variables keep their current value in the object, so every state sees the same value and
 * the state argument goes unused. The integer variable refuses writes outside [min, max], and the
 * double variable accepts every write.
 */
#include "runtime/system_meta_variables.h"

#include "runtime/int_arithmetic.h"

#include <ostream>

// The current value starts at min, while value stays what getInitialValue reports.
SystemMetaVariable::SystemMetaVariable(int32_t value, int32_t min, int32_t max, VariableName name)
    : Variable(false, value, min, max, std::move(name)), current_(min) {}

bool SystemMetaVariable::setValue(PublicState&, int32_t value) {
    if (!inRange(value)) return false;
    current_ = value;
    return true;
}

std::ostream& SystemMetaVariable::writeDescriptor(std::ostream& out) const {
    return out << id_ << ":sys_meta:" << min_ << ":" << max_ << ":" << getName();
}

SystemMetaFPVariable::SystemMetaFPVariable(double value, VariableName name)
    : Variable(false, 0, 0, 0, std::move(name)), current_(value) {}

int32_t SystemMetaFPVariable::getValue(PublicState&) { return truncateOrMin(current_); }

bool SystemMetaFPVariable::setValue(PublicState&, int32_t value) {
    // An integer write is stored in the double without a range check.
    current_ = value;
    return true;
}

bool SystemMetaFPVariable::setDoubleValue(PublicState&, double value) {
    current_ = value;
    return true;
}

std::ostream& SystemMetaFPVariable::writeDescriptor(std::ostream& out) const {
    return out << id_ << ":sys_meta_fpvar:" << current_ << ":" << getName();
}
