// Variables whose value lives in the variable object itself, shared by every
// state: an integer with a range check (its current value starts at min) and a
// double (its current value starts at the given value).
#pragma once

#include "runtime/variable.h"

class SystemMetaVariable : public Variable {
public:
    SystemMetaVariable(int32_t value, int32_t min, int32_t max, VariableName name);
    int32_t getValue(PublicState&) override { return current_; }
    bool setValue(PublicState& state, int32_t value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;

private:
    int32_t current_;
};

class SystemMetaFPVariable : public Variable {
public:
    SystemMetaFPVariable(double value, VariableName name);
    int32_t getValue(PublicState& state) override;
    double getDoubleValue(PublicState&) override { return current_; }
    bool setValue(PublicState& state, int32_t value) override;
    bool setDoubleValue(PublicState& state, double value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;

private:
    double current_;
};
