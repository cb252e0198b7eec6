// CHPassedWaitingList: the convex-hull variant of CSSPassedWaitingList.
//
// Keeps at most one entry per discrete state: the convex hull of every zone
// stored for it, so it over-approximates the reachable zones. A successor
// whose hull is not covered by the stored entry replaces it by the hull of
// both, as a new waiting entry (a hull that grows is explored again, even
// when the stored one had been explored). No cost pruning in put; everything
// else is the base list's.
//
// Exact parts: discrete states (named by the store's location and variable
// hashes) whose zones are stored exactly, as the base list stores them, with
// inclusion checking and cost pruning. The reachability check with a trace
// under this representation adds the discrete states of a trace that does
// not replay, so that its next search does not join them into a hull. Two discrete states with equal hashes are both exact: that
// only makes the search more precise. The set changes only between searches
// (after clearStates), so no discrete state has both kinds of entries.
// Representation: an unordered set of 64-bit keys (location hash in the high
// word); it grows for the life of the list.
#pragma once

#include "explore/css_passed_waiting_list.h"

#include <cstdint>
#include <unordered_set>

class CHPassedWaitingList : public CSSPassedWaitingList {
public:
    using ExactParts = std::unordered_set<uint64_t>;

    static CHPassedWaitingList* create() { return new CHPassedWaitingList(); }

    // Pre: a store and an order are set (Bug otherwise). Takes the state of
    // successor over. Post: false and the state released when the stored
    // entry covers its hull (or the federation is empty); else the state's
    // zone is the hull (joined with the stored entry's unless it covers it),
    // that zone is the one waiting entry of its discrete part, the successor
    // went downstream and the answer is true. The state of an exact part is
    // stored as the base list stores it.
    bool put(Successor* successor) override;

    // The key of state's discrete part. Pre: a store is set (Bug otherwise).
    uint64_t exactKey(SymbolicState& state);
    // Stores the zones of the discrete parts of keys exactly from now on.
    // Pre: no state is stored (call it after clearStates).
    void keepExact(const ExactParts& keys) { exact_.insert(keys.begin(), keys.end()); }
    const ExactParts& exactParts() const { return exact_; }

protected:
    CHPassedWaitingList() = default;

private:
    static uint64_t keyOf(const CSS::HashedState& hashed) {
        return (uint64_t(hashed.locationHash) << 32) | hashed.variableHash;
    }

    ExactParts exact_;
};
