// Minimal constraint graph of a closed zone matrix.
//
// Representation: the graph is a bit matrix over the n·n matrix entries,
// ceil(n²/32) words; entry (i, j) is bit k mod 32 of word k / 32 with
// k = i·n + j. A set bit means the entry is one of the few bounds from which
// closure rebuilds the whole matrix. The choice is deterministic, so equal
// closed matrices always give equal bit matrices (the stored-zone equality
// tests depend on that).
#pragma once

#include "dbm/bound.h"

#include <cstdint>

namespace dbm {

// Words of the bit matrix of a graph over n clocks.
inline uint32_t minGraphWords(uint32_t n) { return (n * n + 31) / 32; }

inline bool minGraphBit(const uint32_t* bits, uint32_t k) { return (bits[k >> 5] >> (k & 31)) & 1u; }

// Pre: D closed and not empty, dimension n >= 1; bits has room for
// max(1, minGraphWords(n)) words. Post: bits holds the minimal graph (clear
// bits beyond n²); returns the number of set bits.
uint32_t analyseMinimalGraph(const EncodedBound* D, uint32_t n, uint32_t* bits);

// Clears the bits of row-0 entries (0, i), i >= 1, whose bound is above 0
// (x_i >= 0 holds for every clock anyway). Returns count less the cleared bits.
// Pre: bits and count come from analyseMinimalGraph(D, n, bits) (possibly
// already dropped: the operation is idempotent).
uint32_t dropImplicitLowerBounds(const EncodedBound* D, uint32_t n, uint32_t* bits, uint32_t count);

}  // namespace dbm
