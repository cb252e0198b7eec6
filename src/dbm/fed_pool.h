// Taking and giving back federation headers and list nodes: thin wrappers
// over the two chunked pools of the zone library (chunk_pool.h). A node given
// back first releases its zone and holds the empty zone of dimension 1 (word
// 3) while it is free, so a free node never keeps a matrix block alive.
#pragma once

#include "dbm/chunk_pool.h"

namespace dbm {

// Header with undefined fields. Throws std::bad_alloc when the pool cannot grow.
inline FedHeader* allocFedHeader() { return static_cast<FedHeader*>(fedHeaderPool().take()); }
// Pre: the header's list was freed.
inline void freeFedHeaderSlot(FedHeader* header) { fedHeaderPool().give(header); }

// Releases the node's zone (word 3 afterwards) and puts the node back.
inline void freeFedNode(FedNode* node) {
    node->zone = zoneref_t(1);
    fedNodePool().give(node);
}

}  // namespace dbm
