// Chunked pools of fixed-size items, and the records of federations that come
// from them.
//
// A pool hands out items of one size from chunks of a fixed number of items;
// a chunk is one allocation holding a link to the previous chunk followed by
// the items. Free items are linked through their first word. Items go back to
// the pool's free list, never to the allocator, while the process runs; the
// chunks are freed when the pool is destroyed at exit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dbm/zoneref.h"

namespace dbm {

class ChunkPool {
public:
    ChunkPool(size_t itemBytes, uint32_t itemsPerChunk);
    ~ChunkPool();
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // An item from the free list, refilled with a new chunk when empty.
    void* take() {
        if (free_ == nullptr) refill();
        FreeItem* item = free_;
        free_ = item->next;
        return item;
    }
    // Puts an item back on the front of the free list.
    void give(void* item) {
        FreeItem* f = static_cast<FreeItem*>(item);
        f->next = free_;
        free_ = f;
    }
    uint32_t chunkCount() const;
    uint32_t itemsPerChunk() const { return itemsPerChunk_; }

private:
    struct FreeItem {
        FreeItem* next;
    };
    struct Chunk {
        Chunk* previous;
    };
    void refill();

    size_t itemBytes_;
    uint32_t itemsPerChunk_;
    Chunk* chunks_ = nullptr;
    FreeItem* free_ = nullptr;
};

struct FedNode;

// Header of a federation (a union of zones of one dimension).
struct FedHeader {
    uint32_t count;      // nodes in the list
    FedNode* list;       // first node, null when empty
    uint32_t refCount;   // handles sharing the header
    uint32_t dimension;  // dimension of every zone
};

// One zone of a federation's list. A node on the pool's free list holds the
// empty zone of dimension 1 (word 3).
struct FedNode {
    FedNode* next;
    zoneref_t zone;
};

constexpr uint32_t kFedHeadersPerChunk = 200;
constexpr uint32_t kFedNodesPerChunk = 600;

ChunkPool& fedHeaderPool();
ChunkPool& fedNodePool();

// A node from the node pool with the given next link and the empty zone of
// dimension 1.
FedNode* newFedNode(FedNode* next);

}  // namespace dbm
