// SearchPath: the current path of a depth-first search over symbolic states,
// shared by the liveness search and the robust reachability search.
//
// Representation: a singly linked stack of entries (top() is the most recent,
// each entry points to the one below it), every entry also linked into a
// ChainedHashTable by the hash of its state's discrete part, so the entries a
// new state may repeat are found without walking the path. An entry owns its
// state and a counted reference to the successor's attachment; its transition
// is the interned array by which the state was reached. Popped entries are
// kept as spares, so a search allocates entries only as deep as its path grows.
// Invariant: the table holds exactly the entries of the stack.
//
// Owner: the search stack that holds it. passed is not owned.
#pragma once

#include "pipeline/successor.h"
#include "runtime/chained_hash_table.h"
#include "runtime/expression.h"

#include <cstdint>
#include <vector>

class PassedList;
class SymbolicState;

struct PathEntry : HashEntry {
    SymbolicState* state;
    Transition transition;
    ExpressionRef attachment;
    PathEntry* below;
};

class SearchPath {
public:
    explicit SearchPath(PassedList* passed) : passed_(passed) {}
    // Releases the states still on the path without storing them.
    ~SearchPath();
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;

    // The hash of the locations and variables of state.
    static uint32_t hashDiscrete(const SymbolicState& state);

    // The first entry of the chain that holds the entries of the given hash
    // (entries of other hashes may share it; follow `next`).
    HashEntry* chainOf(uint32_t hash) const { return table_.chainOf(hash); }
    // Pre: hash is hashDiscrete(*state). Post: state (owned by the path from
    // now on) is on top.
    void push(SymbolicState* state, uint32_t hash, Transition transition, const ExpressionRef& attachment);
    // Removes the top entry; when store, its state goes to the passed list
    // first. The state goes back to the pool. Pre: not empty.
    void unlinkTop(bool store);
    // Removes every entry, storing each state when store.
    void unlinkAll(bool store) {
        while (top_ != nullptr) unlinkTop(store);
    }

    PathEntry* top() const { return top_; }
    SymbolicState* topState() const;
    bool isEmpty() const { return top_ == nullptr; }
    uint32_t depth() const { return table_.size(); }

private:
    // An entry from the spare ones, or a new one.
    PathEntry* takeEntry();

    ChainedHashTable table_;
    PathEntry* top_ = nullptr;
    PassedList* passed_;
    // Entries popped earlier, kept for the next pushes.
    std::vector<PathEntry*> spare_;
};
