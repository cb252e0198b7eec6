// The range of a non-constant integer declared without one (a plain `int`
// variable or parameter): -32767..32767, the range the type checker and the
// range analysis assume for it. Constants without a range keep the whole
// 32-bit range, so that their values are not cut.
#pragma once

#include <cstdint>

inline constexpr int32_t kUnrangedIntMin = -32767;
inline constexpr int32_t kUnrangedIntMax = 32767;
