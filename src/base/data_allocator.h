// Pooled allocator of small 32-bit word blocks for the state stores.
//
// Representation: memory comes in pools of kPoolWords words, each one
// allocation whose first bytes hold the link (a pointer) to the previous,
// older pool; the words after the link are carved front to back. A block is a
// run of consecutive pool words with no header: the caller states the size on
// release. A free block waits on the free list of its exact size; its first
// words hold the (unaligned) pointer to the next free block of that size. The
// free-list table is indexed directly by the block size in words and grows
// on demand. Blocks are never split, merged or moved; memory goes back to the
// system only when the allocator is destroyed.
//
// A free block must be able to hold a pointer, so one-word requests are served
// as two-word blocks; requests larger than a pool are refused with
// std::bad_alloc.
#pragma once

#include "base/object.h"

#include <cstddef>
#include <cstdint>

namespace base {

class DataAllocator : public Object {
public:
    // Words handed out per pool (16 MiB); the largest block that can be served.
    static constexpr uint32_t kPoolWords = 4194304;
    // Free-list entries after construction: covers the common state and zone sizes.
    static constexpr uint32_t kInitialTableSize = 145;
    // Entries added beyond the requested size when the table grows.
    static constexpr uint32_t kTableSlack = 8;

    DataAllocator();
    ~DataAllocator() override;
    DataAllocator(const DataAllocator&) = delete;
    DataAllocator& operator=(const DataAllocator&) = delete;

    // Pre: none. Post: a block of n words (contents undefined) that keeps its
    // address until it is given back or the allocator dies; null for n == 0.
    // Throws std::bad_alloc when n exceeds kPoolWords or memory is exhausted;
    // the allocator stays usable afterwards.
    uint32_t* allocate(uint32_t n) {
        if (n == 0) return nullptr;
        n = blockWords(n);
        if (n < tableSize_ && freeLists_[n] != nullptr) return popFree(n);
        if (n <= static_cast<std::size_t>(poolEnd_ - nextFree_)) {
            uint32_t* block = nextFree_;
            nextFree_ += n;
            return block;
        }
        return allocateSlow(n);
    }

    // Pre: block came from allocate(n) of this allocator with this same n and
    // was not given back since. Post: the words may be handed out again.
    void deallocate(uint32_t* block, uint32_t n) {
        if (n == 0) return;
        n = blockWords(n);
        if (block + n == nextFree_) {
            nextFree_ = block;
            return;
        }
        pushFree(block, n);
    }

    // Number of entries of the free-list table (block sizes below it are listed).
    uint32_t freeListTableSize() const { return tableSize_; }
    // Number of pools obtained so far.
    uint32_t poolCount() const;

private:
    // Words a request of n words really takes: a free block must hold a link.
    static uint32_t blockWords(uint32_t n) { return n < kMinBlockWords ? kMinBlockWords : n; }
    static constexpr uint32_t kMinBlockWords = static_cast<uint32_t>((sizeof(void*) + sizeof(uint32_t) - 1) /
                                                                     sizeof(uint32_t));

    uint32_t* popFree(uint32_t n);
    void pushFree(uint32_t* block, uint32_t n);
    uint32_t* allocateSlow(uint32_t n);
    void growTable(uint32_t size);
    static void* newPool();

    uint32_t** freeLists_;
    uint32_t tableSize_;
    void* newestPool_;
    uint32_t* nextFree_;
    uint32_t* poolEnd_;
};

// Allocation callback type for the encoded-zone writers: (words, context).
using AllocateWordsFn = uint32_t* (*)(uint32_t words, void* context);
// Release callback type: (block, words, context).
using ReleaseWordsFn = void (*)(uint32_t* block, uint32_t words, void* context);

// Callbacks over a DataAllocator given as the context; they forward to
// allocate and deallocate.
uint32_t* allocateWords(uint32_t words, void* allocator);
void releaseWords(uint32_t* block, uint32_t words, void* allocator);

}  // namespace base
