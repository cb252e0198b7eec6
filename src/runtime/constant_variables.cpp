/*
 * Variables for integer and real constants whose value is held in the object. Writes through a
 * state go to neverSet; only setInitialValue or setInitialDoubleValue replace the value.
 */
#include "runtime/constant_variables.h"

#include <ostream>

ConstantVariable::ConstantVariable(int32_t value, bool dynamic)
    : Variable(!dynamic, value, value, value, std::string()) {}

bool ConstantVariable::setDoubleValue(PublicState&, double) { neverSet(); }

std::ostream& ConstantVariable::writeDescriptor(std::ostream& out) const { return out << id_ << ":const:" << value_; }

bool ConstantVariable::setInitialValue(PublicState&, int32_t value) {
    // min and max follow the value, so the range stays a single point.
    value_ = min_ = max_ = value;
    return true;
}

ConstantFPVariable::ConstantFPVariable(double value) : Variable(true, 0, 0, 0, std::string()), fpValue_(value) {}

bool ConstantFPVariable::setDoubleValue(PublicState&, double) { neverSet(); }

std::ostream& ConstantFPVariable::writeDescriptor(std::ostream& out) const {
    return out << id_ << ":const:" << fpValue_;
}

bool ConstantFPVariable::setInitialDoubleValue(PublicState&, double value) {
    fpValue_ = value;
    return true;
}
