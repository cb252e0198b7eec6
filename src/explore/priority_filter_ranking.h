// The priority relation between the transitions of one state, and the
// conditions under which transitions are disabled.
//
// A transition a outranks b when they differ and either a's channel outranks
// b's in the System's channel priority relation (index 0 for a transition
// without channel, c for channel c), or neither channel outranks the other
// and a's process priority is larger (unsigned). The process priority of a
// transition is the largest priority of the processes of its edges; for a
// broadcast only the sender's process counts.
//
// Representation: the System (counted) and, per channel index, its rank: the
// number of indices it outranks. When the channel relation is a total
// preorder, (rank, process priority) compared lexicographically orders the
// transitions exactly as outranks does, so sorting by that key is a strict
// weak order whatever the relation holds. Disabled conditions reuse one
// negated guard per edge (negations are made once per edge and kept).
#pragma once

#include "runtime/edge.h"
#include "runtime/expression.h"
#include "runtime/system.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class SymbolicState;

// One collected transition: where its edges start in the batch's edge
// buffer, its channel index and broadcast flag, its process priority and the
// rank of its channel.
struct RankedTransition {
    uint32_t offset = 0;
    int32_t channel = 0;
    bool broadcast = false;
    uint32_t priority = 0;
    uint32_t rank = 0;
};

class PriorityRanking {
public:
    // Keeps the System and ranks its channels; null forgets it.
    void setSystem(System* system);
    System* getSystem() const { return system_.get(); }

    // The record of a transition on the source state.
    RankedTransition describe(Edge* const* edges, SymbolicState& state, uint32_t offset) const;
    // Pre: both records describe transitions whose edges start at their offset in edges.
    bool outranks(const RankedTransition& a, const RankedTransition& b, const Edge* const* edges) const;
    // Sorting key order: larger rank first, then larger priority.
    static bool before(const RankedTransition& a, const RankedTransition& b) {
        return a.rank != b.rank ? a.rank > b.rank : a.priority > b.priority;
    }
    // Where the transition is disabled: the disjunction of its edges' negated
    // guards (the sender's only for a broadcast); the constant false when no
    // edge has a guard.
    ExpressionRef disabled(const RankedTransition& t, const Edge* const* edges);

private:
    ExpressionRef negatedGuard(const Edge* edge);

    SystemRef system_;
    std::vector<uint32_t> ranks_;
    std::unordered_map<const Edge*, ExpressionRef> negations_;
    ExpressionRef false_;
};
