// The arithmetic of the bytecode machine, shared by the interpreter and the
// constant folder so that a folded instruction computes exactly what running
// it would.
//
// Integers are 32-bit two's complement and wrap around; every operation here
// is free of undefined behaviour for all operands: INT_MIN / -1 is INT_MIN
// with remainder 0, shifts use only the low five bits of the count (the
// caller refuses negative counts), negation of INT_MIN is INT_MIN.
#pragma once

#include <cmath>
#include <cstdint>

namespace bytecode {

inline int32_t wrap(uint32_t x) { return static_cast<int32_t>(x); }
inline uint32_t bits(int32_t x) { return static_cast<uint32_t>(x); }

inline int32_t addInt(int32_t a, int32_t b) { return wrap(bits(a) + bits(b)); }
inline int32_t subInt(int32_t a, int32_t b) { return wrap(bits(a) - bits(b)); }
inline int32_t mulInt(int32_t a, int32_t b) { return wrap(bits(a) * bits(b)); }
inline int32_t negInt(int32_t a) { return wrap(0u - bits(a)); }

// Pre: b != 0. Truncates toward zero.
inline int32_t divInt(int32_t a, int32_t b) { return b == -1 ? negInt(a) : a / b; }
// Pre: b != 0. The sign of a.
inline int32_t modInt(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

// Pre: b >= 0.
inline int32_t shiftLeft(int32_t a, int32_t b) { return wrap(bits(a) << (b & 31)); }
// Arithmetic (sign-filling). Pre: b >= 0.
inline int32_t shiftRight(int32_t a, int32_t b) { return a >> (b & 31); }

// The encoded bound of x_i - x_j <= c (strict == 0) or < c, wrapping.
inline int32_t encodeBound(int32_t c, int32_t strict) { return wrap(bits(c) * 2u + (strict == 0 ? 1u : 0u)); }

// Integer binary operations that both the interpreter and the folder apply.
inline int32_t andInt(int32_t a, int32_t b) { return (a != 0 && b != 0) ? 1 : 0; }
inline int32_t xorInt(int32_t a, int32_t b) { return ((a != 0) != (b != 0)) ? 1 : 0; }
inline int32_t minInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t maxInt(int32_t a, int32_t b) { return a > b ? a : b; }

// Doubles.
constexpr double kDivisionEpsilon = 2.220446049250313e-16;  // 2^-52
constexpr double kLn10 = 2.302585092994046;

// True when the interpreter refuses y as a divisor.
inline bool tinyDivisor(double y) { return y >= -kDivisionEpsilon && y <= kDivisionEpsilon; }
// True when pow(x, y) is refused: x < 0 and y not integral (or NaN).
inline bool badPow(double x, double y) { return x < 0 && !(std::trunc(y) == y); }
inline double log10Of(double x) { return std::log(x) / kLn10; }
inline double minDouble(double x, double y) { return x > y ? y : x; }
inline double maxDouble(double x, double y) { return y > x ? y : x; }

// x to the integer power n by repeated squaring over the bits of |n|.
inline double powInt(double x, int32_t n) {
    uint32_t e = n < 0 ? 0u - bits(n) : bits(n);
    double result = 1.0;
    double square = x;
    while (e != 0) {
        if (e & 1u) result *= square;
        square *= square;
        e >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

}  // namespace bytecode
