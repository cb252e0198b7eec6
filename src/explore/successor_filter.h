// SuccessorFilter: turns a Successor whose state is still (a copy of) the
// source state into the real successor: applies the clock guards of the
// transition's edges to the zone, moves the processes to their targets, runs
// the updates and sets the state's store flag (SymbolicState::mark: 1 = keep
// the state in the passed list after exploring it, 0 = the reduction may drop
// it). A successor whose guards leave an empty zone is released and dropped.
//
// BlockingSuccessorFilter first restricts the zone by the successor's
// attachment (the condition a priority filter attached), for the liveness
// searches.
//
// Representation: the record-source state (not owned; null by default), which
// receives every successor's source as restricted by the guards, and the
// reduction level (option "reduction": 0 none, 1 conservative, the default,
// 2 aggressive, 3 extreme). Allocates nothing; the transition passed on is the
// caller's.
//
// Ownership: the state of a received successor belongs to the filter; it is
// passed on, or released when dropped or when guard or update evaluation
// throws. A null successor (end of a batch) answers true and is not passed on.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"

#include <cstdint>

class SymbolicState;

class SuccessorFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static SuccessorFilter* create() { return new SuccessorFilter(); }

    // Reads "verifier:SPACEOPT" and "verifier:RECORD_SOURCE".
    void setProperty(const char* key, void* value) override;
    bool put(Successor* successor) override;

    int32_t getReductionLevel() const { return reduction_; }

protected:
    SuccessorFilter() = default;

    // Applies every edge's clock guard to the state; false (state released)
    // at the first one that fails.
    static bool applyGuards(Successor& successor);
    // Pre: the guards were applied. Records the source, moves the processes,
    // runs the updates, sets the store flag and passes the successor on.
    bool apply(Successor& successor);

private:
    void step(Successor& successor);
    int32_t storeFlag(SymbolicState& state, Edge* const* transition) const;

    SymbolicState* recordSource_ = nullptr;
    int32_t reduction_ = 1;
};

class BlockingSuccessorFilter : public SuccessorFilter {
public:
    static BlockingSuccessorFilter* create() { return new BlockingSuccessorFilter(); }
    bool put(Successor* successor) override;

protected:
    BlockingSuccessorFilter() = default;
};

// The mutable edge array a Transition points to, as the System's services take it.
inline Edge* const* edgesOf(Transition transition) { return const_cast<Edge* const*>(transition); }
