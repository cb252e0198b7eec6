/*
 * Reads and writes single bits of the state's variable words: StateBitVariable uses the array from
 * getMutableVariables and StateMetaBitVariable the one from getMetaVariables, both through the
 * shared readBit and writeBit helpers with the word index and a mask fixed at construction. Reads
 * answer 0 or 1, and setValue always answers true.
 */
#include "runtime/bit_variables.h"

#include "runtime/public_state.h"

#include <ostream>

namespace {

// Only the low five bits count: bit 33 gives mask 1u << 1 = 2, the same as bit 1.
uint32_t maskOf(int32_t bit) { return 1u << (static_cast<uint32_t>(bit) & 31u); }

int32_t readBit(const int32_t* words, int32_t word, uint32_t mask) {
    return (static_cast<uint32_t>(words[word]) & mask) != 0 ? 1 : 0;
}

void writeBit(int32_t* words, int32_t word, uint32_t mask, int32_t value) {
    // The word is handled as unsigned so that setting or clearing bit 31 works like any other bit.
    auto w = static_cast<uint32_t>(words[word]);
    w = value != 0 ? (w | mask) : (w & ~mask);
    words[word] = static_cast<int32_t>(w);
}

std::ostream& describe(std::ostream& out, int32_t id, const char* kind, int32_t value, int32_t word,
                       const std::string& name) {
    // The kind tag carries its own colons, so the output is id, kind, then 0, 1, the value, the
    // word index and the name, each after a colon.
    return out << id << kind << 0 << ":" << 1 << ":" << value << ":" << word << ":" << name;
}

}  // namespace

StateBitVariable::StateBitVariable(VariableName name, int32_t bit, int32_t initial, int32_t word)
    : Variable(false, initial, 0, 1, std::move(name)), mask_(maskOf(bit)), word_(word) {}

int32_t StateBitVariable::getValue(PublicState& state) { return readBit(state.getMutableVariables(), word_, mask_); }

bool StateBitVariable::setValue(PublicState& state, int32_t value) {
    writeBit(state.getMutableVariables(), word_, mask_, value);
    return true;
}

std::ostream& StateBitVariable::writeDescriptor(std::ostream& out) const {
    return describe(out, id_, ":var:", value_, word_, getName());
}

StateMetaBitVariable::StateMetaBitVariable(VariableName name, int32_t bit, int32_t initial, int32_t word)
    : Variable(false, initial, 0, 1, std::move(name)), mask_(maskOf(bit)), word_(word) {}

int32_t StateMetaBitVariable::getValue(PublicState& state) { return readBit(state.getMetaVariables(), word_, mask_); }

bool StateMetaBitVariable::setValue(PublicState& state, int32_t value) {
    writeBit(state.getMetaVariables(), word_, mask_, value);
    return true;
}

std::ostream& StateMetaBitVariable::writeDescriptor(std::ostream& out) const {
    return describe(out, id_, ":meta:", value_, word_, getName());
}
