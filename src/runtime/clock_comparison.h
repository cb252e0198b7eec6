// The comparison of a clock value with a real bound as compiled code makes it
// (a clock against a double, where no clock constraint is formed): the value
// v is x_i, x_i - x_j, or -x_j (clock 0 stands for no clock), b is the bound,
// and the relation word says how the two are compared, bit by bit:
//
//   kStrict      a < c rather than a <= c
//   kBoundFirst  (a, c) = (b, v) rather than (v, b)
//   kNegated     the comparison's negation
//
// so that every form of the source (v > b is !(v <= b), b > v is !(b <= v))
// keeps the exact double semantics of the comparison it stands for.
#pragma once

#include <cstdint>

namespace clock_comparison {

constexpr int32_t kStrict = 1;
constexpr int32_t kBoundFirst = 2;
constexpr int32_t kNegated = 4;
constexpr int32_t kRelationMask = kStrict | kBoundFirst | kNegated;

// Whether v stands in the relation to b.
inline bool holds(double v, double b, int32_t relation) {
    const bool boundFirst = (relation & kBoundFirst) != 0;
    const double a = boundFirst ? b : v;
    const double c = boundFirst ? v : b;
    const bool result = (relation & kStrict) != 0 ? a < c : a <= c;
    return (relation & kNegated) != 0 ? !result : result;
}

// Whether the relation holds with v exactly at the bound.
inline bool holdsAtBound(int32_t relation) { return ((relation & kStrict) == 0) != ((relation & kNegated) != 0); }

}  // namespace clock_comparison
