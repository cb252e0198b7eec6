// The intern table of matrix blocks (see intern_table.h).
#include "dbm/intern_table.h"

#include <cstring>

namespace dbm {

// The trailing () value-initialises the array, so all 32768 buckets start null.
MatrixInternTable::MatrixInternTable() : buckets_(new base::LinkedChainEntry*[kInitialMask + 1]()) {}

MatrixInternTable::~MatrixInternTable() { delete[] buckets_; }

MatrixBlock* MatrixInternTable::find(const MatrixBlock* block, uint32_t hash) const {
    // Entries to compare are n*n words; comparing the info words first also matches dimension and
    // stored hash bits.
    size_t entries = size_t(block->dimension()) * block->dimension();
    for (base::LinkedChainEntry* e = buckets_[hash & mask_]; e != nullptr; e = e->next) {
        MatrixBlock* other = static_cast<MatrixBlock*>(e);
        if (other->info == block->info && base::equalWords(other->matrix(), block->matrix(), entries)) return other;
    }
    return nullptr;
}

void MatrixInternTable::insert(MatrixBlock* block, uint32_t hash) {
    base::LinkedChainEntry*& head = buckets_[hash & mask_];
    block->next = head;
    // prevLink holds the address of the bucket slot, so unlink can remove a head block without
    // knowing its bucket.
    block->prevLink = &head;
    if (head) head->prevLink = &block->next;
    head = block;
    ++count_;
    // With shift_ 0 the 32768th block triggers growth; once mask_ reaches kLastGrowableMask,
    // growth stops for good.
    if (count_ > (mask_ >> shift_) && growthAllowed_) {
        base::growLinkedChainTable(buckets_, mask_);
        growthAllowed_ = mask_ < kLastGrowableMask;
    }
}

void MatrixInternTable::unlink(MatrixBlock* block, bool clearBit) {
    *block->prevLink = block->next;
    if (block->next) block->next->prevLink = block->prevLink;
    --count_;
    if (clearBit) block->info &= ~MatrixBlock::kInternedBit;
}

}  // namespace dbm
