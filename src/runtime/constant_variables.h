// Constants as variables: an integer constant (the value lives in the object;
// a constant of a dynamic template is not constant, since each instance gives
// it its own value) and a real constant (read with getDoubleValue; its integer
// value is 0). Neither can be written through a state.
#pragma once

#include "runtime/variable.h"

class ConstantVariable : public Variable {
public:
    ConstantVariable(int32_t value, bool dynamic);
    bool setDoubleValue(PublicState& state, double value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    // Sets value, min and max; the state is not used.
    bool setInitialValue(PublicState& state, int32_t value) override;
};

class ConstantFPVariable : public Variable {
public:
    explicit ConstantFPVariable(double value);
    double getDoubleValue(PublicState&) override { return fpValue_; }
    bool setDoubleValue(PublicState& state, double value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    bool setInitialDoubleValue(PublicState& state, double value) override;

private:
    double fpValue_;
};
