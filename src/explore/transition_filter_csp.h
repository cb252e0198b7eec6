// CSPTransitionFilter: the transition filter of systems compiled in the CSP
// synchronisation style. A channel is a multi-way synchronisation of every
// process whose CSP alphabet holds it: the transition takes one enabled edge
// of each such process (no distinguished sender), and the channel is blocked
// while one of them has no enabled edge on it. A channel that fewer than two
// processes have in their alphabet does not synchronise: its edges, like
// edges without channel, are internal moves (committed rule included).
//
// Representation, besides TransitionFilter's (whose receiver lists stay
// empty): the CSP channel set (bit v for synchronisation value v, in 32-bit
// words) and, per synchronisation value, the process slots whose alphabet
// holds it, ascending. Both are built in initialise.
//
// Order of a batch: internal moves as scanned, then the channels by value,
// each with every combination of one edge per participating process, the
// lowest process slot varying fastest; then the end-of-state marker.
#pragma once

#include "explore/transition_filter.h"

#include <cstdint>
#include <vector>

class CSPTransitionFilter : public TransitionFilter {
public:
    static CSPTransitionFilter* create() { return new CSPTransitionFilter(); }

    void initialise() override;
    // As TransitionFilter::put, with CSP channels.
    bool put(SymbolicState* state) override;

    // Whether synchronisation value v is a CSP channel of the system.
    bool isCspChannel(int32_t v) const {
        return v > 0 && static_cast<size_t>(v >> 5) < cspSet_.size() && ((cspSet_[v >> 5] >> (v & 31)) & 1u) != 0;
    }

private:
    CSPTransitionFilter() = default;

    // Answers whether an edge on a CSP channel was collected.
    bool scan(SymbolicState& state, bool committed);
    void synchronise(int32_t v, SymbolicState& state, bool committed);
    // Whether a live process of the channel's alphabet has no group.
    bool blocked(int32_t v, SymbolicState& state, std::span<Edge* const> edges, uint32_t groups) const;

    std::vector<uint32_t> cspSet_;
    std::vector<std::vector<int32_t>> alphabet_;
};
