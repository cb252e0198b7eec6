// Booleans packed 32 to a word: one bit (mask) of one word of the
// state-variable array, or of the meta-variable array. A non-zero write sets
// the bit, zero clears it; there is no range check.
#pragma once

#include "runtime/variable.h"

class StateBitVariable : public Variable {
public:
    // bit is taken modulo 32; initial is the initial value (0 or 1).
    StateBitVariable(VariableName name, int32_t bit, int32_t initial, int32_t word);
    int32_t getValue(PublicState& state) override;
    bool setValue(PublicState& state, int32_t value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    uint32_t getMask() const { return mask_; }
    int32_t getWord() const { return word_; }

private:
    uint32_t mask_;
    int32_t word_;
};

class StateMetaBitVariable : public Variable {
public:
    StateMetaBitVariable(VariableName name, int32_t bit, int32_t initial, int32_t word);
    int32_t getValue(PublicState& state) override;
    bool setValue(PublicState& state, int32_t value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    uint32_t getMask() const { return mask_; }
    int32_t getWord() const { return word_; }

private:
    uint32_t mask_;
    int32_t word_;
};
