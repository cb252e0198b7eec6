// A clock as a variable. As an expression it is constant and evaluates to its
// index in the clock valuation, so clock-index expressions of constraints are
// clock variables or expressions over them. Writes go to the state's clocks:
// an integer write resets the clock (refused when negative), a real write sets
// its value.
#pragma once

#include "runtime/variable.h"

class ClockVariable : public Variable {
public:
    static constexpr int32_t kMaxValue = 1073741823;

    ClockVariable(VariableName name, int32_t index, double initialValue);
    int32_t getValue(PublicState&) override { return index_; }
    double getDoubleValue(PublicState& state) override;
    bool setValue(PublicState& state, int32_t value) override;
    bool setDoubleValue(PublicState& state, double value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;

    int32_t getIndex() const { return index_; }
    // The System renumbers the clocks of dynamic processes, which follow the
    // ordinary clocks, when an ordinary clock comes or goes.
    void setIndex(int32_t index) { index_ = index; }
    double getInitialDoubleValue() const { return initialValue_; }

private:
    int32_t index_;
    double initialValue_;
};
