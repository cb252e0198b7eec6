// Integer variables that live in a state: a state variable at a position of
// the state-variable array and a meta variable at a position of the
// meta-variable array. Writes outside [min, max] are refused.
#pragma once

#include "runtime/variable.h"

class StateVariable : public Variable {
public:
    StateVariable(int32_t value, int32_t min, int32_t max, VariableName name, int32_t index);
    int32_t getValue(PublicState& state) override;
    bool setValue(PublicState& state, int32_t value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    int32_t getIndex() const { return index_; }
    // The System renumbers the words of dynamic instances, which follow the
    // static words, when a static word comes.
    void setIndex(int32_t index) { index_ = index; }

private:
    int32_t index_;
};

class StateMetaVariable : public Variable {
public:
    StateMetaVariable(int32_t value, int32_t min, int32_t max, VariableName name, int32_t index);
    int32_t getValue(PublicState& state) override;
    bool setValue(PublicState& state, int32_t value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    int32_t getIndex() const { return index_; }

private:
    int32_t index_;
};
