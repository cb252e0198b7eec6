// CHPassedWaitingList: the convex-hull variant of CSSPassedWaitingList.
//
// Keeps at most one entry per discrete state: the convex hull of every zone
// stored for it, so it over-approximates the reachable zones. A successor
// whose hull is not covered by the stored entry replaces it by the hull of
// both, as a new waiting entry (a hull that grows is explored again, even
// when the stored one had been explored). No cost pruning in put; everything
// else is the base list's.
#pragma once

#include "explore/css_passed_waiting_list.h"

class CHPassedWaitingList : public CSSPassedWaitingList {
public:
    static CHPassedWaitingList* create() { return new CHPassedWaitingList(); }

    // Pre: a store and an order are set (Bug otherwise). Takes the state of
    // successor over. Post: false and the state released when the stored
    // entry covers its hull (or the federation is empty); else the state's
    // zone is the hull (joined with the stored entry's unless it covers it),
    // that zone is the one waiting entry of its discrete part, the successor
    // went downstream and the answer is true.
    bool put(Successor* successor) override;

protected:
    CHPassedWaitingList() = default;
};
