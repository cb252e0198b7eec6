// BitStateTable: the bit table of bit-state hashing, and the bit of a zone.
//
// Representation: the table size exponent k (5 <= k <= 32) and one block of
// 2^(k-5) 32-bit words, null until allocate(); bit i is bit (i mod 32) of
// word (i div 32). The bit of a zone of a state is the top k bits of the
// zone's hash (zoneref_t::hashValue: the handle word of an empty zone, else
// base::hashBytes of the full bound matrix) seeded with the discrete hash of
// the state: base::hashBytes of the state-variable words, seeded with
// base::hashBytes of the location vector (one word per static process slot:
// the location indices SymbolicCSSState presents), seeded 0.
// Owner: the bit-state passed list and passed/waiting list, one table each.
#pragma once

#include <cstdint>
#include <memory>

namespace dbm {
class zoneref_t;
}
struct CSSState;

class BitStateTable {
public:
    static constexpr int32_t kDefaultExponent = 27;

    // The discrete hash of a presented state with variableWords state words.
    static uint32_t discreteHash(const CSSState& state, uint32_t variableWords);

    // Values 0 to 4 become 5; Bug for values outside 0 .. 32. True when k
    // changed, which frees the table (allocate makes the new one).
    bool setExponent(int32_t k);
    int32_t exponent() const { return k_; }
    // Makes the table with every bit clear when there is none; throws
    // std::bad_alloc when the block cannot be had.
    void allocate();
    void release() { words_.reset(); }
    bool allocated() const { return words_ != nullptr; }
    // Clears every bit (nothing without a table).
    void clearAll();
    uint64_t wordCount() const { return uint64_t(1) << (k_ - 5); }

    // Pre: the table is allocated (Bug otherwise).
    uint32_t indexOf(const dbm::zoneref_t& zone, uint32_t discreteHash) const;
    bool test(uint32_t index) const { return (words()[index >> 5] >> (index & 31)) & 1u; }
    void set(uint32_t index) { words()[index >> 5] |= 1u << (index & 31); }

private:
    uint32_t* words() const;

    int32_t k_ = kDefaultExponent;
    std::unique_ptr<uint32_t[]> words_;
};
