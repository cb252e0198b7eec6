// Matrix blocks: the shared, reference-counted storage of one closed zone.
//
// A block is a header {next, previous link, info, reference count} followed
// directly by the n*n entries of a closed raw matrix (matrix.h), allocated as
// one piece. next/previous link chain the block in an intern-table bucket
// (previous link = address of the word that points at the block), and next
// alone chains it on the recycling list of its dimension. The info word holds
// bit 31 "in the intern table", bits 15-30 hash bits (while interned) and bits
// 0-14 the dimension. A block with count 1 may be written by its owner once it
// is out of the intern table; a block with a higher count is read-only.
//
// Blocks are never freed while the process runs: when the count falls to zero
// they go back on the recycling list of their dimension.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/hash.h"
#include "dbm/bound.h"

namespace dbm {

struct MatrixBlock : base::LinkedChainEntry {
    int32_t refCount;

    static constexpr uint32_t kInternedBit = 0x80000000u;
    static constexpr uint32_t kHashBits = 0x7fff8000u;
    static constexpr uint32_t kDimensionBits = 0x7fffu;

    uint32_t dimension() const { return info & kDimensionBits; }
    bool isInterned() const { return (info & kInternedBit) != 0; }
    EncodedBound* matrix() { return reinterpret_cast<EncodedBound*>(this + 1); }
    const EncodedBound* matrix() const { return reinterpret_cast<const EncodedBound*>(this + 1); }
    MatrixBlock* nextBlock() const { return static_cast<MatrixBlock*>(next); }
};

static_assert(sizeof(MatrixBlock) % sizeof(EncodedBound) == 0);

// A block for dimension n: from the recycling list of n, else newly allocated
// (entries and header fields unset; the caller sets info to n, the count to 1
// and fills the entries). Throws RuntimeException when n is 0 or above
// kMaxDimension and std::bad_alloc when memory is exhausted.
MatrixBlock* allocMatrixBlock(uint32_t n);
// Puts the block on the recycling list of its dimension. Pre: not interned.
void recycleMatrixBlock(MatrixBlock* block);
// For a block whose count has just fallen to zero: unlinks it from the intern
// table when interned, then recycles it.
void releaseMatrixBlock(MatrixBlock* block);

// Blocks of n*n entries: header and entries in bytes.
inline size_t matrixBlockBytes(uint32_t n) { return sizeof(MatrixBlock) + size_t(n) * n * sizeof(EncodedBound); }

}  // namespace dbm
