// DFSStack: the current path of the liveness search, with cycle detection.
//
// Representation: a singly linked stack of entries (top_ is the most recent,
// each entry points to the one below it), every entry also linked into a
// ChainedHashTable by the hash of its state's discrete part, so the entries
// that a new state may repeat are found without walking the path. An entry
// owns its state and a counted reference to the successor's attachment; its
// transition is the interned array by which the state was reached (the empty
// transition for a start state). closing_ holds the states that closed a cycle:
// they are not on the path, but the search may still have pending transitions
// out of them, so they live until the path is emptied. Popped entries are kept
// as spares, so a search allocates entries only as deep as its path grows.
// Invariant: the table holds exactly the entries of the stack.
//
// put pushes a new state unless the state repeats the discrete part of a path
// entry whose zone overlaps its own and the path back to that entry can be
// repeated for ever from part of the zone (closesCycle); then the pair (trace
// index of the entry's state, trace index of the new state) goes to the next
// sink instead.
//
// Owner: the liveness checker's member collection. passed is not owned.
#pragma once

#include "dbm/fed.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/chained_hash_table.h"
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

    SymbolicState* topState() const;
    bool isEmpty() const { return top_ == nullptr; }
    uint32_t depth() const { return table_.size(); }

private:
    struct StackEntry : HashEntry {
        SymbolicState* state;
        Transition transition;
        ExpressionRef attachment;
        StackEntry* below;
    };

    // One state of a closing path: the transition into it and the valuations kept.
    struct LoopStep {
        Transition transition;
        Expression* attachment;
        SymbolicState* state;
        dbm::fed_t zone;
    };

    static uint32_t hashDiscrete(const SymbolicState& state);
    bool closesCycle(StackEntry& entry, Successor& successor);
    // Pre: the ring holds the closing path backwards. Post: whether part of
    // the first step's zone goes round the ring for ever.
    bool ringRepeats(std::vector<LoopStep>& ring) const;
    // An entry from the spare ones, or a new one.
    StackEntry* takeEntry();
    void unlinkTop(bool store);
    void releaseClosing();

    ChainedHashTable table_;
    StackEntry* top_ = nullptr;
    SystemRef system_;
    PassedList* passed_;
    int32_t maxRounds_;
    std::vector<SymbolicState*> closing_;
    // Entries popped earlier, kept for the next pushes.
    std::vector<StackEntry*> spare_;
};
