// Passed lists: remembered states without scheduling, for the depth-first
// checkers (liveness, leads-to) that keep their own waiting stack.
//
// As a filter of Successor a passed list lets through only what the states it
// remembers do not cover: put takes the successor's state over and either
// passes the successor on (true) or releases the state (false). The checker
// calls insert when it has finished with a state; the state stays the
// caller's.
//   BitStatePassedList  one bit per zone in a table of 2^k bits: remembers
//                       hashes only, so states that share a bit hide each
//                       other (an under-approximation with fixed memory)
//   CSSPassedList       entries of the shared state store in a list of its
//                       own, with inclusion checking
//   CHPassedList        one convex-hull entry per discrete state
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"

class SymbolicState;

class PassedList : public pipeline::AbstractFilter<Successor, Successor> {
public:
    // Forgets every remembered state.
    virtual void clearAll() = 0;
    // Remembers state (the caller keeps it).
    virtual void insert(SymbolicState* state) = 0;

protected:
    // Hands successor downstream, or releases its state without a sink; true.
    bool passOn(Successor* successor);
};
