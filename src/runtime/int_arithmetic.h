// 32-bit integer arithmetic of the run-time model without undefined behaviour.
//
// Sums and products wrap around modulo 2^32 (computed on unsigned values);
// conversions from double truncate toward zero and report values that no
// 32-bit integer holds instead of converting them.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

inline int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrappingMultiply(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// x truncated toward zero, or nothing when the result is not a 32-bit integer
// (out of range, infinite or not a number).
inline std::optional<int32_t> truncateToInt32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return std::nullopt;
    return static_cast<int32_t>(x);
}

// x truncated toward zero; the least 32-bit integer when it does not fit.
inline int32_t truncateOrMin(double x) { return truncateToInt32(x).value_or(INT32_MIN); }
