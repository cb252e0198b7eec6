/*
 * Builds and checks the priority bit matrix: rows are filled by setChannelPriority and
 * closePriorities, then checkPriorities closes the relation transitively, rejects any index that
 * ends up above itself, and records totality. Every accessor addresses bit (a, b) as word b >> 5,
 * bit b & 31 of row a's stride words.
 */
#include "runtime/channel_priorities.h"

#include <cassert>

// Example: 40 channels give dim 41 and a stride of (41 + 31) / 32 = 2 words, 82 zero words in all.
ChannelPriorities::ChannelPriorities(int32_t channelCount)
    : dim_(channelCount + 1),
      stride_((static_cast<size_t>(channelCount) + 1 + 31) / 32),
      rows_(static_cast<size_t>(dim_) * stride_, 0u) {
    assert(channelCount >= 0);
}

void ChannelPriorities::assign(int32_t a, int32_t b, bool value) {
    uint32_t& word = rows_[row(a) + (b >> 5)];
    const uint32_t bit = 1u << (b & 31);
    word = value ? (word | bit) : (word & ~bit);
}

void ChannelPriorities::setChannelPriority(const std::vector<int32_t>& higher, const std::vector<int32_t>& lower) {
    for (int32_t h : higher) {
        assert(h >= 0 && h < dim_);
        for (int32_t l : lower) {
            assert(l >= 0 && l < dim_);
            set(h, l);
        }
    }
}

void ChannelPriorities::closePriorities(const std::vector<bool>& mentioned) {
    if (dim_ < 2) return;
    auto isMentioned = [&](int32_t c) { return static_cast<size_t>(c) < mentioned.size() && mentioned[c]; };
    for (int32_t i = 1; i < dim_; ++i) {
        if (!isMentioned(i)) continue;
        for (int32_t j = 1; j < dim_; ++j) {
            if (isMentioned(j)) continue;
            // Both directions are overwritten, so a pair already set between a mentioned and an
            // unmentioned channel takes the default level's bits instead.
            assign(i, j, outranks(i, 0));
            assign(j, i, outranks(0, i));
        }
    }
}

// Warshall's closure, k outermost: row i absorbs row k whenever (i, k) is set.
void ChannelPriorities::closeTransitively() {
    for (int32_t k = 0; k < dim_; ++k) {
        const uint32_t* rowK = &rows_[row(k)];
        for (int32_t i = 0; i < dim_; ++i) {
            // ORing row k into row i gives i everything below k, one word at a time.
            if (!outranks(i, k)) continue;
            uint32_t* rowI = &rows_[row(i)];
            for (size_t w = 0; w < stride_; ++w) rowI[w] |= rowK[w];
        }
    }
}

bool ChannelPriorities::findInconsistency(std::string& message) const {
    for (int32_t a = 0; a < dim_; ++a) {
        for (int32_t b = 0; b < dim_; ++b) {
            // a equal to b is included: after closing 1 over 2 over 1, the first pair found is
            // channel 1 with itself.
            if (outranks(a, b) && outranks(b, a)) {
                message = "$Inconsistent_priorities_for_channels " + std::to_string(a) + " $and " + std::to_string(b);
                return true;
            }
        }
    }
    return false;
}

// Numbers the levels: index i joins the level of index k when it shares the
// level of k - 1 and is related to k - 1; the order is total when every two
// indices of different levels are related in some direction.
bool ChannelPriorities::isTotalOrder() const {
    std::vector<int32_t> level(dim_, 0);
    for (int32_t k = 1; k < dim_; ++k) {
        // Example: with 0 over 1, 1 over 2 and 0 over 2, k = 1 puts 1 and 2 on level 1, k = 2
        // moves 2 to level 2; all pairs are related, so the order is total.
        for (int32_t i = k; i < dim_; ++i) {
            if (level[i] == level[k - 1] && (outranks(k - 1, i) || outranks(i, k - 1))) level[i] = k;
        }
    }
    for (int32_t a = 0; a < dim_; ++a) {
        for (int32_t b = a + 1; b < dim_; ++b) {
            if (level[a] != level[b] && !outranks(a, b) && !outranks(b, a)) return false;
        }
    }
    return true;
}

bool ChannelPriorities::checkPriorities(std::string& message) {
    // Closure must come first: a cycle through several channels shows as a mutual pair only once
    // the relation is closed.
    closeTransitively();
    // On failure total_ keeps its earlier value.
    if (findInconsistency(message)) return false;
    total_ = isTotalOrder();
    return true;
}
