// Pooled word allocator: slow paths (free lists, pool chaining, table growth).
//
// Pool layout: kLinkBytes bytes holding the pointer to the previous pool,
// then kPoolWords words handed out as blocks. Free-list links sit in the
// first words of a free block and are accessed with memcpy, since blocks are
// only 4-byte aligned.
#include "base/data_allocator.h"

#include <cstring>
#include <new>

namespace base {

namespace {

constexpr std::size_t kLinkBytes = sizeof(void*);

uint32_t* loadLink(const void* at) {
    uint32_t* link;
    std::memcpy(&link, at, sizeof link);
    return link;
}

void storeLink(void* at, uint32_t* link) { std::memcpy(at, &link, sizeof link); }

uint32_t* poolWords(void* pool) { return reinterpret_cast<uint32_t*>(static_cast<char*>(pool) + kLinkBytes); }

void* previousPool(void* pool) {
    void* previous;
    std::memcpy(&previous, pool, sizeof previous);
    return previous;
}

}  // namespace

DataAllocator::DataAllocator()
    : freeLists_(new uint32_t*[kInitialTableSize]()),
      tableSize_(kInitialTableSize),
      newestPool_(nullptr),
      nextFree_(nullptr),
      poolEnd_(nullptr) {
    try {
        newestPool_ = newPool();
    } catch (...) {
        delete[] freeLists_;
        throw;
    }
    nextFree_ = poolWords(newestPool_);
    poolEnd_ = nextFree_ + kPoolWords;
}

DataAllocator::~DataAllocator() {
    void* pool = newestPool_;
    while (pool != nullptr) {
        void* previous = previousPool(pool);
        ::operator delete(pool);
        pool = previous;
    }
    delete[] freeLists_;
}

uint32_t DataAllocator::poolCount() const {
    uint32_t count = 0;
    for (void* pool = newestPool_; pool != nullptr; pool = previousPool(pool)) ++count;
    return count;
}

uint32_t* DataAllocator::popFree(uint32_t n) {
    uint32_t* block = freeLists_[n];
    freeLists_[n] = loadLink(block);
    return block;
}

void DataAllocator::pushFree(uint32_t* block, uint32_t n) {
    if (n >= tableSize_) growTable(n);
    storeLink(block, freeLists_[n]);
    freeLists_[n] = block;
}

// The newest pool cannot serve n words: retire its rest onto the free lists
// and chain a fresh pool. Every step that may throw leaves a consistent state.
uint32_t* DataAllocator::allocateSlow(uint32_t n) {
    if (n > kPoolWords) throw std::bad_alloc();
    auto rest = static_cast<uint32_t>(poolEnd_ - nextFree_);
    if (rest >= kMinBlockWords) pushFree(nextFree_, rest);
    // A rest smaller than a link cannot be listed; it is simply abandoned.
    nextFree_ = poolEnd_;
    void* pool = newPool();
    storeLink(pool, static_cast<uint32_t*>(newestPool_));
    newestPool_ = pool;
    uint32_t* block = poolWords(pool);
    nextFree_ = block + n;
    poolEnd_ = block + kPoolWords;
    return block;
}

void DataAllocator::growTable(uint32_t size) {
    uint32_t newSize = size + kTableSlack;
    auto** table = new uint32_t*[newSize]();
    std::memcpy(table, freeLists_, tableSize_ * sizeof *table);
    delete[] freeLists_;
    freeLists_ = table;
    tableSize_ = newSize;
}

void* DataAllocator::newPool() {
    void* pool = ::operator new (kLinkBytes + std::size_t{kPoolWords} * sizeof(uint32_t));
    storeLink(pool, nullptr);
    return pool;
}

uint32_t* allocateWords(uint32_t words, void* allocator) {
    return static_cast<DataAllocator*>(allocator)->allocate(words);
}

void releaseWords(uint32_t* block, uint32_t words, void* allocator) {
    static_cast<DataAllocator*>(allocator)->deallocate(block, words);
}

}  // namespace base
