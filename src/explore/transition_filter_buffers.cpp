/*
 * Lays out and maintains the segmented edge lists of one transition filter. layout fixes the
 * capacities, and an append into a full segment grows it while keeping the entries already
 * collected.
 */
#include "explore/transition_filter_buffers.h"

#include <algorithm>
#include <cassert>

void SyncEdgeBuffers::layout(const std::vector<uint32_t>& sendCapacity, const std::vector<uint32_t>& receiveCapacity) {
    assert(sendCapacity.size() == receiveCapacity.size());
    channels_ = static_cast<uint32_t>(sendCapacity.size());
    begin_.assign(2 * static_cast<size_t>(channels_) + 1, 0);
    // Prefix sums: send capacities 2, 1 and receive capacities 0, 3 give begin_ = 0, 2, 3, 3, 6
    // and six storage entries.
    for (uint32_t c = 0; c < channels_; ++c) begin_[c + 1] = begin_[c] + sendCapacity[c];
    for (uint32_t c = 0; c < channels_; ++c) begin_[channels_ + c + 1] = begin_[channels_ + c] + receiveCapacity[c];
    storage_.assign(begin_.back(), nullptr);
    clear();
}

void SyncEdgeBuffers::grow(uint32_t k) {
    const uint32_t segments = 2 * channels_;
    assert(k < segments);
    std::vector<uint32_t> begin(begin_.size(), 0);
    for (uint32_t i = 0; i < segments; ++i) {
        // A room of 0 grows to 4, 3 to 7 and 10 to 20; the other segments keep their room.
        const uint32_t room = i == k ? std::max(2 * capacity(i), capacity(i) + 4) : capacity(i);
        begin[i + 1] = begin[i] + room;
    }
    std::vector<Edge*> storage(begin.back(), nullptr);
    for (uint32_t i = 0; i < segments; ++i) {
        std::copy(storage_.begin() + begin_[i], storage_.begin() + end_[i], storage.begin() + begin[i]);
        end_[i] = begin[i] + (end_[i] - begin_[i]);
    }
    begin_.swap(begin);
    storage_.swap(storage);
}
