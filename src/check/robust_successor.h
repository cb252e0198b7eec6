// RSuccessor and RWaitingStack: the item and the two stacks of the robust
// reachability search.
//
// RSuccessor is a Successor with three more fields; the stages pass a
// pointer to it as a Successor (they hand on the very record) and the robust
// stages read the rest:
//   outDegree      number of transitions of the source state, set when the
//                  source's transitions are committed; 1 otherwise
//   repeatBudget   how often a cycle through the same transition may be
//                  unrolled; 1 at the start
//   parentCovered  the source state was covered by a state on the path
//
// RWaitingStack takes the successors of a transition stage and hands out
// RSuccessors last in, first out. Representation: the committed stack and
// the staging area of the current state's transitions, each a deque of
// entries {source state (not owned: it stays on the path, or is owned by the
// entry for pushState), interned transition, no attachment, the three
// fields}. A state's transitions are staged until its end-of-state marker
// arrives and then committed together with outDegree = their number and
// parentCovered = nextCovered, so the last transition emitted is taken
// first. nextBudget and nextCovered are written by the robust path stage each
// time it pushes a state.
// Owner: the robust reachability checker's member collection.
#pragma once

#include "pipeline/buffer.h"
#include "pipeline/successor.h"

#include <cstdint>
#include <deque>

struct RSuccessor : Successor {
    int32_t outDegree = 1;
    int32_t repeatBudget = 1;
    bool parentCovered = false;
};

class RWaitingStack : public pipeline::Buffer<Successor, RSuccessor> {
public:
    // Pre: successor->transition is not null. Stages a transition, or commits
    // the staged ones at the end-of-state marker (or at a null successor, the
    // end of a batch of a priority stage). Always true.
    bool put(Successor* successor) override;
    // The most recent committed entry; false when none.
    bool get(RSuccessor& item) override;
    uint32_t size() override { return static_cast<uint32_t>(stack_.size()); }

    // Commits {state, no transition} with outDegree 1, budget 1, not covered.
    void pushState(SymbolicState* state);
    // Drops the committed and the staged entries; with releaseStates, their
    // states go back to the pool (the stack of enlarged states owns them).
    void drop(bool releaseStates);

    int32_t nextBudget = 1;
    bool nextCovered = false;

private:
    std::deque<RSuccessor> stack_;
    std::deque<RSuccessor> staging_;
};
