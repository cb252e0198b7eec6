// Encoded bounds on clock differences, difference constraints and the zone
// relation codes.
//
// An EncodedBound is a 32-bit signed integer: "x_i - x_j <= c" is 2c + 1 (odd,
// non-strict), "x_i - x_j < c" is 2c (even, strict), and 0x7ffffffe means no
// bound. 1 is "<= 0" (the diagonal) and 0 is "< 0". Bounds compare as plain
// integers: the smaller one is the tighter one.
//
// Range: constants given to the library lie within [kMinConstant,
// kMaxConstant], so every single bound and its complement fit in 32 bits. Sums
// of bounds are computed in 64 bits and saturate: a sum above the largest
// finite bound is "no bound" and a sum below kMinBound is kMinBound (both only
// loosen a bound, they never lose a valuation).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbm {

using EncodedBound = int32_t;

constexpr EncodedBound kInfinity = 0x7ffffffe;
constexpr EncodedBound kMaxFinite = 0x7ffffffd;
constexpr EncodedBound kMinBound = -0x7ffffffc;
constexpr EncodedBound kLeZero = 1;
constexpr EncodedBound kLtZero = 0;

// Largest and smallest constants accepted from callers.
constexpr int32_t kMaxConstant = 1073741822;
constexpr int32_t kMinConstant = -1073741822;

// Marker of an inactive clock in an array of maximal constants.
constexpr int32_t kInactiveClock = static_cast<int32_t>(0xc0000001);

constexpr int32_t constantOf(EncodedBound b) { return b >> 1; }
constexpr bool isStrict(EncodedBound b) { return (b & 1) == 0; }
constexpr bool isFinite(EncodedBound b) { return b <= kMaxFinite; }

// Pre: kMinConstant <= c <= kMaxConstant.
constexpr EncodedBound boundLe(int32_t c) { return 2 * c + 1; }
constexpr EncodedBound boundLt(int32_t c) { return 2 * c; }

// Checked construction for constants that come from outside the library:
// throws RuntimeException when c lies outside [kMinConstant, kMaxConstant].
EncodedBound makeBound(int64_t c, bool strict);
// Throws RuntimeException when c cannot be used as a clock constant.
void checkConstant(int64_t c);

// Sum of two finite bounds: the bound on x_i - x_k from bounds on x_i - x_j
// and x_j - x_k; non-strict only when both are. Saturates (see above).
inline EncodedBound addBounds(EncodedBound a, EncodedBound b) {
    int64_t s = int64_t(a) + int64_t(b) - ((a | b) & 1);
    if (s > kMaxFinite) return kInfinity;
    if (s < kMinBound) return kMinBound;
    return static_cast<EncodedBound>(s);
}

// Sum that keeps "no bound" when either side is unbounded.
inline EncodedBound addBoundsOrInf(EncodedBound a, EncodedBound b) {
    return (a == kInfinity || b == kInfinity) ? kInfinity : addBounds(a, b);
}

// The negation of "x_i - x_j bounded by b" as a bound on x_j - x_i.
constexpr EncodedBound complementBound(EncodedBound b) { return 1 - b; }

// True when a bound b on x_i - x_j and a bound d on x_j - x_i admit no common
// valuation. Pre: b >= kMinBound (then 1 - b does not overflow).
constexpr bool contradicts(EncodedBound b, EncodedBound d) { return 1 - b >= d; }

// x_i - x_j bounded by bound.
struct DiffConstraint {
    uint32_t i;
    uint32_t j;
    EncodedBound bound;
};

// Relation of a first zone to a second. Bit 0: the first includes the second;
// bit 1: the second includes the first.
enum Relation : int {
    Different = 0,
    Superset = 1,
    Subset = 2,
    Equal = 3,
};

}  // namespace dbm
