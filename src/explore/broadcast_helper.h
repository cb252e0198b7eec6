// BroadcastHelper: one region of a buffered broadcast, the part of the zone
// in which one set of receivers takes part; and the pool that recycles them.
//
// Representation of a region: its zone, the edges that take part (sender
// first, in transition order, null-terminated once finished), and the
// attachment (the negated guards of the receivers left out, or null). The
// edge vector keeps its capacity (the edge room: every process slot plus the
// terminator), so a recycled region appends without allocating.
//
// BroadcastRegionPool owns every region it ever made; take() answers a spare
// one (or a new one), give() takes it back emptied. Owned by one
// SuccessorFilterBroadcast; regions live from the first broadcast of a batch
// to the end of that batch.
#pragma once

#include "runtime/edge.h"
#include "runtime/expression.h"

#include "dbm/fed.h"

#include <cstddef>
#include <memory>
#include <vector>

struct BroadcastHelper {
    dbm::fed_t zone;
    std::vector<Edge*> edges;
    ExpressionRef attachment;

    // The edges, null-terminated. Pre: terminate() was called.
    Edge* const* transition() const { return edges.data(); }
    void terminate() { edges.push_back(nullptr); }
    // Equal edges in equal order (both unterminated or both terminated).
    bool sameEdges(const BroadcastHelper& other) const { return edges == other.edges; }
    // Whether every edge of other starts in a location one of these edges starts in.
    bool coversProcessesOf(const BroadcastHelper& other) const;
};

class BroadcastRegionPool {
public:
    // Room of the edge vector of every region handed out from now on.
    void setEdgeRoom(size_t room) { room_ = room; }
    size_t getEdgeRoom() const { return room_; }
    // An empty region (no edges, no attachment; stale zone).
    BroadcastHelper* take();
    // Pre: region came from take() and is not in use any more.
    void give(BroadcastHelper* region);
    // A region with a copy of the zone, edges and attachment of another.
    BroadcastHelper* duplicate(const BroadcastHelper& other);
    size_t getMadeCount() const { return all_.size(); }

private:
    size_t room_ = 3;
    std::vector<std::unique_ptr<BroadcastHelper>> all_;
    std::vector<BroadcastHelper*> spare_;
};
