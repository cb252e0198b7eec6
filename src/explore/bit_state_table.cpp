/*
 * Computes the hashes that pick a zone's bit and manages the bit block, which stays null until
 * allocate and is freed by any change of exponent.
 */
#include "explore/bit_state_table.h"

#include "base/hash.h"
#include "dbm/zoneref.h"
#include "explore/css_state.h"
#include "runtime/runtime_errors.h"

#include <algorithm>
#include <string>

uint32_t BitStateTable::discreteHash(const CSSState& state, uint32_t variableWords) {
    // Each location and each variable is one 4-byte word.
    const uint32_t locations = base::hashBytes(state.locations, state.locationCount * 4, 0);
    return base::hashBytes(state.variables, variableWords * 4, locations);
}

bool BitStateTable::setExponent(int32_t k) {
    if (k < 0 || k > 32) throw Bug("Bit-state table size exponent out of range: " + std::to_string(k));
    // Values 0 to 4 become 5 because the table has 2^(k-5) 32-bit words.
    k = std::max(k, 5);
    // An unchanged exponent keeps the existing table and its bits.
    if (k == k_) return false;
    words_.reset();
    k_ = k;
    return true;
}

void BitStateTable::allocate() {
    if (words_) return;
    // Value-initialisation makes every bit clear.
    words_.reset(new uint32_t[wordCount()]());
}

void BitStateTable::clearAll() {
    if (words_) std::fill(words_.get(), words_.get() + wordCount(), 0u);
}

uint32_t* BitStateTable::words() const {
    if (!words_) throw Bug("Bit-state table used before initialise");
    return words_.get();
}

uint32_t BitStateTable::indexOf(const dbm::zoneref_t& zone, uint32_t discreteHash) const {
    const uint32_t h = zone.hashValue(discreteHash);
    // The index is the top k hash bits. With k = 27 the hash is shifted right by 5, giving indices
    // 0 to 2^27 - 1.
    return k_ == 32 ? h : h >> (32 - k_);
}
