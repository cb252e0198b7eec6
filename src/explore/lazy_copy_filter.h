// LazyCopyFilter: gives every successor of a transition filter's batch a
// state of its own, copying as late as possible.
//
// The transition filter hands the same source state with every transition of
// a batch and ends it with the end-of-state marker. The copy filter holds
// back one transition: when the next one arrives it sends the held one with a
// full copy of the source; at the marker it sends the held one with the
// source state itself, then the null successor that ends the batch. So k
// transitions cost k - 1 copies; a batch without transitions releases the
// source and sends nothing. A null successor from upstream (the end of a
// batch whose successors already own their states) passes on unchanged.
//
// ReducingLazyCopyFilter differs in that copies are clones (SymbolicState::
// clone), the source passes the state's reduction hook (none yet) before it
// leaves, and a null successor follows every newly held transition too.
//
// Representation: the held transition, interned (kEmptyTransition when
// nothing is held: initially and after every marker). No allocation per
// state beyond the copies themselves (interning a transition allocates once
// per distinct transition).
// Ownership: the source state is the filter's from the first successor of a
// batch until the marker hands it downstream (or releases it).
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"

class LazyCopyFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static LazyCopyFilter* create() { return new LazyCopyFilter(); }

    // Pre: successor is null or its state is the batch's source state.
    // Post: as above; a null successor between batches passes on (one in the
    // middle of a batch is a Bug); answers true, whatever downstream answered.
    bool put(Successor* successor) override;

    Transition getHeld() const { return held_; }

protected:
    LazyCopyFilter() = default;
    // Passes a null successor (an end of batch from upstream) on.
    bool passBatchEnd();
    // Sends a copy with the held transition downstream.
    void sendHeld(Successor& copy);
    // Pre/post as put; kReducing selects ReducingLazyCopyFilter's behaviour.
    template <bool kReducing>
    bool holdAndSend(Successor* successor);

    Transition held_ = kEmptyTransition;
};

class ReducingLazyCopyFilter : public LazyCopyFilter {
public:
    static ReducingLazyCopyFilter* create() { return new ReducingLazyCopyFilter(); }
    bool put(Successor* successor) override;

protected:
    ReducingLazyCopyFilter() = default;
};
