// Raw zone matrices (difference bound matrices).
//
// A raw matrix of dimension n >= 1 is n*n EncodedBound entries in row-major
// order; entry (i, j) bounds x_i - x_j. Clock 0 is the reference clock (always
// 0): row 0 holds the lower bounds (entry (0, j) bounds -x_j), column 0 the
// upper bounds. Zones are kept closed (every entry is the tightest bound the
// others imply). An operation that finds a matrix empty returns false; where
// stated it also writes -1 into entry (0, 0). After false the remaining entries
// are undefined and the caller discards the matrix.
//
// These functions own nothing and allocate nothing; indices, dimensions and
// array lengths are the caller's responsibility. Touched-clock sets are bit
// sets of ceil(n/32) words (clock k is bit k%32 of word k/32).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dbm/bound.h"

namespace dbm {

// Largest dimension a zone may have (the width of a block's dimension field).
constexpr uint32_t kMaxDimension = 32767;

inline uint32_t bitWords(uint32_t n) { return (n + 31) >> 5; }

// Writes the unconstrained zone: row 0 and the diagonal <= 0, infinity elsewhere.
void initMatrix(EncodedBound* D, uint32_t n);
bool isInitMatrix(const EncodedBound* D, uint32_t n);

// Full closure. Pre: n >= 1. Post: closed, or false and D[0] == -1.
bool closeMatrix(EncodedBound* D, uint32_t n);
// Closure through the pivots in touched only (ascending). False on emptiness,
// D[0] not marked. Pre: D closed except for entries of touched clocks.
bool closeTouched(EncodedBound* D, uint32_t n, const uint32_t* touched);
// Pre: D was closed, then entry (i, j) alone was lowered and passed the pair
// test against (j, i). Post: D closed. O(n^2).
void closeAfterPair(EncodedBound* D, uint32_t n, uint32_t i, uint32_t j);
// One closure step through pivot k; false (and D[0] = -1) when empty.
bool closePivot(EncodedBound* D, uint32_t n, uint32_t k);
// Full closure skipping pivots inactive in both arrays; no emptiness test.
void closeActive(EncodedBound* D, uint32_t n, const int32_t* lower, const int32_t* upper);

// Tightens closed D by every constraint and re-closes locally; false when
// empty (D[0] = -1 when a pair test fails).
bool restrictMatrixAll(EncodedBound* D, uint32_t n, const DiffConstraint* constraints, uint32_t count);
// D becomes the closed intersection of closed D and S; false when empty.
bool intersectMatrices(EncodedBound* D, const EncodedBound* S, uint32_t n);
// Pairwise test on closed A and B: false when some bound of one contradicts the
// transposed bound of the other, which proves the zones disjoint. True does not
// prove a common valuation: a contradiction along a longer cycle through both
// zones needs intersectMatrices to show.
bool matricesIntersect(const EncodedBound* A, const EncodedBound* B, uint32_t n);

// Relation of closed A to closed B of the same dimension.
Relation compareMatrices(const EncodedBound* A, const EncodedBound* B, uint32_t n);
// True when closed A is included in closed B.
bool isSubsetMatrix(const EncodedBound* A, const EncodedBound* B, uint32_t n);
// D becomes the convex hull of closed D and S (entry-wise maximum).
void hullIntoMatrix(EncodedBound* D, const EncodedBound* S, uint32_t n);

// row0 is row 0 of a matrix: true when every clock 1..n-1 has entry above 0.
bool lowerBoundsAtMostZero(const EncodedBound* row0, uint32_t n);
// True when no clock 1..n-1 has an upper bound.
bool hasNoUpperBounds(const EncodedBound* D, uint32_t n);

}  // namespace dbm
