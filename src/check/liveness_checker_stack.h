// DFSStack: the current path of the liveness search, with cycle detection.
//
// Representation: a SearchPath (entries found by the hash of their discrete
// part); an entry's transition is the empty transition for a start state.
// closing_ holds the states that closed a cycle: they are not on the path, but
// the search may still have pending transitions out of them, so they live
// until the path is emptied.
//
// put pushes a new state unless the state repeats the discrete part of a path
// entry whose zone overlaps its own and the path back to that entry can be
// repeated for ever from part of the zone (closesCycle); then the pair (trace
// index of the entry's state, trace index of the new state) goes to the next
// sink instead.
//
// Owner: the liveness checker's member collection. passed is not owned.
#pragma once

#include "check/search_path.h"
#include "dbm/fed.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/system.h"

#include <cstdint>
#include <utility>
#include <vector>

class PassedList;
class SymbolicState;

class DFSStack : public pipeline::AbstractFilter<Successor, std::pair<int, int>> {
public:
    // Rounds around a cycle after which the cycle test gives up as an
    // internal fault: every round but the last shrinks a federation, which a
    // zone graph of finitely many constants allows only finitely often.
    static constexpr int32_t kMaxCycleRounds = 100000;

    // maxRounds: the cap on rounds of one cycle test (tests lower it).
    explicit DFSStack(PassedList* passed, int32_t maxRounds = kMaxCycleRounds);
    ~DFSStack() override;

    // Reads "verifier:SYSTEM".
    void setProperty(const char* key, void* value) override;
    // Pre: successor holds a state (owned by the stack from now on). Post:
    // pushed, or a cycle pair went to the next sink. Always true.
    bool put(Successor* successor) override;

    // Removes the top entry and stores its state in the passed list; the
    // state goes back to the pool. Pre: not empty.
    void pop();
    // Removes every entry without storing, and releases the closing states.
    void discardAll();
    // Pops every entry (storing each state), then releases the closing states.
    void popAll();

    SymbolicState* topState() const { return path_.topState(); }
    bool isEmpty() const { return path_.isEmpty(); }
    uint32_t depth() const { return path_.depth(); }

private:
    // One state of a closing path: the transition into it and the valuations kept.
    struct LoopStep {
        Transition transition;
        Expression* attachment;
        SymbolicState* state;
        dbm::fed_t zone;
    };

    bool closesCycle(PathEntry& entry, Successor& successor);
    // Pre: the ring holds the closing path backwards. Post: whether part of
    // the first step's zone goes round the ring for ever.
    bool ringRepeats(std::vector<LoopStep>& ring) const;
    void releaseClosing();

    SearchPath path_;
    SystemRef system_;
    int32_t maxRounds_;
    std::vector<SymbolicState*> closing_;
};
