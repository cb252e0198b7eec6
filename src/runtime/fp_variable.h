// A double variable at a position of the state's float array. Its integer
// value is the double truncated toward zero (the least 32-bit integer when the
// double is no 32-bit integer); writes are not range checked.
#pragma once

#include "runtime/variable.h"

class FPVariable : public Variable {
public:
    FPVariable(double initialValue, VariableName name, int32_t index);
    int32_t getValue(PublicState& state) override;
    double getDoubleValue(PublicState& state) override;
    bool setValue(PublicState& state, int32_t value) override;
    bool setDoubleValue(PublicState& state, double value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    int32_t getIndex() const { return index_; }
    // The System renumbers the floats of dynamic instances, which follow the
    // static floats, when a static float comes.
    void setIndex(int32_t index) { index_ = index; }
    double getInitialDoubleValue() const { return initialValue_; }

private:
    int32_t index_;
    double initialValue_;
};
