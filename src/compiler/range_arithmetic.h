// Interval arithmetic of the range analysis: the range of an operator's
// result from the ranges of its operands.
//
// Every answer is sound: it holds every value the machine's 32-bit
// operation can produce for operands in the given ranges. Bounds are
// computed in 64 bits; an answer whose bounds do not fit in 32 bits, where
// the machine would wrap around, is the full 32-bit range. Operand ranges
// are expected to be non-void.
#pragma once

#include <cstdint>

#include "model/interval.h"

namespace range {

using VESK::interval_t;

// The full 32-bit range.
inline constexpr interval_t kFull{INT32_MIN, INT32_MAX};

// [lower, upper], or the full range when either bound leaves 32 bits.
interval_t fromWide(int64_t lower, int64_t upper);

// Range of `left op right` for the operator's node kind: + - * / % & | ^
// << >> && || min max < <= == != >= > (0..11, 13, 14, 17..22). False, with
// result untouched, for any other code.
bool ofBinary(const interval_t& left, int32_t op, const interval_t& right, interval_t& result);

// !x: [1, 1] when x is 0, [0, 0] when x cannot be 0, [0, 1] otherwise.
interval_t ofNot(const interval_t& x);
// -x.
interval_t ofNegation(const interval_t& x);
// The smallest 2^n - 1 that is at least t (t >= 0).
int64_t bitMask(int64_t t);

}  // namespace range
