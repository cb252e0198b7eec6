// The process-wide intern table of matrix blocks.
//
// A chained hash table whose chains run through the blocks' own next and
// previous-link fields (doubly linked entries, base/hash.h). A block's bucket
// is its full hash AND mask; only hash bits 15-30 are kept in its info word,
// which is enough to move it when the table doubles since the mask always
// covers bits 0-14. The table starts with 32768 buckets and doubles when the
// count exceeds mask >> shift, up to 2^26 buckets.
#pragma once

#include <cstdint>

#include "dbm/matrix_block.h"

namespace dbm {

class MatrixInternTable {
public:
    static constexpr uint32_t kInitialMask = 0x7fff;
    static constexpr uint32_t kLastGrowableMask = 0x3ffffff;

    MatrixInternTable();
    ~MatrixInternTable();
    MatrixInternTable(const MatrixInternTable&) = delete;
    MatrixInternTable& operator=(const MatrixInternTable&) = delete;

    // An interned block equal to block (same info word and entries), or null.
    // Pre: block's info holds its hash bits and the interned bit.
    MatrixBlock* find(const MatrixBlock* block, uint32_t hash) const;
    // Links block at the head of its bucket and grows the table when due.
    void insert(MatrixBlock* block, uint32_t hash);
    // Unlinks an interned block and clears its interned bit when clearBit.
    void unlink(MatrixBlock* block, bool clearBit);

    uint32_t count() const { return count_; }
    uint32_t mask() const { return mask_; }

private:
    uint32_t count_ = 0;
    uint32_t mask_ = kInitialMask;
    uint32_t shift_ = 0;
    bool growthAllowed_ = true;
    base::LinkedChainEntry** buckets_;
};

}  // namespace dbm
