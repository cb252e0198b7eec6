// Chunked item pools (see chunk_pool.h).
#include "dbm/chunk_pool.h"

#include <new>

#include "dbm/zone_library.h"

namespace dbm {

// The item size is rounded up to a multiple of max_align_t's alignment; e.g. 24 bytes with an
// alignment of 16 becomes 32. Every item therefore stays aligned and can hold the free link.
ChunkPool::ChunkPool(size_t itemBytes, uint32_t itemsPerChunk)
    : itemBytes_((itemBytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t)),
      itemsPerChunk_(itemsPerChunk) {}

ChunkPool::~ChunkPool() {
    while (chunks_ != nullptr) {
        Chunk* previous = chunks_->previous;
        ::operator delete(chunks_);
        chunks_ = previous;
    }
    free_ = nullptr;
}

// The chunk link takes one alignment unit so the items after it stay aligned. The new items are
// linked in address order, and the last one links to the existing free list.
void ChunkPool::refill() {
    const size_t head = alignof(std::max_align_t);
    char* raw = static_cast<char*>(::operator new(head + itemBytes_ * itemsPerChunk_));
    Chunk* chunk = reinterpret_cast<Chunk*>(raw);
    chunk->previous = chunks_;
    chunks_ = chunk;
    char* items = raw + head;
    for (uint32_t k = 0; k < itemsPerChunk_; ++k) {
        FreeItem* item = reinterpret_cast<FreeItem*>(items + k * itemBytes_);
        item->next = k + 1 < itemsPerChunk_ ? reinterpret_cast<FreeItem*>(items + (k + 1) * itemBytes_) : free_;
    }
    free_ = reinterpret_cast<FreeItem*>(items);
}

uint32_t ChunkPool::chunkCount() const {
    uint32_t count = 0;
    // Walks the chunk chain, so the cost grows with the number of chunks.
    for (Chunk* c = chunks_; c != nullptr; c = c->previous) ++count;
    return count;
}

FedNode* newFedNode(FedNode* next) {
    void* item = fedNodePool().take();
    // Placement-new on a pooled item; the caller owns the node until it is given back.
    return new (item) FedNode{next, zoneref_t(1)};
}

}  // namespace dbm
