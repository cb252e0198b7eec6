// The per-channel edge lists a transition filter fills while it scans one
// state: the data-enabled senders and receivers of every channel.
//
// Representation: one Edge* array cut into 2n segments (n the channel count):
// the send segments of channels 0..n-1 (channel index = channel number - 1),
// then the receive segments in the same order. begin_[k] is where segment k
// starts and begin_[k + 1] its limit; end_[k] is one past its last entry.
// Invariant: begin_[k] <= end_[k] <= begin_[k + 1].
//
// The capacities are chosen from the largest number of edges every process
// can offer on a channel (layout), so the appends of a scan normally never
// grow anything. An append beyond a segment's limit (a process slot the
// capacities did not foresee, such as a spawned instance) grows that segment,
// keeping what was collected: bounds are always checked, and the rare growth
// is the only allocation after layout. Owned by one transition filter.
#pragma once

#include "runtime/edge.h"

#include <cstdint>
#include <span>
#include <vector>

class SyncEdgeBuffers {
public:
    // Segments of the given capacities (both vectors of the channel count),
    // all empty.
    void layout(const std::vector<uint32_t>& sendCapacity, const std::vector<uint32_t>& receiveCapacity);
    // Empties every segment; keeps the capacities.
    void clear() { end_.assign(begin_.begin(), begin_.end() - 1); }

    uint32_t getChannelCount() const { return channels_; }
    // Pre: 0 <= channel < the channel count.
    void addSender(int32_t channel, Edge* edge) { append(static_cast<uint32_t>(channel), edge); }
    void addReceiver(int32_t channel, Edge* edge) { append(channels_ + static_cast<uint32_t>(channel), edge); }
    std::span<Edge* const> senders(int32_t channel) const { return segment(static_cast<uint32_t>(channel)); }
    std::span<Edge* const> receivers(int32_t channel) const {
        return segment(channels_ + static_cast<uint32_t>(channel));
    }
    // Room of a segment (for the tests of the sizing).
    uint32_t sendCapacity(int32_t channel) const { return capacity(static_cast<uint32_t>(channel)); }
    uint32_t receiveCapacity(int32_t channel) const { return capacity(channels_ + static_cast<uint32_t>(channel)); }

private:
    void append(uint32_t k, Edge* edge) {
        if (end_[k] == begin_[k + 1]) grow(k);
        storage_[end_[k]++] = edge;
    }
    std::span<Edge* const> segment(uint32_t k) const {
        return {storage_.data() + begin_[k], storage_.data() + end_[k]};
    }
    uint32_t capacity(uint32_t k) const { return begin_[k + 1] - begin_[k]; }
    // Doubles segment k's room (at least 4 more), keeping every entry.
    void grow(uint32_t k);

    uint32_t channels_ = 0;
    std::vector<Edge*> storage_;
    std::vector<uint32_t> begin_{0};
    std::vector<uint32_t> end_;
};
