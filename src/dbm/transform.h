// Raw zone transformations: delay, past, clock updates, extrapolation by
// maximal constants and membership of a real valuation.
//
// All work in place on a closed raw matrix D of dimension n (see matrix.h) and
// leave it closed (except toPastMatrixExcept, which yields exactly what its
// steps compute); none can make a non-empty zone empty. Stopped-clock sets are
// bit sets like touched sets: a set bit means the clock does not advance.
// Arrays of maximal constants hold one constant per clock (index 0 for the
// reference clock) or kInactiveClock for an inactive clock without one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "dbm/bound.h"

namespace dbm {

// Whether bit k of a stopped-clock (or touched) set is set.
inline bool testBit(const uint32_t* bits, uint32_t k) { return (bits[k >> 5] >> (k & 31)) & 1u; }

void toFutureMatrix(EncodedBound* D, uint32_t n);
void toFutureMatrixExcept(EncodedBound* D, uint32_t n, const uint32_t* stopped);
// Past for the clocks first..n-1 (1 for a whole zone).
void toPastMatrix(EncodedBound* D, uint32_t n, uint32_t first);
void toPastMatrixExcept(EncodedBound* D, uint32_t n, const uint32_t* stopped);

// Removes every constraint on x_k except x_k >= 0.
void releaseClockInMatrix(EncodedBound* D, uint32_t n, uint32_t k);
// x_k := v. Pre: 0 <= v <= kMaxConstant.
void assignClockInMatrix(EncodedBound* D, uint32_t n, uint32_t k, int32_t v);
// x_a := x_b; nothing when a == b.
void copyClockInMatrix(EncodedBound* D, uint32_t n, uint32_t a, uint32_t b);
void exchangeClocksInMatrix(EncodedBound* D, uint32_t n, uint32_t a, uint32_t b);

void extrapolateMax(EncodedBound* D, uint32_t n, const int32_t* max);
void extrapolateMaxPlus(EncodedBound* D, uint32_t n, const int32_t* max);
void extrapolateLowerUpper(EncodedBound* D, uint32_t n, const int32_t* lower, const int32_t* upper);
void extrapolateLowerUpperPlus(EncodedBound* D, uint32_t n, const int32_t* lower, const int32_t* upper);

// The unbounded real clock value or delay.
constexpr double kRealInfinity = std::numeric_limits<double>::infinity();
// Tolerance of containsRealPoint.
constexpr double kPointTolerance = 1e-14;
// True when valuation v (n doubles) satisfies every finite entry within the
// tolerance: strict bounds need a margin above it, non-strict ones allow an
// excess below it.
bool containsRealPoint(const double* v, const EncodedBound* D, uint32_t n);

}  // namespace dbm
