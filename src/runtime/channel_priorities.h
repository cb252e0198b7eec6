// The channel priority relation of a compiled system.
//
// A square bit matrix over the indices 0..n, n being the number of channels in
// the channel table when the relation is sized: index 0 is the default level,
// index c channel c. Bit (a, b) set means that a has priority over b. Each row
// is stored in whole 32-bit words (row stride = ceil((n + 1) / 32) words), so
// the transitive closure ORs whole rows and a priority test is one bit test.
//
// The compiler sets the relation declaration by declaration, closes the
// unmentioned channels onto the default level when a declaration mentions the
// default level, and finally checks it: transitive closure, consistency (no
// index above itself) and totality (every two indices on different levels are
// ordered).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ChannelPriorities {
public:
    ChannelPriorities() = default;
    // An empty relation over the default level and channels 1..channelCount.
    explicit ChannelPriorities(int32_t channelCount);

    // Number of indices, channel count + 1 (0 when never sized).
    int32_t getDimension() const { return dim_; }
    // Pre: 0 <= a, b < getDimension().
    bool outranks(int32_t a, int32_t b) const { return (rows_[row(a) + (b >> 5)] >> (b & 31)) & 1u; }
    // Whether the last successful check found a total order.
    bool isTotal() const { return total_; }

    // Sets (h, l) for every h of higher and every l of lower.
    void setChannelPriority(const std::vector<int32_t>& higher, const std::vector<int32_t>& lower);
    // Gives every channel that mentioned does not mark the relations of the
    // default level: for every mentioned channel m > 0 and unmentioned u > 0,
    // (m, u) := (m, 0) and (u, m) := (0, m). Nothing happens below two indices.
    void closePriorities(const std::vector<bool>& mentioned);
    // Closes the relation transitively; answers false with message set to
    // "$Inconsistent_priorities_for_channels a $and b" for the first pair above
    // each other (the relation keeps its closure); otherwise records whether
    // the order is total and answers true.
    bool checkPriorities(std::string& message);

private:
    size_t row(int32_t a) const { return static_cast<size_t>(a) * stride_; }
    void set(int32_t a, int32_t b) { rows_[row(a) + (b >> 5)] |= 1u << (b & 31); }
    void assign(int32_t a, int32_t b, bool value);
    void closeTransitively();
    bool findInconsistency(std::string& message) const;
    bool isTotalOrder() const;

    int32_t dim_ = 0;
    size_t stride_ = 0;
    std::vector<uint32_t> rows_;
    bool total_ = false;
};
