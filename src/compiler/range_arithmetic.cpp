// Interval arithmetic of the range analysis (see range_arithmetic.h).
#include "compiler/range_arithmetic.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace range {

namespace {

using Wide = int64_t;

interval_t hullOf(std::initializer_list<Wide> values) { return fromWide(std::min(values), std::max(values)); }

interval_t boolean(bool lower, bool upper) { return interval_t(lower ? 1 : 0, upper ? 1 : 0); }

bool isZero(const interval_t& x) { return x.lower == 0 && x.upper == 0; }

interval_t product(const interval_t& a, const interval_t& b) {
    return hullOf({Wide{a.lower} * b.lower, Wide{a.lower} * b.upper, Wide{a.upper} * b.lower, Wide{a.upper} * b.upper});
}

// Truncated quotients at the ends, with a divisor range that holds 0
// narrowed to the divisors of largest effect next to 0 (1 and -1).
interval_t quotient(const interval_t& a, const interval_t& b) {
    Wide d1 = b.lower;
    Wide d2 = b.upper;
    if (d1 <= 0 && d2 >= 0) {
        if (d1 == 0 && d2 == 0) {
            d1 = 1;
            d2 = -1;
        } else if (d1 == 0) {
            d1 = 1;
        } else if (d2 == 0) {
            d2 = -1;
        } else {
            d1 = -1;
            d2 = 1;
        }
    }
    return hullOf({a.lower / d1, a.lower / d2, a.upper / d1, a.upper / d2});
}

// The remainder takes the sign of the dividend and is smaller in size than
// both operands.
interval_t remainder(const interval_t& a, const interval_t& b) {
    if (a.lower == a.upper && b.lower == b.upper && b.lower != 0) {
        const Wide r = b.lower == -1 ? 0 : Wide{a.lower} % b.lower;
        return fromWide(r, r);
    }
    const Wide m = std::max(std::abs(Wide{b.lower}), std::abs(Wide{b.upper}));
    const Wide lower = a.lower >= -m ? std::min<Wide>(a.lower, 0) : -m;
    const Wide upper = a.upper > m ? m : std::max<Wide>(a.upper, 0);
    return fromWide(lower, upper);
}

Wide maskOf(const interval_t& a, const interval_t& b) {
    return bitMask(
        std::max({std::abs(Wide{a.lower}), std::abs(Wide{a.upper}), std::abs(Wide{b.lower}), std::abs(Wide{b.upper})}));
}

// Operands within [-(mask + 1), mask] give results within that range; the
// signs of the operands narrow it further.
interval_t bitwise(const interval_t& a, int32_t op, const interval_t& b) {
    const Wide mask = maskOf(a, b);
    const bool aNonNegative = a.lower >= 0;
    const bool bNonNegative = b.lower >= 0;
    const bool aNegative = a.upper < 0;
    const bool bNegative = b.upper < 0;
    switch (op) {
    case 5:  // and: below any non-negative operand; negative only when both are
        if (aNonNegative || bNonNegative) return fromWide(0, mask);
        return fromWide(-mask - 1, aNegative && bNegative ? 0 : mask);
    case 6:  // or: above both operands; negative when one is
        if (aNonNegative && bNonNegative) return fromWide(0, mask);
        return fromWide(-mask, aNegative || bNegative ? 0 : mask);
    default:  // xor: negative exactly when the signs differ
        if ((aNonNegative && bNonNegative) || (aNegative && bNegative)) return fromWide(0, mask);
        if ((aNonNegative && bNegative) || (aNegative && bNonNegative)) return fromWide(-mask - 1, 0);
        return fromWide(-mask - 1, mask);
    }
}

// Shift counts as the machine applies them: never negative (it refuses
// those), only the low five bits used.
interval_t shiftCounts(const interval_t& b) {
    const int32_t lower = std::max(b.lower, 0);
    if (b.upper > 31 || lower > b.upper) return interval_t(0, 31);
    return interval_t(lower, b.upper);
}

// Shifts are monotonic in the value and, for a value of one sign, in the
// count, so the ends give the extremes.
interval_t shift(const interval_t& a, bool left, const interval_t& b) {
    const interval_t k = shiftCounts(b);
    auto at = [left](int32_t x, int32_t n) -> Wide { return left ? Wide{x} * (Wide{1} << n) : Wide{x >> n}; };
    return hullOf({at(a.lower, k.lower), at(a.lower, k.upper), at(a.upper, k.lower), at(a.upper, k.upper)});
}

interval_t compare(const interval_t& a, int32_t op, const interval_t& b) {
    const interval_t both = a.hull(b);
    const bool overlap = !(a & b).isVoid();
    switch (op) {
    case 17: return boolean(a.upper < b.lower, a.lower < b.upper);
    case 18: return boolean(a.upper <= b.lower, a.lower <= b.upper);
    case 19: return boolean(both.count() < 2, overlap);
    case 20: return boolean(!overlap, both.count() > 1);
    case 21: return boolean(a.lower >= b.upper, a.upper >= b.lower);
    default: return boolean(a.lower > b.upper, a.upper > b.lower);
    }
}

}  // namespace

interval_t fromWide(int64_t lower, int64_t upper) {
    if (lower < INT32_MIN || upper > INT32_MAX || lower > INT32_MAX || upper < INT32_MIN) return kFull;
    return interval_t(static_cast<int32_t>(lower), static_cast<int32_t>(upper));
}

int64_t bitMask(int64_t t) {
    int64_t mask = 0;
    while (mask < t) mask = mask * 2 + 1;
    return mask;
}

interval_t ofNot(const interval_t& x) {
    if (isZero(x)) return interval_t(1, 1);
    if (!x.includes(0)) return interval_t(0, 0);
    return interval_t(0, 1);
}

interval_t ofNegation(const interval_t& x) { return fromWide(-Wide{x.upper}, -Wide{x.lower}); }

bool ofBinary(const interval_t& a, int32_t op, const interval_t& b, interval_t& result) {
    switch (op) {
    case 0: result = fromWide(Wide{a.lower} + b.lower, Wide{a.upper} + b.upper); return true;
    case 1: result = fromWide(Wide{a.lower} - b.upper, Wide{a.upper} - b.lower); return true;
    case 2: result = product(a, b); return true;
    case 3: result = quotient(a, b); return true;
    case 4: result = remainder(a, b); return true;
    case 5:
    case 6:
    case 7: result = bitwise(a, op, b); return true;
    case 8: result = shift(a, true, b); return true;
    case 9: result = shift(a, false, b); return true;
    case 10: result = boolean(!a.includes(0) && !b.includes(0), !isZero(a) && !isZero(b)); return true;
    case 11: result = boolean(!a.includes(0) || !b.includes(0), !(isZero(a) && isZero(b))); return true;
    case 13: result = interval_t(std::min(a.lower, b.lower), std::min(a.upper, b.upper)); return true;
    case 14: result = interval_t(std::max(a.lower, b.lower), std::max(a.upper, b.upper)); return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: result = compare(a, op, b); return true;
    default: return false;
    }
}

}  // namespace range
