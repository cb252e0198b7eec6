/*
 * Keeps receive and send channel sets as bit words sized for the channel count. add turns a signed
 * synchronisation into one of the two bits, and complements looks word by word for a channel that
 * one set sends on and the other receives on.
 */
#include "runtime/channel_sets.h"

#include <algorithm>
#include <cassert>

// Example: 33 channels need (33 + 31) / 32 = 2 words per vector.
ChannelSets::ChannelSets(int32_t channelCount)
    : receive_((static_cast<size_t>(channelCount) + 31) / 32, 0u),
      send_((static_cast<size_t>(channelCount) + 31) / 32, 0u) {}

void ChannelSets::setBit(std::vector<uint32_t>& words, int32_t bit) {
    assert(bit >= 0 && static_cast<size_t>(bit >> 5) < words.size());
    words[bit >> 5] |= 1u << (bit & 31);
}

bool ChannelSets::testBit(const std::vector<uint32_t>& words, int32_t bit) {
    // Out-of-range bits, from channel 0, negative channels or channels past the vector, answer
    // false without reading.
    return bit >= 0 && static_cast<size_t>(bit >> 5) < words.size() && ((words[bit >> 5] >> (bit & 31)) & 1u);
}

void ChannelSets::add(int32_t sync) {
    if (sync > 0) setSend(sync);
    if (sync < 0) setReceive(-sync);
}

bool ChannelSets::any() const {
    auto nonZero = [](uint32_t w) { return w != 0; };
    return std::any_of(receive_.begin(), receive_.end(), nonZero) || std::any_of(send_.begin(), send_.end(), nonZero);
}

bool ChannelSets::meet(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    // Vectors of different lengths are compared only over their common words.
    const size_t n = std::min(a.size(), b.size());
    for (size_t w = 0; w < n; ++w) {
        if ((a[w] & b[w]) != 0) return true;
    }
    return false;
}

bool ChannelSets::complements(const ChannelSets& other) const {
    return meet(receive_, other.send_) || meet(send_, other.receive_);
}
