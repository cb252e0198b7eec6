// The channels on which the edges leaving a location synchronise.
//
// Two bit vectors of equal length, one bit per channel of the channel table in
// 32-bit words: the receive set, then the send set; bit c - 1 stands for
// channel c. A synchronisation is a signed channel number: s > 0 sends on
// channel s (send bit s - 1), s < 0 receives on channel -s (receive bit -s - 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ChannelSets {
public:
    ChannelSets() = default;
    // Empty sets for channels 1..channelCount.
    explicit ChannelSets(int32_t channelCount);

    // Pre: 1 <= channel <= the channel count.
    void setReceive(int32_t channel) { setBit(receive_, channel - 1); }
    void setSend(int32_t channel) { setBit(send_, channel - 1); }
    // Sets the bit of a signed synchronisation number; 0 sets nothing.
    void add(int32_t sync);
    bool any() const;
    // Whether this set's receive vector meets other's send vector, or this
    // set's send vector meets other's receive vector.
    bool complements(const ChannelSets& other) const;

    bool hasReceive(int32_t channel) const { return testBit(receive_, channel - 1); }
    bool hasSend(int32_t channel) const { return testBit(send_, channel - 1); }
    size_t getWordCount() const { return receive_.size(); }

private:
    static void setBit(std::vector<uint32_t>& words, int32_t bit);
    static bool testBit(const std::vector<uint32_t>& words, int32_t bit);
    static bool meet(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

    std::vector<uint32_t> receive_;
    std::vector<uint32_t> send_;
};
