// Closed ranges of 32-bit integers for the compiler's range analysis.
//
// An interval is the pair (lower, upper) and holds every v with
// lower <= v <= upper; it is void when upper < lower. The default value is
// (INT32_MAX, INT32_MIN), the neutral element of the hull. Sizes are
// computed in 64 bits: the full 32-bit range holds 2^32 values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace VESK {

struct interval_t {
    int32_t lower = std::numeric_limits<int32_t>::max();
    int32_t upper = std::numeric_limits<int32_t>::min();

    constexpr interval_t() = default;
    constexpr explicit interval_t(int32_t value) : lower(value), upper(value) {}
    constexpr interval_t(int32_t low, int32_t high) : lower(low), upper(high) {}

    constexpr bool operator==(const interval_t&) const = default;

    // Intersection; void when the two do not meet.
    constexpr interval_t operator&(const interval_t& o) const {
        return interval_t(std::max(lower, o.lower), std::min(upper, o.upper));
    }
    // Smallest interval holding both.
    constexpr interval_t hull(const interval_t& o) const {
        return interval_t(std::min(lower, o.lower), std::max(upper, o.upper));
    }
    constexpr interval_t operator|(const interval_t& o) const { return hull(o); }

    constexpr bool includes(int32_t v) const { return lower <= v && v <= upper; }
    constexpr bool isVoid() const { return upper < lower; }
    // Number of values, 0 when void; up to 2^32 for the full range.
    constexpr int64_t count() const {
        return isVoid() ? 0 : static_cast<int64_t>(upper) - static_cast<int64_t>(lower) + 1;
    }
};

}  // namespace VESK
